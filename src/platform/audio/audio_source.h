#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/core/component.h"

namespace engine {

// An audio channel on an object. play() plays `clip` (looping when `loop` is set),
// replacing what play() started before; playOneShot() plays a clip once to its end,
// overlapping anything still sounding on the channel. A muted channel keeps playing
// silently. Disabling the component stops its sound.
//
// Template fields: "clip" (resource path, e.g. "Audio/Throw"), "loop", "volume" (0 to 1),
// "mute", "playOnAwake".
class AudioSource : public Component {
  public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    void play();
    void playOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1);
    void stop();
    // Anything this channel started is still sounding (paused sound counts).
    bool isPlaying() const;

    bool mute() const { return mute_; }
    void setMute(bool mute);
    float volume() const { return volume_; }
    void setVolume(float volume);

    void readFields(FieldReader& r) override;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    struct Voice {
        VoiceId id = 0;
        float scale = 1;
    };
    VoiceId startVoice(const std::shared_ptr<const AudioClip>& c, bool looping, float scale);
    void applyVolume();
    void prune();

    Voice main_;
    std::vector<Voice> oneShots_;
    bool mute_ = false;
    float volume_ = 1;
};

}  // namespace engine
