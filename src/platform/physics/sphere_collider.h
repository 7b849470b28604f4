#pragma once

#include "platform/physics/collider.h"

namespace engine {

// A sphere of `radius` around `center`; the largest axis of the lossy scale scales the radius.
// Template fields: radius (default 0.5), plus the Collider fields.
class SphereCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);

    void readFields(FieldReader& r) override;

  private:
    std::unique_ptr<btCollisionShape> createShape(ColliderState& state) override;
    float sizeShape(btCollisionShape& shape, const glm::vec3& scale) const override;

    float radius_ = 0.5f;
};

}  // namespace engine
