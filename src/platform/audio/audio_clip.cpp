/*
 * Registers a loader that turns WAV and Ogg Vorbis bytes into AudioClips, and holds the decoders
 * behind it. WAV data is converted to 16-bit samples at load, while readOgg keeps the compressed
 * bytes and takes just format and length from them; decodeOgg produces the samples when asked. A
 * clip filled here thus has either samples or encoded bytes, and frames() depends on that to pick
 * its count.
 */
#include "platform/audio/audio_clip.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/core/log.h"
#include "platform/resources/resources.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

// The value is never read; initialising it runs the lambda, which registers the loader during
// static initialisation.
const bool kClipLoader = [] {
    // Static initialisers run on the main thread.
    static const std::thread::id mainThread = std::this_thread::get_id();
    Resources::registerLoader<AudioClip>(
        {".wav", ".ogg"},
        [](const std::string& path, const std::string& bytes, std::string& error) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = path;
            // The file's own signature decides, not its name.
            const bool ogg = bytes.compare(0, 4, "OggS") == 0;
            // Data shorter than four bytes cannot match the signature, so it goes to the WAV
            // decoder and fails there with an error text.
            const bool ok = ogg ? AudioClip::readOgg(bytes, *clip, error)
                                : AudioClip::decodeWav(bytes, *clip, error);
            // SDL keeps per-thread state (its error text) that only its own threads free on
            // exit: a loading thread lets go of it here.
            if (!ogg && std::this_thread::get_id() != mainThread) SDL_TLSCleanup();
            return ok ? clip : std::shared_ptr<AudioClip>();
        },
        // Decoding depends on the bytes only: loadAsync decodes off the main thread.
        Resources::DecodeOn::AnyThread);
    return true;
}();

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::load(std::string_view path) {
    auto clip = Resources::load<AudioClip>(path);
    // Undecodable files were reported by the loader; a missing one is reported here.
    if (!clip && !Resources::exists<AudioClip>(path))
        logError("sound '" + std::string(path) + "' not found (no .wav or .ogg file)");
    return clip;
}

bool AudioClip::decodeWav(const std::string& bytes, AudioClip& out, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 tells SDL to close rw itself, on failure too, so no path here has to free it.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length)) {
        error = std::string("not a WAV sound: ") + SDL_GetError();
        return false;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> wav(buffer, SDL_FreeWAV);
    SDL_AudioCVT cvt;
    // Channels and rate are the same on both sides, so only the sample format changes.
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, int(wavFormat.freq),
                          AUDIO_S16SYS, wavFormat.channels, int(wavFormat.freq)) < 0) {
        error = std::string("unsupported WAV sample format: ") + SDL_GetError();
        return false;
    }
    // SDL converts in place and may need more room than the input takes, up to len_mult times its
    // length, so the data is copied into a larger buffer first.
    std::vector<Uint8> work(size_t(length) * size_t(std::max(cvt.len_mult, 1)));
    std::copy_n(buffer, length, work.data());
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = std::string("cannot convert WAV samples: ") + SDL_GetError();
        return false;
    }
    const size_t converted = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    out.sampleRate = wavFormat.freq;
    out.channels = wavFormat.channels;
    // The size is in bytes: 1000 bytes of 8-bit sound convert to 2000 bytes, giving 1000 samples.
    // The division drops an odd last byte, and the copy below uses the rounded size to match.
    out.samples.resize(converted / sizeof(int16_t));
    std::copy_n(work.data(), out.samples.size() * sizeof(int16_t),
                reinterpret_cast<Uint8*>(out.samples.data()));
    return true;
}

bool AudioClip::readOgg(std::string bytes, AudioClip& out, std::string& error) {
    int failure = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           int(bytes.size()), &failure, nullptr);
    if (!v) {
        error = "not an Ogg Vorbis sound";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const unsigned frames = stb_vorbis_stream_length_in_samples(v);
    // The decoder reads straight from bytes, so it is closed before the string is moved into the
    // clip.
    stb_vorbis_close(v);
    if (info.channels <= 0 || info.sample_rate == 0 || frames == 0) {
        error = "an Ogg Vorbis file without sound";
        return false;
    }
    out.sampleRate = int(info.sample_rate);
    out.channels = info.channels;
    out.samples.clear();
    out.encodedFrames = frames;
    out.encoded = std::make_shared<const std::string>(std::move(bytes));
    return true;
}

bool AudioClip::decodeOgg(const std::string& bytes, AudioClip& out, std::string& error) {
    int channels = 0, rate = 0;
    short* data = nullptr;
    const int frames =
        stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 int(bytes.size()), &channels, &rate, &data);
    if (frames < 0 || !data || channels <= 0) {
        // stb_vorbis allocates the samples with malloc and leaves them to the caller; free accepts
        // null, so one call covers each failure.
        std::free(data);
        error = "not an Ogg Vorbis sound";
        return false;
    }
    out.sampleRate = rate;
    out.channels = channels;
    // Dropped only after decoding, since bytes may be the very string that out.encoded holds. With
    // it null, frames() counts samples instead: 88200 values in 2 channels are 44100 frames.
    out.encoded = nullptr;
    out.samples.assign(data, data + size_t(frames) * size_t(channels));
    std::free(data);
    return true;
}

}  // namespace engine
