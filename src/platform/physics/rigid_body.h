#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "platform/core/component.h"

namespace engine {

struct BodyState;

// How addForce changes a body at the next physics step.
enum class ForceMode {
    Force,           // force in newtons: velocity gains force / mass * step
    Acceleration,    // velocity gains value * step, whatever the mass
    Impulse,         // velocity gains impulse / mass
    VelocityChange,  // velocity gains the value
};

// A simulated body. The colliders on its object and on descendants without a body of their
// own make up its shape; its centre of mass and inertia follow from their volumes.
//
// Placement: a dynamic body writes its pose to its transform after every step; writing the
// transform (position or rotation) teleports it, keeping its velocity. A kinematic body
// follows its transform every step, moving with a velocity so that what it pushes reacts.
// An animation-driven body is kinematic while a PoseDriver poses it (see pose_driver.h) and
// simulated when none does; its own kinematic switch is then not used.
//
// Damping: each step, before the solver, velocity *= 1 / (1 + drag * step) and angular
// velocity *= 1 / (1 + angularDrag * step) (Bullet's own damping is left at zero).
// A body the engine put to sleep reads exactly zero velocity and angular velocity.
//
// Template fields: mass, drag, angularDrag, useGravity, isKinematic, animationDriven,
// maxAngularVelocity, freezeAll, freezeRotation, constraints (the Freeze* bits).
class RigidBody final : public Component {
  public:
    // Motion locked along world axes (bit flags).
    enum Constraints : uint32_t {
        FreezeNone = 0,
        FreezePositionX = 1u << 1,
        FreezePositionY = 1u << 2,
        FreezePositionZ = 1u << 3,
        FreezeRotationX = 1u << 4,
        FreezeRotationY = 1u << 5,
        FreezeRotationZ = 1u << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };

    RigidBody();
    ~RigidBody() override;

    float mass() const { return mass_; }
    void setMass(float mass);
    float drag() const { return drag_; }
    void setDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool kinematic) { isKinematic_ = kinematic; }
    bool animationDriven() const { return animationDriven_; }
    void setAnimationDriven(bool driven) { animationDriven_ = driven; }
    // Whether the body follows its transform now (the rule above), re-checked every step.
    bool followsTransform() const;

    uint32_t constraints() const { return constraints_; }
    void setConstraints(uint32_t constraints);

    // World-space velocity of the centre of mass (m/s) and angular velocity (rad/s).
    // Setting either wakes the body.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& angularVelocity);
    // Angular speed limit (rad/s) applied each step; the world's default unless set.
    float maxAngularVelocity() const;
    void setMaxAngularVelocity(float limit) { maxAngularVelocity_ = limit < 0 ? 0 : limit; }

    // Takes effect in the next physics step (and only in that one); wakes the body.
    // Kinematic bodies ignore forces.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAsAcceleration(const glm::vec3& acceleration) {
        addForce(acceleration, ForceMode::Acceleration);
    }

    bool isSleeping() const;
    void wakeUp();
    void sleep();

    // World position of the centre of mass.
    glm::vec3 worldCenterOfMass() const;

    void readFields(FieldReader& r) override;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend struct PhysicsAccess;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool animationDriven_ = false;
    uint32_t constraints_ = FreezeNone;
    std::optional<float> maxAngularVelocity_;
    std::unique_ptr<BodyState> state_;
};

}  // namespace engine
