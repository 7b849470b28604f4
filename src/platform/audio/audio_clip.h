#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound. Loaded as a resource from WAV or OGG (Vorbis) files:
// Resources::load<AudioClip>("Audio/Throw"); null, with one error line naming the file, when
// the file is not a sound these decoders read.
//
// A WAV file is decoded into samples at load. An OGG file stays compressed (its bytes in
// `encoded`, its format and length read from its headers): a player streams it or decodes
// it when it first plays, so a long track such as music never sits in memory as PCM, and a
// run without a sound device never decodes it.
struct AudioClip {
    std::string name;  // resource path
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;                // 16-bit, channels interleaved; empty when encoded
    std::shared_ptr<const std::string> encoded;  // the Ogg Vorbis file, or null
    size_t encodedFrames = 0;                    // its length in sample frames

    size_t frames() const {
        if (encoded) return encodedFrames;
        return channels > 0 ? samples.size() / size_t(channels) : 0;
    }
    // Seconds.
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0; }

    // The clip at a resource path; null with an error line when it is missing or is not a
    // sound (Resources::load alone stays quiet about missing files).
    static std::shared_ptr<const AudioClip> load(std::string_view path);

    // Decoders (also used by the resource loader); false with an error text. decodeOgg fills
    // samples; readOgg only checks the headers and keeps the bytes in `encoded`.
    static bool decodeWav(const std::string& bytes, AudioClip& out, std::string& error);
    static bool decodeOgg(const std::string& bytes, AudioClip& out, std::string& error);
    static bool readOgg(std::string bytes, AudioClip& out, std::string& error);
};

}  // namespace engine
