/*
 * Drives SoundManager against NullAudioBackend, which records each start, so the tests can ask
 * which clips began, on which channel, and how many would be heard. The normal order is Preload,
 * which fills the clip slots over several physics steps, then MuteSound, which on its first call
 * creates the effect and music channels and starts the music, then PlaySound. Several tests leave
 * out one of these steps to show that the result is silence and not an error. MuteSound also saves
 * the current player record, which is why the fixture builds on StoreTest with its store and
 * logged lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/sound_manager.h"
#include "platform/audio/audio.h"
#include "platform/audio/null_audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/resources/resources.h"
#include "platform/task/async.h"
#include "shop/user_data.h"
#include "store_fixture.h"

using namespace engine;
using Enums::SFX;

namespace {

std::filesystem::path shippedResources() {
    return std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources";
}

class SoundManagerTest : public StoreTest {
  protected:
    SoundManagerTest() {
        Resources::setRoot(shippedResources());
        auto backend = std::make_unique<NullAudioBackend>();
        // Taken before the move below. The audio module owns the backend from then on, so this
        // pointer is good for as long as eng keeps the module.
        audio = backend.get();
        // Member initialisers run before this body, so the manager object is already in the scene
        // when the audio module joins the engine.
        eng.addModule(std::make_unique<AudioModule>(std::move(backend)));
        // The sound switch saves the current record; installing this one lets tests change it and
        // read the result back from the store.
        setCurrentUserData(&record);
    }
    ~SoundManagerTest() override {
        // Also serves DamagedClipsTest, whose own destructor has by then deleted the root it
        // pointed at.
        Resources::clearCache();
        Resources::setRoot(shippedResources());
    }

    // An empty component whose only job is to own the tasks the tests start.
    struct Host : Component {};
    // Runs Preload to its end; the physics steps it took.
    uint64_t preload() {
        bool done = false;
        uint64_t steps = 0;
        auto run = [&]() -> Task {
            // Read inside the task, so the difference covers just the awaited Preload and not the
            // time before the task began.
            const uint64_t before = Time::physicsStepCount();
            co_await sounds.Preload();
            steps = Time::physicsStepCount() - before;
            done = true;
        };
        startTask(host, run());
        // The limit turns a Preload that never finishes into a failed expectation instead of an
        // endless loop.
        for (int i = 0; i < 300 && !done; ++i) eng.frame();
        EXPECT_TRUE(done) << "Preload never ended";
        return steps;
    }
    size_t playedCount() const { return audio->played().size(); }
    // The one-shots started so far (the music is the only looping start).
    std::vector<NullAudioBackend::Played> effectsPlayed() const {
        std::vector<NullAudioBackend::Played> out;
        for (const auto& p : audio->played())
            if (!p.loop) out.push_back(p);
        return out;
    }

    NullAudioBackend* audio = nullptr;
    UserData record;
    GameObject& managerObject = eng.scene().createObject("SoundManager");
    SoundManager& sounds = managerObject.addComponent<SoundManager>();
    Host& host = eng.scene().createObject("Boot").addComponent<Host>();
};

TEST_F(SoundManagerTest, InstanceIsTheManager) {
    EXPECT_EQ(SoundManager::Instance.get(), &sounds);
}

TEST_F(SoundManagerTest, PreloadFillsTheSixteenSlotsInOrderWhileTheFilesLoadTogether) {
    // Watch the slots fill: in SFX order, at different physics steps, while the files are
    // read in the background all at once.
    std::vector<int> fillOrder;
    std::vector<uint64_t> fillStep;
    size_t mostLoadsAtOnce = 0;
    auto watch = [&]() -> Task {
        // Samples once per physics step and records each slot the first time it is seen filled.
        // The task has to be started before preload(), or the first slots could be filled
        // unobserved.
        while (fillOrder.size() < 16) {
            for (int slot = 0; slot < 16; ++slot) {
                const bool seen =
                    std::find(fillOrder.begin(), fillOrder.end(), slot) != fillOrder.end();
                if (sounds.SFXClip[size_t(slot)] && !seen) {
                    fillOrder.push_back(slot);
                    fillStep.push_back(Time::physicsStepCount());
                }
            }
            // Keeps the highest number of background loads pending at any sample; reading the
            // files one by one would never take it above one.
            mostLoadsAtOnce = std::max(mostLoadsAtOnce, AsyncPublisher::pendingCount());
            co_await nextPhysicsStep();
        }
    };
    startTask(host, watch());
    const uint64_t steps = preload();

    EXPECT_GE(steps, 17u) << "one step first, then at least one per clip";
    std::vector<int> expected;
    for (int slot = 0; slot < 16; ++slot) expected.push_back(slot);
    EXPECT_EQ(fillOrder, expected);
    // Strictly increasing, so two slots filled within the same physics step would fail here.
    for (size_t i = 1; i < fillStep.size(); ++i) EXPECT_LT(fillStep[i - 1], fillStep[i]);
    EXPECT_GT(mostLoadsAtOnce, 1u) << "the files are read together, not one after another";

    for (int slot = 0; slot < 16; ++slot) {
        ASSERT_TRUE(sounds.SFXClip[size_t(slot)]) << slot;
        // A clip is named by its resource path, so the slot for "Throw" holds "Audio/Throw".
        EXPECT_EQ(sounds.SFXClip[size_t(slot)]->name,
                  std::string("Audio/") + SoundManager::SFX_CLIPS[size_t(slot)]);
        EXPECT_GT(sounds.SFXClip[size_t(slot)]->length(), 0.0f);
    }
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(SoundManagerTest, TheSlotsNameTheClipsOfTheTable) {
    // Written out by hand on purpose of comparison: the preload test checks the clips against
    // SFX_CLIPS itself and could not notice an entry moved to the wrong enum value.
    const std::pair<SFX, const char*> table[] = {
        {SFX::ACCEPT, "Button_Positive"},
        {SFX::DECLINE, "Button_Negative"},
        {SFX::SECTIONCOMPLETE, "Section_Win"},
        {SFX::THROW, "Throw"},
        {SFX::WINSTAGE, "Win"},
        {SFX::REWIND, "SFX_Rewind"},
        {SFX::BARREL, "Barrel"},
        {SFX::METAL, "Metal"},
        {SFX::METALCRASH, "Metal_Crash"},
        {SFX::BALL, "Ball"},
        {SFX::GEM, "Gem"},
        {SFX::GLIMMETHIT, "GlimmetHitted"},
        {SFX::CATCHBALL, "CatchBall"},
        {SFX::LOSE, "Lose"},
        {SFX::STONE, "Stone"},
        {SFX::GRASS, "Grass"},
    };
    for (const auto& [sfx, clip] : table)
        EXPECT_STREQ(SoundManager::SFX_CLIPS[size_t(sfx)], clip) << int(sfx);
}

TEST_F(SoundManagerTest, EffectsPlayOnTheEffectChannelOverlapping) {
    preload();
    // The argument says whether sound is on: true unmutes and false mutes, the reverse of what the
    // name suggests. This first call also creates the channels.
    sounds.MuteSound(true);
    sounds.PlaySound(SFX::THROW);
    sounds.PlaySound(SFX::GEM);
    const auto effects = effectsPlayed();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].clip, "Audio/Throw");
    EXPECT_EQ(effects[1].clip, "Audio/Gem");
    EXPECT_EQ(audio->audibleCount(), 3u) << "the second does not cut the first (nor the music)";
    EXPECT_TRUE(sounds.audioSourceSFX->isPlaying());
    EXPECT_EQ(&sounds.audioSourceSFX->gameObject(), &managerObject);
}

TEST_F(SoundManagerTest, BeforeTheChannelsExistEffectsAreSilent) {
    preload();
    // No MuteSound call has been made, so there is no effect channel even though the clips are
    // loaded.
    sounds.PlaySound(SFX::THROW);
    EXPECT_FALSE(sounds.audioSourceSFX);
    EXPECT_EQ(playedCount(), 0u);
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(SoundManagerTest, BeforePreloadEverySlotIsEmptyAndSilent) {
    // The opposite gap to the test above: the channels exist but no clip is loaded, so neither the
    // effects nor the music can start.
    sounds.MuteSound(true);
    for (int slot = 0; slot < 16; ++slot) sounds.PlaySound(SFX(slot));
    EXPECT_EQ(playedCount(), 0u);
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(SoundManagerTest, TheSoundSwitchMutesAndUnmutesBothChannels) {
    preload();
    // A first call with false must create both channels already muted. The ASSERT that follows
    // guards the dereferences after it.
    sounds.MuteSound(false);
    ASSERT_TRUE(sounds.audioSourceSFX && sounds.audioSourceBGM);
    EXPECT_NE(sounds.audioSourceSFX, sounds.audioSourceBGM);
    EXPECT_TRUE(sounds.audioSourceSFX->mute());
    EXPECT_TRUE(sounds.audioSourceBGM->mute());

    // The music started with the channels; one effect joins it.
    sounds.PlaySound(SFX::THROW);
    ASSERT_EQ(playedCount(), 2u);
    // The music comes first in the list because the switch started it before the effect was
    // requested.
    EXPECT_TRUE(audio->played()[0].loop);
    EXPECT_EQ(audio->playingCount(), 2u) << "muted channels still play, silently";
    EXPECT_EQ(audio->audibleCount(), 0u) << "with sound off nothing is heard";

    // Copies kept so that the second switch can be shown to reuse the same two channels. Unmuting
    // takes audibleCount from 0 to 2 without any new start.
    const Ref<AudioSource> effects = sounds.audioSourceSFX, music = sounds.audioSourceBGM;
    sounds.MuteSound(true);
    EXPECT_EQ(sounds.audioSourceSFX, effects) << "the channels are made once";
    EXPECT_EQ(sounds.audioSourceBGM, music);
    EXPECT_FALSE(effects->mute());
    EXPECT_FALSE(music->mute());
    EXPECT_EQ(audio->audibleCount(), 2u);
}

TEST_F(SoundManagerTest, TheMusicLoopsOnItsChannelFromTheFirstSwitchAndIsNeverRestarted) {
    preload();
    const SoundManager::Clip& music = sounds.BGMClip[size_t(Enums::BGM::BGM)];
    ASSERT_TRUE(music);
    EXPECT_EQ(music->name, "Audio/Music_Meadow");
    EXPECT_GT(music->length(), 10.0f) << "a loop, not a jingle";
    EXPECT_EQ(playedCount(), 0u) << "nothing sounds before there is a channel";

    // Three switches, one start: only the first finds no channels.
    for (bool sound : {true, false, true}) sounds.MuteSound(sound);
    ASSERT_EQ(playedCount(), 1u) << "flipping the switch does not start it again";
    EXPECT_EQ(audio->played()[0].clip, "Audio/Music_Meadow");
    EXPECT_TRUE(audio->played()[0].loop);
    EXPECT_NE(audio->played()[0].channel.find("SoundManager"), std::string::npos);
    EXPECT_EQ(audio->audibleCount(), 1u);
    sounds.MuteSound(false);
    // Muting leaves the music running, so the playing count stays at 1 while the audible count
    // drops to 0.
    EXPECT_EQ(audio->playingCount(), 1u);
    EXPECT_EQ(audio->audibleCount(), 0u) << "the sound switch mutes the music too";
    eng.runFrames(20);
    EXPECT_EQ(audio->playingCount(), 1u) << "it loops on";
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(SoundManagerTest, FlippingTheSwitchSavesThePlayerRecordEveryTime) {
    // The values alternate so that each pass has to store something different from the pass
    // before.
    for (bool sound : {false, true, false}) {
        record.sound = sound;
        sounds.MuteSound(sound);
        // Reopening drops uncommitted changes, so the Load below sees just what MuteSound
        // committed.
        openStore();
        EXPECT_EQ(UserData::Load().sound, sound);
    }
}

TEST_F(SoundManagerTest, WithoutALoadedRecordTheSwitchSavesNothing) {
    // With no current record there is nothing to save, but the channels must still be created and
    // muted.
    setCurrentUserData(nullptr);
    sounds.MuteSound(false);
    EXPECT_FALSE(store->hasKey("data")) << "a stand-in must never replace the stored record";
    EXPECT_TRUE(sounds.audioSourceSFX->mute());
}

TEST_F(SoundManagerTest, WithoutMusicClipsTheMusicChannelPlaysNothing) {
    sounds.MuteSound(true);
    // Nothing was preloaded, so the music slot is empty. The channel is set to loop all the same.
    sounds.PlayBGM(Enums::BGM::BGM);
    EXPECT_EQ(playedCount(), 0u);
    EXPECT_TRUE(sounds.audioSourceBGM->loop);
}

// A resource root with the shipped clips but for a missing Gem and a Stone that is no sound.
class DamagedClipsTest : public SoundManagerTest {
  protected:
    DamagedClipsTest() {
        std::filesystem::create_directories(root / "Audio");
        // Compared by stem, so both clips are left out whatever their extension. Stone is then put
        // back as plain text: it can be found but not decoded, while Gem cannot be found at all.
        for (const auto& entry : std::filesystem::directory_iterator(shippedResources() / "Audio"))
            if (entry.path().stem() != "Gem" && entry.path().stem() != "Stone")
                std::filesystem::copy_file(entry.path(), root / "Audio" / entry.path().filename());
        std::ofstream(root / "Audio/Stone.wav") << "not a sound at all";
        Resources::clearCache();
        // The base constructor has already chosen the shipped root. Switching here is in time
        // because the clips are not loaded until preload().
        Resources::setRoot(root);
    }
    ~DamagedClipsTest() override { std::filesystem::remove_all(root); }

    std::filesystem::path root = dir / "resources";
};

TEST_F(DamagedClipsTest, OnlyTheSlotsOfBadClipsStaySilent) {
    preload();
    sounds.MuteSound(true);
    EXPECT_FALSE(sounds.SFXClip[size_t(SFX::GEM)]);
    EXPECT_FALSE(sounds.SFXClip[size_t(SFX::STONE)]);
    sounds.PlaySound(SFX::GEM);
    sounds.PlaySound(SFX::STONE);
    EXPECT_EQ(effectsPlayed().size(), 0u);
    for (int slot = 0; slot < 16; ++slot) {
        if (SFX(slot) == SFX::GEM || SFX(slot) == SFX::STONE) continue;
        sounds.PlaySound(SFX(slot));
        ASSERT_FALSE(effectsPlayed().empty()) << slot;
        // Checking the latest start after each request ties every remaining slot to its own clip,
        // so a bad neighbour has not shifted the others.
        EXPECT_EQ(effectsPlayed().back().clip,
                  std::string("Audio/") + SoundManager::SFX_CLIPS[size_t(slot)]);
    }
    // 16 slots less the two damaged ones.
    EXPECT_EQ(effectsPlayed().size(), 14u);
    // One line for the missing file (naming it), one from the decoder for the bad one.
    EXPECT_EQ(errorCount(), 2u);
    bool namesGem = false;
    // The files load in the background, so no order is assumed between the two error lines and all
    // of them are searched.
    for (const auto& line : lines) namesGem |= line.find("Audio/Gem") != std::string::npos;
    EXPECT_TRUE(namesGem);
}

}  // namespace
