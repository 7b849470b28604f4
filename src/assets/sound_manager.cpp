/*
 * Holds the clips by slot and plays them on two channels, one for effects and one for music. The
 * music loop needs two things first: MuteSound creates the channels and Preload fills the clips.
 * They may finish in either order, so both end by calling startMusic, which does nothing until
 * channel and clip are there.
 */
#include "assets/sound_manager.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "services/zorvik.h"
#include "shop/user_data.h"

GLIMMET_REGISTER_COMPONENT(SoundManager, "SoundManager");

void SoundManager::PlaySound(Enums::SFX sfx) {
    engine::AudioSource* channel = audioSourceSFX.get();
    const int slot = int(sfx);
    // The range test precedes the array access, since an SFX value made by a cast could lie
    // outside 0 to 15.
    if (!channel || slot < 0 || slot >= SFX_COUNT || !SFXClip[size_t(slot)]) return;
    channel->playOneShot(SFXClip[size_t(slot)]);
}

void SoundManager::MuteSound(bool sound) {
    // Without a loaded record there is nothing to save (and a new record must not replace
    // the stored one).
    if (UserData* record = currentUserData()) record->Save();
    if (!audioSourceSFX) audioSourceSFX = &gameObject().addComponent<engine::AudioSource>();
    if (!audioSourceBGM) audioSourceBGM = &gameObject().addComponent<engine::AudioSource>();
    // The argument says whether sound is on, the channel wants to know whether it is muted, hence
    // the negation.
    audioSourceSFX->setMute(!sound);
    audioSourceBGM->setMute(!sound);
    startMusic();
}

void SoundManager::startMusic() {
    const engine::AudioSource* channel = audioSourceBGM.get();
    if (!channel || !BGMClip[size_t(Enums::BGM::BGM)]) return;
    // MuteSound comes through here on each call; without this test the running loop would be
    // started over.
    if (channel->isPlaying() && channel->clip == BGMClip[size_t(Enums::BGM::BGM)]) return;
    PlayBGM(Enums::BGM::BGM);
}

void SoundManager::PlayBGM(Enums::BGM bgm) {
    engine::AudioSource* channel = audioSourceBGM.get();
    const int slot = int(bgm);
    if (!channel || slot < 0 || slot >= BGM_COUNT) return;
    channel->loop = true;
    channel->clip = BGMClip[size_t(slot)];
    channel->play();
}

engine::Task SoundManager::Preload() {
    co_await engine::nextPhysicsStep();
    std::vector<std::string> paths;
    // paths and loads share their index: 0 to 15 are the effects and 16 is the music, which back()
    // picks out below.
    for (int slot = 0; slot < SFX_COUNT; ++slot)
        paths.push_back(std::string(AUDIO_PATH) + SFX_CLIPS[size_t(slot)]);
    paths.push_back(std::string(AUDIO_PATH) + BGM_CLIP);
    std::vector<engine::AsyncOp<Clip>> loads;
    for (const std::string& path : paths)
        loads.push_back(engine::Resources::loadAsync<engine::AudioClip>(path));
    for (int slot = 0; slot < SFX_COUNT; ++slot) {
        Clip loaded;
        // The lambda may refer to the local variable because the task is awaited right here. Each
        // of the 17 awaited clips ends with a physics step, so with the one at the top Preload
        // waits at least 18 times.
        co_await AwaitAudio(loads[size_t(slot)], paths[size_t(slot)],
                            [&loaded](Clip clip) { loaded = std::move(clip); });
        SFXClip[size_t(slot)] = std::move(loaded);
    }
    Clip music;
    co_await AwaitAudio(loads.back(), paths.back(),
                        [&music](Clip clip) { music = std::move(clip); });
    BGMClip[size_t(Enums::BGM::BGM)] = std::move(music);
    startMusic();
}

engine::Task SoundManager::LoadAudio(std::string path, std::function<void(Clip)> act) {
    auto load = engine::Resources::loadAsync<engine::AudioClip>(path);
    // path is moved only now, after loadAsync has used it.
    co_await AwaitAudio(std::move(load), std::move(path), std::move(act));
}

engine::Task SoundManager::AwaitAudio(engine::AsyncOp<Clip> load, std::string path,
                                      std::function<void(Clip)> act) {
    while (!load.isDone()) co_await engine::nextPhysicsStep();
    // A file that is there but not a sound was reported by its decoder already.
    if (!load.result() && !engine::Resources::exists<engine::AudioClip>(path))
        ZORVIK::LogError("SoundManager: no sound at \"" + path + "\"; it stays silent");
    // act also runs when the load gave no clip; in Preload that null is what leaves the slot
    // empty.
    act(load.result());
    co_await engine::nextPhysicsStep();
}

void SoundManager::awake() {
    Instance = this;
}
