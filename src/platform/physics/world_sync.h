#pragma once

// Inside the physics module only: the parts of PhysicsWorld's update that bring Bullet in step
// with the scene, one file each for bodies, colliders and joints.

#include "platform/physics/physics_state.h"
#include "platform/physics/world_impl.h"

namespace engine {

inline bool simulated(const RigidBody* b) {
    return b && PhysicsAccess::state(*b).inWorld;
}

// Bodies (body_sync.cpp).
void enterWorld(PhysicsWorld::Impl& w, const PhysicsSettings& settings, RigidBody& b);
void setKinematic(PhysicsWorld::Impl& w, const PhysicsSettings& settings, RigidBody& b,
                  bool kinematic);
// Mass properties or part placements after the colliders changed.
void updateBodyShape(PhysicsWorld::Impl& w, const PhysicsSettings& settings, RigidBody& b);
// Places the body where its transform is, if that was written since the last time.
void placeBody(PhysicsWorld::Impl& w, RigidBody& b);
// Before a step: a kinematic body left where it was for the last step as well as this one has
// zero velocity (the last step measured no move); it rests until it is placed again, so that
// Bullet neither measures its velocity nor renews its bounds each step. Resting, it still
// meets every awake body; it no longer wakes sleeping bodies it touches, as it does not move.
void restKinematicBody(PhysicsWorld::Impl& w, RigidBody& b);
// Keeps the body list parents first.
void sortBodies(PhysicsWorld::Impl& w);

// Colliders (collider_sync.cpp): joins the collider to its body or stands it alone, sizes and
// places it.
void syncCollider(PhysicsWorld::Impl& w, PhysicsWorld& world, const PhysicsSettings& settings,
                  Collider& c);
// Wakes the sleeping bodies whose bounds overlap the object's: a static collider that appears,
// leaves or moves may have to push them or let them fall.
void wakeBodiesAround(PhysicsWorld::Impl& w, const btCollisionObject& object);
// Wakes the sleeping bodies whose broad-phase bounds meet box a or box b (where a moved
// static collider was, and where it is now).
void wakeBodiesMeeting(PhysicsWorld::Impl& w, const btDbvtVolume& a, const btDbvtVolume& b);

// Bullet moves the bounds that no step updated to its tree of still ones, and takes them out
// again (and looks for their pairs anew) at their next move. A standing collider that moves
// most steps (one riding an animated limb, moved once a frame) would change trees every few
// steps: for a few steps after each move, its bounds are renewed as they stand instead.
void keepMoversMoving(PhysicsWorld::Impl& w);

// Joints (joint_sync.cpp): links or unlinks the joint as its bodies come and go.
void syncJoint(PhysicsWorld::Impl& w, PhysicsWorld& world, Joint& j);

}  // namespace engine
