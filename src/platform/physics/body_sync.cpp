// Bodies in Bullet: entering and leaving, kinematic switches, mass properties from their
// parts, placement from transforms, forces and damping before a step, poses written back after.

#include <algorithm>

#include "platform/physics/world_sync.h"

namespace engine {
namespace {

// A kinematic body that jumps farther than this in one step is placed there, not swept there.
constexpr float kKinematicTeleportDistance = 2.0f;

btVector3 gravityFor(const RigidBody& b, const PhysicsSettings& settings) {
    return b.useGravity() ? toBt(settings.gravity) : btVector3(0, 0, 0);
}

void setBodyMass(btRigidBody& body, const RigidBody& b, const BodyState& s,
                 const PhysicsSettings& settings) {
    body.setMassProps(b.mass(), s.inertia);
    body.updateInertiaTensor();
    body.setGravity(gravityFor(b, settings));
}

void updateMassProperties(RigidBody& b, const PhysicsSettings& settings) {
    BodyState& s = PhysicsAccess::state(b);
    btCompoundShape& compound = *s.compound;
    const int n = compound.getNumChildShapes();
    const float mass = b.mass();
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia;
    if (n == 0) {
        // No colliders: the inertia of a 0.5 m ball.
        inertia = btVector3(1, 1, 1) * (0.1f * mass);
    } else {
        std::vector<btScalar> masses(static_cast<size_t>(n));
        float total = 0;
        for (int i = 0; i < n; ++i) {
            const auto* c = static_cast<Collider*>(compound.getChildShape(i)->getUserPointer());
            const ColliderState& cs = PhysicsAccess::state(*c);
            compound.updateChildTransform(i, cs.partTransform, false);
            masses[size_t(i)] = std::max(cs.volume, 1e-9f);
            total += masses[size_t(i)];
        }
        for (btScalar& m : masses) m *= mass / total;
        compound.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        const btTransform inv = principal.inverse();
        for (int i = 0; i < n; ++i)
            compound.updateChildTransform(i, inv * compound.getChildTransform(i), false);
        compound.recalculateLocalAabb();
        inertia.setMax(btVector3(1, 1, 1) * (1e-6f * mass));
    }
    if (!(principal == s.principal)) {
        s.principal = principal;
        ++s.frameVersion;
        s.placementKey = 0;
    }
    s.inertia = inertia;
    s.massDirty = false;
    s.partsMoved = false;
    if (!s.inWorld) return;
    if (!s.kinematic) {
        setBodyMass(*s.body, b, s, settings);
        s.body->activate(true);
    }
}

// The broad phase learns a placed body's new bounds now, for the queries that may come before
// the next step; a step about to run renews the bounds of every awake body itself (all placed
// bodies are awake: kinematic ones never sleep, moved dynamic ones were woken), so doing it here
// too would only do it twice.
void renewBounds(PhysicsWorld::Impl& w, btRigidBody& body) {
    if (!(w.stepping && body.isActive())) w.world.updateSingleAabb(&body);
}

// Parts of the compound moved inside the body (animated child objects): placed again in the
// body frame, which stays as it is.
void movePartsInPlace(PhysicsWorld::Impl& w, BodyState& s) {
    btCompoundShape& compound = *s.compound;
    const btTransform inv = s.principal.inverse();
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const auto* c = static_cast<Collider*>(compound.getChildShape(i)->getUserPointer());
        compound.updateChildTransform(i, inv * PhysicsAccess::state(*c).partTransform, false);
    }
    compound.recalculateLocalAabb();
    if (!s.kinematic) s.body->activate(true);
    renewBounds(w, *s.body);
    s.partsMoved = false;
}

}  // namespace

void enterWorld(PhysicsWorld::Impl& w, const PhysicsSettings& settings, RigidBody& b) {
    BodyState& s = PhysicsAccess::state(b);
    btRigidBody& body = *s.body;
    // Every body enters as a dynamic one, so that Bullet lists it among the moving bodies; a
    // kinematic body is switched over right after.
    body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                        btCollisionObject::CF_STATIC_OBJECT));
    s.kinematic = false;
    setBodyMass(body, b, s, settings);
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    w.world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
    s.massDirty = true;
    s.placementKey = 0;
    w.bodiesUnsorted = true;
    ++w.bodiesRevision;
}

