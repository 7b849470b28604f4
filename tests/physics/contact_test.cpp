#include <algorithm>
#include <string>

#include "physics_fixture.h"

using namespace engine;

namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, ContactEnterReachesTheCollidersObjectAndTheBodysObjectOnce) {
    GameObject& ground = floor();
    auto& groundLog = ground.addComponent<ContactRecorder>();
    // The body sits on the root, its collider on a child.
    GameObject& root = object("Ball", {0, 1, 0});
    RigidBody& rb = root.addComponent<RigidBody>();
    auto& rootLog = root.addComponent<ContactRecorder>();
    GameObject& shape = object("Shape", {0, 1, 0}, &root);
    auto& sphere = shape.addComponent<SphereCollider>();
    sphere.setRadius(0.25f);
    auto& shapeLog = shape.addComponent<ContactRecorder>();
    steps(150);
    ASSERT_TRUE(rb.isSleeping());

    ASSERT_EQ(shapeLog.contacts.size(), 1u);
    ASSERT_EQ(rootLog.contacts.size(), 1u);
    ASSERT_EQ(groundLog.contacts.size(), 1u);
    const Collision& seenByBall = rootLog.contacts[0];
    EXPECT_EQ(seenByBall.collider.get(), ground.getComponent<BoxCollider>());
    EXPECT_FALSE(seenByBall.rigidbody);
    EXPECT_EQ(seenByBall.gameObject.get(), &ground);
    EXPECT_EQ(seenByBall.thisCollider.get(), &sphere);
    ASSERT_FALSE(seenByBall.contacts.empty());
    EXPECT_GT(seenByBall.contacts[0].normal.y, 0.99f);
    // Met within one step's fall (about 0.09 m at that speed).
    EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.0f, 0.06f);
    EXPECT_LT(seenByBall.relativeVelocity.y, -2.0f);
    // The ground sees the body's object as the one touching it.
    const Collision& seenByGround = groundLog.contacts[0];
    EXPECT_EQ(seenByGround.collider.get(), &sphere);
    EXPECT_EQ(seenByGround.rigidbody.get(), &rb);
    EXPECT_EQ(seenByGround.gameObject.get(), &root);
    EXPECT_LT(seenByGround.contacts[0].normal.y, -0.99f);
}

TEST_F(ContactTest, APairEntersAgainOnlyAfterSeparatingOrAfterItsColliderWasSwitchedOff) {
    GameObject& ground = floor();
    auto& log = ground.addComponent<ContactRecorder>();
    GameObject& b = ball("Ball", {0, 0.3f, 0});
    steps(60);
    ASSERT_EQ(log.contacts.size(), 1u);
    // Resting (and asleep) on the ground: still the one contact.
    steps(60);
    EXPECT_EQ(log.contacts.size(), 1u);
    // Lifted off and dropped again.
    b.transform().setPosition({0, 1, 0});
    steps(60);
    EXPECT_EQ(log.contacts.size(), 2u);
    // The ground switched off and on between two steps.
    auto& groundBox = *ground.getComponent<BoxCollider>();
    groundBox.setEnabled(false);
    groundBox.setEnabled(true);
    steps(1);
    EXPECT_EQ(log.contacts.size(), 3u);
}

TEST_F(ContactTest, ContactsNeedADynamicBody) {
    struct Case {
        const char* first;
        const char* second;
        size_t contacts;
    };
    const Case cases[] = {
        {"static", "kinematic", 0},  {"kinematic", "kinematic", 0}, {"static", "dynamic", 1},
        {"kinematic", "dynamic", 1}, {"dynamic", "dynamic", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " + " + c.second);
        GameObject& a = box("A", {0, 0, 0}, {1, 1, 1});
        GameObject& b = box("B", {0.5f, 0.5f, 0}, {1, 1, 1});
        for (auto [go, kind] : {std::pair{&a, c.first}, std::pair{&b, c.second}}) {
            const std::string k = kind;
            if (k == "static") continue;
            RigidBody& rb = go->addComponent<RigidBody>();
            rb.setIsKinematic(k == "kinematic");
            rb.setUseGravity(false);
        }
        auto& log = a.addComponent<ContactRecorder>();
        steps(2);
        EXPECT_EQ(log.contacts.size(), c.contacts);
        scene().destroyImmediate(a);
        scene().destroyImmediate(b);
    }
}

