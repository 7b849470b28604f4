/*
 * Checks where a throw's preview dots land and which of them show. The path maths is tested alone
 * through static calls; the fixture tests then run CalculateTrajectories on a thrower wired up by
 * hand, with the pointer written straight into engine::Input. That call works from the pointer,
 * the start and the target, so a test sets these before calling it. DotPosition takes the pointer
 * as an argument instead and is held to the same positions.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/painter2d.h"
#include "play/new_trajectory.h"

namespace {

TEST(PreviewTest, PathFormulaTable) {
    struct Case {
        glm::vec3 d;
        float t;
        glm::vec3 offset;  // from the start point
    };
    // For d = (10, 0, 10) the offsets follow x = 30t - 60t² and z = 30t - 2t². At t = 0.4 that
    // gives 12 - 9.6 = 2.4 and 12 - 0.32 = 11.68; at t = 0.2 it gives 6 - 2.4 = 3.6 and 6 - 0.08 =
    // 5.92.
    const Case cases[] = {
        {{0, 0, 10}, 0.4f, {0, 0, 12}},  // straight towards the catcher
        {{10, 0, 10}, 0.4f, {2.4f, 0, 12 - 0.02f * 10 * 10 * 0.16f}},
        {{-10, 0, 10}, 0.4f, {-2.4f, 0, 12 - 0.32f}},                               // mirror image
        {{10, 5, 10}, 0.2f, {6 - 0.6f * 100 * 0.04f, 0, 6 - 0.02f * 100 * 0.04f}},  // y stays
        {{10, 0, 10}, 0.0f, {0, 0, 0}},
    };
    const glm::vec3 start{1, 1.1f, -0.5f};
    for (const Case& c : cases) {
        const auto path = NewTrajectory::PathFor(c.d);
        // Curve keeps its sign when d.x changes sign, so the mirrored row must get its opposite
        // side from gravity and velocity.
        EXPECT_LE(path.curve, 0.0f);
        const glm::vec3 p =
            NewTrajectory::CalculatePosition(start, path.curve, path.gravity, path.velocity, c.t);
        EXPECT_NEAR(p.x - start.x, c.offset.x, 1e-4f) << c.d.x << " " << c.t;
        EXPECT_FLOAT_EQ(p.y, start.y) << "the path stays at the start's height";
        EXPECT_NEAR(p.z - start.z, c.offset.z, 1e-4f) << c.d.x << " " << c.t;
    }
    EXPECT_FLOAT_EQ(NewTrajectory::PathFor({10, 0, 10}).curve, -0.2f);
    // Curve -0.2 times gravity 300 is the -60 in front of t² in the sideways offset, with no
    // factor of one half.
    EXPECT_FLOAT_EQ(NewTrajectory::PathFor({10, 0, 10}).gravity.x, 300.0f);
}

// A thrower with 21 dots, a start point and a target, under an orthographic camera.
class PreviewFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::GameObject& cam = eng.scene().createObject("Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        camera = &cam.addComponent<engine::Camera>();
        camera->orthographicSize = 5;
        engine::GameObject& player = eng.scene().createObject("Player");
        thrower = &player.addComponent<NewTrajectory>();
        thrower->newHandle = &eng.scene().createObject("Start");
        thrower->target = &eng.scene().createObject("Target");
        engine::GameObject& dots = eng.scene().createObject("Dots");
        for (int i = 0; i < 21; ++i) {
            engine::GameObject& d = eng.scene().createObject("Dot", &dots);
            thrower->trajectories.emplace_back(&d);
        }
        thrower->trajectoryCount = 21;
        const glm::vec2 size = glm::vec2(camera->pixelSize());
        // The camera stands at x = 0, so the middle of the screen is world x 0. Tests that need a
        // bent path overwrite this pointer.
        engine::Input::state().pointerPosition = size / 2.0f;  // aim x = 0
    }
    int visibleDots() const {
        int n = 0;
        for (const auto& d : thrower->trajectories) n += d->activeSelf() ? 1 : 0;
        return n;
    }
    // Owns the scene that the pointers below lead into, so they are good only while it lives.
    engine::Engine eng;
    engine::Camera* camera = nullptr;
    NewTrajectory* thrower = nullptr;
};

TEST_F(PreviewFixture, AimIsFiveTimesTheWorldXClampedAtTwenty) {
    const glm::vec2 size = glm::vec2(camera->pixelSize());
    EXPECT_NEAR(NewTrajectory::AimX({size.x / 2, size.y / 2}), 0.0f, 1e-3f);
    // This probe has to stay below world x 4, since 5 * 4 = 20 is where the clamp begins and the
    // plain factor of five would no longer show.
    const glm::vec3 right = camera->screenToWorldPoint({size.x * 0.75f, size.y / 2, 0});
    EXPECT_NEAR(NewTrajectory::AimX({size.x * 0.75f, size.y / 2}), 5 * right.x, 1e-3f);
    EXPECT_FLOAT_EQ(NewTrajectory::AimX({size.x * 50, 0}), 20.0f);
    EXPECT_FLOAT_EQ(NewTrajectory::AimX({-size.x * 50, 0}), -20.0f);
}

TEST_F(PreviewFixture, StraightAimShowsDotsUpToTheOneBeforeTheNearest) {
    thrower->newHandle->transform().setPosition({0, 1, 0});
    // D = (0, 0, 7.5): dot i lies at z = 3 * 7.5 * 0.02 * i = 0.45 i; dot 17 (7.65) is the
    // nearest, so dots 0 to 16 show.
    thrower->target->transform().setPosition({0, 1, 7.5f});
    thrower->CalculateTrajectories();
    EXPECT_EQ(visibleDots(), 17);
    for (int i = 0; i < 21; ++i) {
        const glm::vec3 p = thrower->trajectories[size_t(i)]->transform().position();
        EXPECT_NEAR(p.z, 0.45f * float(i), 1e-4f) << "hidden dots keep their places too";
        EXPECT_FLOAT_EQ(p.y, 1.0f);
    }
}

// One function places the dots for the preview and predicts them for a thrown ball (which
// follows them at the release height); both agree with what the preview shows.
TEST_F(PreviewFixture, DotPositionIsWhereThePreviewPutsEachDot) {
    thrower->newHandle->transform().setPosition({0.3f, 1.1f, 0.5f});
    thrower->target->transform().setPosition({-1, 1, 9});
    thrower->transform().setPosition({0, 0.25f, 0});
    const glm::vec2 size = glm::vec2(camera->pixelSize());
    // Straight ahead, off to one side, and far off the screen, where the aim is clamped.
    for (const glm::vec2 pointer : {size * 0.5f, size * glm::vec2(0.8f, 0.3f), size * 9.0f}) {
        engine::Input::state().pointerPosition = pointer;
        // Must come after the pointer is set, as it reads the input state while DotPosition below
        // is handed the pointer.
        thrower->CalculateTrajectories();
        for (int i = 0; i < NewTrajectory::kDots; ++i) {
            const glm::vec3 shown = thrower->trajectories[size_t(i)]->transform().position();
            // Compared exactly, without a tolerance: a second copy of the formula that rounds
            // differently would fail here.
            EXPECT_EQ(thrower->DotPosition(pointer, i), shown) << i;
            const glm::vec3 flown =
                thrower->DotPosition(pointer, i, NewTrajectory::DotHeight::Release);
            EXPECT_EQ(glm::vec2(flown.x, flown.z), glm::vec2(shown.x, shown.z)) << i;
            EXPECT_FLOAT_EQ(flown.y, 0.25f + NewTrajectory::kReleaseHeight) << i;
        }
    }
}

TEST_F(PreviewFixture, TargetBehindTheStartHidesEveryDot) {
    // Aimed far to the right with the target just behind: the first step already moves away.
    thrower->newHandle->transform().setPosition({0, 1, 0});
    thrower->target->transform().setPosition({0, 1, -1});
    engine::Input::state().pointerPosition = {float(camera->pixelSize().x) * 40.0f, 300.0f};
    // Dots show up to the one before the nearest; here dot 0 is the nearest, so none is left to
    // show.
    thrower->CalculateTrajectories();
    EXPECT_EQ(visibleDots(), 0);
}

TEST_F(PreviewFixture, TheTopStripIsTwoHundredAndTwentyPixels) {
    const float top = float(engine::screenSize().y);
    // Pointer y grows upwards from the bottom edge. The strip's lower bound is exclusive: 219
    // pixels below the top is inside, 220 is already outside.
    EXPECT_TRUE(thrower->isOnTopArea({10, top - 219}));
    EXPECT_FALSE(thrower->isOnTopArea({10, top - 220}));
}

}  // namespace
