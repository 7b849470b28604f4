/*
 * Checks the effect list, the finished signals, the WAV bytes and one resonator. The effect tests
 * walk allEffects and pass entries through renderFinished, so they measure the same samples the
 * command-line tool writes. The encoder test instead feeds a few hand-picked samples and reads
 * header fields back at fixed offsets, and the resonator test drives the filter directly with a
 * single impulse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "effects.h"
#include "synth.h"
#include "wav.h"

namespace sfxgen {
namespace {

// The top byte is widened to unsigned before the shift, because as an int a value of 128 or more
// shifted by 24 would reach the sign bit. Four bytes must exist from `at` on.
std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::int16_t read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

TEST(SfxgenTest, WritesEveryEffectTheGameLoads) {
    const std::set<std::string> expected{"Button_Positive",
                                         "Button_Negative",
                                         "Section_Win",
                                         "Throw",
                                         "Win",
                                         "SFX_Rewind",
                                         "Barrel",
                                         "Metal",
                                         "Metal_Crash",
                                         "Ball",
                                         "Gem",
                                         "GlimmetHitted",
                                         "CatchBall",
                                         "Lose",
                                         "Stone",
                                         "Grass"};
    std::set<std::string> names;
    for (const Effect& e : allEffects()) names.emplace(e.name);
    EXPECT_EQ(names, expected);
    // A set drops repeats, so this size check is what catches a name listed twice.
    EXPECT_EQ(allEffects().size(), expected.size());
}

// Every written effect is clean: finite, peak at -1 dBFS, no DC, silent at both ends, and short.
TEST(SfxgenTest, FinishedEffectsAreCleanAndShort) {
    for (const Effect& e : allEffects()) {
        SCOPED_TRACE(std::string(e.name));
        const Signal s = renderFinished(e);
        ASSERT_FALSE(s.empty());
        for (float x : s) ASSERT_TRUE(std::isfinite(x));
        EXPECT_NEAR(peakOf(s), dbToGain(-1.0f), 1e-4f);
        EXPECT_LT(std::abs(meanOf(s)), 1e-4f);
        EXPECT_LT(std::abs(s.front()), 1e-3f);
        EXPECT_LT(std::abs(s.back()), 1e-3f);
        EXPECT_GE(durationOf(s), 0.1f);
        EXPECT_LE(durationOf(s), 1.8f);
    }
}

TEST(SfxgenTest, RenderingIsDeterministic) {
    for (const Effect& e : allEffects()) {
        SCOPED_TRACE(std::string(e.name));
        // Each side renders from scratch, so generator state that outlived a call would show up as
        // differing bytes.
        EXPECT_EQ(encodeWav(renderFinished(e)), encodeWav(renderFinished(e)));
    }
}

TEST(SfxgenTest, EncodesMono16BitPcmLittleEndian) {
    // Five samples of two bytes give the 10 data bytes; 0.5 scales to 16383.5 and is expected to
    // round to 16384.
    const std::vector<std::uint8_t> b = encodeWav({0.0f, 1.0f, -1.0f, 0.5f, 2.0f});
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(read32(b, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(read16(b, 20), 1);  // PCM
    EXPECT_EQ(read16(b, 22), 1);  // mono
    EXPECT_EQ(read32(b, 24), 44100u);
    // Byte rate: 44100 samples of two bytes each.
    EXPECT_EQ(read32(b, 28), 88200u);
    EXPECT_EQ(read16(b, 34), 16);
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(read32(b, 40), 10u);
    EXPECT_EQ(read16(b, 44), 0);
    EXPECT_EQ(read16(b, 46), 32767);
    EXPECT_EQ(read16(b, 48), -32767);
    EXPECT_EQ(read16(b, 50), 16384);
    EXPECT_EQ(read16(b, 52), 32767);  // clamped
}

// A struck resonator rings at its own frequency and has fallen 60 dB after t60.
TEST(SfxgenTest, ResonatorRingsAndDecaysAsSpecified) {
    Resonator res(441.0f, 0.5f);
    Signal out;
    out.push_back(res.process(1.0f));
    // Sample 0 was the impulse, so zeros follow from index 1; 0.6 s leaves room for the 100-sample
    // window that starts at 0.5 s.
    for (std::size_t i = 1; i < samplesFor(0.6f); ++i) out.push_back(res.process(0.0f));
    // 441 Hz is exactly 100 samples per cycle: the first peak has amplitude ~1.
    EXPECT_NEAR(peakOf(Signal(out.begin(), out.begin() + 100)), 1.0f, 0.01f);
    const std::size_t at = samplesFor(0.5f);
    EXPECT_NEAR(peakOf(Signal(out.begin() + at, out.begin() + at + 100)), 0.001f, 0.0002f);
}

}  // namespace
}  // namespace sfxgen
