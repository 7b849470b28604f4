/*
 * Turns a mono float signal into a complete PCM file image in memory, then writes that image to
 * disk in a single call. The encoder appends the 44-byte header and the samples strictly in order,
 * because its helpers only push onto the end and no size is patched in afterwards.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

namespace sfxgen {

namespace {

// WAV is little-endian whatever the host is, so bytes are written one at a time.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first: 44100 is 0x0000AC44 and goes out as 44 AC 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

void putTag(std::vector<std::uint8_t>& out, std::string_view tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Signal& s) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBitsPerSample = 16;
    constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
    const auto dataBytes = static_cast<std::uint32_t>(s.size() * kBlockAlign);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: 36 more header bytes plus the samples, so 100 samples give
    // 236.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, kChannels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * kBlockAlign);
    put16(out, kBlockAlign);
    put16(out, kBitsPerSample);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float x : s) {
        // Clamping before scaling keeps the result within 16 bits: 1.5 becomes 32767, and -0.5
        // becomes -16383.5, which rounds away from zero to -16384.
        const long q = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return out;
}

bool writeWav(const std::filesystem::path& path, const Signal& s) {
    const std::vector<std::uint8_t> bytes = encodeWav(s);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace sfxgen
