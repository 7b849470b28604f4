#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_backend.h"

namespace engine {

// The sound of headless runs: nothing is heard; the most recent starts are recorded, and
// voices play out as the audio module advances them each frame (by the frame's real time, not
// while the global pause is on), so that tests can ask what is sounding at any moment.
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

    // The most recent starts (at most RECENT_LIMIT), oldest first: a run that plays for hours
    // keeps a bounded record.
    static constexpr std::size_t RECENT_LIMIT = 256;
    const std::deque<Played>& played() const { return played_; }
    // Starts since the backend was made, also those that left the recent record.
    std::size_t startCount() const { return startCount_; }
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
    std::deque<Played> played_;
    std::size_t startCount_ = 0;
    VoiceId next_ = 1;
    bool paused_ = false;
};

}  // namespace engine
