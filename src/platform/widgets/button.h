#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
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
// while it is interactable (and no canvas group above says otherwise) the listeners of
// onClick run, then the template's bound calls. Pressing an interactable button selects it
// (see EventSystem::selected()). A pointer click also asks the event system to play the
// button's clickSound, when it names one (the game decides what a name plays).
//
// Look: the target graphic (default: the graphic on the button's object) shows the state:
//   ColorTint: tinted by normalColor, pressedColor while held down, disabledColor while not
//              interactable (times colorMultiplier).
//   SpriteSwap: the target Image draws pressedSprite / disabledSprite in those states, at once.
// Whatever the transition, the button and everything under it are drawn at pressedScale
// around their centre while held (drawing only: where the pointer hits does not change),
// and in greys while not interactable when greyWhenDisabled is set. Tints, scale and grey
// move to a new state over fadeDuration seconds of real time (so they also run while the
// game is paused); 0 changes them at once.
//
// Template fields: "interactable", "transition" ("None", "ColorTint", "SpriteSwap"),
// "targetGraphic" ({"ref": path}), "normalColor", "pressedColor", "disabledColor",
// "colorMultiplier", "pressedSprite", "disabledSprite", "fadeDuration", "pressedScale",
// "greyWhenDisabled", "clickSound", "onClick" ([{"target", "call"}]).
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
    float fadeDuration = 0.1f;
    float pressedScale = 0.94f;
    bool greyWhenDisabled = true;
    std::string clickSound;

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    bool isPressed() const { return pressed_; }
    // The target graphic as an Image (the picture game code swaps), or null.
    Image* image() const;

    // What a click does: the listeners, then the bound calls (only while interactable and
    // active). Game code may call it to press the button from code (no click sound).
    void click();

    // The look of this moment, for the canvas's drawing walk.
    float drawScale() const { return look_.scale; }
    float drawSaturation() const { return 1.0f - look_.grey; }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;

    void readFields(FieldReader& r) override;

  protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    // Tint, scale and greyness of one moment.
    struct Look {
        glm::vec4 tint{1.0f};
        float scale = 1.0f;
        float grey = 0.0f;
    };

    Graphic* graphic() const;
    bool reacts() const;
    // The state changed: move the look there (at once when `now`).
    void applyLook(bool now = false);
    void writeTint() const;

    bool interactable_ = true;
    bool pressed_ = false;
    Look look_, from_, to_;
    float progress_ = 1.0f;
};

}  // namespace engine
