// Ogg Vorbis encoding of mono audio at the toolkit's sample rate (libvorbisenc).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "synth.h"

namespace musicgen {

// The complete bytes of an Ogg Vorbis file holding `s` at variable bitrate `quality`
// (-0.1 smallest to 1.0 best). The stream serial is fixed, so equal input gives equal bytes.
std::vector<std::uint8_t> encodeOgg(const sfxgen::Signal& s, float quality);

bool writeOgg(const std::filesystem::path& path, const sfxgen::Signal& s, float quality);

}  // namespace musicgen
