#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A decoded sound: 16-bit samples, channels interleaved. Loaded as a resource from WAV or
// OGG (Vorbis) files: Resources::load<AudioClip>("Audio/Throw"); null, with one error line
// naming the file, when the file is not a sound these decoders read.
struct AudioClip {
    std::string name;  // resource path
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    // Seconds.
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0; }

    // The clip at a resource path; null with an error line when it is missing or is not a
    // sound (Resources::load alone stays quiet about missing files).
    static std::shared_ptr<const AudioClip> load(std::string_view path);

    // Decoders (also used by the resource loader); false with an error text.
    static bool decodeWav(const std::string& bytes, AudioClip& out, std::string& error);
    static bool decodeOgg(const std::string& bytes, AudioClip& out, std::string& error);
};

}  // namespace engine
