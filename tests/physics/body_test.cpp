/*
 * Steps small scenes through the physics world and checks how bodies and colliders move, rest,
 * wake and follow their transforms. Most tests use the fixture: they place objects with its
 * helpers, change a body or a transform, advance with steps or stepUntil, and then read positions,
 * velocities or ray hits. Expected numbers follow from a step of 0.02 s and the sizes of the
 * shapes. Two tests build an engine of their own instead, to see what happens when no physics
 * world exists or when it comes after the components.
 */
#include <cmath>
#include <functional>
#include <string>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"

using namespace engine;

namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, DroppedSphereSettlesOnBoxFallsAsleepAndReadsExactlyZero) {
    box("Box", {0, 0, 0}, {2, 1, 2});
    GameObject& b = ball("Ball", {0.1f, 2.0f, 0.0f});
    RigidBody& rb = *b.getComponent<RigidBody>();
    steps(5);
    // Five steps are 0.1 s, in which free fall reaches about 0.98 m/s, so the bound only shows
    // that the ball is falling.
    EXPECT_LT(rb.velocity().y, -0.5f);
    // stepUntil gives the number of steps it took, and the result must be above zero to count as
    // success. Times kStep it is seconds: the limit of 2.5 s is 125 of the 300 steps allowed.
    const int slept = stepUntil([&] { return rb.isSleeping(); }, 300);
    ASSERT_GT(slept, 0) << "never fell asleep";
    EXPECT_LT(slept * kStep, 2.5f);
    // The top of the box is at 0.5 and the radius of the ball is 0.25.
    EXPECT_NEAR(b.transform().position().y, 0.75f, 0.02f);
    // The rest test of the game compares with zero exactly.
    steps(10);
    EXPECT_TRUE(rb.isSleeping());
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    EXPECT_EQ(rb.angularVelocity(), glm::vec3(0.0f));
    // Writing a velocity has to wake the body at once, without a step between, and sleep() has to
    // drop that velocity again. Were it only hidden, the step below would lift the ball by about
    // 0.02.
    rb.setVelocity({0, 1, 0});
    EXPECT_FALSE(rb.isSleeping());
    EXPECT_EQ(rb.velocity(), glm::vec3(0, 1, 0));
    rb.sleep();
    EXPECT_TRUE(rb.isSleeping());
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    const glm::vec3 resting = b.transform().position();
    steps(1);
    EXPECT_EQ(b.transform().position(), resting);
}

TEST_F(BodyTest, SlowlyRollingBallComesToRestWithinAboutASecond) {
    floor();
    GameObject& b = ball("Ball", {0, 0.25f, 0});
    RigidBody& rb = *b.getComponent<RigidBody>();
    rb.setAngularDrag(1.0f);
    steps(5);
    rb.setVelocity({0.5f, 0, 0});
    // Matches rolling without slipping: 0.5 m/s over a radius of 0.25 is 2 rad/s, and about
    // negative z for a ball moving along positive x.
    rb.setAngularVelocity({0, 0, -2.0f});
    // Compares with zero exactly, so a ball that keeps creeping ever more slowly does not count as
    // stopped.
    const int slept = stepUntil([&] { return rb.velocity() == glm::vec3(0.0f); }, 500);
    ASSERT_GT(slept, 0);
    EXPECT_LT(slept * kStep, 2.0f);
    // Guards against a ball that is stopped on the spot: it must have rolled some way first.
    EXPECT_GT(b.transform().position().x, 0.05f);
}

struct ForceCase {
    ForceMode mode;
    float mass;
    float expectedGain;  // along x after one step of a 500 push
};

