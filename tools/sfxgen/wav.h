// 16-bit PCM mono WAV encoding at the toolkit's sample rate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "synth.h"

namespace sfxgen {

// The complete bytes of a WAV file holding `s`, rounded to 16 bits; samples beyond [-1, 1]
// are clamped.
std::vector<std::uint8_t> encodeWav(const Signal& s);

// Writes `s` to `path` as a WAV file; false if the file cannot be written.
bool writeWav(const std::filesystem::path& path, const Signal& s);

}  // namespace sfxgen
