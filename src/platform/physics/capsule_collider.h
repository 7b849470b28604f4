#pragma once

#include "platform/physics/collider.h"

namespace engine {

// A capsule around `center` along a local axis (direction 0: x, 1: y, 2: z). `height` is the
// whole length, caps included; the scale along the axis scales the height, the larger of the
// other two scales the radius.
// Template fields: radius (0.5), height (2), direction (1), plus the Collider fields.
class CapsuleCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    void setDirection(int axis);

    void readFields(FieldReader& r) override;

  private:
    std::unique_ptr<btCollisionShape> createShape(ColliderState& state) override;
    float sizeShape(btCollisionShape& shape, const glm::vec3& scale) const override;
    glm::quat shapeRotation() const override;

    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
