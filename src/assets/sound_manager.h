#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "assets/sfx.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/task/async.h"
#include "platform/task/task.h"

// The game's short sound effects on one channel and music on another. The clips are loaded
// at start-up by Preload; afterwards any part of the game plays an effect by its SFX value.
// The player's sound switch mutes or unmutes both channels. One instance in the main scene,
// in Instance (absent once it is gone).
class SoundManager : public engine::Component {
  public:
    static inline engine::Ref<SoundManager> Instance;
    static constexpr const char* AUDIO_PATH = "Audio/";
    static constexpr int SFX_COUNT = 16;
    static constexpr int BGM_COUNT = 10;
    // The clip resource of the music loop (BGM slot 0), under AUDIO_PATH.
    static constexpr const char* BGM_CLIP = "Music_Meadow";
    // The clip resource of each SFX slot, under AUDIO_PATH.
    static constexpr std::array<const char*, SFX_COUNT> SFX_CLIPS = {
        "Button_Positive",  // ACCEPT
        "Button_Negative",  // DECLINE
        "Section_Win",      // SECTIONCOMPLETE
        "Throw",            // THROW
        "Win",              // WINSTAGE
        "SFX_Rewind",       // REWIND
        "Barrel",           // BARREL
        "Metal",            // METAL
        "Metal_Crash",      // METALCRASH
        "Ball",             // BALL
        "Gem",              // GEM
        "GlimmetHitted",    // GLIMMETHIT
        "CatchBall",        // CATCHBALL
        "Lose",             // LOSE
        "Stone",            // STONE
        "Grass",            // GRASS
    };

    using Clip = std::shared_ptr<const engine::AudioClip>;
    // Empty slots play nothing. Preload fills SFXClip and the music slot of BGMClip.
    std::array<Clip, SFX_COUNT> SFXClip;
    std::array<Clip, BGM_COUNT> BGMClip;
    // Absent until the first MuteSound adds them to the manager's own object.
    engine::Ref<engine::AudioSource> audioSourceBGM;
    engine::Ref<engine::AudioSource> audioSourceSFX;

    // Plays the effect once on the effect channel, overlapping effects still sounding.
    // Silent, and reporting nothing, before the channels exist or for an empty slot.
    void PlaySound(Enums::SFX sfx);
    // Applies the sound switch: saves the player record (currentUserData), adds the channels
    // if they are absent, then mutes both (false) or makes both audible (true). Once the music
    // is loaded and its channel exists, the music loops on it, muted or not, from then on.
    void MuteSound(bool sound);
    // Plays a music slot on the music channel, looping.
    void PlayBGM(Enums::BGM bgm);

    // Start-up task: after one physics step, takes every effect clip in SFX order, one at a
    // time, then the music. A clip that is missing or not a sound leaves its slot empty. The
    // files are all read in the background from the start, so a clip has usually arrived by
    // the time the sequence comes to it.
    engine::Task Preload();
    // Loads one clip in the background, checking after each physics step whether it has
    // arrived; then hands it to act (null when missing or not a sound) and waits one more
    // physics step.
    engine::Task LoadAudio(std::string path, std::function<void(Clip)> act);

  protected:
    void awake() override;

  private:
    // LoadAudio's waits for a load that was started already.
    engine::Task AwaitAudio(engine::AsyncOp<Clip> load, std::string path,
                            std::function<void(Clip)> act);

  private:
    // Starts the music loop unless it already plays (or is not loaded, or has no channel).
    void startMusic();
};
