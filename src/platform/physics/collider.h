#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/component.h"

class btCollisionShape;

namespace engine {

class RigidBody;
struct ColliderState;

// A collision shape on an object. It belongs to the nearest RigidBody on its object or an
// ancestor (as a part of that body's compound shape), or stands alone as a static collider
// that follows its transform. Its object's layer takes part in ray casts; its object's lossy
// scale sizes the shape (checked every physics step, so grow and shrink animations work).
// Switching the component off removes it from the simulation; a trigger collider never
// pushes anything and reports trigger enters in place of contacts.
//
// Template fields: isTrigger (bool), center ([x, y, z], in the object's local space).
class Collider : public Component {
  public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger) { isTrigger_ = trigger; }
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& center);

    // The body this collider moves with as of the last physics update: the body whose shape
    // it is part of, or the body a trigger rides on. Null for a static collider.
    RigidBody* attachedRigidbody() const;

    void readFields(FieldReader& r) override;

  protected:
    Collider();
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The shape's dimensions changed (sized again at the next update).
    void shapeResized();

  private:
    friend struct PhysicsAccess;

    // A new shape in its unit size; null when there is nothing to build (an empty mesh).
    virtual std::unique_ptr<btCollisionShape> createShape(ColliderState& state) = 0;
    // Sizes the shape for the object's lossy scale; returns the volume it encloses.
    virtual float sizeShape(btCollisionShape& shape, const glm::vec3& scale) const = 0;
    // Turn of the shape inside the object (a capsule along x or z).
    virtual glm::quat shapeRotation() const { return {1.0f, 0.0f, 0.0f, 0.0f}; }
    // Whether the shape may be part of a moving body's compound (triangle meshes may not).
    virtual bool joinsBodies() const { return true; }
    // True when the shape built earlier no longer matches its source.
    virtual bool shapeOutdated(const ColliderState&) const { return false; }

    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    std::unique_ptr<ColliderState> state_;
};

}  // namespace engine
