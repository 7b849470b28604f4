/*
 * Puts the obstacle prefab on three perches and drives it through two scenarios, one ending as a
 * settled heap and the other back on its feet. SetUp builds the floor, the perch and the obstacle,
 * and caches the body list and the head that both tests read. Each test runs two frames before
 * taking reference positions, so the animation can pose the body first. The collapse test also
 * records its joint anchors before the ragdoll is switched on, and later gaps are measured against
 * that record.
 */
#include <algorithm>

#include "content_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"
#include "play/glimmet_obstacle.h"

// The obstacle glimmet standing, posed by its idle sway, and collapsing once its animation is
// switched off: the ragdoll must fall, stay in one piece and come to rest.

using engine::GameObject;

namespace {

// Where each joint's anchor sits on the connected body while the obstacle stands.
struct Anchor {
    // Borrowed from the obstacle's hierarchy. gap() follows it and its connected body unchecked,
    // so both must outlive the record.
    engine::Joint* joint;
    glm::vec3 onConnected;
    // Both points were one world point when noteAnchors() ran, so the gap starts near zero.
    // Bending about the anchor keeps it there; only bodies pulled apart widen it.
    float gap() const {
        const glm::vec3 own = joint->transform().transformPoint(joint->anchor());
        const glm::vec3 other = joint->connectedBody()->transform().transformPoint(onConnected);
        return glm::length(own - other);
    }
};

struct Stand {
    const char* name;
    const char* prop;  // the template it stands on, or null for the bare floor
    float top;         // height of the prop's top face
};

class RagdollTest : public ContentTest, public ::testing::WithParamInterface<Stand> {
  protected:
    void SetUp() override {
        GameObject& floor = eng.scene().createObject("Floor");
        // The box is 1 high and centred at -0.5, which puts its top face at y = 0, the level that
        // Stand::top and the sinking check count from.
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<engine::BoxCollider>().setSize({30, 1, 30});
        if (GetParam().prop) {
            ASSERT_TRUE(make(GetParam().prop));
        }
        obstacle = make("Prefabs/Obstacles/Obstacle");
        ASSERT_TRUE(obstacle);
        // The root starts 0.02 above the perch: 1.0 + 0.02 = 1.02 on the crate, 0.02 on the bare
        // floor.
        obstacle->transform().setPosition({0, GetParam().top + 0.02f, 0});
        obstacle->transform().setEulerAngles({0, 180, 0});
        parts = obstacle->getComponentsInChildren<engine::RigidBody>();
        head = obstacle->find("Pelvis/Belly/Head");
        ASSERT_TRUE(head);
    }
    // Call this once, while the body stands. It appends, so a second call would double the list
    // and break the comparison with the linked joint count.
    void noteAnchors() {
        for (engine::Joint* j : obstacle->getComponentsInChildren<engine::Joint>()) {
            const glm::vec3 world = j->transform().transformPoint(j->anchor());
            anchors.push_back({j, j->connectedBody()->transform().inverseTransformPoint(world)});
        }
    }
    // Uses centres of mass, not collider undersides, so a part fails the ground check once its
    // centre is more than 0.05 below the floor.
    float lowest() const {
        float y = 1e9f;
        for (engine::RigidBody* b : parts) y = std::min(y, b->worldCenterOfMass().y);
        return y;
    }

    GameObject* obstacle = nullptr;
    GameObject* head = nullptr;
    std::vector<engine::RigidBody*> parts;
    std::vector<Anchor> anchors;
};

TEST_P(RagdollTest, StandsSwayingOnItsPerchThenCollapsesInOnePieceAndLiesStill) {
    eng.runFrames(2);
    const glm::vec3 standing = head->transform().position();
    noteAnchors();
    // Standing: the animation holds every part, and the sway moves the body.
    float swayed = 0;
    for (int i = 0; i < 45; ++i) {
        eng.frame();
        swayed = std::max(swayed, glm::length(head->transform().position() - standing));
        for (engine::RigidBody* b : parts)
            ASSERT_TRUE(b->followsTransform()) << b->gameObject().name();
    }
    EXPECT_GT(swayed, 0.02f) << "an idle sway";
    EXPECT_LT(swayed, 0.3f);
    EXPECT_NEAR(head->transform().position().y, standing.y, 0.1f) << "standing, not falling";

    obstacle->getComponent<GlimmetObstacle>()->ActivateRagdoll();
    EXPECT_FALSE(obstacle->getComponent<engine::Animator>()->enabled());
    eng.runFrames(150);  // five seconds
    for (engine::RigidBody* b : parts) EXPECT_FALSE(b->followsTransform());
    // The count belongs to the whole physics world, so this relies on the obstacle having the only
    // joints in the scene.
    EXPECT_EQ(engine::PhysicsWorld::find()->linkedJointCount(), anchors.size());
    for (const Anchor& a : anchors)
        EXPECT_LT(a.gap(), 0.05f) << a.joint->gameObject().name() << " came apart";
    EXPECT_LT(head->transform().position().y, standing.y - 0.6f) << "it did not collapse";
    EXPECT_GT(lowest(), -0.05f) << "a part sank through the ground";

    // At rest: nothing moves any more.
    std::vector<glm::vec3> before;
    for (engine::RigidBody* b : parts) before.push_back(b->worldCenterOfMass());
    eng.runFrames(30);
    // Displacement alone would miss a part that swings back to where it was, and speed alone a
    // slow creep, so both are limited.
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_LT(glm::length(parts[i]->worldCenterOfMass() - before[i]), 0.01f)
            << parts[i]->gameObject().name() << " still moves";
        EXPECT_LT(glm::length(parts[i]->velocity()), 0.05f) << parts[i]->gameObject().name();
    }
}

TEST_P(RagdollTest, StandsUpAgainWhereItWasPutBack) {
    eng.runFrames(2);
    const float standing = head->transform().position().y;
    std::vector<std::pair<GameObject*, std::pair<glm::vec3, glm::quat>>> start;
    for (engine::RigidBody* b : parts)
        start.push_back({&b->gameObject(), {b->transform().position(), b->transform().rotation()}});
    auto* ragdoll = obstacle->getComponent<GlimmetObstacle>();
    ragdoll->ActivateRagdoll();
    eng.runFrames(60);
    // As a stage restore does: the placements first, then the animation back on.
    for (auto& [go, pose] : start) {
        go->transform().setPosition(pose.first);
        go->transform().setRotation(pose.second);
    }
    ragdoll->ResetRagdoll();
    eng.runFrames(30);
    for (engine::RigidBody* b : parts) EXPECT_TRUE(b->followsTransform());
    EXPECT_NEAR(head->transform().position().y, standing, 0.1f) << "standing again";
    EXPECT_TRUE(problems.empty()) << problemText();
}

// The heights are typed in, not measured, so a prop that changes height needs its number changed
// here too.
INSTANTIATE_TEST_SUITE_P(Perches, RagdollTest,
                         ::testing::Values(Stand{"Floor", nullptr, 0},
                                           Stand{"Crate", "Prefabs/Props/Crate", 1.0f},
                                           Stand{"Stone", "Prefabs/Props/Stone", 0.75f}),
                         ParamName());

}  // namespace
