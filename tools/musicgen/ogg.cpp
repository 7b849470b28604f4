/*
 * Encodes mono samples as Ogg Vorbis in memory and can write the result to a file. Samples enter
 * libvorbis in chunks, leave it as packets, and the Ogg stream gathers those into pages whose
 * bytes are appended to the output. The three header packets have to go in before any audio, and
 * the end of the input has to be signalled before the last flush.
 */
#include "ogg.h"

#include <vorbis/vorbisenc.h>

#include <fstream>

namespace musicgen {

namespace {

// The page only points into the stream's own buffers, which later calls reuse, so its bytes are
// copied at once.
void append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> encodeOgg(const sfxgen::Signal& s, float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // When the encoder refuses the settings, only info has been set up and needs clearing; the
    // empty result tells the caller.
    if (vorbis_encode_init_vbr(&info, 1, sfxgen::kSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "glimmet musicgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x6c696d6d);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing forces out pages that are not full, so the audio starts on a fresh page, as the
    // format requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) append(out, page);

    // Takes out every block that is ready. It emits only the pages that pageout considers due; the
    // remainder waits in the stream for the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(out, page);
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < s.size(); at += kChunk) {
        // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808.
        const std::size_t n = std::min(kChunk, s.size() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (std::size_t i = 0; i < n; ++i) buffer[0][i] = s[at + i];
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    // Zero samples mark the end of the input. Without this the encoder would keep the tail and the
    // last packet would not be flagged as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append(out, page);

    // Cleared from the dependants down: the block uses the dsp state, which in turn uses info, so
    // info goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// An encoding that fails returns before the file is opened, so a file already at the path stays as
// it was.
bool writeOgg(const std::filesystem::path& path, const sfxgen::Signal& s, float quality) {
    const std::vector<std::uint8_t> bytes = encodeOgg(s, quality);
    if (bytes.empty()) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

}  // namespace musicgen
