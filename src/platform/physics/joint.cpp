/*
 * Ties a joint to the physics world and holds the settings its constraint is made from. Enabling
 * registers it, disabling or deletion removes it, and setters mark the state for later work.
 */
#include "platform/physics/joint.h"

#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {

Joint::Joint() : state_(std::make_unique<JointState>()) {}

Joint::~Joint() {
    if (state_->world) state_->world->removeJoint(*this);
}

void Joint::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::find())
        world->addJoint(*this);
    else
        warnNoPhysicsWorld("Joint");
}

void Joint::onDisable() {
    if (state_->world) state_->world->removeJoint(*this);
}

void Joint::onDestroy() {
    onDisable();
}

void Joint::setConnectedBody(Ref<RigidBody> body) {
    if (body == connectedBody_) return;
    connectedBody_ = body;
    // The connected side's frame is taken again from the next link.
    state_->framesKnown = false;
    state_->checkedAt = 0;
}

bool Joint::isLinked() const {
    return state_->constraint != nullptr;
}

void Joint::limitsChanged() {
    state_->limitsDirty = true;
}

void Joint::readFields(FieldReader& r) {
    r("connectedBody", connectedBody_);
    r("anchor", anchor_);
    r("axis", axis_);
    r("enableCollision", enableCollision_);
}

// Makes x the primary direction and z the part of secondary at right angles to it: primary (0, 0,
// 1) with secondary (0, 1, 1) gives z = (0, 1, 0).
glm::quat frameFromAxes(const glm::vec3& primary, const glm::vec3& secondary) {
    const float lp = glm::length(primary);
    const glm::vec3 x = lp > 1e-6f ? primary / lp : glm::vec3(1, 0, 0);
    glm::vec3 z = secondary - x * glm::dot(x, secondary);
    // A zero or parallel secondary leaves nothing to use, so world y stands in, or world z when x
    // itself runs along y.
    if (glm::length(z) < 1e-6f) {
        z = glm::cross(x, glm::vec3(0, 1, 0));
        if (glm::length(z) < 1e-6f) z = glm::cross(x, glm::vec3(0, 0, 1));
    }
    z = glm::normalize(z);
    // This order makes the axes right-handed, as the conversion to a quaternion requires.
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace engine