// With a push of 500 on a mass of 2, Force gives 500 / 2 * 0.02 = 5, Impulse leaves out the step
// and gives 500 / 2 = 250, and VelocityChange leaves out the mass too and gives 500.
TEST_F(BodyTest, ForcesChangeVelocityOnceByTheirRule) {
    // 500 for one 0.02 s step: as an acceleration +10 whatever the mass.
    const ForceCase cases[] = {
        {ForceMode::Acceleration, 0.01f, 10.0f},
        {ForceMode::Acceleration, 1.0f, 10.0f},
        {ForceMode::Acceleration, 3.5f, 10.0f},
        {ForceMode::Acceleration, 1000.0f, 10.0f},
        {ForceMode::Force, 2.0f, 5.0f},
        {ForceMode::Impulse, 2.0f, 250.0f},
        {ForceMode::VelocityChange, 2.0f, 500.0f},
    };
    std::vector<RigidBody*> bodies;
    for (const ForceCase& c : cases) {
        // Bodies stand 3 apart on the line they are pushed along. The two fastest are last and so
        // run ahead of the others; the 10 m/s ball behind the 5 m/s one gains only 0.1 a step, too
        // little to touch it in this test.
        GameObject& go = ball("Ball", {float(bodies.size()) * 3.0f, 0, 0}, 0.25f, c.mass);
        RigidBody& rb = *go.getComponent<RigidBody>();
        rb.setUseGravity(false);
        bodies.push_back(&rb);
    }
    steps(1);
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->addForce({500, 0, 0}, cases[i].mode);
    // Nothing happens before the step.
    EXPECT_EQ(bodies[0]->velocity(), glm::vec3(0.0f));
    steps(1);
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedGain, 1e-3f);
    }
    // A push is used up by one step: two more steps without a new one must leave the speed as it
    // is.
    steps(2);
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedGain, 1e-3f);
}

TEST_F(BodyTest, DragDampsEachStepByOneOverOnePlusDragTimesStep) {
    const float drags[] = {0.0f, 0.5f, 1.0f, 10.0f};
    std::vector<RigidBody*> bodies;
    for (float drag : drags) {
        RigidBody& rb =
            *ball("Ball", {float(bodies.size()) * 3.0f, 0, 0}).getComponent<RigidBody>();
        rb.setUseGravity(false);
        rb.setDrag(drag);
        rb.setAngularDrag(drag);
        rb.setVelocity({4, 0, 0});
        rb.setAngularVelocity({0, 2, 0});
        bodies.push_back(&rb);
    }
    steps(3);
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Three steps apply the factor three times. With a drag of 10 it is 1 / 1.2 = 0.833 per
        // step and 0.579 after three, so 4 becomes about 2.31 and the spin of 2 about 1.16.
        const float factor = std::pow(1.0f / (1.0f + drags[i] * kStep), 3.0f);
        EXPECT_NEAR(bodies[i]->velocity().x, 4.0f * factor, 1e-4f);
        EXPECT_NEAR(bodies[i]->angularVelocity().y, 2.0f * factor, 1e-4f);
    }
}

