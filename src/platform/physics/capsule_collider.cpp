/*
 * Backs a collider with a Bullet capsule that is resized in place. The setters and the template
 * fields store radius, height and axis and report each change with shapeResized(). sizeShape()
 * measures the capsule along Bullet's y axis, while shapeRotation() supplies the turn to the
 * chosen one.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <glm/gtc/constants.hpp>

#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(CapsuleCollider, "CapsuleCollider");

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeResized();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeResized();
}

void CapsuleCollider::setDirection(int axis) {
    // Kept within 0 to 2 because sizeShape() uses it as a vector index.
    direction_ = std::clamp(axis, 0, 2);
    shapeResized();
}

void CapsuleCollider::readFields(FieldReader& r) {
    Collider::readFields(r);
    float radius = radius_, height = height_;
    int direction = direction_;
    r("radius", radius);
    r("height", height);
    r("direction", direction);
    setRadius(radius);
    setHeight(height);
    setDirection(direction);
}

// Bullet's capsule runs along y; shapeRotation turns it onto the chosen axis.
std::unique_ptr<btCollisionShape> CapsuleCollider::createShape(ColliderState&) {
    return std::make_unique<btCapsuleShape>(0.5f, 1.0f);
}

float CapsuleCollider::sizeShape(btCollisionShape& shape, const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    const int a = direction_;
    // The modulo picks the other two axes: for direction 2 they are 0 and 1.
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    const float r = std::max(std::abs(radius_) * across, 1e-4f);
    // The caps take one radius off each end: radius 0.5 and height 2 leave a half cylinder of 0.5.
    // A height below two radii gives 0, a plain ball.
    const float halfCylinder = std::max(0.0f, 0.5f * std::abs(height_) * s[a] - r);
    auto& capsule = static_cast<btCapsuleShape&>(shape);
    capsule.setImplicitShapeDimensions(btVector3(r, halfCylinder, r));
    // The whole radius is the capsule's margin.
    capsule.btConvexInternalShape::setMargin(r);
    const float pi = glm::pi<float>();
    // Cylinder plus the two caps as one ball: about 0.785 + 0.524 = 1.309 for the default sizes at
    // scale 1.
    return pi * r * r * 2.0f * halfCylinder + 4.0f / 3.0f * pi * r * r * r;
}

glm::quat CapsuleCollider::shapeRotation() const {
    const float quarter = 0.5f * glm::pi<float>();
    if (direction_ == 0) return glm::angleAxis(-quarter, glm::vec3(0, 0, 1));
    if (direction_ == 2) return glm::angleAxis(quarter, glm::vec3(1, 0, 0));
    return {1.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace engine
