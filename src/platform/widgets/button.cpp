#include "platform/widgets/button.h"

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/image.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Button, "Button");

void Button::setInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    if (!interactable) pressed_ = false;
    applyLook();
}

void Button::click() {
    if (!interactable_ || !isActiveAndEnabled()) return;
    onClick.invoke();
    // A listener may have switched the button off; the template's calls follow regardless,
    // as one click.
    const std::vector<BoundCall> calls = boundCalls;
    for (const BoundCall& call : calls) invokeBoundCall(call, gameObject());
}

void Button::onPointerDown(const PointerEvent&) {
    if (!interactable_) return;
    pressed_ = true;
    EventSystem::setSelected(&gameObject());
    applyLook();
}

void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyLook();
}

void Button::onPointerClick(const PointerEvent&) {
    click();
}

void Button::onEnable() {
    applyLook();
}

void Button::onDisable() {
    pressed_ = false;
    applyLook();
}

Image* Button::image() const {
    return dynamic_cast<Image*>(graphic());
}

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

void Button::applyLook() {
    Graphic* g = graphic();
    if (!g) return;
    const bool disabled = !interactable_;
    const bool down = pressed_ && !disabled;
    g->setTint(glm::vec4(1.0f));
    if (auto* image = dynamic_cast<Image*>(g); image && transition != Transition::SpriteSwap)
        image->setOverrideSprite(nullptr);
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint: {
            const glm::vec4 c = disabled ? disabledColor : down ? pressedColor : normalColor;
            g->setTint(glm::clamp(c * colorMultiplier, 0.0f, 1.0f));
            break;
        }
        case Transition::SpriteSwap:
            if (auto* image = dynamic_cast<Image*>(g))
                image->setOverrideSprite(disabled ? disabledSprite
                                         : down   ? pressedSprite
                                                  : nullptr);
            break;
    }
}

void Button::readFields(FieldReader& r) {
    r("interactable", interactable_);
    r("transition", transition,
      {{"None", Transition::None},
       {"ColorTint", Transition::ColorTint},
       {"SpriteSwap", Transition::SpriteSwap}});
    r("targetGraphic", targetGraphic);
    r("normalColor", normalColor);
    r("pressedColor", pressedColor);
    r("disabledColor", disabledColor);
    r("colorMultiplier", colorMultiplier);
    r("pressedSprite", pressedSprite);
    r("disabledSprite", disabledSprite);
    r("onClick", boundCalls);
}

}  // namespace engine