TEST_F(ContactTest, TriggerIsEnteredOnceWhileABallPassesThroughWithoutBeingPushed) {
    GameObject& gate = box("Gate", {0, 0, 0}, {2, 1, 2});
    gate.getComponent<BoxCollider>()->setIsTrigger(true);
    auto& gateLog = gate.addComponent<ContactRecorder>();
    GameObject& b = ball("Ball", {0, 3, 0});
    auto& ballLog = b.addComponent<ContactRecorder>();
    RigidBody& rb = *b.getComponent<RigidBody>();
    steps(60);
    // Fell straight through, as in free fall.
    EXPECT_LT(b.transform().position().y, -1.0f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 60 * kStep, 0.1f);
    ASSERT_EQ(gateLog.triggers.size(), 1u);
    EXPECT_EQ(gateLog.triggers[0].get(), b.getComponent<SphereCollider>());
    ASSERT_EQ(ballLog.triggers.size(), 1u);
    EXPECT_EQ(ballLog.triggers[0].get(), gate.getComponent<BoxCollider>());
    EXPECT_TRUE(gateLog.contacts.empty());
    EXPECT_TRUE(ballLog.contacts.empty());
}

// A standing collider on an animated object moves once a frame: some steps move it, some do
// not. It must meet what it reaches when it reaches it, as often as it comes back, and may go
// away while it moves.
TEST_F(ContactTest, AStandingColliderMovedEveryOtherStepMeetsWhatItReachesEachTime) {
    floor();
    GameObject& b = ball("Ball", {0, 0.25f, 0});
    RigidBody& rb = *b.getComponent<RigidBody>();
    auto& ballLog = b.addComponent<ContactRecorder>();
    GameObject& paddle = box("Paddle", {-3, 0.5f, 0}, {0.5f, 1, 2});
    GameObject& passer = box("Passer", {0, 0.5f, 5}, {0.5f, 1, 0.5f});
    ASSERT_GT(stepUntil([&] { return rb.isSleeping(); }, 300), 0);
    const auto paddleContacts = [&] {
        return std::count_if(ballLog.contacts.begin(), ballLog.contacts.end(),
                             [&](const Collision& c) { return c.gameObject.get() == &paddle; });
    };
    // Moves of 0.1 every other step: its face (at -2.75) reaches the ball's (at -0.25) on
    // the 25th.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto before = paddleContacts();
        int metAt = -1;
        for (int move = 1; move <= 40 && metAt < 0; ++move) {
            paddle.transform().setPosition({-3 + 0.1f * float(move), 0.5f, 0});
            // Another mover goes away mid-way.
            if (round == 0 && move < 10) passer.transform().setPosition({0.1f * move, 0.5f, 5});
            if (round == 0 && move == 10) scene().destroy(passer);
            steps(1);
            if (paddleContacts() > before) metAt = move;
            steps(1);
            if (paddleContacts() > before && metAt < 0) metAt = move;
        }
        EXPECT_GE(metAt, 24);
        EXPECT_LE(metAt, 26);
        EXPECT_FALSE(rb.isSleeping());
        // The paddle back far behind, the ball back at rest where it was, asleep.
        paddle.transform().setPosition({-3, 0.5f, 0});
        b.transform().setPosition({0, 0.25f, 0});
        rb.setVelocity({0, 0, 0});
        ASSERT_GT(stepUntil([&] { return rb.isSleeping(); }, 300), 0);
    }
}

TEST_F(ContactTest, HandlersMayRemoveBodiesAndCollidersDuringDelivery) {
    GameObject& catcher = box("Catcher", {0, 0, 0}, {2, 1, 2});
    auto& log = catcher.addComponent<ContactRecorder>();
    GameObject& b = ball("Ball", {0, 2, 0});
    // As a catcher does: switch the ball's collider off and take its body away.
    log.onContact = [&](const Collision& c) {
        if (log.contacts.size() > 1) return;
        GameObject* other = c.gameObject.get();
        other->getComponent<SphereCollider>()->setEnabled(false);
        scene().destroy(*other->getComponent<RigidBody>());
    };
    steps(60);
    ASSERT_EQ(log.contacts.size(), 1u);
    EXPECT_EQ(b.getComponent<RigidBody>(), nullptr);
    const glm::vec3 held = b.transform().position();
    steps(20);
    EXPECT_EQ(b.transform().position(), held);
    // Giving it a body again and switching the collider on drops it onto the catcher again.
    b.getComponent<SphereCollider>()->setEnabled(true);
    b.transform().setPosition({0, 1.5f, 0});
    b.addComponent<RigidBody>();
    steps(60);
    EXPECT_EQ(log.contacts.size(), 2u);
    EXPECT_NEAR(b.transform().position().y, 0.75f, 0.02f);
}

}  // namespace
