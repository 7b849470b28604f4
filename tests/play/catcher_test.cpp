/*
 * Tests how a catcher takes a ball, ignores repeated contacts and untagged objects, and lets go
 * when a second ball arrives. SetUp links a game manager, thrower, catcher and one section in an
 * otherwise empty scene. The catches are not simulated: touch() fills a Collision by hand and
 * passes it straight to the catcher, and the tests read the outcome from the manager, the thrower
 * and the balls. Frames are run only where a removal has to take effect or a ball has to fall.
 */
#include <gtest/gtest.h>

#include "platform/anim/animation_module.h"
#include "platform/anim/animator.h"
#include "platform/anim/tween_module.h"
#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "play/ball.h"
#include "play/catcher.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "stage/section.h"
#include "ui/ui_manager.h"

namespace {

// A catcher and balls in a bare scene; contacts are handed to the catcher as the physics
// world would hand them.
class CatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng.addModule(std::make_unique<engine::PhysicsWorld>());
        eng.addModule(std::make_unique<engine::TweenModule>());
        eng.addModule(std::make_unique<engine::AnimationModule>());
        engine::GameObject& managers = eng.scene().createObject("Managers");
        gm = &managers.addComponent<GameManager>();
        managers.addComponent<UIManager>();
        engine::GameObject& player = eng.scene().createObject("Player");
        thrower = &player.addComponent<NewTrajectory>();
        gm->trajectoryPlayer = thrower;
        engine::GameObject& body = eng.scene().createObject("Catcher");
        body.setTag("Catcher");
        catcher = &body.addComponent<Catcher>();
        catcher->handle = &eng.scene().createObject("Hand", &body);
        engine::GameObject& sectionObject = eng.scene().createObject("Section");
        Section& section = sectionObject.addComponent<Section>();
        section.maxBalls = 3;
        gm->sections.emplace_back(&section);
        gm->currSection = 0;
        // The catcher starts up during this frame, after the links above are in place; the first
        // test relies on it for the thrower's target.
        eng.frame();
    }
    // Angular drag is twice the drag, so a test can tell the two apart. Gravity is off, so a ball
    // with gravity on later must have been changed by the catcher.
    engine::GameObject& ball(float mass, float drag) {
        engine::GameObject& b = eng.scene().createObject("Ball(Clone)");
        b.setTag("Ball");
        b.addComponent<engine::SphereCollider>();
        engine::RigidBody& rb = b.addComponent<engine::RigidBody>();
        rb.setMass(mass);
        rb.setDrag(drag);
        rb.setAngularDrag(drag * 2);
        rb.setUseGravity(false);
        b.addComponent<Ball>();
        return b;
    }
    void touch(engine::GameObject& by) {
        engine::Collision c;
        c.gameObject = &by;
        c.rigidbody = by.getComponent<engine::RigidBody>();
        c.collider = by.getComponent<engine::Collider>();
        catcher->_ContactEnter(c);
    }
    engine::Engine eng;
    GameManager* gm = nullptr;
    NewTrajectory* thrower = nullptr;
    Catcher* catcher = nullptr;
};

TEST_F(CatcherTest, FirstRunAimsTheThrowerAtTheCatcher) {
    EXPECT_EQ(thrower->target.get(), &catcher->gameObject());
}

TEST_F(CatcherTest, OneBallOnThreeBodyPartsIsOneCatchOnThePath) {
    engine::GameObject& b = ball(1, 0);
    thrower->bullet = &b;
    thrower->shoot = true;
    thrower->targetPoint = 9;
    gm->IsBallFlying = true;
    // Three contacts without a frame between them stand for three body parts hit at once; the
    // repeats must not be counted, although the ball's body has not been removed yet.
    for (int i = 0; i < 3; ++i) touch(b);
    EXPECT_EQ(gm->ballCatch, 1);
    EXPECT_EQ(b.parent(), catcher->handle.get());
    EXPECT_EQ(b.transform().localPosition(), glm::vec3(0));
    EXPECT_FALSE(thrower->shoot);
    EXPECT_FALSE(thrower->alreadyShoot) << "no end-of-path push for a ball caught on the path";
    EXPECT_EQ(thrower->targetPoint, 0);
    EXPECT_FALSE(gm->IsBallFlying);
    EXPECT_FALSE(thrower->bullet);
    EXPECT_FALSE(b.getComponent<engine::Collider>()->enabled());
    eng.frame();
    EXPECT_EQ(b.getComponent<engine::RigidBody>(), nullptr) << "the body is removed";
}

TEST_F(CatcherTest, ASecondBallMakesAHoldingCatcherLetGoAndFreeze) {
    engine::GameObject& first = ball(1, 0);
    touch(first);
    // Lets the first ball's body be removed, so the one found on it after the drop must be new.
    eng.frame();
    ASSERT_EQ(gm->ballCatch, 1);
    // These values differ from the first ball's 1 and 0, so the checks below show that the dropped
    // ball takes its mass and drags from the ball that hit: 3, 0.5 and 0.5 * 2 = 1.
    engine::GameObject& second = ball(3, 0.5f);
    touch(second);
    EXPECT_EQ(gm->ballCatch, 1) << "not counted";
    EXPECT_EQ(first.parent(), nullptr) << "the held ball drops";
    const auto* body = first.getComponent<engine::RigidBody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->mass(), 3.0f);
    EXPECT_FLOAT_EQ(body->drag(), 0.5f);
    EXPECT_FLOAT_EQ(body->angularDrag(), 1.0f);
    EXPECT_TRUE(body->useGravity());
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(first.getComponent<engine::Collider>()->enabled());
    EXPECT_EQ(second.parent(), nullptr) << "the second ball flies on";

    // The falling ball brushing the catcher on its way down (a contact after another ball's)
    // lets nothing go a second time: it keeps its one body and lands on the ground.
    engine::GameObject& ground = eng.scene().createObject("Ground");
    // The ground is 1 high around y -2, so its top is at -1.5 and the ball comes to rest one
    // radius above that.
    ground.transform().setPosition({0, -2, 0});
    ground.addComponent<engine::BoxCollider>().setSize({20, 1, 20});
    touch(first);
    EXPECT_EQ(first.parent(), nullptr);
    EXPECT_EQ(first.getComponents<engine::RigidBody>().size(), 1u);
    // Ends as soon as the ball sleeps; the 300 frames are an upper bound, so a ball that never
    // settles fails the next check instead of looping forever.
    for (int i = 0; i < 300 && !body->isSleeping(); ++i) eng.frame();
    EXPECT_TRUE(body->isSleeping()) << "at rest";
    const float radius = first.getComponent<engine::SphereCollider>()->radius();
    EXPECT_NEAR(first.transform().position().y, -1.5f + radius, 0.05f) << "on the ground";
}

TEST_F(CatcherTest, BallsAreRecognisedByTagOnly) {
    engine::GameObject& rock = eng.scene().createObject("Rock");
    // The rock has a ball's kind of collider but not its tag, so it must be neither counted nor
    // held.
    rock.addComponent<engine::SphereCollider>();
    touch(rock);
    EXPECT_EQ(gm->ballCatch, 0);
    EXPECT_FALSE(catcher->holdBall);
}

}  // namespace
