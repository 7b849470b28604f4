#pragma once

#include "platform/physics/joint.h"

namespace engine {

// A ball-and-socket joint with a cone of swing and a limited twist, for ragdoll limbs.
// `axis` is the twist axis; swing1Limit bounds the turn about `swingAxis`, swing2Limit the turn
// about the axis at right angles to both; twistLimit bounds the twist either way. Degrees.
//
// Template fields: swingAxis, swing1Limit (40), swing2Limit (40), twistLimit (20), plus the
// Joint fields.
class CharacterJoint final : public Joint {
  public:
    const glm::vec3& swingAxis() const { return swingAxis_; }
    void setSwingAxis(const glm::vec3& axis) { swingAxis_ = axis; }
    float swing1Limit() const { return swing1Limit_; }
    float swing2Limit() const { return swing2Limit_; }
    float twistLimit() const { return twistLimit_; }
    void setLimits(float swing1, float swing2, float twist);

    void readFields(FieldReader& r) override;

  private:
    glm::quat frameRotation() const override;
    std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
    void applyLimits(btTypedConstraint& constraint) const override;

    glm::vec3 swingAxis_{0.0f, 1.0f, 0.0f};
    float swing1Limit_ = 40.0f;
    float swing2Limit_ = 40.0f;
    float twistLimit_ = 20.0f;
};

}  // namespace engine
