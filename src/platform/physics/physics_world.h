#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace engine {

class Collider;
class Joint;
class RigidBody;

// Project-wide physics settings. The defaults let a 0.25 m ball rolling slowly on a floor come
// to rest and fall asleep within about a second.
struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    // A body below both speeds for sleepTime seconds (with everything it touches) sleeps.
    float sleepLinearVelocity = 0.1f;   // m/s
    float sleepAngularVelocity = 0.4f;  // rad/s
    float sleepTime = 0.4f;
    // Angular speed limit of bodies that set none of their own (rad/s).
    float defaultMaxAngularVelocity = 7.0f;
    int solverIterations = 10;
    // Colliders closer than this start touching (contact entered); they stop touching once
    // they are clearly apart.
    float contactOffset = 0.01f;
    // Surface friction of every collider, and the rolling resistance that brings rolling
    // balls to rest (Bullet combines two colliders' values as r0 * f1 + f0 * r1).
    float friction = 0.6f;
    float rollingFriction = 0.025f;
};

// One line of the physics debug picture, in world space.
struct DebugLine {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    glm::vec3 color{1.0f};
};

// The physics engine module: owns the Bullet world and steps it once per physics step with
// exactly that step (no internal sub-steps; the engine owns the accumulator). A step:
//   1. brings Bullet up to date with the scene: bodies and colliders that appeared, left,
//      changed shape, scale, layer, trigger switch or kinematic state, and transforms that
//      were written since the last step (teleports, kinematic targets, static colliders);
//   2. applies pending forces and damping, then steps Bullet;
//   3. writes dynamic bodies' poses back to their transforms (parents before children);
//   4. finds the collider pairs that began touching in this step by comparing its contact
//      pairs with the last step's, then calls onCollisionEnter / onTriggerEnter. No game code
//      runs inside Bullet; handlers may change the scene and the physics freely.
// Components created while no PhysicsWorld is on the engine do nothing (one log line); a
// world added later takes in the components already enabled.
class PhysicsWorld final : public EngineModule {
  public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld() override;

    // The module on the current engine, or null.
    static PhysicsWorld* find();

    const PhysicsSettings& settings() const { return settings_; }
    void setSettings(const PhysicsSettings& settings);
    glm::vec3 gravity() const { return settings_.gravity; }
    void setGravity(const glm::vec3& gravity);

    void physicsStep(float step) override;

    // Brings Bullet up to date with the scene now (queries do this themselves).
    void syncTransforms();

    // Scene queries (see physics.h for the contracts).
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, uint32_t layerMask,
                                      QueryTriggers triggers);
    std::vector<Collider*> sphereOverlap(const glm::vec3& center, float radius, uint32_t layerMask,
                                         QueryTriggers triggers);
    std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius,
                                         const glm::vec3& direction, float maxDistance,
                                         uint32_t layerMask, QueryTriggers triggers);

    // The debug picture of the current state: shapes, joint frames and limits. Drawn when
    // asked, so it costs nothing otherwise.
    const std::vector<DebugLine>& debugLines();

    // Physics::QueryBatch: between begin and end, queries sync at most once.
    void beginQueryBatch() { ++batchDepth_; }
    void endQueryBatch();

    // Counts of what is in the simulation now (for tests and the inspector).
    size_t simulatedBodyCount() const;
    size_t linkedJointCount() const;

    struct Impl;

  private:
    friend class Collider;
    friend class RigidBody;
    friend class Joint;
    friend struct PhysicsAccess;
    friend class Physics::OverlapRegion;

    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);
    void applySettings();

    // Steps 1 to 3 above (body_sync.cpp, collider_sync.cpp, joint_sync.cpp).
    void sync();
    // The sync before a query: skipped inside a query batch that has synced already.
    void syncForQuery();
    void applyForcesAndDamping(float step);
    void writeBack();
    void leaveWorld(RigidBody& body);
    void detach(Collider& collider);
    void unlink(Joint& joint);

    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
    int batchDepth_ = 0;
    bool batchSynced_ = false;
};

}  // namespace engine
