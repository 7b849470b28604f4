/*
 * Gives Joint its hinge: the frame, the Bullet constraint and the limits. Limits are kept in
 * degrees and converted to radians when applied; changing them only marks them dirty.
 */
#include "platform/physics/hinge_joint.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(HingeJoint, "HingeJoint");

void HingeJoint::setLimits(bool use, float low, float high) {
    useLimits_ = use;
    lowLimit_ = low;
    highLimit_ = high;
    limitsChanged();
}

void HingeJoint::readFields(FieldReader& r) {
    Joint::readFields(r);
    bool use = useLimits_;
    float low = lowLimit_, high = highLimit_;
    r("useLimits", use);
    r("lowLimit", low);
    r("highLimit", high);
    setLimits(use, low, high);
}

// Bullet's hinge turns about the frame's z: put the hinge axis there.
glm::quat HingeJoint::frameRotation() const {
    // The helper direction must not run along the axis, or the cross product vanishes. For axis
    // (0, 1, 0) it is x, which makes the frame's x (0, 0, 1) and its z the axis itself.
    const glm::vec3 a = axis();
    const glm::vec3 across =
        std::abs(a.y) < 0.9f * glm::length(a) ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return frameFromAxes(glm::cross(across, a), a);
}

std::unique_ptr<btTypedConstraint> HingeJoint::createConstraint(btRigidBody& a, btRigidBody& b,
                                                                const btTransform& frameA,
                                                                const btTransform& frameB) {
    return std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
}

void HingeJoint::applyLimits(btTypedConstraint& constraint) const {
    // The cast relies on createConstraint above, which makes only btHingeConstraint objects.
    auto& hinge = static_cast<btHingeConstraint&>(constraint);
    if (useLimits_)
        hinge.setLimit(glm::radians(lowLimit_), glm::radians(highLimit_));
    else
        hinge.setLimit(1.0f, -1.0f);  // low above high: free
}

}  // namespace engine
