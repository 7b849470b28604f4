#pragma once

// Inside the physics module only: the Bullet side of each component, and the access the
// world has to it. The components own these objects; the world puts them into Bullet and takes
// them out again (always before they are destroyed).

#include <btBulletDynamicsCommon.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace engine {

// A motion state that hands Bullet the pose a kinematic body moves to during the next step.
struct TargetMotionState final : btMotionState {
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = target; }
    void setWorldTransform(const btTransform&) override {}
};

struct BodyState {
    ObjectTag tag;
    PhysicsWorld* world = nullptr;  // set while registered with a world
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<TargetMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    // The body frame (centre of mass, principal axes) in its object's rigid frame.
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia{1, 1, 1};  // principal moments for the body's mass
    // Colliders riding on this body: compound parts and triggers that follow it.
    std::vector<Collider*> riders;
    bool inWorld = false;
    bool kinematic = false;      // as applied to Bullet
    bool massDirty = true;       // parts came, went or changed size: mass properties again
    bool partsMoved = false;     // parts moved inside the body: placed again in its frame
    uint64_t placementKey = 0;   // of the transform when the body's pose was last applied
    uint64_t placedForStep = 0;  // kinematic: the step that sees the last placement
    uint32_t frameVersion = 0;   // grows whenever `principal` changes
    int depth = 0;
    glm::vec3 pendingAcceleration{0.0f};
    glm::vec3 pendingVelocityChange{0.0f};
    glm::vec3 preStepVelocity{0.0f};
};

struct ColliderState {
    enum class Mode { None, Compound, Standalone };

    ObjectTag tag;
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<const void> shapeData;      // what the shape points into (a mesh's triangles)
    std::unique_ptr<btCollisionObject> object;  // when standing alone
    Mode mode = Mode::None;
    RigidBody* body = nullptr;  // the body it is part of or rides on
    bool trigger = false;       // as applied to Bullet
    bool built = false;         // createShape ran for the current source
    bool sizeDirty = true;
    glm::vec3 sizedScale{std::numeric_limits<float>::quiet_NaN()};
    float volume = 0.0f;
    // Compound part: the shape's placement in the body object's rigid frame.
    btTransform partTransform = btTransform::getIdentity();
    uint64_t partKey = 0;       // compound part: of the transform when last placed in the body
    uint64_t placementKey = 0;  // standing alone: of the transform when last placed
    uint64_t movedAtStep = 0;   // standing alone: the world's step count when it last moved
    bool lateMover = false;     // listed among the world's late movers
    // The nearest simulated body on the object or above, as found at these revisions.
    RigidBody* nearestBody = nullptr;
    uint64_t nearestBodyAt = 0, nearestBodyHierarchyAt = 0;
};

struct JointState {
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    RigidBody* bodyA = nullptr;
    RigidBody* bodyB = nullptr;  // null: linked to the world
    uint32_t frameVersionA = 0;
    uint32_t frameVersionB = 0;
    bool framesKnown = false;
    btTransform frameInA = btTransform::getIdentity();  // in A's object rigid frame
    btTransform frameInB = btTransform::getIdentity();  // in B's object rigid frame, or world
    bool limitsDirty = false;
    // The bodies revision the link was last checked at; 0 after the connected body changed.
    uint64_t checkedAt = 0;
};

// Logs once per run that a physics component or query found no PhysicsWorld on the engine.
void warnNoPhysicsWorld(const char* who);

struct PhysicsAccess {
    static BodyState& state(RigidBody& b) { return *b.state_; }
    static const BodyState& state(const RigidBody& b) { return *b.state_; }
    static ColliderState& state(Collider& c) { return *c.state_; }
    static const ColliderState& state(const Collider& c) { return *c.state_; }
    static JointState& state(Joint& j) { return *j.state_; }

    static std::unique_ptr<btCollisionShape> createShape(Collider& c) {
        return c.createShape(*c.state_);
    }
    static float sizeShape(const Collider& c, btCollisionShape& shape, const glm::vec3& scale) {
        return c.sizeShape(shape, scale);
    }
    static glm::quat shapeRotation(const Collider& c) { return c.shapeRotation(); }
    static bool joinsBodies(const Collider& c) { return c.joinsBodies(); }
    static bool shapeOutdated(const Collider& c) { return c.shapeOutdated(*c.state_); }

    static glm::quat frameRotation(const Joint& j) { return j.frameRotation(); }
    static std::unique_ptr<btTypedConstraint> createConstraint(Joint& j, btRigidBody& a,
                                                               btRigidBody& b,
                                                               const btTransform& frameA,
                                                               const btTransform& frameB) {
        return j.createConstraint(a, b, frameA, frameB);
    }
    static void applyLimits(const Joint& j, btTypedConstraint& c) { j.applyLimits(c); }
    static float maxAngularVelocity(const RigidBody& b) { return b.maxAngularVelocity(); }

    static void detach(PhysicsWorld& w, Collider& c) { w.detach(c); }
    static void unlink(PhysicsWorld& w, Joint& j) { w.unlink(j); }
};

}  // namespace engine
