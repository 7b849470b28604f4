// Colliders in Bullet: parts of a body's compound, or standing alone (static colliders, meshes
// and triggers riding on a body), sized for their object's scale and placed from transforms.

#include <algorithm>

#include "platform/physics/world_sync.h"

namespace engine {
namespace {

using Mode = ColliderState::Mode;

// A Bullet transform holds no scale, so the center is scaled here: center (0, 1, 0) under scale
// (2, 3, 2) puts the shape 3 units along the object's own y.
btTransform shapeOffset(const Collider& c, const glm::vec3& scale) {
    return btTransform(toBt(PhysicsAccess::shapeRotation(c)), toBt(c.center() * scale));
}

// Sizes the shape for the scale when that or the collider's dimensions changed.
bool sizeFor(Collider& c, const glm::vec3& scale) {
    ColliderState& s = PhysicsAccess::state(c);
    // The comparison is exact, so even a tiny change of scale sizes the shape again. The result
    // tells the caller that the volume may have changed.
    if (!s.sizeDirty && scale == s.sizedScale) return false;
    s.volume = PhysicsAccess::sizeShape(c, *s.shape, scale);
    s.sizedScale = scale;
    s.sizeDirty = false;
    return true;
}

// The nearest simulated body on the object or an ancestor, looked up again only when bodies or
// parents changed since the last time.
RigidBody* bodyFor(const PhysicsWorld::Impl& w, Collider& c) {
    ColliderState& s = PhysicsAccess::state(c);
    const uint64_t hierarchy = Transform::hierarchyRevision();
    // A null answer is cached too, so a collider without a body does not climb its ancestors at
    // each update.
    if (s.nearestBodyAt == w.bodiesRevision && s.nearestBodyHierarchyAt == hierarchy)
        return s.nearestBody;
    s.nearestBody = nullptr;
    // The climb starts at the object itself and passes over bodies that are not simulated, so a
    // simulated one further up can still take the collider.
    for (const GameObject* go = &c.gameObject(); go && !s.nearestBody; go = go->parent()) {
        const auto it = w.bodyByObject.find(go);
        if (it != w.bodyByObject.end() && simulated(it->second)) s.nearestBody = it->second;
    }
    s.nearestBodyAt = w.bodiesRevision;
    s.nearestBodyHierarchyAt = hierarchy;
    return s.nearestBody;
}

// Sizes a standalone collider and moves it to its object's present place. attach passes force
// because the key kept from an earlier attachment may still match.
void placeStandalone(PhysicsWorld::Impl& w, Collider& c, bool force) {
    ColliderState& s = PhysicsAccess::state(c);
    const uint64_t key = placementKey(c.gameObject());
    if (!force && !s.sizeDirty && key == s.placementKey) return;
    // An object has a broad-phase handle only once it is in the world. During attach there is none
    // yet, so just the size and transform are set, and adding the object works out its bounds from
    // them.
    const bool inWorld = s.object->getBroadphaseHandle() != nullptr;
    // Riders move with their body every step; only static colliders wake what they leave and
    // what they reach.
    const bool wakes = inWorld && !s.body && w.anyAsleep;
    // The bounds being left must be read before the size and transform below are overwritten;
    // bodies that rested there are found by them.
    btVector3 leftLo, leftHi;
    if (wakes)
        s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), leftLo, leftHi);
    const Pose p = worldPose(c.gameObject());
    sizeFor(c, p.scale);
    s.object->setWorldTransform(p.rigid() * shapeOffset(c, p.scale));
    s.placementKey = key;
    if (!inWorld) return;
    // Computes the bounds from the shape and transform, so it has to come after both are updated.
    w.world.updateSingleAabb(s.object.get());
    s.movedAtStep = w.steps;
    // The flag keeps a collider in the list once, however often it moves; keepMoversMoving clears
    // it on removal.
    if (!s.lateMover) {
        s.lateMover = true;
        w.lateMovers.push_back(&c);
    }
    if (!wakes) return;
    btVector3 reachedLo, reachedHi;
    s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), reachedLo, reachedHi);
    wakeBodiesMeeting(w, btDbvtVolume::FromMM(leftLo, leftHi),
                      btDbvtVolume::FromMM(reachedLo, reachedHi));
}

