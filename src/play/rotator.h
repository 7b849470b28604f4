#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class BoxCollider;
}

// The turntable under the player character in the shop: dragging sideways on it spins the
// character about the world up axis, rotateSpeed degrees per unit of the "Mouse X" axis, a
// drag to the right turning by a negative angle. A drag is a pointer that went down on
// `boxCollider` (hit by the ray from the main camera through the pointer) and is still
// held; it turns the object in every frame after the press until the release, while the
// collider is on. The screen controller switches it with EnableRotator.
//
// Template fields: "rotateSpeed" (default 8), "boxCollider" ({"ref": ...}).
class Rotator : public engine::Component {
  public:
    float rotateSpeed = 8;
    engine::Ref<engine::BoxCollider> boxCollider;

    // Switches the draggable area on or off, then resets the rotation.
    void EnableRotator(bool isEnable);
    // Back to the default facing: world rotation identity.
    void ResetRotation();
    // One frame of a drag: turns by -(Mouse X * rotateSpeed) degrees.
    void OnMouseDrag();

    // Whether the pointer at a screen position is over the draggable area, as the main
    // camera sees it.
    bool PointerOnCollider(glm::vec2 screenPosition) const;

    void readFields(engine::FieldReader& r) override;

  protected:
    void update() override;

  private:
    bool dragging_ = false;  // the pointer went down on the collider and is held
};
