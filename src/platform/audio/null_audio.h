#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace engine {

// The sound of headless runs: nothing is heard; every start is recorded, and voices play
// out as the audio module advances them each frame (by the frame's real time, not while the
// global pause is on), so that tests can ask what is sounding at any moment.
class NullAudioBackend : public AudioBackend {
  public:
    struct Played {
        std::string clip;     // resource path
        std::string channel;  // the audio source's object path
        double time = 0;      // Time::unscaledTime() when it started
        bool loop = false;
        float volume = 1;     // 0 when muted
        bool paused = false;  // started during the global pause
    };

    // The running audio module's backend when it is the null one (headless), else null.
    static NullAudioBackend* current();

    VoiceId start(const VoiceStart& voice) override;
    void stop(VoiceId voice) override;
    bool playing(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;
    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }
    void advance(float seconds) override;

    // Every start since the backend was made, in order.
    const std::vector<Played>& played() const { return played_; }
    // Voices sounding now / those of them that can be heard (not muted, not paused).
    size_t playingCount() const { return voices_.size(); }
    size_t audibleCount() const;

  private:
    struct Voice {
        float length = 0;
        float elapsed = 0;
        bool loop = false;
        float volume = 1;
    };
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<Played> played_;
    VoiceId next_ = 1;
    bool paused_ = false;
};

}  // namespace engine