// Expects a collider that is detached and has a shape. It becomes either a child of the body's
// compound or a static collision object of its own.
void attach(PhysicsWorld::Impl& w, const PhysicsSettings& settings, Collider& c, Mode mode,
            RigidBody* body) {
    ColliderState& s = PhysicsAccess::state(c);
    s.mode = mode;
    s.body = body;
    // With the old key forgotten, syncCollider works out the part's place in the new body instead
    // of taking the earlier one as current.
    s.partKey = 0;
    s.trigger = c.isTrigger();
    s.tag = {body, mode == Mode::Standalone ? &c : nullptr};
    if (body) {
        BodyState& b = PhysicsAccess::state(*body);
        // Riders include compound parts as well as triggers; detach must take the collider out
        // again, since these are raw pointers.
        b.riders.push_back(&c);
        b.massDirty = true;
    }
    if (mode == Mode::Compound) {
        // The part goes in at its last known transform. syncCollider computes the present one next
        // and sets partsMoved if it differs.
        PhysicsAccess::state(*body).compound->addChildShape(s.partTransform, s.shape.get());
        return;
    }
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *s.object;
    object.setCollisionShape(s.shape.get());
    object.setUserPointer(&s.tag);
    // Without contact response Bullet still produces contact points but applies no push, which
    // lets a trigger report what enters it.
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    object.setFriction(settings.friction);
    object.setRollingFriction(settings.rollingFriction);
    // Bullet skips pairs in which neither object is active, so a sleeping static collider costs no
    // narrow-phase work against sleeping bodies.
    object.forceActivationState(ISLAND_SLEEPING);
    placeStandalone(w, c, true);
    // Static objects never meet each other in the broad phase; riders on bodies meet all.
    const int group = body ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
    const int mask = body ? btBroadphaseProxy::AllFilter
                          : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    w.world.addCollisionObject(&object, group, mask);
    if (!body) wakeBodiesAround(w, object);
}

}  // namespace

// Bullet's tree broad phase shifts bounds that are not renewed into its tree of still objects.
// Recent movers are held back for a few steps: one that last moved at step 10 is renewed at steps
// 11 to 14 and dropped at step 15.
void keepMoversMoving(PhysicsWorld::Impl& w) {
    constexpr uint64_t kLateSteps = 4;
    std::erase_if(w.lateMovers, [&w](Collider* c) {
        ColliderState& s = PhysicsAccess::state(*c);
        auto* proxy =
            s.object ? static_cast<btDbvtProxy*>(s.object->getBroadphaseHandle()) : nullptr;
        if (!proxy || w.steps - s.movedAtStep > kLateSteps) {
            s.lateMover = false;
            return true;
        }
        // Renewed as they stand, the bounds stay among the moving ones (bounds already among
        // the still ones are left there: renewing would take them out).
        if (s.movedAtStep != w.steps && proxy->stage != btDbvtBroadphase::STAGECOUNT)
            w.broadphase.setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, &w.dispatcher);
        return false;
    });
}

void wakeBodiesMeeting(PhysicsWorld::Impl& w, const btDbvtVolume& a, const btDbvtVolume& b) {
    // One walk of the broad phase over both boxes, waking what a walk over each would find:
    // the bodies whose broad-phase bounds meet either.
    struct Waker final : btBroadphaseAabbCallback {
        const btDbvtVolume *a, *b;
        bool process(const btBroadphaseProxy* proxy) override {
            const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
            // The walk uses one box around both, which may be far larger than either: a jump from
            // x = 0 to x = 100 also covers everything between. Testing each leaf against the two
            // boxes leaves the bodies in the gap asleep.
            if (!leaf || !(Intersect(leaf->volume, *a) || Intersect(leaf->volume, *b))) return true;
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            btRigidBody* body = btRigidBody::upcast(o);
            if (body && !body->isStaticOrKinematicObject() && !body->isActive())
                body->activate(true);
            return true;
        }
    } waker;
    waker.a = &a;
    waker.b = &b;
    btVector3 lo = a.Mins(), hi = a.Maxs();
    lo.setMin(b.Mins());
    hi.setMax(b.Maxs());
    w.broadphase.aabbTest(lo, hi, waker);
}

