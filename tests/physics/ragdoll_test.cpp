/*
 * Builds a ragdoll of seven bodies from a JSON template and checks how they pass from following a
 * pose to simulation and back. While the pose driver on the root is enabled, bodies marked
 * animationDriven follow their transforms; disabling it lets them fall, held together by their
 * joints. SetUp records where each joint meets its connected body before the first step, and later
 * checks measure the drift from there. A free function repeats a throw in an engine of its own so
 * that two runs can be compared, and the last test swings a single hinged door.
 */
#include <nlohmann/json.hpp>
#include <string>

#include "physics_fixture.h"
#include "platform/core/pose_driver.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/template.h"

using namespace engine;

namespace {

// Stands in for an animation player: poses its hierarchy while enabled.
class FakePoseDriver : public Component, public PoseDriver {
  public:
    // Turns false once the component is disabled, which is how the tests let the ragdoll go.
    bool posesHierarchy() const override { return isActiveAndEnabled(); }
};
GLIMMET_REGISTER_COMPONENT(FakePoseDriver, "TestPoseDriver");

// Hips, spine, head and two arms joined by character joints, two legs on hinges.
constexpr const char* kRagdoll = R"({
  "name": "Obstacle", "components": [{"type": "TestPoseDriver"}],
  "children": [{
    "name": "Hips", "position": [0, 1, 0], "layer": "Ragdoll",
    "components": [{"type": "RigidBody", "mass": 3, "animationDriven": true},
                   {"type": "BoxCollider", "size": [0.4, 0.3, 0.25]}],
    "children": [
      {"name": "Spine", "position": [0, 0.4, 0],
       "components": [
         {"type": "RigidBody", "mass": 2, "animationDriven": true},
         {"type": "CapsuleCollider", "radius": 0.12, "height": 0.5, "center": [0, 0.2, 0]},
         {"type": "CharacterJoint", "connectedBody": {"ref": "Hips"}, "axis": [0, 1, 0],
          "swingAxis": [1, 0, 0], "swing1Limit": 30, "swing2Limit": 30, "twistLimit": 10}],
       "children": [
         {"name": "Head", "position": [0, 0.6, 0],
          "components": [
            {"type": "RigidBody", "mass": 1, "animationDriven": true},
            {"type": "SphereCollider", "radius": 0.15, "center": [0, 0.15, 0]},
            {"type": "CharacterJoint", "connectedBody": {"ref": "Hips/Spine"},
             "axis": [0, 1, 0], "swing1Limit": 40, "swing2Limit": 40}]},
         {"name": "ArmL", "position": [-0.25, 0.45, 0],
          "components": [
            {"type": "RigidBody", "mass": 0.5, "animationDriven": true},
            {"type": "CapsuleCollider", "radius": 0.06, "height": 0.5, "direction": 0,
             "center": [-0.25, 0, 0]},
            {"type": "CharacterJoint", "connectedBody": {"ref": "Hips/Spine"},
             "axis": [-1, 0, 0], "swing1Limit": 80, "swing2Limit": 80}]},
         {"name": "ArmR", "position": [0.25, 0.45, 0],
          "components": [
            {"type": "RigidBody", "mass": 0.5, "animationDriven": true},
            {"type": "CapsuleCollider", "radius": 0.06, "height": 0.5, "direction": 0,
             "center": [0.25, 0, 0]},
            {"type": "CharacterJoint", "connectedBody": {"ref": "Hips/Spine"},
             "axis": [1, 0, 0], "swing1Limit": 80, "swing2Limit": 80}]}]},
      {"name": "LegL", "position": [-0.12, -0.15, 0],
       "components": [
         {"type": "RigidBody", "mass": 1.5, "animationDriven": true},
         {"type": "CapsuleCollider", "radius": 0.08, "height": 0.8, "center": [0, -0.4, 0]},
         {"type": "HingeJoint", "connectedBody": {"ref": "Hips"}, "axis": [1, 0, 0],
          "useLimits": true, "lowLimit": -90, "highLimit": 30}]},
      {"name": "LegR", "position": [0.12, -0.15, 0],
       "components": [
         {"type": "RigidBody", "mass": 1.5, "animationDriven": true},
         {"type": "CapsuleCollider", "radius": 0.08, "height": 0.8, "center": [0, -0.4, 0]},
         {"type": "HingeJoint", "connectedBody": {"ref": "Hips"}, "axis": [1, 0, 0],
          "useLimits": true, "lowLimit": -90, "highLimit": 30}]}]
  }]
})";

// Where each joint's anchor sits on the connected body, fixed when the ragdoll stands.
struct AnchorCheck {
    Joint* joint;
    // Kept in the connected body's local space, so the point travels with that body.
    glm::vec3 onConnected;

