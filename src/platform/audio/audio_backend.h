#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"

namespace engine {

// One sound playing: a clip started on a channel, until it ends or is stopped. 0 is none.
using VoiceId = uint64_t;

struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    std::string channel;  // who plays it (the audio source's object path), for records
    bool loop = false;
    float volume = 1;  // 0 (silent, still playing) to 1
};

// Where sound goes: SDL_mixer on a sound device, or the null backend of headless runs that
// keeps a record of what would have played. Main thread only.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual VoiceId start(const VoiceStart& voice) = 0;
    virtual void stop(VoiceId voice) = 0;
    // Still sounding (a paused voice counts as playing).
    virtual bool playing(VoiceId voice) const = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    // Pauses or resumes every voice at once; voices started while paused start paused.
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    // Real time passed (the null backend's clock; a device keeps its own).
    virtual void advance(float /*seconds*/) {}
};

}  // namespace engine
