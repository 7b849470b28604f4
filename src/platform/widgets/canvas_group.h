#pragma once

#include <string_view>

#include "platform/core/animatable.h"
#include "platform/core/component.h"

namespace engine {

class GameObject;

// Fades and locks a whole subtree of a canvas at once: a screen sliding in or out. Its alpha
// multiplies the alpha of every graphic on its object and below (groups nest by
// multiplying). While not interactable, the buttons below take no presses and no clicks;
// while not blocking raycasts, the graphics below are not hit by the pointer, which then
// reaches what lies beneath (or the 3-D world).
//
// Template fields: "alpha" (0..1), "interactable", "blocksRaycasts".
// Animation channels: "alpha".
class CanvasGroup : public Component, public Animatable {
  public:
    bool interactable = true;
    bool blocksRaycasts = true;

    float alpha() const { return alpha_; }
    // Kept within 0..1.
    void setAlpha(float alpha);

    // Whether every enabled group on the object and above it lets its buttons react.
    static bool allowsInteraction(const GameObject& go);

    void readFields(FieldReader& r) override;
    bool setAnimatedValue(std::string_view channel, float value) override;

  private:
    float alpha_ = 1.0f;
};

}  // namespace engine
