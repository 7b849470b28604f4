#pragma once

#include "platform/physics/joint.h"

namespace engine {

// A hinge about `axis` through `anchor`. With useLimits the turn from the pose at linking stays
// within [lowLimit, highLimit] degrees.
//
// Template fields: useLimits (false), lowLimit, highLimit, plus the Joint fields.
class HingeJoint final : public Joint {
  public:
    bool useLimits() const { return useLimits_; }
    float lowLimit() const { return lowLimit_; }
    float highLimit() const { return highLimit_; }
    void setLimits(bool use, float low, float high);

    void readFields(FieldReader& r) override;

  private:
    glm::quat frameRotation() const override;
    std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                        const btTransform& frameA,
                                                        const btTransform& frameB) override;
    void applyLimits(btTypedConstraint& constraint) const override;

    bool useLimits_ = false;
    float lowLimit_ = 0.0f;
    float highLimit_ = 0.0f;
};

}  // namespace engine