TEST_F(BodyTest, GravitySwitchFreezeAndAngularLimit) {
    RigidBody& falling = *ball("Falling", {0, 10, 0}).getComponent<RigidBody>();
    RigidBody& floating = *ball("Floating", {3, 10, 0}).getComponent<RigidBody>();
    floating.setUseGravity(false);
    RigidBody& frozen = *ball("Frozen", {6, 10, 0}).getComponent<RigidBody>();
    frozen.setConstraints(RigidBody::FreezeAll);
    // A frozen body must ignore a push as well as gravity.
    frozen.addForceAsAcceleration({500, 0, 0});
    RigidBody& spinning = *ball("Spinning", {9, 10, 0}).getComponent<RigidBody>();
    spinning.setUseGravity(false);
    spinning.setAngularDrag(0);
    // The length of this spin is about 14.1. The limit of 7 applies to the length: cutting each
    // axis to 7 would still leave about 9.9.
    spinning.setAngularVelocity({0, 10, 10});
    steps(50);
    // One second of free fall.
    EXPECT_NEAR(falling.velocity().y, -9.81f, 0.05f);
    // Adding up the fall step by step differs from the exact 4.905 m by about 0.1 over 50 steps,
    // which the tolerance has to cover.
    EXPECT_NEAR(falling.transform().position().y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_EQ(floating.transform().position(), glm::vec3(3, 10, 0));
    EXPECT_EQ(frozen.transform().position(), glm::vec3(6, 10, 0));
    EXPECT_NEAR(glm::length(spinning.angularVelocity()), 7.0f, 1e-3f);
    // The body has hung still for a second and may be asleep, so switching gravity on has to reach
    // a resting body too.
    floating.setUseGravity(true);
    steps(1);
    EXPECT_LT(floating.velocity().y, 0.0f);
}

TEST_F(BodyTest, WritingADynamicBodysPositionTeleportsItAndKeepsItsVelocity) {
    GameObject& b = ball("Ball", {0, 5, 0});
    RigidBody& rb = *b.getComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({1, 0, 0});
    // Placed on a new spot every frame, as a ball carried along a path.
    for (int i = 0; i < 10; ++i) {
        const glm::vec3 spot(10.0f + float(i), 3.0f, -2.0f);
        b.transform().setPosition(spot);
        steps(1);
        const glm::vec3 p = b.transform().position();
        // The step starts from the written spot and adds one step of the kept velocity: placed at
        // x = 10 with 1 m/s, the ball is read at 10.02.
        EXPECT_NEAR(p.x, spot.x + kStep, 1e-4f);
        EXPECT_NEAR(p.y, spot.y, 1e-4f);
        EXPECT_NEAR(p.z, spot.z, 1e-4f);
    }
    // The spots lie a metre apart, which would read as about 50 m/s if placing were taken for
    // movement.
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
    floor();
    GameObject& pusher = box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    RigidBody& kinematic = pusher.addComponent<RigidBody>();
    kinematic.setIsKinematic(true);
    GameObject& b = ball("Ball", {0, 0.25f, 0});
    steps(20);
    // Twenty steps without a new placement: gravity does not pull a kinematic body.
    EXPECT_EQ(pusher.transform().position(), glm::vec3(-2, 0.5f, 0));
    for (int i = 0; i < 60; ++i) {
        // Moves of 0.05 a step are 2.5 m/s. The front face is 0.5 ahead of the centre, so it
        // reaches the ball's side at -0.25 when the centre is at -0.75, on i = 25.
        pusher.transform().setPosition({-2.0f + 0.05f * float(i), 0.5f, 0.0f});
        steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, -2.0f + 0.05f * 59, 1e-5f);
    EXPECT_GT(b.transform().position().x, 0.5f);
    EXPECT_GT(b.getComponent<RigidBody>()->velocity().x, 0.5f);
}

TEST_F(BodyTest, KinematicBodiesThatTurnDynamicStandOnWhatTheyWerePosedOnto) {
    // Posed down onto the floor and onto each other as an animation poses limbs, then let go:
    // they meet the floor and each other at once.
    floor();
    GameObject& lower = box("Lower", {0, 3.5f, 0}, {1, 1, 1});
    GameObject& upper = box("Upper", {0, 6.5f, 0}, {1, 1, 1});
    for (GameObject* go : {&lower, &upper}) go->addComponent<RigidBody>().setIsKinematic(true);
    steps(5);
    for (int i = 1; i <= 30; ++i) {
        // After the last move down is 3, which puts lower at 0.5 and upper at 6.5 - 5 = 1.5:
        // exactly on the floor and exactly on each other. The gap between them shrinks from 2 to 0
        // without an overlap on the way.
        const float down = 3.0f * float(i) / 30;
        lower.transform().setPosition({0, 3.5f - down, 0});
        upper.transform().setPosition({0, 6.5f - down * 5 / 3, 0});
        steps(1);
    }
    // The last moves went down at 5 and about 8.3 m/s. If that speed lived on unchecked, the first
    // dynamic step would drive lower 0.1 into the floor.
    for (GameObject* go : {&lower, &upper}) go->getComponent<RigidBody>()->setIsKinematic(false);
    // Neither sinks into what holds it up, not even for a step.
    float lower0 = lower.transform().position().y, upper0 = upper.transform().position().y;
    // Keeps the lowest height of every step, since a body that sinks in and is pushed out again
    // would look right at the end.
    for (int i = 0; i < 60; ++i) {
        steps(1);
        lower0 = std::min(lower0, lower.transform().position().y);
        upper0 = std::min(upper0, upper.transform().position().y);
    }
    EXPECT_GT(lower0, 0.49f);
    EXPECT_GT(upper0, 1.48f);
    EXPECT_NEAR(lower.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(upper.transform().position().y, 1.5f, 0.01f);
}

TEST_F(BodyTest, AKinematicBodyLeftStandingRestsYetMeetsWhatFallsOnItAndMovesWhenPlacedAgain) {
    floor();
    GameObject& paddle = box("Paddle", {-2, 0.5f, 0}, {1, 1, 1});
    RigidBody& kinematic = paddle.addComponent<RigidBody>();
    kinematic.setIsKinematic(true);
    GameObject& b = ball("Ball", {0, 0.25f, 0});
    RigidBody& rb = *b.getComponent<RigidBody>();
    ASSERT_GT(stepUntil([&] { return rb.isSleeping(); }, 300), 0);
    EXPECT_EQ(kinematic.velocity(), glm::vec3(0.0f));
    // A ball dropped on the standing paddle lands on it.
    GameObject& dropped = ball("Dropped", {-2, 2, 0});
    steps(60);
    // The top of the paddle is at 1 and the radius of the ball is 0.25.
    EXPECT_NEAR(dropped.transform().position().y, 1.25f, 0.02f);
    // Placed again each step, the paddle moves at its pace from the first step and pushes the
    // sleeping ball along.
    for (int i = 1; i <= 40; ++i) {
        paddle.transform().setPosition({-2.0f + 0.05f * float(i), 0.5f, 0});
        steps(1);
        // The first step is checked on its own: a body that was at rest must show its full 2.5 m/s
        // straight away, not one step late.
        if (i == 1) {
            EXPECT_NEAR(kinematic.velocity().x, 0.05f / kStep, 1e-3f);
        }
    }
    EXPECT_NEAR(kinematic.velocity().x, 0.05f / kStep, 1e-3f);
    EXPECT_GT(b.transform().position().x, 0.5f);
    // Left standing again, it reads still.
    steps(3);
    EXPECT_EQ(kinematic.velocity(), glm::vec3(0.0f));
}

TEST_F(BodyTest, ChildObjectsPoseFollowsItsParentBody) {
    floor();
    GameObject& root = ball("Root", {0, 3, 0});
    // The position is given in world space even with a parent: 0.5 along z from the root at the
    // same height, hence the local (0, 0, 0.5) expected below.
    GameObject& child = object("Arm", {0, 3, 0.5f}, &root);
    child.addComponent<BoxCollider>().setSize({0.2f, 0.2f, 0.6f});
    steps(150);
    // The whole compound fell and rests on the floor; the child kept its place on the root.
    EXPECT_LT(root.transform().position().y, 0.5f);
    EXPECT_NEAR(glm::length(child.transform().localPosition() - glm::vec3(0, 0, 0.5f)), 0, 1e-5f);
    const auto hit =
        Physics::raycast(child.transform().position() + glm::vec3(0, 2, 0), {0, -1, 0}, 5.0f);
    ASSERT_TRUE(hit);
    // The hit names the child's own collider, while its body is the one on the root, because the
    // child has none.
    EXPECT_EQ(hit->collider.get(), child.getComponent<BoxCollider>());
    EXPECT_EQ(hit->rigidbody.get(), root.getComponent<RigidBody>());
}

TEST_F(BodyTest, AnimatedChildCollidersMoveInsideAKinematicBody) {
    GameObject& root = object("Catcher", {0, 0, 0});
    root.addComponent<RigidBody>().setIsKinematic(true);
    GameObject& hand = object("Hand", {2, 0, 0}, &root);
    hand.addComponent<BoxCollider>();
    const auto distanceDown = [] {
        const auto hit = Physics::raycast({2, 5, 0}, {0, -1, 0});
        // A miss gives -1, which is no expected distance, so it fails the comparison instead of
        // passing unseen.
        return hit ? hit->distance : -1.0f;
    };
    steps(1);
    EXPECT_NEAR(distanceDown(), 4.5f, 1e-3f);
    for (int i = 1; i <= 5; ++i) {
        // Only the child moves here, the root with the body stays put, so the shape has to be
        // moved within its body. At i = 5 its top is at 1.5 and the ray runs 3.5.
        hand.transform().setLocalPosition({2, 0.2f * float(i), 0});
        steps(1);
        EXPECT_NEAR(distanceDown(), 4.5f - 0.2f * float(i), 1e-3f);
    }
    EXPECT_EQ(root.transform().position(), glm::vec3(0.0f));
}

// Placements are composed from cached levels: after any change above them, a body and a
// standing collider deep in a hierarchy are where their transforms say.
TEST_F(BodyTest, BodiesAndCollidersDeepUnderMovingParentsAreWhereTheirTransformsAre) {
    GameObject& top = object("Top", {0, 0, 0});
    GameObject& mid = object("Mid", {0, 0, 0}, &top);
    GameObject& arm = object("Arm", {1, 0, 0}, &mid);
    arm.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    arm.addComponent<RigidBody>().setIsKinematic(true);
    GameObject& post = object("Post", {-1, 0, 0}, &mid);
    post.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    // Each change is made on top of the earlier ones, and each alters a different thing above or
    // at the objects: position, rotation, scale, the middle level, and last the parent itself.
    const std::function<void()> changes[] = {
        [&] {
            top.transform().setLocalPosition({3, 1, 0});
        },
        [&] {
            mid.transform().setLocalEulerAngles({0, 90, 0});
        },
        [&] { top.transform().setLocalScale(glm::vec3(2)); },
        [&] {
            mid.transform().setLocalPosition({0, 0, 2});
        },
        [&] { arm.setParent(&top, true); },
    };
    steps(1);
    for (const auto& change : changes) {
        change();
        steps(1);
        for (GameObject* go : {&arm, &post}) {
            // The expected place is read back from the transform, so the test compares physics
            // with the transforms and needs no numbers worked out for each change.
            const glm::vec3 at = go->transform().position();
            // Half of the box's 0.5, scaled: once the top has scale 2 it is 0.5 and the ray from 5
            // above runs 4.5.
            const float half = 0.25f * go->transform().lossyScale().y;
            const auto hit = Physics::raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, 10.0f);
            ASSERT_TRUE(hit) << go->name();
            EXPECT_EQ(hit->collider.get(), go->getComponent<BoxCollider>()) << go->name();
            EXPECT_NEAR(hit->distance, 5 - half, 1e-3f) << go->name();
        }
    }
}

TEST_F(BodyTest, RemovingTheBodyLeavesTheColliderFollowingItsTransform) {
    GameObject& b = ball("Ball", {0, 5, 0});
    steps(10);
    scene().destroy(*b.getComponent<RigidBody>());
    steps(1);
    // Read one step after destroy, so the removal has had a step to take effect before the ball
    // must hold still.
    const glm::vec3 stopped = b.transform().position();
    steps(20);
    EXPECT_EQ(b.transform().position(), stopped);
    EXPECT_EQ(b.getComponent<RigidBody>(), nullptr);
    auto hit = Physics::raycast({3, stopped.y, 0}, {-1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 2.75f, 1e-3f);
    EXPECT_FALSE(hit->rigidbody);
    // Moved by its transform, the static collider goes along.
    b.transform().setPosition({1, stopped.y, 0});
    // No step lies between the move and this ray, so the query itself has to see the new
    // transform: 3 - 1 - 0.25 = 1.75.
    hit = Physics::raycast({3, stopped.y, 0}, {-1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.75f, 1e-3f);
}

TEST_F(BodyTest, BodyAddedAtRunTimeTakesOverTheStaticCollider) {
    GameObject& crate = box("Crate", {0, 3, 0}, {1, 1, 1});
    steps(5);
    EXPECT_EQ(crate.transform().position(), glm::vec3(0, 3, 0));
    RigidBody& rb = crate.addComponent<RigidBody>();
    steps(25);
    // Half a second of fall is about 1.2 m, from 3 to about 1.8.
    EXPECT_LT(crate.transform().position().y, 2.0f);
    const auto hit =
        Physics::raycast(crate.transform().position() + glm::vec3(0, 3, 0), {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody.get(), &rb);
}

struct ScaleCase {
    const char* shape;
    glm::vec3 scale;
    float distance;  // from a ray cast down from y = 5 onto the shape at the origin
};

// The distance is 5 minus the scaled half height: a box of scale y 3 gives 5 - 1.5 = 3.5. A sphere
// stays round and takes its largest axis, so scale (1, 1, 4) makes the radius 2 and the distance 3
// although y is not scaled.
TEST_F(BodyTest, ScaleChangesResizeShapes) {
    const ScaleCase cases[] = {
        {"box", glm::vec3(1), 4.5f},         {"box", glm::vec3(2), 4.0f},
        {"box", glm::vec3(1, 3, 1), 3.5f},   {"sphere", glm::vec3(1), 4.5f},
        {"sphere", glm::vec3(0.5f), 4.75f},  {"sphere", glm::vec3(1, 1, 4), 3.0f},
        {"capsule", glm::vec3(1), 4.0f},     {"capsule", glm::vec3(1, 2, 1), 3.0f},
        {"body sphere", glm::vec3(2), 4.0f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " scale y " + std::to_string(c.scale.y));
        GameObject& go = object("Shape", {0, 0, 0});
        const std::string shape = c.shape;
        if (shape == "box") go.addComponent<BoxCollider>();
        if (shape == "sphere") go.addComponent<SphereCollider>();
        if (shape == "capsule") go.addComponent<CapsuleCollider>();  // radius 0.5, height 2
        if (shape == "body sphere") {
            go.addComponent<SphereCollider>();
            go.addComponent<RigidBody>().setIsKinematic(true);
        }
        // The shape is stepped at scale 1 first, so the new scale has to resize one already in
        // use.
        steps(1);
        go.transform().setLocalScale(c.scale);
        steps(1);
        const auto hit = Physics::raycast({0, 5, 0}, {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
        // Removed at once, so that the next case's ray cannot meet this shape at the origin.
        scene().destroyImmediate(go);
    }
}

TEST(BodyWithoutWorld, ComponentsWithoutAPhysicsWorldDoNothingAndLogOnce) {
    std::vector<std::string> warnings;
    setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    {
        // The engine lives in a block of its own so that it is gone before the sink is taken off;
        // warnings logged while it shuts down count too.
        Engine eng;
        for (int i = 0; i < 3; ++i) {
            GameObject& go = eng.scene().createObject("Ball");
            go.addComponent<SphereCollider>();
            RigidBody& rb = go.addComponent<RigidBody>();
            rb.addForceAsAcceleration({0, 500, 0});
            rb.setVelocity({1, 0, 0});
        }
        eng.runFrames(10);
        EXPECT_EQ(eng.scene().roots()[0]->transform().position(), glm::vec3(0.0f));
        EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}));
    }
    setLogSink({});
    // Three objects with two components each, and the calls on their bodies, must together give
    // one warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no PhysicsWorld"), std::string::npos);
}

TEST(BodyWithoutWorld, AWorldAddedLaterTakesInEnabledComponents) {
    // Takes the log while the components are added without a world, which is not what this test
    // looks at.
    setLogSink([](LogLevel, std::string_view) {});
    Engine eng{EngineConfig{true, 0.02f, 0.1f}};
    GameObject& go = eng.scene().createObject("Ball");
    go.transform().setPosition({0, 10, 0});
    go.addComponent<SphereCollider>();
    go.addComponent<RigidBody>();
    setLogSink({});
    // The ball's components are already enabled and are not touched again, so the world has to
    // find them when it is added. The ball falling shows that it did.
    eng.addModule(std::make_unique<PhysicsWorld>());
    eng.runFrames(10);
    EXPECT_LT(go.transform().position().y, 10.0f);
}

TEST_F(BodyTest, AStandingColliderThatMovesWakesWhatItLeavesAndWhatItReaches) {
    // Three balls asleep on three standing blocks; the first block slides from under its
    // ball to beside the second ball.
    GameObject& slider = box("Slider", {0, -0.5f, 0}, {1, 1, 1});
    box("Near", {5, -0.5f, 0}, {1, 1, 1});
    box("Far", {-5, -0.5f, 0}, {1, 1, 1});
    RigidBody& left = *ball("Left", {0, 0.25f, 0}).getComponent<RigidBody>();
    RigidBody& reached = *ball("Reached", {5, 0.25f, 0}).getComponent<RigidBody>();
    RigidBody& untouched = *ball("Untouched", {-5, 0.25f, 0}).getComponent<RigidBody>();
    // All three must sleep before the block moves, or a ball still awake from its landing would
    // pass for one that was woken.
    ASSERT_GT(
        stepUntil(
            [&] { return left.isSleeping() && reached.isSleeping() && untouched.isSleeping(); },
            300),
        0);
    slider.transform().setPosition({4.5f, -0.5f, 0});
    steps(1);
    EXPECT_FALSE(left.isSleeping()) << "its block went away";
    EXPECT_FALSE(reached.isSleeping()) << "the block arrived beside it";
    // Waking has to stay local: nothing moved within several metres of this ball, so a step that
    // wakes every body would fail here.
    EXPECT_TRUE(untouched.isSleeping());
}

}  // namespace
