#pragma once

// Inside the physics module only: conversions between the engine's GLM types and Bullet's,
// placements composed up the object hierarchy, and what each Bullet collision object stands for.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Collider;
class GameObject;
class RigidBody;

inline btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// A placement with its scale kept apart: positions of children are scaled, the rigid part
// (position and rotation) is what Bullet sees.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    btTransform rigid() const { return btTransform(toBt(rotation), toBt(position)); }
};

// World placement of an object, composed the way Transform composes it.
Pose worldPose(const GameObject& object);
// Placement of object in the rigid frame of one of its ancestors (the ancestor's own scale
// still applies to everything below it). The object itself when it is the ancestor.
Pose relativePose(const GameObject& object, const GameObject& ancestor);
// Writes a world position and rotation to an object's local placement.
void setWorldPose(GameObject& object, const glm::vec3& position, const glm::quat& rotation);
// Changes whenever the local placement of the object or of any ancestor changes, or the
// object or an ancestor is re-parented: a test for "someone moved this" that costs a read.
// Never zero.
uint64_t placementKey(const GameObject& object);
// Number of ancestors.
int hierarchyDepth(const GameObject& object);

// The user pointer of every collision object the module puts into Bullet: a body's compound
// (body set, collider null) or a collider standing alone (collider set; body set when it is
// a trigger riding on that body).
struct ObjectTag {
    RigidBody* body = nullptr;
    Collider* collider = nullptr;
};

inline const ObjectTag* tagOf(const btCollisionObject* object) {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}
// The collider a contact or query hit on object names; childIndex is the compound child for a
// body's compound (Bullet reports it as the part index of the hit).
Collider* colliderAt(const btCollisionObject* object, int childIndex);

// Whether two collision objects interact at all: never parts of one body, never two triggers;
// a trigger needs a body on either side; two solid colliders need a dynamic body on either side.
bool pairWanted(const ObjectTag& a, const ObjectTag& b);

}  // namespace engine
