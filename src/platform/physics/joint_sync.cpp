// Joints in Bullet: made once both bodies are simulated, from frames fixed at the first link.

#include "platform/physics/world_sync.h"

namespace engine {
namespace {

// Makes, renews and undoes the Bullet constraint behind a joint. syncJoint compares the joint's
// recorded bodies and frame versions with the present ones, unlinks what no longer matches, then
// links again or just reapplies changed limits. Both joint frames are worked out at the first link
// only and kept through unlinking, so a joint made again holds its original relative pose.
void link(PhysicsWorld::Impl& w, Joint& j, RigidBody& a, RigidBody* b) {
    JointState& s = PhysicsAccess::state(j);
    if (!s.framesKnown) {
        const Pose pa = worldPose(a.gameObject());
        // The rigid pose carries no scale, so the anchor takes it here: anchor (1, 0, 0) at scale
        // 2 sits 2 units out.
        s.frameInA =
            btTransform(toBt(PhysicsAccess::frameRotation(j)), toBt(j.anchor() * pa.scale));
        const btTransform world = pa.rigid() * s.frameInA;
        s.frameInB = b ? worldPose(b->gameObject()).rigid().inverse() * world : world;
        s.framesKnown = true;
    }
    BodyState& sa = PhysicsAccess::state(a);
    // Bullet measures constraint frames from the body's principal frame, not the object's, so this
    // is redone at each link.
    const btTransform frameA = sa.principal.inverse() * s.frameInA;
    btTransform frameB = s.frameInB;
    // The fixed body stands at the world origin, so a world-space frameB fits it unchanged.
    btRigidBody* other = &btTypedConstraint::getFixedBody();
    if (b) {
        BodyState& sb = PhysicsAccess::state(*b);
        frameB = sb.principal.inverse() * s.frameInB;
        other = sb.body.get();
        s.frameVersionB = sb.frameVersion;
    }
    s.constraint = PhysicsAccess::createConstraint(j, *sa.body, *other, frameA, frameB);
    PhysicsAccess::applyLimits(j, *s.constraint);
    s.limitsDirty = false;
    s.bodyA = &a;
    s.bodyB = b;
    s.frameVersionA = sa.frameVersion;
    // Bullet's flag disables collision between the linked bodies, hence the negation.
    w.world.addConstraint(s.constraint.get(), !j.enableCollision());
}

}  // namespace

void syncJoint(PhysicsWorld::Impl& w, PhysicsWorld& world, Joint& j) {
    JointState& s = PhysicsAccess::state(j);
    // A linked joint stays as it is while no body came or went and neither body frame moved.
    if (s.constraint && s.checkedAt == w.bodiesRevision && !s.limitsDirty &&
        s.frameVersionA == PhysicsAccess::state(*s.bodyA).frameVersion &&
        (!s.bodyB || s.frameVersionB == PhysicsAccess::state(*s.bodyB).frameVersion) &&
        j.isActiveAndEnabled())
        return;
    s.checkedAt = w.bodiesRevision;
    const auto own = w.bodyByObject.find(&j.gameObject());
    RigidBody* a = own != w.bodyByObject.end() ? own->second : nullptr;
    RigidBody* b = j.connectedBody().get();
    // A reference that names a body but resolves to null must not become a world joint.
    const bool toWorld = j.connectedBody().id().isNone();
    const bool wanted = j.isActiveAndEnabled() && simulated(a) && (toWorld || simulated(b));
    if (s.constraint) {
        // !wanted comes first because a may be null then, and the later tests dereference it.
        const bool stale = !wanted || s.bodyA != a || s.bodyB != b ||
                           s.frameVersionA != PhysicsAccess::state(*a).frameVersion ||
                           (b && s.frameVersionB != PhysicsAccess::state(*b).frameVersion);
        if (stale) PhysicsAccess::unlink(world, j);
    }
    if (!wanted) return;
    if (!s.constraint) {
        link(w, j, *a, toWorld ? nullptr : b);
    } else if (s.limitsDirty) {
        PhysicsAccess::applyLimits(j, *s.constraint);
        s.limitsDirty = false;
    }
}

void PhysicsWorld::unlink(Joint& j) {
    JointState& s = PhysicsAccess::state(j);
    if (!s.constraint) return;
    // The world holds a raw pointer, so removal must precede the reset.
    impl_->world.removeConstraint(s.constraint.get());
    s.constraint.reset();
    s.bodyA = nullptr;
    s.bodyB = nullptr;
}

}  // namespace engine
