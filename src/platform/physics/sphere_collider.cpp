/*
 * Backs a sphere collider with a Bullet sphere: each new shape starts with a stand-by radius, and
 * sizeShape then sets the scaled one and returns the volume.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <glm/gtc/constants.hpp>

#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(SphereCollider, "SphereCollider");

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeResized();
}

void SphereCollider::readFields(FieldReader& r) {
    Collider::readFields(r);
    float radius = radius_;
    r("radius", radius);
    setRadius(radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::createShape(ColliderState&) {
    return std::make_unique<btSphereShape>(0.5f);
}

float SphereCollider::sizeShape(btCollisionShape& shape, const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    // Radius 0.5 under scale (1, -3, 2) gives 1.5; the floor keeps a zero radius or scale from
    // making an empty sphere.
    const float r = std::max(std::abs(radius_) * std::max({s.x, s.y, s.z}), 1e-4f);
    static_cast<btSphereShape&>(shape).setUnscaledRadius(r);
    return 4.0f / 3.0f * glm::pi<float>() * r * r * r;
}

}  // namespace engine