    // Takes both points to world space and returns the distance between them: 0 while the joint
    // holds perfectly, more as the two bodies drift apart. The joint must have a connected body,
    // which SetUp asserts before it stores a record.
    float gap() const {
        const glm::vec3 own = joint->transform().transformPoint(joint->anchor());
        const glm::vec3 other = joint->connectedBody()->transform().transformPoint(onConnected);
        return glm::length(own - other);
    }
};

class RagdollTest : public PhysicsTest {
  protected:
    void SetUp() override {
        floor();
        const Template t{"Test/Ragdoll", nlohmann::json::parse(kRagdoll)};
        root = instantiate(t);
        ASSERT_TRUE(root);
        driver = root->getComponent<FakePoseDriver>();
        for (Joint* j : root->getComponentsInChildren<Joint>()) {
            ASSERT_TRUE(j->connectedBody());
            const glm::vec3 world = j->transform().transformPoint(j->anchor());
            // The anchor goes from world space into the connected body's space while the ragdoll
            // still stands as the template placed it, so the gap starts at 0.
            anchors.push_back({j, j->connectedBody()->transform().inverseTransformPoint(world)});
        }
    }
    GameObject& part(const char* path) { return *root->find(path); }

    GameObject* root = nullptr;
    FakePoseDriver* driver = nullptr;
    std::vector<AnchorCheck> anchors;
};

TEST_F(RagdollTest, TemplateFieldsAreRead) {
    auto& spineJoint = *part("Hips/Spine").getComponent<CharacterJoint>();
    EXPECT_EQ(spineJoint.connectedBody().get(), part("Hips").getComponent<RigidBody>());
    EXPECT_FLOAT_EQ(spineJoint.swing1Limit(), 30.0f);
    EXPECT_FLOAT_EQ(spineJoint.twistLimit(), 10.0f);
    EXPECT_EQ(spineJoint.swingAxis(), glm::vec3(1, 0, 0));
    auto& arm = *part("Hips/Spine/ArmL").getComponent<CapsuleCollider>();
    EXPECT_EQ(arm.direction(), 0);
    EXPECT_EQ(arm.center(), glm::vec3(-0.25f, 0, 0));
    auto& leg = *part("Hips/LegL").getComponent<HingeJoint>();
    EXPECT_TRUE(leg.useLimits());
    EXPECT_FLOAT_EQ(leg.lowLimit(), -90.0f);
    auto& hips = *part("Hips").getComponent<RigidBody>();
    EXPECT_FLOAT_EQ(hips.mass(), 3.0f);
    EXPECT_TRUE(hips.animationDriven());
    // Seven bodies but six joints: Hips has none of its own, as the others hang from it.
    EXPECT_EQ(anchors.size(), 6u);
}

TEST_F(RagdollTest, PosedRagdollCollapsesWhenItsDriverStopsAndItsJointsHold) {
    const glm::vec3 headStart = part("Hips/Spine/Head").transform().position();
    steps(30);
    // Posed: kinematic, held where the pose puts it.
    EXPECT_EQ(world->linkedJointCount(), 6u);
    for (RigidBody* rb : root->getComponentsInChildren<RigidBody>())
        EXPECT_TRUE(rb->followsTransform());
    // Exact equality is meant: a body that follows its transform is not simulated, so not even
    // rounding may shift it.
    EXPECT_EQ(part("Hips/Spine/Head").transform().position(), headStart);
    // A posed part follows its animated transform.
    part("Hips/Spine/ArmL").transform().setLocalEulerAngles({0, 0, 40});
    steps(1);
    EXPECT_NEAR(part("Hips/Spine/ArmL").transform().localEulerAngles().z, 40.0f, 1e-3f);

    driver->setEnabled(false);
    // 3 s of simulation, in which the head has to drop from its start at 1 + 0.4 + 0.6 = 2 m to
    // below 1.
    steps(150);
    const glm::vec3 head = part("Hips/Spine/Head").transform().position();
    EXPECT_LT(head.y, 1.0f) << "the ragdoll did not fall";
    for (RigidBody* rb : root->getComponentsInChildren<RigidBody>()) {
        EXPECT_FALSE(rb->followsTransform());
        // The floor's top is at y 0, so a body's origin may dip 5 cm below it; lower would mean
        // the body went through.
        EXPECT_GT(rb->transform().position().y, -0.05f) << rb->gameObject().name();
    }
    for (const AnchorCheck& a : anchors) EXPECT_LT(a.gap(), 0.03f) << a.joint->gameObject().name();

    // Posed again: kinematic where it lies, until the pose moves it.
    driver->setEnabled(true);
    // One step lets the bodies take up the driver again. Only then is the head's place recorded,
    // and the 30 steps that follow must not move it at all.
    steps(1);
    const glm::vec3 held = part("Hips/Spine/Head").transform().position();
    steps(30);
    EXPECT_EQ(part("Hips/Spine/Head").transform().position(), held);
}

