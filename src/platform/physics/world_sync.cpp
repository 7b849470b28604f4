// Keeping Bullet's world in step with the scene: bodies, colliders and joints entering and
// leaving, shapes sized for scale, placements read from and written to transforms.

#include <algorithm>

#include "platform/physics/physics_state.h"
#include "platform/physics/world_impl.h"

namespace engine {
namespace {

using Mode = ColliderState::Mode;

// A kinematic body that jumps farther than this in one step is placed there, not swept there.
constexpr float kKinematicTeleportDistance = 2.0f;

btVector3 gravityFor(const RigidBody& b, const PhysicsSettings& settings) {
    return b.useGravity() ? toBt(settings.gravity) : btVector3(0, 0, 0);
}

// Bullet transforms carry no scale, so it goes into the offset: centre (0, 1, 0) under scale (1,
// 2, 1) lies at (0, 2, 0).
btTransform shapeOffset(const Collider& c, const glm::vec3& scale) {
    return btTransform(toBt(PhysicsAccess::shapeRotation(c)), toBt(c.center() * scale));
}

// Sizes the shape for the scale when that or the collider's dimensions changed.
bool sizeFor(Collider& c, const glm::vec3& scale) {
    ColliderState& s = PhysicsAccess::state(c);
    if (!s.sizeDirty && scale == s.sizedScale) return false;
    s.volume = PhysicsAccess::sizeShape(c, *s.shape, scale);
    s.sizedScale = scale;
    s.sizeDirty = false;
    return true;
}

bool simulated(const RigidBody* b) {
    return b && PhysicsAccess::state(*b).inWorld;
}

// The nearest simulated body on the object or an ancestor.
RigidBody* bodyFor(const PhysicsWorld::Impl& w, const Collider& c) {
    // The walk starts at the collider's own object. A body that is not in the world is passed
    // over, so its colliders go to the next simulated body above, or get null and stand alone.
    for (const GameObject* go = &c.gameObject(); go; go = go->parent()) {
        const auto it = w.bodyByObject.find(go);
        if (it != w.bodyByObject.end() && simulated(it->second)) return it->second;
    }
    return nullptr;
}

// Wakes the sleeping bodies whose bounds overlap the object's: a static collider that appears,
// leaves or moves may have to push them or let them fall.
void wakeBodiesAround(PhysicsWorld::Impl& w, const btCollisionObject& object) {
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            btRigidBody* b = btRigidBody::upcast(o);
            if (b && !b->isStaticOrKinematicObject() && !b->isActive()) b->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    w.broadphase.aabbTest(lo, hi, waker);
}

void placeStandalone(PhysicsWorld::Impl& w, Collider& c, bool force) {
    ColliderState& s = PhysicsAccess::state(c);
    const uint64_t key = placementKey(c.gameObject());
    // The key stands for the placement last given to Bullet, so an object that neither moved nor
    // changed size stops here. attach forces the first placement, when an old key could still
    // match.
    if (!force && !s.sizeDirty && key == s.placementKey) return;
    const bool inWorld = s.object->getBroadphaseHandle() != nullptr;
    // Riders move with their body every step; only static colliders wake what they leave.
    const bool wakes = inWorld && !s.body;
    // Wakes around the old bounds first, because the lines below change both size and transform;
    // the call at the end covers the new bounds. A floor that sinks must wake what lay on it.
    if (wakes) wakeBodiesAround(w, *s.object);
    const Pose p = worldPose(c.gameObject());
    sizeFor(c, p.scale);
    s.object->setWorldTransform(p.rigid() * shapeOffset(c, p.scale));
    s.placementKey = key;
    if (!inWorld) return;
    w.world.updateSingleAabb(s.object.get());
    if (wakes) wakeBodiesAround(w, *s.object);
}

void attach(PhysicsWorld::Impl& w, const PhysicsSettings& settings, Collider& c, Mode mode,
            RigidBody* body) {
    ColliderState& s = PhysicsAccess::state(c);
    s.mode = mode;
    s.body = body;
    s.trigger = c.isTrigger();
    s.tag = {body, mode == Mode::Standalone ? &c : nullptr};
    if (body) {
        BodyState& b = PhysicsAccess::state(*body);
        b.riders.push_back(&c);
        b.massDirty = true;
    }
    // A compound part has no collision object of its own. Its transform may be stale here:
    // syncCollider renews it next, and massDirty makes updateMassProperties place the children
    // again in the same sync.
    if (mode == Mode::Compound) {
        PhysicsAccess::state(*body).compound->addChildShape(s.partTransform, s.shape.get());
        return;
    }
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *s.object;
    object.setCollisionShape(s.shape.get());
    object.setUserPointer(&s.tag);
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    object.setFriction(settings.friction);
    object.setRollingFriction(settings.rollingFriction);
    object.forceActivationState(ISLAND_SLEEPING);
    // Placed before it is added, so that Bullet computes its first bounds from the final size and
    // position.
    placeStandalone(w, c, true);
    // Static objects never meet each other in the broad phase; riders on bodies meet all.
    const int group = body ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
    const int mask = body ? btBroadphaseProxy::AllFilter
                          : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    w.world.addCollisionObject(&object, group, mask);
    if (!body) wakeBodiesAround(w, object);
}

void setBodyMass(btRigidBody& body, const RigidBody& b, const BodyState& s,
                 const PhysicsSettings& settings) {
    // The order matters: Bullet turns the gravity acceleration into a force with the mass it holds
    // at that moment, and derives the world-space inertia from the local one just set.
    body.setMassProps(b.mass(), s.inertia);
    body.updateInertiaTensor();
    body.setGravity(gravityFor(b, settings));
}

// Shares the body's mass among its parts by volume, then shifts the parts so that the compound's
// origin is the centre of mass and its axes the principal ones, as Bullet expects. principal keeps
// that shift in the object's frame; placeBody, link and writeBack apply or undo it.
void updateMassProperties(RigidBody& b, const PhysicsSettings& settings) {
    BodyState& s = PhysicsAccess::state(b);
    btCompoundShape& compound = *s.compound;
    const int n = compound.getNumChildShapes();
    const float mass = b.mass();
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia;
    // A solid ball has inertia 2/5 * m * r * r, so r = 0.5 gives the factor 0.1: a mass of 10 gets
    // 1 about each axis.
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
            // The floor keeps total above zero when parts have no volume, as the next loop divides
            // by it. Volumes 1 and 3 with body mass 8 give a factor of 2 and part masses 2 and 6.
            masses[size_t(i)] = std::max(cs.volume, 1e-9f);
            total += masses[size_t(i)];
        }
        for (btScalar& m : masses) m *= mass / total;
        compound.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        const btTransform inv = principal.inverse();
        for (int i = 0; i < n; ++i)
            compound.updateChildTransform(i, inv * compound.getChildTransform(i), false);
        compound.recalculateLocalAabb();
        // Bullet reads a zero inertia as an axis the body cannot turn about, so very small or thin
        // shapes get a tiny floor: 1e-5 for a mass of 10.
        inertia.setMax(btVector3(1, 1, 1) * (1e-6f * mass));
    }
    if (!(principal == s.principal)) {
        // The new frameVersion makes syncJoint build the body's joints again, and key 0 makes
        // placeBody set the Bullet transform anew although the object itself has not moved.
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
    w.world.updateSingleAabb(s.body.get());
    if (!s.kinematic) s.body->activate(true);
    s.partsMoved = false;
}

void placeBody(PhysicsWorld::Impl& w, RigidBody& b) {
    BodyState& s = PhysicsAccess::state(b);
    const uint64_t key = placementKey(b.gameObject());
    if (key == s.placementKey) return;
    const bool forced = s.placementKey == 0;
    s.placementKey = key;
    // With the centre of mass at (0, 1, 0) in the object, an unrotated object at (5, 0, 0) puts
    // the Bullet body at (5, 1, 0).
    const btTransform t = worldPose(b.gameObject()).rigid() * s.principal;
    btRigidBody& body = *s.body;
    const bool jump = (t.getOrigin() - body.getWorldTransform().getOrigin()).length() >
                      kKinematicTeleportDistance;
    body.setWorldTransform(t);
    s.motion->target = t;
    // For a kinematic body Bullet measures velocity from the interpolation transform to the new
    // one. A move of 0.5 leaves the old one in place, so the body sweeps and pushes; a move of 3,
    // or a forced placement, overwrites it and counts as no motion.
    if (!s.kinematic || forced || jump) {
        body.setInterpolationWorldTransform(t);
        if (!s.kinematic) body.activate(true);
    }
    w.world.updateSingleAabb(&body);
}

void syncCollider(PhysicsWorld::Impl& w, PhysicsWorld& world, const PhysicsSettings& settings,
                  Collider& c) {
    ColliderState& s = PhysicsAccess::state(c);
    const bool wanted = c.isActiveAndEnabled();
    if (wanted && (s.rebuild || !s.built || PhysicsAccess::shapeOutdated(c))) {
        // Detaches before replacing the shape: a compound or collision object holds a plain
        // pointer to the old one, which the assignment destroys.
        PhysicsAccess::detach(world, c);
        s.shape = PhysicsAccess::createShape(c);
        s.built = true;
        s.rebuild = false;
        s.sizeDirty = true;
        if (s.shape) s.shape->setUserPointer(&c);
    }
    Mode mode = Mode::None;
    RigidBody* body = nullptr;
    if (wanted && s.shape) {
        body = bodyFor(w, c);
        // Solid shapes that can join become parts of the body. Triggers stay separate objects but
        // ride on their body; a solid shape that cannot join drops its body and stands as a static
        // collider.
        if (body && !c.isTrigger() && PhysicsAccess::joinsBodies(c)) {
            mode = Mode::Compound;
        } else {
            mode = Mode::Standalone;
            if (!c.isTrigger()) body = nullptr;
        }
    }
    if (mode != s.mode || body != s.body || (mode != Mode::None && c.isTrigger() != s.trigger)) {
        PhysicsAccess::detach(world, c);
        if (mode != Mode::None) attach(w, settings, c, mode, body);
    }
    if (s.mode == Mode::Compound) {
        const Pose rel = relativePose(c.gameObject(), s.body->gameObject());
        const bool resized = sizeFor(c, rel.scale);
        const btTransform part = rel.rigid() * shapeOffset(c, rel.scale);
        BodyState& b = PhysicsAccess::state(*s.body);
        // A new size changes the volume and so the mass split; a part that only moved takes the
        // cheaper path through movePartsInPlace, which keeps mass and inertia.
        if (resized) b.massDirty = true;
        if (!(part == s.partTransform)) {
            s.partTransform = part;
            b.partsMoved = true;
        }
    } else if (s.mode == Mode::Standalone) {
        placeStandalone(w, c, false);
    }
}

void link(PhysicsWorld::Impl& w, Joint& j, RigidBody& a, RigidBody* b) {
    JointState& s = PhysicsAccess::state(j);
    // The frames are taken from the poses at the first link and outlive the constraint, so
    // relinking restores the bodies' original relation, not wherever they have drifted to.
    if (!s.framesKnown) {
        const Pose pa = worldPose(a.gameObject());
        s.frameInA =
            btTransform(toBt(PhysicsAccess::frameRotation(j)), toBt(j.anchor() * pa.scale));
        const btTransform world = pa.rigid() * s.frameInA;
        s.frameInB = b ? worldPose(b->gameObject()).rigid().inverse() * world : world;
        s.framesKnown = true;
    }
    BodyState& sa = PhysicsAccess::state(a);
    // Stored frames are relative to the object; Bullet wants them relative to the centre of mass.
    // With that at (0, 1, 0) and no rotation, an anchor at the object's origin becomes (0, -1, 0).
    const btTransform frameA = sa.principal.inverse() * s.frameInA;
    btTransform frameB = s.frameInB;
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
    w.world.addConstraint(s.constraint.get(), !j.enableCollision());
}

void syncJoint(PhysicsWorld::Impl& w, PhysicsWorld& world, Joint& j) {
    JointState& s = PhysicsAccess::state(j);
    const auto own = w.bodyByObject.find(&j.gameObject());
    RigidBody* a = own != w.bodyByObject.end() ? own->second : nullptr;
    RigidBody* b = j.connectedBody().get();
    // An empty reference means a joint to the world. A reference whose body is missing or not
    // simulated leaves the joint unlinked until that body enters.
    const bool toWorld = j.connectedBody().id().isNone();
    const bool wanted = j.isActiveAndEnabled() && simulated(a) && (toWorld || simulated(b));
    if (s.constraint) {
        // Keep !wanted first: the later tests read a's state, and only wanted guarantees that a is
        // there.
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
}

void setKinematic(const PhysicsSettings& settings, RigidBody& b, bool kinematic) {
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
}

void sortBodies(PhysicsWorld::Impl& w) {
    bool changed = w.bodiesUnsorted;
    for (RigidBody* b : w.bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        const int depth = hierarchyDepth(b->gameObject());
        changed |= depth != s.depth;
        s.depth = depth;
    }
    if (!changed) return;
    // Parents must come first because writeBack sets world poses in this order; a parent written
    // after its child would carry the child away. Depths 2, 0, 1 become 0, 1, 2.
    std::stable_sort(w.bodies.begin(), w.bodies.end(), [](RigidBody* x, RigidBody* y) {
        return PhysicsAccess::state(*x).depth < PhysicsAccess::state(*y).depth;
    });
    w.bodiesUnsorted = false;
}

}  // namespace

// The order of passes carries the data: bodies enter or leave first, so that bodyFor finds those
// simulated now; colliders join them and mark mass or parts as changed; bodies act on those marks
// and are placed; joints come last, as link needs the final principal frames.
void PhysicsWorld::sync() {
    Impl& w = *impl_;
    for (RigidBody* b : w.bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (!b->isActiveAndEnabled()) {
            if (s.inWorld) leaveWorld(*b);
            continue;
        }
        if (!s.inWorld) enterWorld(w, settings_, *b);
        const bool kinematic = b->followsTransform();
        if (kinematic != s.kinematic) setKinematic(settings_, *b, kinematic);
    }
    for (Collider* c : w.colliders) syncCollider(w, *this, settings_, *c);
    sortBodies(w);
    for (RigidBody* b : w.bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (!s.inWorld) continue;
        if (s.massDirty)
            updateMassProperties(*b, settings_);
        else if (s.partsMoved)
            movePartsInPlace(w, s);
        placeBody(w, *b);
    }
    for (Joint* j : w.joints) syncJoint(w, *this, *j);
}

void PhysicsWorld::leaveWorld(RigidBody& b) {
    Impl& w = *impl_;
    BodyState& s = PhysicsAccess::state(b);
    // Joints go first, as a Bullet constraint refers to the body. syncJoint links them again once
    // both ends are simulated.
    for (Joint* j : w.joints) {
        const JointState& js = PhysicsAccess::state(*j);
        if (js.bodyA == &b || js.bodyB == &b) unlink(*j);
    }
    // A copy, because detach erases from s.riders. When sync is the caller, its collider pass then
    // picks up the freed colliders, which may join a body higher up or stand alone.
    const std::vector<Collider*> riders = s.riders;
    for (Collider* c : riders) detach(*c);
    w.world.removeRigidBody(s.body.get());
    s.inWorld = false;
    s.massDirty = true;
}

void PhysicsWorld::detach(Collider& c) {
    ColliderState& s = PhysicsAccess::state(c);
    if (s.mode == Mode::None) return;
    if (s.mode == Mode::Compound) {
        BodyState& b = PhysicsAccess::state(*s.body);
        b.compound->removeChildShape(s.shape.get());
        b.massDirty = true;
    } else {
        if (!s.body) wakeBodiesAround(*impl_, *s.object);
        impl_->world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    if (s.body) std::erase(PhysicsAccess::state(*s.body).riders, &c);
    impl_->contacts.forget(c);
    s.mode = Mode::None;
    s.body = nullptr;
    s.tag = {};
}

void PhysicsWorld::unlink(Joint& j) {
    JointState& s = PhysicsAccess::state(j);
    if (!s.constraint) return;
    impl_->world.removeConstraint(s.constraint.get());
    s.constraint.reset();
    s.bodyA = nullptr;
    s.bodyB = nullptr;
}

// Changes velocities directly: pending acceleration and velocity change, then damping, axis locks
// and the spin limit. Gravity is left to Bullet, through setBodyMass.
void PhysicsWorld::applyForcesAndDamping(float step) {
    for (RigidBody* b : impl_->bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (!s.inWorld) continue;
        btRigidBody& body = *s.body;
        const bool pending =
            s.pendingAcceleration != glm::vec3(0.0f) || s.pendingVelocityChange != glm::vec3(0.0f);
        // A sleeping body with nothing pending is left asleep; one with a pending change goes on
        // and is woken below. Kinematic bodies drop pending input, since their transform drives
        // them.
        if (s.kinematic || (!pending && !body.isActive())) {
            s.pendingAcceleration = s.pendingVelocityChange = glm::vec3(0.0f);
            s.preStepVelocity = s.kinematic ? toGlm(body.getLinearVelocity()) : glm::vec3(0.0f);
            continue;
        }
        glm::vec3 v = toGlm(body.getLinearVelocity()) + s.pendingAcceleration * step +
                      s.pendingVelocityChange;
        glm::vec3 w = toGlm(body.getAngularVelocity());
        s.pendingAcceleration = s.pendingVelocityChange = glm::vec3(0.0f);
        // Dividing by 1 + drag * step slows without reversing, however large the drag: at step
        // 0.02, drag 5 divides by 1.1 and drag 100 by 3.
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
        // Undoes the shift placeBody applied: an unrotated Bullet body at (5, 1, 0) with the
        // centre of mass at (0, 1, 0) puts the object back at (5, 0, 0).
        const btTransform t = s.body->getWorldTransform() * s.principal.inverse();
        setWorldPose(b->gameObject(), toGlm(t.getOrigin()), toGlm(t.getRotation()));
    }
    // Children were written after their parents; only now are all keys final.
    for (RigidBody* b : impl_->bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        // Storing the key keeps the next placeBody from taking this write for a move from outside
        // and placing and waking the body again.
        if (moving(s)) s.placementKey = placementKey(b->gameObject());
    }
}

}  // namespace engine