void setKinematic(PhysicsWorld::Impl& w, const PhysicsSettings& settings, RigidBody& b,
                  bool kinematic) {
    BodyState& s = PhysicsAccess::state(b);
    btRigidBody& body = *s.body;
    int flags = body.getCollisionFlags();
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.updateInertiaTensor();
        // Zero mass marks a body static; a kinematic one must stay among the moving bodies.
        flags = (body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                ~btCollisionObject::CF_STATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        setBodyMass(body, b, s, settings);
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    s.kinematic = kinematic;
    s.placementKey = 0;
    // Now a dynamic body, it wants pairs the broad phase turned away while it was kinematic.
    if (!kinematic && s.inWorld)
        if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
            w.broadphase.setAabbForceUpdate(proxy, proxy->m_aabbMin, proxy->m_aabbMax,
                                            &w.dispatcher);
}

void updateBodyShape(PhysicsWorld::Impl& w, const PhysicsSettings& settings, RigidBody& b) {
    BodyState& s = PhysicsAccess::state(b);
    if (s.massDirty)
        updateMassProperties(b, settings);
    else if (s.partsMoved)
        movePartsInPlace(w, s);
}

void placeBody(PhysicsWorld::Impl& w, RigidBody& b) {
    BodyState& s = PhysicsAccess::state(b);
    const uint64_t key = placementKey(b.gameObject());
    if (key == s.placementKey) return;
    const bool forced = s.placementKey == 0;
    s.placementKey = key;
    const btTransform t = worldPose(b.gameObject()).rigid() * s.principal;
    btRigidBody& body = *s.body;
    const bool jump = (t.getOrigin() - body.getWorldTransform().getOrigin()).length() >
                      kKinematicTeleportDistance;
    body.setWorldTransform(t);
    s.motion->target = t;
    if (!s.kinematic || forced || jump) {
        body.setInterpolationWorldTransform(t);
        if (!s.kinematic) body.activate(true);
    }
    if (s.kinematic) {
        s.placedForStep = w.stepping ? w.steps : w.steps + 1;
        if (body.getActivationState() == ISLAND_SLEEPING)
            body.forceActivationState(DISABLE_DEACTIVATION);
    }
    renewBounds(w, body);
}

void restKinematicBody(PhysicsWorld::Impl& w, RigidBody& b) {
    BodyState& s = PhysicsAccess::state(b);
    btRigidBody& body = *s.body;
    if (!s.kinematic || w.steps < s.placedForStep + 2 || !body.isActive()) return;
    body.forceActivationState(ISLAND_SLEEPING);
}

void sortBodies(PhysicsWorld::Impl& w) {
    // Depths change only with parents.
    const uint64_t hierarchy = Transform::hierarchyRevision();
    if (!w.bodiesUnsorted && w.sortedAt == hierarchy) return;
    w.sortedAt = hierarchy;
    bool changed = w.bodiesUnsorted;
    for (RigidBody* b : w.bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        const int depth = hierarchyDepth(b->gameObject());
        changed |= depth != s.depth;
        s.depth = depth;
    }
    if (!changed) return;
    std::stable_sort(w.bodies.begin(), w.bodies.end(), [](RigidBody* x, RigidBody* y) {
        return PhysicsAccess::state(*x).depth < PhysicsAccess::state(*y).depth;
    });
    w.bodiesUnsorted = false;
}

void PhysicsWorld::leaveWorld(RigidBody& b) {
    Impl& w = *impl_;
    BodyState& s = PhysicsAccess::state(b);
    for (Joint* j : w.joints) {
        const JointState& js = PhysicsAccess::state(*j);
        if (js.bodyA == &b || js.bodyB == &b) unlink(*j);
    }
    const std::vector<Collider*> riders = s.riders;
    for (Collider* c : riders) detach(*c);
    w.world.removeRigidBody(s.body.get());
    s.inWorld = false;
    s.massDirty = true;
    ++w.bodiesRevision;
}

void PhysicsWorld::applyForcesAndDamping(float step) {
    for (RigidBody* b : impl_->bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (!s.inWorld) continue;
        btRigidBody& body = *s.body;
        const bool pending =
            s.pendingAcceleration != glm::vec3(0.0f) || s.pendingVelocityChange != glm::vec3(0.0f);
        if (s.kinematic || (!pending && !body.isActive())) {
            s.pendingAcceleration = s.pendingVelocityChange = glm::vec3(0.0f);
            s.preStepVelocity = s.kinematic ? toGlm(body.getLinearVelocity()) : glm::vec3(0.0f);
            continue;
        }
        glm::vec3 v = toGlm(body.getLinearVelocity()) + s.pendingAcceleration * step +
                      s.pendingVelocityChange;
        glm::vec3 w = toGlm(body.getAngularVelocity());
        s.pendingAcceleration = s.pendingVelocityChange = glm::vec3(0.0f);
        v *= 1.0f / (1.0f + b->drag() * step);
        w *= 1.0f / (1.0f + b->angularDrag() * step);
        v *= toGlm(body.getLinearFactor());
        w *= toGlm(body.getAngularFactor());
        const float limit = PhysicsAccess::maxAngularVelocity(*b);
        const float speed = glm::length(w);
        if (speed > limit) w *= limit / speed;
        body.setLinearVelocity(toBt(v));
        body.setAngularVelocity(toBt(w));
        if (pending) body.activate(true);
        s.preStepVelocity = v;
    }
}

void PhysicsWorld::writeBack() {
    const auto moving = [](const BodyState& s) {
        return s.inWorld && !s.kinematic && s.body->getActivationState() != ISLAND_SLEEPING;
    };
    for (RigidBody* b : impl_->bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (s.inWorld && !s.kinematic && !moving(s)) {
            s.body->setLinearVelocity(btVector3(0, 0, 0));
            s.body->setAngularVelocity(btVector3(0, 0, 0));
        }
        if (!moving(s)) continue;
        const float limit = PhysicsAccess::maxAngularVelocity(*b);
        const btVector3 w = s.body->getAngularVelocity();
        if (w.length() > limit) s.body->setAngularVelocity(w * (limit / w.length()));
        const btTransform t = s.body->getWorldTransform() * s.principal.inverse();
        setWorldPose(b->gameObject(), toGlm(t.getOrigin()), toGlm(t.getRotation()));
    }
    // Children were written after their parents; only now are all keys final.
    for (RigidBody* b : impl_->bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (moving(s)) s.placementKey = placementKey(b->gameObject());
    }
}

}  // namespace engine
