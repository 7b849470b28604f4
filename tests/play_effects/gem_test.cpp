/*
 * Follows a gem from pickup to reuse: a ball entering its trigger raises the gem count once, the
 * gem rises, flies to the thrower and hides its parts, and switching it off and on makes it
 * collectable again. The fixture spawns the gem and throwThrough() collects it, returning right
 * after the frame in which the count changed. The flight checks then measure game time from that
 * moment.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "effects_fixture.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "play/gem_script.h"

using namespace engine;

namespace {

constexpr float kTol = 1e-3f;

class GemTest : public EffectsTest {
  protected:
    GemTest() {
        gem = &spawn("Prefabs/Gem", gemAt);
        collider = gem->getComponent<BoxCollider>();
        frames(1);
    }
    // Sends a ball through the gem along +z, starting 1.5 units in front of it.
    GameObject& throwThrough() {
        GameObject& b = ball(gem->transform().position() - glm::vec3(0, 0, 1.5f), {0, 0, 8});
        // At 8 units a second the 1.5 units take about 6 frames; the limit of 30 ends the loop
        // when the gem is never collected. The caller's own checks must then notice that.
        for (int i = 0; i < 30 && ui->tempGems == before; ++i) frames(1);
        return b;
    }
    bool partsShown() const {
        for (const char* name : {"Visual", "Sparkle"})
            if (!gem->find(name)->activeSelf()) return false;
        return true;
    }
    int count(const std::string& clip) const {
        const auto p = played();
        return int(std::count(p.begin(), p.end(), clip));
    }

    const glm::vec3 gemAt{0, 1, 2};
    GameObject* gem = nullptr;
    BoxCollider* collider = nullptr;
    // The gem count before the next throw. It must be brought up to date before a second
    // throwThrough(), or the loop there ends before running a frame.
    int before = 0;
};

TEST_F(GemTest, TemplateIsAReadyTriggerWithItsPartsShown) {
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->isTrigger());
    EXPECT_TRUE(collider->enabled());
    ASSERT_NE(gem->getComponent<GemScript>(), nullptr);
    EXPECT_TRUE(partsShown());
}

TEST_F(GemTest, BallCollectsItOnceThenItFliesAboveTheThrowerAndHides) {
    GameObject& b = throwThrough();
    EXPECT_EQ(ui->tempGems, 1);
    EXPECT_EQ(count("Gem"), 1);
    EXPECT_FALSE(collider->enabled());
    const float collectedAt = Time::time();

    // The ball comes back through the flying gem, again and again: it counted once.
    for (int i = 0; i < 10; ++i) {
        // Puts the ball right on the gem each frame, so that only the gem's own state can prevent
        // a second count.
        b.transform().setPosition(gem->transform().position());
        frames(1);
    }
    EXPECT_EQ(ui->tempGems, 1);
    EXPECT_EQ(count("Gem"), 1);

    // While it rises the thrower moves; the flight reads its position when it begins.
    while (Time::time() - collectedAt < 0.2f) frames(1);
    EXPECT_GT(gem->transform().position().y, gemAt.y);
    const glm::vec3 throwerNow{-1, 0, -4};
    // Moved after the pickup but before the flight begins, so a target read at pickup time would
    // give the wrong end point. The gem must end at (-1, 1, -4), one above the new place.
    thrower->transform().setPosition(throwerNow);

    while (Time::time() - collectedAt < 1.3f) frames(1);
    const glm::vec3 end = gem->transform().position();
    EXPECT_NEAR(end.x, throwerNow.x, kTol);
    EXPECT_NEAR(end.y, throwerNow.y + 1, kTol);
    EXPECT_NEAR(end.z, throwerNow.z, kTol);
    EXPECT_NEAR(gem->transform().localScale().x, 0.3f, kTol);
    // The gem object itself stays active; only its two parts are switched off.
    EXPECT_TRUE(gem->activeSelf());
    EXPECT_FALSE(gem->find("Visual")->activeSelf());
    EXPECT_FALSE(gem->find("Sparkle")->activeSelf());
    EXPECT_EQ(ui->tempGems, 1);
}

TEST_F(GemTest, RiseEndsOneUnitAboveWhereTheGemWas) {
    throwThrough();
    const glm::vec3 at = gem->transform().position();
    const float collectedAt = Time::time();
    // The highest point is kept while the gem moves, since it may already be on its way to the
    // thrower when the loop ends.
    float topY = at.y;
    while (Time::time() - collectedAt < 0.42f) {
        frames(1);
        topY = std::max(topY, gem->transform().position().y);
    }
    EXPECT_NEAR(topY, at.y + 1, kTol);
}

TEST_F(GemTest, OnlyABallCollects) {
    GameObject& rock = ball(gemAt - glm::vec3(0, 0, 1.5f), {0, 0, 8});
    // Same body and path as a real ball, so the tag is all that differs. In 20 frames it travels
    // over 5 units, well past the gem.
    rock.setTag("Untagged");
    frames(20);
    EXPECT_EQ(ui->tempGems, 0);
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(partsShown());
}

TEST_F(GemTest, BecomingActiveAgainMakesItReadyForTheNextBall) {
    GameObject& first = throwThrough();
    eng.scene().destroy(first);
    // 45 frames are 1.5 seconds, past the 1.3 after which the flight is over in the test above.
    frames(45);
    ASSERT_FALSE(partsShown());

    // As a restore does: placement back, then the stage's objects switched off and on.
    gem->transform().setPosition(gemAt);
    gem->transform().setLocalScale(glm::vec3(1));
    gem->setActive(false);
    gem->setActive(true);
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(partsShown());

    // Now 1, so the second throw waits for the count to reach 2.
    before = ui->tempGems;
    throwThrough();
    EXPECT_EQ(ui->tempGems, 2);
}

}  // namespace
