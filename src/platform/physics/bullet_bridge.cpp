/*
 * Converts between placements in the object hierarchy and the rigid poses Bullet uses, and tells
 * which collider a Bullet object stands for and which pairs may interact. Reading composes scale,
 * rotation and position from parent to child; setWorldPose() undoes that for one object against
 * its parent's current placement, so parents must be written before their children.
 */
#include "platform/physics/bullet_bridge.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/physics_state.h"

namespace engine {
namespace {

// Composes local placements from `top` (exclusive) down to `object`, starting from `start`.
Pose composeDown(const GameObject& object, const GameObject* top, Pose start) {
    const GameObject* chain[64];
    int n = 0;
    // The walk goes upwards, so the chain is filled from the object to its topmost link and
    // composed backwards below.
    for (const GameObject* go = &object; go != top && go && n < 64; go = go->parent())
        chain[n++] = go;
    Pose p = start;
    for (int i = n - 1; i >= 0; --i) {
        const Transform& t = chain[i]->transform();
        // Position uses the scale and rotation gathered so far, before this link's own are added:
        // under scale 2, a local x of 1 lands at 2.
        p.position = p.position + p.rotation * (p.scale * t.localPosition());
        p.rotation = glm::normalize(p.rotation * t.localRotation());
        p.scale = p.scale * t.localScale();
    }
    return p;
}

}  // namespace

Pose worldPose(const GameObject& object) {
    const WorldPlacement& p = object.transform().worldPlacement();
    return {p.position, p.rotation, p.scale};
}

Pose relativePose(const GameObject& object, const GameObject& ancestor) {
    Pose start;
    // Position and rotation start at identity but the scale does not, because Bullet's rigid frame
    // carries no scale and the offsets must already include it.
    start.scale = ancestor.transform().worldPlacement().scale;
    return &object == &ancestor ? start : composeDown(object, &ancestor, start);
}

void setWorldPose(GameObject& object, const glm::vec3& position, const glm::quat& rotation) {
    Transform& t = object.transform();
    const GameObject* parent = object.parent();
    if (!parent) {
        t.setLocalPosition(position);
        t.setLocalRotation(rotation);
        return;
    }
    const Pose p = worldPose(*parent);
    const glm::quat inv = glm::inverse(p.rotation);
    // Undoes the parent's translation and rotation, then its scale per axis: with an unrotated
    // parent at x 10 and scale 2, world x 14 gives offset 4 and local x 2.
    const glm::vec3 offset = inv * (position - p.position);
    // Under a parent scaled to (nearly) nothing, as a section growing from zero is, the local
    // position along that axis cannot be recovered from the world one: it is kept.
    glm::vec3 local = t.localPosition();
    for (int i = 0; i < 3; ++i)
        if (std::abs(p.scale[i]) >= 1e-6f) local[i] = offset[i] / p.scale[i];
    t.setLocalPosition(local);
    t.setLocalRotation(inv * rotation);
}

uint64_t placementKey(const GameObject& object) {
    return object.transform().worldStamp();
}

int hierarchyDepth(const GameObject& object) {
    int depth = 0;
    for (const GameObject* go = object.parent(); go; go = go->parent()) ++depth;
    return depth;
}

Collider* colliderAt(const btCollisionObject* object, int childIndex) {
    const ObjectTag* tag = tagOf(object);
    if (!tag) return nullptr;
    // A collider standing alone has no children to choose from, so childIndex is ignored. Without
    // one, the tag belongs to a body's compound, which makes the cast below valid.
    if (tag->collider) return tag->collider;
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

bool pairWanted(const ObjectTag& a, const ObjectTag& b) {
    if (a.body && a.body == b.body) return false;
    const bool triggerA = a.collider && PhysicsAccess::state(*a.collider).trigger;
    const bool triggerB = b.collider && PhysicsAccess::state(*b.collider).trigger;
    if (triggerA && triggerB) return false;
    // A trigger riding on a body brings that body itself, so it also meets a solid collider that
    // has none.
    if (triggerA || triggerB) return a.body || b.body;
    const auto dynamic = [](const ObjectTag& t) {
        return t.body && !PhysicsAccess::state(*t.body).kinematic;
    };
    return dynamic(a) || dynamic(b);
}

}  // namespace engine
