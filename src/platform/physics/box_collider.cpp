/*
 * Backs a collider with a Bullet box that is resized in place. Size changes go through setSize(),
 * which reports them with shapeResized(); sizeShape() turns size and scale into half extents and
 * margin, and returns the volume.
 */
#include "platform/physics/box_collider.h"

#include <algorithm>

#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(BoxCollider, "BoxCollider");

void BoxCollider::setSize(const glm::vec3& size) {
    size_ = size;
    shapeResized();
}

void BoxCollider::readFields(FieldReader& r) {
    Collider::readFields(r);
    glm::vec3 size = size_;
    r("size", size);
    setSize(size);
}

std::unique_ptr<btCollisionShape> BoxCollider::createShape(ColliderState&) {
    return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

float BoxCollider::sizeShape(btCollisionShape& shape, const glm::vec3& scale) const {
    // The absolute value lets mirrored scales work, and the floor keeps a flat box from having
    // zero thickness.
    const glm::vec3 half = glm::max(glm::abs(size_ * scale) * 0.5f, glm::vec3(1e-4f));
    // Bullet keeps the margin inside the box; it must not exceed the thinnest side.
    const float margin = std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z}));
    auto& box = static_cast<btBoxShape&>(shape);
    // The base-class call only stores the margin; btBoxShape's own version would also adjust the
    // dimensions set next.
    box.btConvexInternalShape::setMargin(margin);
    box.setImplicitShapeDimensions(toBt(half) - btVector3(margin, margin, margin));
    return 8.0f * half.x * half.y * half.z;
}

}  // namespace engine
