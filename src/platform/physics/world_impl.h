#pragma once

// Inside the physics module only: the Bullet world behind PhysicsWorld.

#include <btBulletDynamicsCommon.h>

#include <unordered_map>
#include <vector>

#include "platform/physics/contact_tracker.h"
#include "platform/physics/debug_lines.h"
#include "platform/physics/physics_world.h"

namespace engine {

// Decides each step, per pair of collision objects, whether the narrow phase runs: the rules
// of pairWanted, checked live so that kinematic switches take effect at once.
class FilteringDispatcher final : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

// Decides, when the broad phase finds two bounds meeting, whether it keeps the pair at all: only
// pairs the dispatcher may ever run the narrow phase for (pairWanted), so that a pose of
// kinematic limbs among standing props fills no pair list. A body that turns dynamic has its
// pairs looked for again (body_sync.cpp, setKinematic).
class WantedPairFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, all touched at
// start (4.4 MB resident). A stage has a few touching pairs at a time and under a hundred
// pairs in the narrow phase; pairs beyond a pool are allocated one by one, so a smaller pool
// only costs speed past it.
inline btDefaultCollisionConstructionInfo collisionPoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct PhysicsWorld::Impl {
    // Declaration order is construction order; Bullet's world goes first on destruction.
    btDefaultCollisionConfiguration config{collisionPoolSizes()};
    FilteringDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    WantedPairFilter pairFilter;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    DebugLineCollector debugDraw;
    ContactTracker contacts;

    // Registered components: enabled and active. Bodies are kept parents first.
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<Joint*> joints;
    std::unordered_map<const GameObject*, RigidBody*> bodyByObject;
    bool bodiesUnsorted = true;
    uint64_t sortedAt = 0;  // the hierarchy revision the body order was checked at
    // Grows whenever a body is registered, leaves or enters the simulation: which body a
    // collider belongs to may have changed.
    uint64_t bodiesRevision = 1;
    // Whether a dynamic body slept when the colliders were brought up to date: while none
    // does, a static collider that moves has nothing to wake. Only ever cleared by waking.
    bool anyAsleep = true;
    uint64_t steps = 0;     // physics steps begun
    bool stepping = false;  // the sync before a step is running (body_sync.cpp, renewBounds)
    // Standing colliders that moved in the last few steps (world_sync.h, keepMoversMoving).
    std::vector<Collider*> lateMovers;
};

}  // namespace engine
