/*
 * Registers bodies, colliders and joints with one Bullet world and drives each physics step over
 * them. Registration mostly just lists a component; sync() later brings Bullet in line with the
 * lists, so physicsStep, debugLines and syncForQuery call it before they use the simulation. Each
 * component's state points back to its world, which turns a second add, or a removal from another
 * world, into a no-op. A step runs sync, forces, the Bullet step, write-back and contact dispatch
 * in that order, all sharing the lists and counters in Impl.
 */
#include "platform/physics/physics_world.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/core/run_context.h"
#include "platform/physics/physics_state.h"
#include "platform/physics/world_sync.h"

namespace engine {

// Stricter than the broad phase filter below: an object without a tag is refused here, while that
// filter lets its pair through. Bullet's own rules are asked last and can still refuse a wanted
// pair.
bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    const ObjectTag* ta = tagOf(a);
    const ObjectTag* tb = tagOf(b);
    if (!ta || !tb || !pairWanted(*ta, *tb)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

bool WantedPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    // Bullet's own test of the filter groups, which this callback replaces.
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    const ObjectTag* ta = tagOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const ObjectTag* tb = tagOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    return !ta || !tb || pairWanted(*ta, *tb);
}

// The flag is shared by all callers, so only the first one to find no world is named in the log.
void warnNoPhysicsWorld(const char* who) {
    static PerRun<bool> warned;
    if (warned) return;
    warned = true;
    logWarning(std::string(who) +
               ": no PhysicsWorld module on the engine; physics does nothing in this run "
               "(add one with engine.addModule(std::make_unique<engine::PhysicsWorld>()))");
}

// With forced updates off, Bullet refreshes the bounding boxes of active objects only; whoever
// moves a sleeping one has to update its box. applySettings still finds empty lists here, so
// bodies taken in afterwards get their thresholds and friction from addBody.
PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(settings), impl_(std::make_unique<Impl>()) {
    impl_->world.setForceUpdateAllAabbs(false);
    impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl_->pairFilter);
    impl_->world.setDebugDrawer(&impl_->debugDraw);
    applySettings();
    // Take in what is already enabled (the world may be added after the scene was built).
    if (!Engine::exists()) return;
    Scene& scene = Engine::current().scene();
    for (RigidBody* b : scene.findObjectsOfType<RigidBody>())
        if (b->isActiveAndEnabled()) addBody(*b);
    for (Collider* c : scene.findObjectsOfType<Collider>())
        if (c->isActiveAndEnabled()) addCollider(*c);
    for (Joint* j : scene.findObjectsOfType<Joint>())
        if (j->isActiveAndEnabled()) addJoint(*j);
}

// Joints go first because their constraints refer to bodies, then colliders, which may be part of
// a body's compound. Each remove call erases its own list entry, and that is what ends the loops.
PhysicsWorld::~PhysicsWorld() {
    // Normally empty by now (the scene goes before the modules); let go of the rest.
    while (!impl_->joints.empty()) removeJoint(*impl_->joints.back());
    while (!impl_->colliders.empty()) removeCollider(*impl_->colliders.back());
    while (!impl_->bodies.empty()) removeBody(*impl_->bodies.back());
}