// The box comes from the object's shape and transform, not from the broad phase, so both must be
// current but the object itself need not have been added.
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

// Brings one collider in line with its component: rebuilds an outdated shape, chooses mode and
// body, attaches again if the choice changed, then refreshes size and place.
void syncCollider(PhysicsWorld::Impl& w, PhysicsWorld& world, const PhysicsSettings& settings,
                  Collider& c) {
    ColliderState& s = PhysicsAccess::state(c);
    const bool wanted = c.isActiveAndEnabled();
    if (wanted && (!s.built || PhysicsAccess::shapeOutdated(c))) {
        // The compound or collision object points at the old shape, so it must let go before the
        // assignment below frees that shape.
        PhysicsAccess::detach(world, c);
        s.shape = PhysicsAccess::createShape(c);
        // Set even when createShape returns null, so an empty mesh is not tried again until
        // shapeOutdated reports a change.
        s.built = true;
        s.sizeDirty = true;
        if (s.shape) s.shape->setUserPointer(&c);
    }
    Mode mode = Mode::None;
    RigidBody* body = nullptr;
    if (wanted && s.shape) {
        body = bodyFor(w, c);
        // A solid collider that may join becomes a part of the body. A trigger stands alone but
        // remembers the body it rides on. A solid collider that may not join stands alone without
        // a body, and so is static even below one.
        if (body && !c.isTrigger() && PhysicsAccess::joinsBodies(c)) {
            mode = Mode::Compound;
        } else {
            mode = Mode::Standalone;
            if (!c.isTrigger()) body = nullptr;
        }
    }
    // Switching isTrigger can leave mode and body unchanged, as on a collider with no body above
    // it, but the collision flags are set only in attach, so that switch also needs a new
    // attachment.
    if (mode != s.mode || body != s.body || (mode != Mode::None && c.isTrigger() != s.trigger)) {
        PhysicsAccess::detach(world, c);
        if (mode != Mode::None) attach(w, settings, c, mode, body);
    }
    if (s.mode == Mode::Compound) {
        // Unmoved since it was last placed in its body (nothing above it moved either).
        const uint64_t key = placementKey(c.gameObject());
        if (key == s.partKey && !s.sizeDirty) return;
        s.partKey = key;
        const Pose rel = relativePose(c.gameObject(), s.body->gameObject());
        const bool resized = sizeFor(c, rel.scale);
        const btTransform part = rel.rigid() * shapeOffset(c, rel.scale);
        BodyState& b = PhysicsAccess::state(*s.body);
        if (resized) b.massDirty = true;
        // When the body moves, the key changes while the part may keep its place within the body;
        // comparing the transforms avoids marking the compound as moved for that.
        if (!(part == s.partTransform)) {
            s.partTransform = part;
            b.partsMoved = true;
        }
    } else if (s.mode == Mode::Standalone) {
        placeStandalone(w, c, false);
    }
}

// Takes the collider out of the simulation but keeps its built shape for the next attach. Calling
// it on a detached collider does nothing.
void PhysicsWorld::detach(Collider& c) {
    ColliderState& s = PhysicsAccess::state(c);
    if (s.mode == Mode::None) return;
    if (s.mode == Mode::Compound) {
        BodyState& b = PhysicsAccess::state(*s.body);
        b.compound->removeChildShape(s.shape.get());
        b.massDirty = true;
    } else {
        // Bodies resting on a static collider must wake to fall, and the search needs the object
        // while it still exists.
        if (!s.body) wakeBodiesAround(*impl_, *s.object);
        // The world holds a plain pointer to the object, so removal comes before the reset.
        impl_->world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    if (s.body) std::erase(PhysicsAccess::state(*s.body).riders, &c);
    if (s.lateMover) std::erase(impl_->lateMovers, &c);
    s.lateMover = false;
    // Ends the collider's touching pairs, so they can enter again after it is attached anew.
    impl_->contacts.forget(c);
    s.mode = Mode::None;
    s.body = nullptr;
    s.tag = {};
}

}  // namespace engine
