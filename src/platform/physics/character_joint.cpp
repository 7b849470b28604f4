/*
 * Joins two bodies with Bullet's cone twist constraint. The twist and swing axes set the joint
 * frame, from which the constraint is built, and applyLimits() writes the limits into it. Limits
 * are stored in degrees as given and are clamped and converted only there; setLimits() reports a
 * change through limitsChanged().
 */
#include "platform/physics/character_joint.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>

#include <algorithm>

#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(CharacterJoint, "CharacterJoint");

void CharacterJoint::setLimits(float swing1, float swing2, float twist) {
    swing1Limit_ = swing1;
    swing2Limit_ = swing2;
    twistLimit_ = twist;
    limitsChanged();
}

void CharacterJoint::readFields(FieldReader& r) {
    Joint::readFields(r);
    r("swingAxis", swingAxis_);
    float swing1 = swing1Limit_, swing2 = swing2Limit_, twist = twistLimit_;
    r("swing1Limit", swing1);
    r("swing2Limit", swing2);
    r("twistLimit", twist);
    // One call for all three limits, so the change is reported once.
    setLimits(swing1, swing2, twist);
}

// Bullet's cone twist twists about the frame's x and swings (span 1) about its z.
glm::quat CharacterJoint::frameRotation() const {
    return frameFromAxes(axis(), swingAxis_);
}

std::unique_ptr<btTypedConstraint> CharacterJoint::createConstraint(btRigidBody& a, btRigidBody& b,
                                                                    const btTransform& frameA,
                                                                    const btTransform& frameB) {
    // Bullet's constraint keeps references to both bodies, so they must outlive it.
    return std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
}

void CharacterJoint::applyLimits(btTypedConstraint& constraint) const {
    // Out-of-range angles are cut, not rejected: -10 becomes 0, 200 becomes 180, and 40 passes as
    // about 0.698 radians.
    const auto span = [](float degrees) { return glm::radians(std::clamp(degrees, 0.0f, 180.0f)); };
    static_cast<btConeTwistConstraint&>(constraint)
        .setLimit(span(swing1Limit_), span(swing2Limit_), span(twistLimit_));
}

}  // namespace engine