PhysicsWorld* PhysicsWorld::find() {
    return Engine::exists() ? Engine::current().module<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setSettings(const PhysicsSettings& settings) {
    settings_ = settings;
    applySettings();
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    settings_.gravity = gravity;
    applySettings();
}

void PhysicsWorld::applySettings() {
    impl_->world.setGravity(toBt(settings_.gravity));
    // At least one iteration: a setting of 0 or -3 becomes 1.
    impl_->world.getSolverInfo().m_numIterations = std::max(1, settings_.solverIterations);
    // Bullet keeps the time to sleep in one global; one world runs at a time.
    gDeactivationTime = settings_.sleepTime;
    for (RigidBody* b : impl_->bodies) {
        btRigidBody& body = *PhysicsAccess::state(*b).body;
        body.setSleepingThresholds(settings_.sleepLinearVelocity, settings_.sleepAngularVelocity);
        // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's gravity set above does not reach
        // them and each needs its own.
        body.setGravity(b->useGravity() ? toBt(settings_.gravity) : btVector3(0, 0, 0));
        body.setFriction(settings_.friction);
        body.setRollingFriction(settings_.rollingFriction);
    }
    // Only a collider standing alone has an object; parts of a compound use the friction of their
    // body.
    for (Collider* c : impl_->colliders)
        if (auto& object = PhysicsAccess::state(*c).object) {
            object->setFriction(settings_.friction);
            object->setRollingFriction(settings_.rollingFriction);
        }
}

void PhysicsWorld::addBody(RigidBody& body) {
    BodyState& s = PhysicsAccess::state(body);
    if (s.world) return;
    s.world = this;
    impl_->bodies.push_back(&body);
    // The first body registered on an object keeps the entry; a second one is listed in bodies but
    // not here.
    impl_->bodyByObject.try_emplace(&body.gameObject(), &body);
    impl_->bodiesUnsorted = true;
    // Colliders remember their nearest body together with a revision, so this count has to grow
    // whenever the set of bodies changes.
    ++impl_->bodiesRevision;
    s.body->setSleepingThresholds(settings_.sleepLinearVelocity, settings_.sleepAngularVelocity);
    s.body->setFriction(settings_.friction);
    s.body->setRollingFriction(settings_.rollingFriction);
}

void PhysicsWorld::removeBody(RigidBody& body) {
    BodyState& s = PhysicsAccess::state(body);
    if (s.world != this) return;
    if (s.inWorld) leaveWorld(body);
    std::erase(impl_->bodies, &body);
    ++impl_->bodiesRevision;
    const auto it = impl_->bodyByObject.find(&body.gameObject());
    // With bodies A and B on one object and A in the map, removing B leaves the entry alone, while
    // removing A hands it to B.
    if (it != impl_->bodyByObject.end() && it->second == &body) {
        impl_->bodyByObject.erase(it);
        // Another body registered on the same object takes its place.
        for (RigidBody* other : impl_->bodies)
            if (&other->gameObject() == &body.gameObject()) {
                impl_->bodyByObject.emplace(&other->gameObject(), other);
                break;
            }
    }
    s.world = nullptr;
}

void PhysicsWorld::addCollider(Collider& collider) {
    ColliderState& s = PhysicsAccess::state(collider);
    if (s.world) return;
    s.world = this;
    impl_->colliders.push_back(&collider);
}

void PhysicsWorld::removeCollider(Collider& collider) {
    ColliderState& s = PhysicsAccess::state(collider);
    if (s.world != this) return;
    // Must come before the world pointer is cleared and while the collider still owns its Bullet
    // objects.
    detach(collider);
    std::erase(impl_->colliders, &collider);
    s.world = nullptr;
}

void PhysicsWorld::addJoint(Joint& joint) {
    JointState& s = PhysicsAccess::state(joint);
    if (s.world) return;
    s.world = this;
    impl_->joints.push_back(&joint);
}

void PhysicsWorld::removeJoint(Joint& joint) {
    JointState& s = PhysicsAccess::state(joint);
    if (s.world != this) return;
    unlink(joint);
    std::erase(impl_->joints, &joint);
    s.world = nullptr;
}

// Order matters: bodies enter or leave first, colliders then attach to them, shapes and poses
// follow from the colliders, and joints come last because they link bodies already in place.
void PhysicsWorld::sync() {
    Impl& w = *impl_;
    for (RigidBody* b : w.bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (!b->isActiveAndEnabled()) {
            if (s.inWorld) leaveWorld(*b);
            continue;
        }
        if (!s.inWorld) enterWorld(w, settings_, *b);
        // Asked anew at each sync, since setIsKinematic only stores a flag and a pose driver can
        // take over or let go without telling the body.
        const bool kinematic = b->followsTransform();
        if (kinematic != s.kinematic) setKinematic(w, settings_, *b, kinematic);
    }
    w.anyAsleep = std::any_of(w.bodies.begin(), w.bodies.end(), [](RigidBody* b) {
        const BodyState& s = PhysicsAccess::state(*b);
        return s.inWorld && !s.kinematic && !s.body->isActive();
    });
    for (Collider* c : w.colliders) syncCollider(w, *this, settings_, *c);
    // The exact answer serves the collider pass only; from here until the next sync the flag
    // assumes that some body may be asleep.
    w.anyAsleep = true;
    sortBodies(w);
    for (RigidBody* b : w.bodies) {
        BodyState& s = PhysicsAccess::state(*b);
        if (!s.inWorld) continue;
        updateBodyShape(w, settings_, *b);
        placeBody(w, *b);
        // Only physicsStep sets stepping, so a sync made for a query or the debug picture leaves
        // this out.
        if (w.stepping) restKinematicBody(w, *b);
    }
    for (Joint* j : w.joints) syncJoint(w, *this, *j);
}

// Syncs even inside a query batch that has synced already, unlike syncForQuery.
void PhysicsWorld::syncTransforms() {
    sync();
}

// In a batch the first query syncs and sets batchSynced_, and later ones return at once. Outside a
// batch the flag stays false, so each query syncs.
void PhysicsWorld::syncForQuery() {
    if (batchDepth_ > 0 && batchSynced_) return;
    sync();
    batchSynced_ = batchDepth_ > 0;
}

// Only the outermost end clears the flag: going from depth 2 to 1 keeps it, from 1 to 0 resets it.
// An end without a begin is ignored.
void PhysicsWorld::endQueryBatch() {
    if (batchDepth_ > 0 && --batchDepth_ == 0) batchSynced_ = false;
}

void PhysicsWorld::physicsStep(float step) {
    // Counted before sync, so whatever sync stamps with the count carries the number of the step
    // about to run.
    ++impl_->steps;
    impl_->stepping = true;
    sync();
    impl_->stepping = false;
    keepMoversMoving(*impl_);
    // The step makes an earlier sync out of date, so a batch still open, or a query from a contact
    // handler, has to sync again.
    batchSynced_ = false;
    applyForcesAndDamping(step);
    // With 0 as the sub-step limit Bullet advances once by exactly this step, without accumulating
    // or interpolating time.
    impl_->world.stepSimulation(step, 0);
    writeBack();
    impl_->contacts.collect(impl_->dispatcher, settings_.contactOffset);
    // Handlers run last, when poses are written back and collecting is done, so they can change
    // the scene without disturbing either.
    impl_->contacts.dispatch();
}

// The returned buffer belongs to the world and is refilled by the next call, so copy the lines to
// keep them.
const std::vector<DebugLine>& PhysicsWorld::debugLines() {
    sync();
    impl_->debugDraw.lines.clear();
    impl_->world.debugDrawWorld();
    return impl_->debugDraw.lines;
}

// Counts bodies that a sync has put into Bullet; one that was just added is not included yet.
size_t PhysicsWorld::simulatedBodyCount() const {
    return size_t(std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                                [](RigidBody* b) { return PhysicsAccess::state(*b).inWorld; }));
}

size_t PhysicsWorld::linkedJointCount() const {
    return size_t(std::count_if(impl_->joints.begin(), impl_->joints.end(), [](Joint* j) {
        return PhysicsAccess::state(*j).constraint != nullptr;
    }));
}

}  // namespace engine
