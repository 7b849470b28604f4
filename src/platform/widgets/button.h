#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/widgets/bound_call.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/pointer_events.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/ui_event.h"

namespace engine {

class Image;

// A clickable element. A press and a release over it (with no drag between) is a click:
// while it is interactable the listeners of onClick run, then the template's bound calls.
// Pressing an interactable button selects it (see EventSystem::selected()).
//
// Look: the target graphic (default: the graphic on the button's object) shows the state:
//   ColorTint: tinted by normalColor, pressedColor while held down, disabledColor while not
//              interactable (times colorMultiplier), applied at once.
//   SpriteSwap: the target Image draws pressedSprite / disabledSprite in those states.
//
// Template fields: "interactable", "transition" ("None", "ColorTint", "SpriteSwap"),
// "targetGraphic" ({"ref": path}), "normalColor", "pressedColor", "disabledColor",
// "colorMultiplier", "pressedSprite", "disabledSprite", "onClick" ([{"target", "call"}]).
class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
  public:
    enum class Transition { None, ColorTint, SpriteSwap };

    UiEvent onClick;
    std::vector<BoundCall> boundCalls;

    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1.0f;
    std::shared_ptr<const Sprite> pressedSprite;
    std::shared_ptr<const Sprite> disabledSprite;

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    bool isPressed() const { return pressed_; }
    // The target graphic as an Image (the picture game code swaps), or null.
    Image* image() const;

    // What a click does: the listeners, then the bound calls (only while interactable and
    // active). Game code may call it to press the button from code.
    void click();

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;

    void readFields(FieldReader& r) override;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    Graphic* graphic() const;
    void applyLook();

    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine
