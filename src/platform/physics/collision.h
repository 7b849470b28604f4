#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace engine {

class Collider;
class RigidBody;

// One point where two colliders touch, seen from the receiving side.
struct ContactPoint {
    glm::vec3 point{0.0f};
    // Unit normal pointing from the other collider towards this one.
    glm::vec3 normal{0.0f};
    // Signed distance between the surfaces (negative when they overlap).
    float separation = 0.0f;
};

// What a component's onCollisionEnter receives: the collider touched and what owns it.
// Handles read as absent once their target is destroyed.
struct Collision {
    Ref<Collider> collider;      // the other collider
    Ref<RigidBody> rigidbody;    // the other collider's body, absent for a static collider
    Ref<GameObject> gameObject;  // the other body's object, or the other collider's object
    Ref<Collider> thisCollider;  // the receiving side's collider
    std::vector<ContactPoint> contacts;
    // The receiving body's velocity minus the other's, as both were before the step in
    // which they met (a static side counts as still).
    glm::vec3 relativeVelocity{0.0f};
};

}  // namespace engine
