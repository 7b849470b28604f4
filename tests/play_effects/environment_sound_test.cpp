/*
 * Checks which sound effect a prop starts when something touches it, and how the stage's props and
 * grounds react to a ball. The first tests build bare props with a chosen soundEnvi, the later
 * ones load the game's own templates. Sounds are read back from the silent audio backend, which
 * keeps one growing list for the whole test, so the checks compare against its length before the
 * throw or expect it to be empty.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "platform/anim/animator.h"
#include "platform/physics/box_collider.h"
#include "play/ball.h"
#include "play/environment_sound.h"
#include "play/floor.h"

using namespace engine;

namespace {

using Heard = std::vector<std::string>;

class EnvironmentSoundTest : public EffectsTest {
  protected:
    // A static crate-sized prop of the given kind at the origin, solid or a trigger.
    EnvironmentSound& prop(int soundEnvi, bool trigger = false) {
        // The collider must exist with its trigger flag, and soundEnvi must be set, before the
        // caller runs a frame; nothing here runs one.
        GameObject& go = eng.scene().createObject("Prop");
        go.transform().setPosition({0, 0.5f, 0});
        auto& box = go.addComponent<BoxCollider>();
        box.setIsTrigger(trigger);
        auto& sound = go.addComponent<EnvironmentSound>();
        sound.soundEnvi = soundEnvi;
        return sound;
    }
    // Throws a ball at the origin from 2 units in front, at the given height, and lets it
    // arrive; the sounds started meanwhile.
    std::vector<std::string> throwAt(float height = 0.5f, int frameCount = 15) {
        // The ball covers 6 / 30 = 0.2 units a frame, so the default 15 frames carry it up to 3
        // units, from z -2 to z 1 if nothing stops it. That is enough to reach the prop and, for a
        // trigger, to pass its centre.
        const size_t start = audio->played().size();
        GameObject& b = ball({0, height, -2}, {0, 0, 6});
        frames(frameCount);
        eng.scene().destroy(b);
        frames(1);
        const std::vector<std::string> all = played();
        // Only what was started after the throw is returned, so several throws can share one test.
        return {all.begin() + long(start), all.end()};
    }
};

struct SoundCase {
    int soundEnvi;
    Heard contact;  // a ball touching a solid prop
    Heard trigger;  // a ball entering a trigger prop
};

TEST_F(EnvironmentSoundTest, SoundOfEachKindOnABallsContactAndTrigger) {
    // Kind 4 is heard only as a trigger and kinds 1, 2, 3 and 5 only as solids, so each kind is
    // tried both ways; 0 and -1 stay silent in both.
    const SoundCase cases[] = {
        {1, {"Ball"}, {}},  {2, {"Metal"}, {}}, {3, {"Barrel"}, {}}, {4, {}, {"Grass"}},
        {5, {"Stone"}, {}}, {0, {}, {}},        {-1, {}, {}},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE("soundEnvi " + std::to_string(c.soundEnvi));
        EnvironmentSound& solid = prop(c.soundEnvi);
        EXPECT_EQ(throwAt(), c.contact);
        eng.scene().destroy(solid.gameObject());
        EnvironmentSound& trigger = prop(c.soundEnvi, true);
        EXPECT_EQ(throwAt(), c.trigger);
        eng.scene().destroy(trigger.gameObject());
        // Lets a frame pass after the destroy, so that the next case's prop does not share the
        // origin with this one.
        frames(1);
    }
}

TEST_F(EnvironmentSoundTest, KindSevenBecomesBallSilentlyAtAFallingTargetsTouch) {
    EnvironmentSound& sound = prop(7);
    GameObject& target = eng.scene().createObject("Target");
    target.transform().setPosition({0, 1.6f, 0});
    target.addComponent<BoxCollider>().setSize(glm::vec3(0.4f));
    target.addComponent<RigidBody>();
    // Two thirds of a second for the target to drop onto the prop. The touch itself must change
    // the kind from 7 to 1 without a sound; only the later ball is heard.
    frames(20);
    EXPECT_EQ(sound.soundEnvi, 1);
    EXPECT_TRUE(played().empty());
    // Removed before the throw, so that the sound can come from the ball alone.
    eng.scene().destroy(target);
    EXPECT_EQ(throwAt(), Heard{"Ball"});
    EXPECT_EQ(sound.soundEnvi, 1);
}

TEST_F(EnvironmentSoundTest, WithoutSoundManagerTheKindIsKept) {
    // Destroys the component, not the Managers object it sits on, and a frame runs before Instance
    // is checked. With no manager the touch must neither play a sound nor change the kind.
    eng.scene().destroy(*sounds);
    frames(1);
    ASSERT_EQ(SoundManager::Instance.get(), nullptr);
    EnvironmentSound& sound = prop(7);
    throwAt();
    EXPECT_EQ(sound.soundEnvi, 7);
    EXPECT_TRUE(played().empty());
}

struct PropCase {
    const char* path;
    int soundEnvi;
    const char* sound;  // heard when a ball is thrown at it
    bool passable;      // tagged "Environment", a trigger the ball flies through
};

TEST_F(EnvironmentSoundTest, PropsSoundAsTheirKindAndGiveObstaclesAFlatTop) {
    const PropCase cases[] = {
        {"Prefabs/Props/Barrel", 3, "Barrel", false},
        {"Prefabs/Props/Crate", 3, "Barrel", false},
        {"Prefabs/Props/MetalDrum", 2, "Metal", false},
        {"Prefabs/Props/Stone", 5, "Stone", false},
        {"Prefabs/Props/GrassTuft", 4, "Grass", true},
        {"Prefabs/Props/Bush", 4, "Grass", true},
        {"Prefabs/Props/FloatingPlatform", 1, "Ball", false},
    };
    for (const PropCase& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject& go = spawn(c.path, {0, 0, 0});
        const auto* sound = go.getComponent<EnvironmentSound>();
        const auto* box = go.getComponent<BoxCollider>();
        // Both pointers are dereferenced below, so a template lacking either part ends the test
        // here.
        ASSERT_TRUE(sound && box);
        EXPECT_EQ(sound->soundEnvi, c.soundEnvi);
        EXPECT_EQ(go.compareTag("Environment"), c.passable);
        EXPECT_EQ(box->isTrigger(), c.passable);
        // The prop stands at the origin, so the collider's own heights serve as world heights for
        // the throw below.
        const float top = box->center().y + box->size().y / 2;
        const float bottom = box->center().y - box->size().y / 2;
        if (!c.passable) {
            EXPECT_GE(top, 0.5f);
            EXPECT_LE(top, 1.2f);
        }
        // Aims at half the collider's height, so a low tuft is hit as surely as a tall drum: a box
        // from 0 to 0.8 gets a ball at 0.4. One pass must give exactly one sound.
        EXPECT_EQ(throwAt((top + bottom) / 2), Heard{c.sound});
        eng.scene().destroy(go);
        frames(1);
    }
}

TEST_F(EnvironmentSoundTest, BallPassesThroughGrassAndBushesThatShakeAndRustle) {
    for (const char* path : {"Prefabs/Props/GrassTuft", "Prefabs/Props/Bush"}) {
        SCOPED_TRACE(path);
        const size_t heard = audio->played().size();
        GameObject& prop = spawn(path, {0, 0, 0});
        auto* animator = prop.getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->hasState("OnCollide"));
        GameObject& b = ball({0, 0.3f, -2}, {0, 0, 6});
        // Unlike the balls of throwAt(), this one carries the game's Ball component.
        b.addComponent<Ball>();
        bool shook = false;
        for (int i = 0; i < 15; ++i) {
            frames(1);
            // The state is sampled after every frame and remembered, because the shake may be over
            // before the loop ends.
            shook = shook || animator->currentStateName() == "OnCollide";
        }
        EXPECT_TRUE(shook);
        EXPECT_GT(b.transform().position().z, 0.5f);  // not stopped
        EXPECT_EQ(audio->played().size(), heard + 1);
        EXPECT_EQ(played().back(), "Grass");
        // One more second for the shake to play out.
        frames(30);
        EXPECT_NE(animator->currentStateName(), "OnCollide");  // back to rest
        eng.scene().destroy(b);
        eng.scene().destroy(prop);
        frames(1);
    }
}

TEST_F(EnvironmentSoundTest, FloatingPlatformHitInFlightFalls) {
    GameObject& platform = spawn("Prefabs/Props/FloatingPlatform", {0, 1, 0});
    frames(10);
    EXPECT_NEAR(platform.transform().position().y, 1.0f, 1e-3f);
    // Set before the ball arrives, as the fall is expected for a hit during flight. The ten frames
    // above showed that the platform holds its height by itself.
    gm->IsBallFlying = true;
    GameObject& b = ball({0, 2, -2}, {0, 0, 6});
    b.addComponent<Ball>();
    frames(30);
    EXPECT_LT(platform.transform().position().y, 0.5f);
}

TEST_F(EnvironmentSoundTest, GroundsAreFloors) {
    for (const char* path : {"Prefabs/Ground/Grass", "Prefabs/Ground/Snow"}) {
        SCOPED_TRACE(path);
        GameObject& ground = spawn(path, {0, 0, 0});
        EXPECT_NE(ground.getComponent<Floor>(), nullptr);
        // A ball dropped anywhere on the section's area lands at y = 0.
        GameObject& b = ball({3.5f, 1, 11});
        // ball() switches gravity off, so the drop needs it back on. A sphere of radius 0.2
        // resting on y = 0 has its centre at 0.2, which is the height checked below.
        b.getComponent<RigidBody>()->setUseGravity(true);
        frames(40);
        EXPECT_NEAR(b.transform().position().y, 0.2f, 0.03f);
        eng.scene().destroy(b);
        eng.scene().destroy(ground);
        frames(1);
    }
}

}  // namespace
