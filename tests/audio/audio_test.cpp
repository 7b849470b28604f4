/*
 * Exercises sound from clip loading up to playback, without needing a sound card. Decoding tests
 * read real and deliberately damaged files and check the log. Playback rules such as overlap,
 * mute, pause and loop run against a null backend whose time moves only with engine frames, so
 * clip lengths can be waited out exactly. The last tests drive the SDL_mixer backend in real time
 * and compare its answers with SDL_mixer's own state. Resource root and log sink are global, so
 * each test sets them up anew.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer_audio.h"
#include "platform/audio/null_audio.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/resources/resources.h"

using namespace engine;

namespace {

const std::filesystem::path kContent =
    std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources";
const std::filesystem::path kData = std::filesystem::path(GLIMMET_TEST_DATA_DIR);

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // No sound card on build machines: SDL's silent driver, unless one is chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Some tests move the root to a temporary folder, so it is set back here before each test.
        Resources::setRoot(kContent);
        // The level is ignored: an info line also lands in the list and would fail a check that it
        // is empty.
        setLogSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // The sink captures this fixture, so it must be replaced before the fixture is destroyed.
    void TearDown() override { setLogSink({}); }
    std::vector<std::string> lines;
};

// An engine with the null audio backend and one channel on an object.
class NullAudioTest : public AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        auto b = std::make_unique<NullAudioBackend>();
        // The pointer is taken before the move, since the module owns the backend from then on; it
        // stays usable only as long as the engine keeps that module.
        backend = b.get();
        engine.addModule(std::make_unique<AudioModule>(std::move(b)));
        GameObject& go = engine.scene().createObject("SoundManager");
        channel = &go.addComponent<AudioSource>();
        shortClip = AudioClip::load("Audio/Button_Positive");
        longClip = AudioClip::load("Audio/Win");
        ASSERT_TRUE(shortClip && longClip);
        // Tests rely on the long clip still sounding after the short one ends, so a swap of clips
        // must keep this order.
        ASSERT_LT(shortClip->length(), longClip->length());
    }
    // Frames of 1/30 s until `seconds` have passed.
    void wait(float seconds) { engine.runFrames(int(seconds * 30 + 0.5f)); }

    Engine engine;
    NullAudioBackend* backend = nullptr;
    AudioSource* channel = nullptr;
    std::shared_ptr<const AudioClip> shortClip, longClip;
};

TEST_F(AudioTest, GameSoundsAndOggClipsDecode) {
    for (const char* name : {"Ball", "Barrel", "Button_Negative", "Button_Positive", "CatchBall",
                             "Gem", "GlimmetHitted", "Grass", "Lose", "Metal", "Metal_Crash",
                             "SFX_Rewind", "Section_Win", "Stone", "Throw", "Win"}) {
        const auto clip = AudioClip::load(std::string("Audio/") + name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->length(), 0.01f) << name;
        EXPECT_LT(clip->length(), 10.0f) << name;
        EXPECT_EQ(clip->name, std::string("Audio/") + name);
    }
    EXPECT_TRUE(lines.empty());

    std::string bytes, error;
    ASSERT_TRUE(readFile(kData / "tone.ogg", bytes, error)) << error;
    AudioClip ogg;
    ASSERT_TRUE(AudioClip::decodeOgg(bytes, ogg, error)) << error;
    EXPECT_EQ(ogg.channels, 2);
    EXPECT_EQ(ogg.sampleRate, 22050);
    EXPECT_NEAR(ogg.length(), 0.25f, 0.01f);
}

TEST_F(AudioTest, MissingAndUndecodableClipsAreAbsentWithALogLine) {
    const auto root = std::filesystem::temp_directory_path() / "glimmet-audio-test";
    std::filesystem::create_directories(root / "Audio");
    // Each temporary stream closes at the end of its statement, so the bytes are on disk before
    // anything loads them.
    std::ofstream(root / "Audio" / "Broken.wav") << "RIFF but not really a sound";
    std::ofstream(root / "Audio" / "Noise.ogg") << "OggS and then nothing";
    // A failed ASSERT returns before the folder is removed. Overwriting lets the next run succeed
    // over such leftovers, where a plain copy_file would report an error.
    std::filesystem::copy_file(kData / "tone.ogg", root / "Audio" / "Tone.ogg",
                               std::filesystem::copy_options::overwrite_existing);
    Resources::setRoot(root);

    EXPECT_TRUE(AudioClip::load("Audio/Tone"));
    EXPECT_TRUE(lines.empty());
    // Gem exists in the game's content but not under this root, so it stands for the missing file;
    // the other two exist and fail in decoding. Clearing the list each time ties exactly one line
    // to each path.
    for (const char* path : {"Audio/Gem", "Audio/Broken", "Audio/Noise"}) {
        lines.clear();
        EXPECT_FALSE(AudioClip::load(path)) << path;
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    }
    std::filesystem::remove_all(root);
}

TEST_F(NullAudioTest, OneShotsOverlapAndEndOnTheirOwn) {
    channel->playOneShot(longClip);
    // 0.1 * 30 + 0.5 truncates to 3 frames, which is the 0.1 s gap expected between the two start
    // times below.
    wait(0.1f);
    channel->playOneShot(shortClip);
    ASSERT_EQ(NullAudioBackend::current(), backend);
    EXPECT_EQ(backend->playingCount(), 2u);
    EXPECT_EQ(backend->audibleCount(), 2u);
    ASSERT_EQ(backend->played().size(), 2u);
    EXPECT_EQ(backend->played()[0].clip, "Audio/Win");
    EXPECT_EQ(backend->played()[1].clip, "Audio/Button_Positive");
    EXPECT_EQ(backend->played()[1].channel, "SoundManager");
    EXPECT_NEAR(backend->played()[1].time - backend->played()[0].time, 0.1, 1e-4);

    // The extra 0.05 s is one and a half frames, so rounding to whole frames still carries the
    // wait past the end: a clip of 0.51 s lasts 15.3 frames and the wait runs 17. The long clip
    // has to outlast the short one by more than this margin plus the 0.1 s head start.
    wait(shortClip->length() + 0.05f);
    EXPECT_EQ(backend->playingCount(), 1u);  // the short one ended, the long one goes on
    EXPECT_TRUE(channel->isPlaying());
    wait(longClip->length());
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(backend->playingCount(), 0u);
}

// A headless run that plays for hours keeps only the latest starts, and still counts all.
TEST_F(NullAudioTest, TheRecordOfStartsKeepsOnlyTheMostRecent) {
    const size_t total = NullAudioBackend::RECENT_LIMIT * 3 + 5;
    for (size_t i = 0; i < total; ++i) {
        // Only the final start uses the long clip, so finding it at the back shows that the oldest
        // entries were dropped, not the newest.
        channel->playOneShot(i + 1 == total ? longClip : shortClip);
        // Waiting after starts 0, 64, 128 and so on lets the earlier voices run out, so no more
        // than 64 short ones sound together however large the total is.
        if (i % 64 == 0) wait(shortClip->length() + 0.05f);
    }
    EXPECT_EQ(backend->played().size(), NullAudioBackend::RECENT_LIMIT);
    EXPECT_EQ(backend->startCount(), total);
    EXPECT_EQ(backend->played().back().clip, "Audio/Win");
    EXPECT_TRUE(channel->isPlaying());
}

TEST_F(NullAudioTest, MutedChannelsPlaySilently) {
    channel->playOneShot(longClip);
    channel->setMute(true);
    EXPECT_EQ(backend->audibleCount(), 0u);
    channel->playOneShot(shortClip);
    EXPECT_FLOAT_EQ(backend->played().back().volume, 0);
    EXPECT_EQ(backend->playingCount(), 2u);  // both play on, unheard
    EXPECT_TRUE(channel->isPlaying());
    channel->setMute(false);
    // The second voice began at volume 0, yet it is audible now: the mute is applied to running
    // voices and is not fixed at their start.
    EXPECT_EQ(backend->audibleCount(), 2u);

    // Another channel is not muted with this one.
    GameObject& music = engine.scene().createObject("Music");
    auto& other = music.addComponent<AudioSource>();
    channel->setMute(true);
    other.playOneShot(shortClip);
    EXPECT_FLOAT_EQ(backend->played().back().volume, 1);
    EXPECT_EQ(backend->played().back().channel, "Music");
}

TEST_F(NullAudioTest, GlobalPauseHoldsEverySound) {
    channel->playOneShot(shortClip);
    Audio::setPaused(true);
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(backend->audibleCount(), 0u);
    // The wait is a full second longer than the clip, so a voice whose time still advanced during
    // the pause would have ended.
    wait(shortClip->length() + 1);
    EXPECT_TRUE(channel->isPlaying());  // held, not over
    channel->playOneShot(shortClip);
    EXPECT_TRUE(backend->played().back().paused);
    Audio::setPaused(false);
    EXPECT_EQ(backend->audibleCount(), 2u);
    // No frame ran between the first start and the pause, so both voices still have their whole
    // length left and one wait ends both.
    wait(shortClip->length() + 0.05f);
    EXPECT_FALSE(channel->isPlaying());
}

TEST_F(NullAudioTest, LoopingPlayStopAndDisable) {
    channel->clip = shortClip;
    channel->loop = true;
    channel->play();
    wait(shortClip->length() * 3);
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_TRUE(backend->played().back().loop);
    channel->play();  // restarts: still one voice
    EXPECT_EQ(backend->playingCount(), 1u);
    channel->stop();
    EXPECT_FALSE(channel->isPlaying());

    channel->play();
    channel->playOneShot(longClip);
    // Both kinds of voice are running here, the looping one from play and the one-shot, and
    // deactivating the object has to end both.
    channel->gameObject().setActive(false);
    EXPECT_EQ(backend->playingCount(), 0u);

    // Nothing to play: silent and not recorded.
    const size_t before = backend->played().size();
    // The count was taken before reactivation, so the check also shows that switching the object
    // back on starts nothing by itself.
    channel->gameObject().setActive(true);
    channel->playOneShot(nullptr);
    EXPECT_EQ(backend->played().size(), before);
}

TEST_F(AudioTest, MixerPlaysOverlapsAndPausesOnADevice) {
    std::string error;
    auto mixer = MixerAudioBackend::open(error);  // SDL_AUDIODRIVER=dummy in tests
    ASSERT_TRUE(mixer) << error;
    const auto clip = AudioClip::load("Audio/Win");
    ASSERT_TRUE(clip);
    std::vector<VoiceId> voices;
    // SDL_mixer allocates 8 channels by default, so 20 voices at once work only if the backend
    // makes room for more.
    for (int i = 0; i < 20; ++i) voices.push_back(mixer->start({clip, "test", false, 0.5f}));
    for (VoiceId v : voices) {
        ASSERT_NE(v, 0u);
        EXPECT_TRUE(mixer->playing(v));  // more voices than first channels: all overlap
    }
    mixer->setPaused(true);
    EXPECT_TRUE(mixer->paused());
    EXPECT_TRUE(mixer->playing(voices[0]));
    // With -1, Mix_Paused returns the number of paused channels rather than the state of one.
    EXPECT_GT(Mix_Paused(-1), 0);
    const VoiceId late = mixer->start({clip, "test", true, 1});
    EXPECT_TRUE(mixer->playing(late));
    mixer->setPaused(false);
    // A count of zero covers the voice started during the pause too: it must resume with the
    // others.
    EXPECT_EQ(Mix_Paused(-1), 0);
    mixer->stop(voices[3]);
    EXPECT_FALSE(mixer->playing(voices[3]));
    EXPECT_TRUE(mixer->playing(voices[4]));
    // Id 0 means that no voice was started, which is why the ids above are checked against it.
    EXPECT_EQ(mixer->start({nullptr, "test", false, 1}), 0u);
}

// Polls until the voice falls silent; false when it still sounds after `seconds`.
bool endsWithin(const MixerAudioBackend& mixer, VoiceId voice, float seconds) {
    // The limit counts requested sleep, not measured time. SDL_Delay may sleep longer than 10 ms,
    // so on a busy machine the real wait can exceed the given seconds.
    for (int ms = 0; ms < int(seconds * 1000) && mixer.playing(voice); ms += 10) SDL_Delay(10);
    // Asking again after the loop counts a voice that ended during the last sleep as ended.
    return !mixer.playing(voice);
}

TEST_F(AudioTest, CompressedClipsStreamWhenLoopedAndDecodeWhenPlayedOnce) {
    const auto root = std::filesystem::temp_directory_path() / "glimmet-audio-stream-test";
    std::filesystem::create_directories(root / "Audio");
    std::filesystem::copy_file(kData / "tone.ogg", root / "Audio" / "Tone.ogg",
                               std::filesystem::copy_options::overwrite_existing);
    Resources::setRoot(root);
    const auto clip = AudioClip::load("Audio/Tone");
    ASSERT_TRUE(clip);
    // Sizes come from the headers; no PCM is held.
    EXPECT_TRUE(clip->samples.empty());
    // The clip keeps its compressed bytes instead, from which each start can stream or decode.
    ASSERT_TRUE(clip->encoded);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_NEAR(clip->length(), 0.25f, 0.01f);

    std::string error;
    auto mixer = MixerAudioBackend::open(error);
    ASSERT_TRUE(mixer) << error;
    const VoiceId music = mixer->start({clip, "music", true, 1});
    ASSERT_NE(music, 0u);
    // SDL_mixer has a single music stream, separate from its channels. Mix_PlayingMusic reports on
    // that stream, while Mix_Playing(-1) below counts channels only, so the two calls tell which
    // way a voice is played.
    EXPECT_TRUE(Mix_PlayingMusic());
    // The stream is taken: a second looping start plays decoded on a channel.
    const VoiceId second = mixer->start({clip, "other", true, 1});
    ASSERT_NE(second, 0u);
    EXPECT_GT(Mix_Playing(-1), 0);
    mixer->stop(second);
    // Two one-shots after one another outlast the track: the stream has looped.
    for (int i = 0; i < 2; ++i) {
        // The tone lasts about 0.25 s, so two in a row take about 0.5 s, twice the length of the
        // track. The 10 s limit only keeps a stuck voice from hanging the test.
        const VoiceId once = mixer->start({clip, "fx", false, 1});
        ASSERT_NE(once, 0u);
        ASSERT_TRUE(endsWithin(*mixer, once, 10)) << "a one-shot must end";
    }
    EXPECT_TRUE(mixer->playing(music));
    mixer->setPaused(true);
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_TRUE(mixer->playing(music));
    mixer->setPaused(false);
    EXPECT_FALSE(Mix_PausedMusic());
    mixer->stop(music);
    EXPECT_FALSE(mixer->playing(music));
    EXPECT_FALSE(Mix_PlayingMusic());
    mixer.reset();
    std::filesystem::remove_all(root);
}

}  // namespace
