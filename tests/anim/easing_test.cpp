/*
 * Checks the easing functions against known values. One table drives the end points, the half-way
 * value and the clamping for every listed curve, and a second test samples four curves densely to
 * see which of them leave the range from 0 to 1.
 */
#include <gtest/gtest.h>

#include "platform/anim/easing.h"

using engine::Ease;

namespace {

struct Row {
    Ease curve;
    const char* name;
    float half;  // the curve's closed form at t = 0.5
};

// Penner's curves at the half-way point.
const Row kRows[] = {
    {Ease::Linear, "Linear", 0.5f},
    {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::InCubic, "InCubic", 0.125f},
    {Ease::OutCubic, "OutCubic", 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.5f},
    {Ease::InSine, "InSine", 0.29289322f},    // 1 - cos(pi / 4)
    {Ease::OutSine, "OutSine", 0.70710678f},  // sin(pi / 4)
    {Ease::InOutSine, "InOutSine", 0.5f},
    {Ease::InBack, "InBack", -0.0876975f},  // 0.25 * (2.70158 * 0.5 - 1.70158)
    {Ease::OutBack, "OutBack", 1.0876975f},
    {Ease::OutElastic, "OutElastic", 1.015625f},  // 2^-5 * sin(5 pi / 6) + 1
    {Ease::OutBounce, "OutBounce", 0.765625f},
};

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndMatchesItsFormulaHalfWay) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The ends are compared exactly, so that a finished tween lands on its target. The elastic
        // formula alone would give 1 + 2^-10 * 0.5, about 1.0005, at t = 1.
        EXPECT_EQ(engine::ease(row.curve, 0.0f), 0.0f);
        EXPECT_EQ(engine::ease(row.curve, 1.0f), 1.0f);
        EXPECT_NEAR(engine::ease(row.curve, 0.5f), row.half, 1e-5f);
        // Progress outside [0, 1] is held at the ends.
        EXPECT_EQ(engine::ease(row.curve, -0.5f), 0.0f);
        EXPECT_EQ(engine::ease(row.curve, 1.5f), 1.0f);
    }
}

TEST(Easing, BackAndElasticOvershootWhileTheQuadraticsStayInRange) {
    // Starting from 0 is sound, because each curve begins there.
    float maxOutBack = 0, maxElastic = 0, minInBack = 0, maxOutQuad = 0;
    // The loop includes i = 100, so t reaches exactly 1 and OutQuad its maximum. The elastic peak
    // is near i = 15, where 1 + 2^-1.5 is about 1.35.
    for (int i = 0; i <= 100; ++i) {
        const float t = float(i) / 100;
        maxOutBack = std::max(maxOutBack, engine::ease(Ease::OutBack, t));
        maxElastic = std::max(maxElastic, engine::ease(Ease::OutElastic, t));
        minInBack = std::min(minInBack, engine::ease(Ease::InBack, t));
        maxOutQuad = std::max(maxOutQuad, engine::ease(Ease::OutQuad, t));
    }
    EXPECT_NEAR(maxOutBack, 1.1f, 0.01f) << "the back curve overshoots by about 10 %";
    EXPECT_GT(maxElastic, 1.2f);
    EXPECT_LT(minInBack, -0.09f);
    EXPECT_EQ(maxOutQuad, 1.0f);
}

}  // namespace
