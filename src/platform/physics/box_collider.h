#pragma once

#include "platform/physics/collider.h"

namespace engine {

// A box of `size` (local units, scaled by the object's lossy scale) around `center`.
// Template fields: size ([x, y, z], default 1), plus the Collider fields.
class BoxCollider final : public Collider {
  public:
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& size);

    void readFields(FieldReader& r) override;

  private:
    std::unique_ptr<btCollisionShape> createShape(ColliderState& state) override;
    float sizeShape(btCollisionShape& shape, const glm::vec3& scale) const override;

    glm::vec3 size_{1.0f};
};

}  // namespace engine