TEST_F(RagdollTest, BodiesNotDrivenByAnimationKeepTheirOwnKinematicSwitch) {
    // Neither of the two added bodies is marked animationDriven, so the driver above them must
    // have no say: Catcher stays put by its own switch, and Loose falls whether the driver runs or
    // not.
    GameObject& catcher = object("Catcher", {3, 2, 0}, root);
    catcher.addComponent<SphereCollider>();
    catcher.addComponent<RigidBody>().setIsKinematic(true);
    GameObject& loose = object("Loose", {-3, 2, 0}, root);
    loose.addComponent<SphereCollider>();
    loose.addComponent<RigidBody>().setIsKinematic(false);
    steps(5);
    driver->setEnabled(false);
    steps(50);
    EXPECT_EQ(catcher.transform().position(), glm::vec3(3, 2, 0));
    EXPECT_LT(loose.transform().position().y, 1.0f);
}

// Throws a ball at a standing ragdoll whose driver a contact switches off; returns every
// body's final position.
std::vector<glm::vec3> throwAtRagdoll() {
    Engine eng{EngineConfig{true, 0.02f, 0.1f}};
    eng.addModule(std::make_unique<PhysicsWorld>());
    GameObject& ground = eng.scene().createObject("Floor");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({20, 1, 20});
    GameObject* root = instantiate(Template{"Test/Ragdoll", nlohmann::json::parse(kRagdoll)});
    auto* driver = root->getComponent<FakePoseDriver>();
    auto& trap = root->find("Hips/Spine")->addComponent<ContactRecorder>();
    // Runs inside the contact callback, so the ragdoll is released in the middle of a frame rather
    // than between two.
    trap.onContact = [driver](const Collision&) { driver->setEnabled(false); };
    GameObject& ball = eng.scene().createObject("Ball");
    ball.transform().setPosition({0.1f, 1.6f, -3});
    ball.addComponent<SphereCollider>().setRadius(0.25f);
    RigidBody& rb = ball.addComponent<RigidBody>();
    rb.setUseGravity(false);
    // From z -3 at 8 m/s the ball of radius 0.25 meets the spine capsule of radius 0.12 after
    // about 2.64 m, or 0.33 s. That is some 17 of the 90 frames, which leaves the rest for the
    // collapse.
    rb.setVelocity({0, 0, 8});
    eng.runFrames(90);
    std::vector<glm::vec3> out;
    // The order of this list matters: the caller picks the head by its index and compares two runs
    // entry by entry.
    for (RigidBody* b : eng.scene().findObjectsOfType<RigidBody>())
        out.push_back(b->transform().position());
    return out;
}

TEST(RagdollRun, TheSameThrowTwiceGivesTheSameCollapse) {
    const std::vector<glm::vec3> first = throwAtRagdoll();
    const std::vector<glm::vec3> second = throwAtRagdoll();
    ASSERT_EQ(first.size(), 8u);
    // It was hit and fell: the head (third body) started 2 m up.
    EXPECT_LT(first[2].y, 1.5f);
    // Compared without tolerance: equal starts must give equal floats, not merely close ones.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(PhysicsTest, HingeHeldToTheWorldSwingsAboutItsAnchorWithinItsLimits) {
    GameObject& door = object("Door", {0, 3, 0});
    door.addComponent<BoxCollider>().setSize({0.1f, 1.0f, 0.6f});
    RigidBody& rb = door.addComponent<RigidBody>();
    auto& hinge = door.addComponent<HingeJoint>();
    // Half a metre above the centre at y 3, so the pivot is at y 3.5, on the door's top face. No
    // connected body is set, which ties the hinge to the world.
    hinge.setAnchor({0, 0.5f, 0});
    hinge.setAxis({0, 0, 1});
    hinge.setLimits(true, -30, 30);
    // The joint is expected to be linked after one step; the push comes only then, so that the
    // hinge already holds the door.
    steps(1);
    ASSERT_TRUE(hinge.isLinked());
    rb.setAngularVelocity({0, 0, 6});
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        const glm::vec3 anchor = door.transform().transformPoint(hinge.anchor());
        EXPECT_LT(glm::length(anchor - glm::vec3(0, 3.5f, 0)), 0.01f);
        // Angles over 180 are brought below zero before the size is taken: 330 becomes -30, a
        // swing of 30 and not of 330.
        widest = std::max(widest, std::abs(door.transform().eulerAngles().z > 180
                                               ? door.transform().eulerAngles().z - 360
                                               : door.transform().eulerAngles().z));
    }
    // More than 20 shows that the door did swing; 33 leaves 3 degrees of overshoot at the 30
    // degree limit.
    EXPECT_GT(widest, 20.0f);
    EXPECT_LT(widest, 33.0f);
}

}  // namespace
