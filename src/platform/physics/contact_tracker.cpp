/*
 * Works out which collider pairs began touching in a step and tells the components on both sides.
 * collect merges Bullet's manifolds into one entry per pair, compares them with the pairs that
 * touched before, and queues the new ones with their points and velocities. dispatch then hands
 * the queue to the component hooks. It has to run before the next collect, which clears the queue.
 * Queued entries hold Refs, so a handler may destroy a collider that a later entry names.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>
#include <limits>

#include "platform/physics/physics_state.h"

namespace engine {
namespace {

// Limits only the points listed for a pair; further ones still count towards its minimum distance.
constexpr size_t kMaxPointsPerPair = 16;

// Calls fn on every enabled component of the object, over a snapshot of its components (a
// handler may add or remove some).
template <class Fn>
void deliverTo(const Ref<GameObject>& object, Fn&& fn) {
    GameObject* go = object.get();
    if (!go) return;
    // Each Ref is checked again just before its call, so a component destroyed or disabled by an
    // earlier handler is skipped.
    std::vector<Ref<Component>> components;
    components.reserve(go->components().size());
    for (const auto& c : go->components()) components.emplace_back(c.get());
    for (const Ref<Component>& ref : components)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled()) fn(*c);
}

// The collider's own object, then its body's object when that is another one.
template <class Fn>
void deliverToOwners(Collider& self, RigidBody* body, Fn&& fn) {
    // Both objects are looked up before the first delivery, because a handler may destroy the
    // collider or the body; neither is touched after that.
    const Ref<GameObject> own = &self.gameObject();
    const Ref<GameObject> bodyObject =
        body && &body->gameObject() != &self.gameObject() ? &body->gameObject() : nullptr;
    deliverTo(own, fn);
    deliverTo(bodyObject, fn);
}

// By the time contacts are read, the solver has already changed the bodies' velocities, so the one
// saved before the step is used.
glm::vec3 velocityBefore(RigidBody* body) {
    return body ? PhysicsAccess::state(*body).preStepVelocity : glm::vec3(0.0f);
}

}  // namespace

// Puts the smaller id first, so ids (7, 3) and (3, 7) both give the key {3, 7}.
ContactTracker::PairKey ContactTracker::keyOf(const Collider& a, const Collider& b) {
    const uint64_t ka = a.id().key(), kb = b.id().key();
    return ka < kb ? PairKey{ka, kb} : PairKey{kb, ka};
}

// Keeps the two colliders in the order first seen, which may differ from the key's. The returned
// reference holds only until the next call, whose push_back may move the entries.
ContactTracker::Found& ContactTracker::entryFor(Collider& a, Collider& b) {
    const PairKey key = keyOf(a, b);
    const auto [it, inserted] = index_.try_emplace(key, found_.size());
    if (inserted)
        found_.push_back(
            {key, &a, &b, touching_.count(key) > 0, std::numeric_limits<float>::infinity(), {}});
    return found_[it->second];
}

void ContactTracker::collect(btCollisionDispatcher& dispatcher, float contactOffset) {
    index_.clear();
    found_.clear();
    entered_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const ObjectTag* t0 = tagOf(o0);
        const ObjectTag* t1 = tagOf(o1);
        // Manifolds of pairs that stopped interacting (a body turned kinematic) keep their
        // last points; they do not count.
        if (!t0 || !t1 || !pairWanted(*t0, *t1)) continue;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            Collider* c0 = colliderAt(o0, p.m_index0);
            Collider* c1 = colliderAt(o1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // One pair can appear in several manifolds with its sides swapped, so the normal below
            // is turned to suit the entry's own a.
            Found& f = entryFor(*c0, *c1);
            // Bullet's normal points from body 1 towards body 0.
            const glm::vec3 normal = toGlm(p.m_normalWorldOnB) * (f.a == c0 ? 1.0f : -1.0f);
            const glm::vec3 point =
                toGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
            f.minDistance = std::min(f.minDistance, float(p.getDistance()));
            if (!f.wasTouching && f.points.size() < kMaxPointsPerPair)
                f.points.push_back({point, normal, float(p.getDistance())});
        }
    }

    next_.clear();
    for (Found& f : found_) {
        // With an offset of 0.01, a new pair 0.015 apart is not yet touching, while a pair already
        // touching stays so at 0.015. This keeps small movements from causing repeated enters.
        if (!f.wasTouching && f.minDistance > contactOffset) continue;
        next_.insert(f.key);
        if (f.wasTouching) continue;
        const ColliderState& a = PhysicsAccess::state(*f.a);
        const ColliderState& b = PhysicsAccess::state(*f.b);
        Entered e;
        e.a = f.a;
        e.b = f.b;
        e.bodyA = a.body;
        e.bodyB = b.body;
        e.trigger = a.trigger || b.trigger;
        e.points = std::move(f.points);
        e.velocityA = velocityBefore(a.body);
        e.velocityB = velocityBefore(b.body);
        entered_.push_back(std::move(e));
    }
    // Pairs not found in this step are missing from the new set, which is how they stop touching.
    touching_.swap(next_);
}

// Enters already queued stay in the queue; their Refs decide at delivery whether the collider
// still exists.
void ContactTracker::forget(const Collider& collider) {
    const uint64_t key = collider.id().key();
    std::erase_if(touching_, [key](const PairKey& k) { return k.a == key || k.b == key; });
}

void ContactTracker::dispatch() {
    // The queue is moved to a local first, so the list being walked stays intact if a handler
    // causes entered_ to change.
    const std::vector<Entered> entered = std::move(entered_);
    entered_.clear();
    for (const Entered& e : entered) {
        if (e.trigger) {
            deliverTrigger(e, true);
            deliverTrigger(e, false);
        } else {
            deliverContact(e, true);
            deliverContact(e, false);
        }
    }
}

void ContactTracker::deliverContact(const Entered& e, bool sideA) {
    Collider* self = (sideA ? e.a : e.b).get();
    Collider* other = (sideA ? e.b : e.a).get();
    if (!self || !other) return;
    RigidBody* otherBody = (sideA ? e.bodyB : e.bodyA).get();
    Collision c;
    c.collider = other;
    c.rigidbody = otherBody;
    c.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
    c.thisCollider = self;
    c.contacts = e.points;
    // Points and velocities are stored as seen from a. If a moved at (0, -5, 0) and b was still, a
    // receives (0, -5, 0) and b receives (0, 5, 0), with the normals reversed.
    if (!sideA)
        for (ContactPoint& p : c.contacts) p.normal = -p.normal;
    c.relativeVelocity = sideA ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
    deliverToOwners(*self, (sideA ? e.bodyA : e.bodyB).get(),
                    [&c](Component& comp) { ComponentHooks::collisionEnter(comp, c); });
}

void ContactTracker::deliverTrigger(const Entered& e, bool sideA) {
    Collider* self = (sideA ? e.a : e.b).get();
    const Ref<Collider>& other = sideA ? e.b : e.a;
    if (!self || !other) return;
    // The other collider is looked up for each component, since an earlier handler may have
    // destroyed it.
    deliverToOwners(*self, (sideA ? e.bodyA : e.bodyB).get(), [&other](Component& comp) {
        if (Collider* o = other.get()) ComponentHooks::triggerEnter(comp, *o);
    });
}

}  // namespace engine
