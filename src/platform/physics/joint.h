#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/rigid_body.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace engine {

struct JointState;

// Links the RigidBody on its own object to a connected body (or to a fixed point of the world
// when none is given). The joint's frame sits at `anchor` (local space of its object) and is
// turned by the subclass's axes; the connected side's frame is taken from where the two
// bodies stand when the joint is first made, so the joint holds that relative pose within its
// limits. It is made at the first physics step at which both bodies are simulated, and
// undone while either is not.
//
// Template fields: connectedBody ({"ref": path}), anchor, axis, enableCollision.
class Joint : public Component {
  public:
    ~Joint() override;

    const Ref<RigidBody>& connectedBody() const { return connectedBody_; }
    void setConnectedBody(Ref<RigidBody> body);
    const glm::vec3& anchor() const { return anchor_; }
    void setAnchor(const glm::vec3& anchor) { anchor_ = anchor; }
    const glm::vec3& axis() const { return axis_; }
    void setAxis(const glm::vec3& axis) { axis_ = axis; }
    // Whether the two linked bodies still collide with each other (off by default).
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool enable) { enableCollision_ = enable; }

    // True while the joint acts in the simulation.
    bool isLinked() const;

    void readFields(FieldReader& r) override;

  protected:
    Joint();
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // Limits changed: applied to a made joint at the next physics step.
    void limitsChanged();

  private:
    friend struct PhysicsAccess;

    // The joint's frame turn in its object's space, built from the subclass's axes.
    virtual glm::quat frameRotation() const = 0;
    virtual std::unique_ptr<btTypedConstraint> createConstraint(btRigidBody& a, btRigidBody& b,
                                                                const btTransform& frameA,
                                                                const btTransform& frameB) = 0;
    virtual void applyLimits(btTypedConstraint& constraint) const = 0;

    Ref<RigidBody> connectedBody_;
    glm::vec3 anchor_{0.0f};
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    bool enableCollision_ = false;
    std::unique_ptr<JointState> state_;
};

// A turn with x along `primary` and z along `secondary` made orthogonal to it (y completes a
// right-handed frame). Falls back to any perpendicular when the two are parallel.
glm::quat frameFromAxes(const glm::vec3& primary, const glm::vec3& secondary);

}  // namespace engine
