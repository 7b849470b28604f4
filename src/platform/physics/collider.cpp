/*
 * Enabling a collider finds the physics world and registers with it; disabling, destroying or
 * deleting it leaves through the world kept in the state, if there is one. Setters only mark the
 * state, and sizing waits for the physics update.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"

namespace engine {

Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
    if (state_->world) state_->world->removeCollider(*this);
}

void Collider::onEnable() {
    if (PhysicsWorld* world = PhysicsWorld::find())
        world->addCollider(*this);
    else
        warnNoPhysicsWorld("Collider");
}

void Collider::onDisable() {
    if (state_->world) state_->world->removeCollider(*this);
}

void Collider::onDestroy() {
    onDisable();
}

void Collider::setCenter(const glm::vec3& center) {
    center_ = center;
    shapeResized();
}

RigidBody* Collider::attachedRigidbody() const {
    return state_->body;
}

void Collider::shapeResized() {
    state_->sizeDirty = true;
}

void Collider::readFields(FieldReader& r) {
    r("isTrigger", isTrigger_);
    glm::vec3 center = center_;
    r("center", center);
    // Goes through the setter so that a center read here also marks the shape for sizing.
    setCenter(center);
}

}  // namespace engine
