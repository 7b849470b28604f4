/*
 * Turns pointer events and changes of interactability into clicks and into a look that fades
 * between states. State changes end in applyLook(), which picks the target look and the starting
 * point of the fade; update() then moves look_ along and writes the tint to the graphic. Scale and
 * grey are not pushed anywhere: they stay in look_ until the canvas's drawing walk asks for them.
 */
#include "platform/widgets/button.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/canvas_group.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/image.h"
#include "platform/widgets/ui_field_names.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Button, "Button");

void Button::setInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    // The press is dropped for good, so switching the button on again while the pointer is still
    // down does not bring back the pressed look.
    if (!interactable) pressed_ = false;
    applyLook();
}

bool Button::reacts() const {
    return interactable_ && CanvasGroup::allowsInteraction(gameObject());
}

void Button::click() {
    if (!reacts() || !isActiveAndEnabled()) return;
    onClick.invoke();
    // A listener may have switched the button off; the template's calls follow regardless,
    // as one click.
    const std::vector<BoundCall> calls = boundCalls;
    // Iterating over a copy keeps the loop valid when an operation changes boundCalls. The copy is
    // made after the listeners ran, so their changes to the list still count for this click.
    for (const BoundCall& call : calls) invokeBoundCall(call, gameObject());
}

void Button::onPointerDown(const PointerEvent&) {
    if (!reacts()) return;
    pressed_ = true;
    EventSystem::setSelected(&gameObject());
    applyLook();
}

// There is no reacts() test here: a button locked while it is held must still let go of its
// pressed look.
void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyLook();
}

void Button::onPointerClick(const PointerEvent&) {
    // click() makes the same test, but it has to come first here too, or a refused click would
    // still play its sound.
    if (!reacts() || !isActiveAndEnabled()) return;
    if (!clickSound.empty())
        if (EventSystem* es = EventSystem::current()) es->playClickSound(clickSound);
    click();
}

void Button::onEnable() {
    applyLook(true);
}

void Button::onDisable() {
    pressed_ = false;
    applyLook(true);
}

void Button::update() {
    if (progress_ >= 1.0f) return;
    // With fadeDuration 0.1 and frames of 0.016 s, progress grows by 0.16 a frame: 0.96 after six
    // frames, 1.12 after the seventh, which t caps at 1 so the look lands exactly on to_.
    progress_ = fadeDuration > 0 ? progress_ + Time::unscaledDeltaTime() / fadeDuration : 1.0f;
    const float t = std::min(progress_, 1.0f);
    look_.tint = glm::mix(from_.tint, to_.tint, t);
    look_.scale = from_.scale + (to_.scale - from_.scale) * t;
    look_.grey = from_.grey + (to_.grey - from_.grey) * t;
    writeTint();
}

Image* Button::image() const {
    return dynamic_cast<Image*>(graphic());
}

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

void Button::writeTint() const {
    if (Graphic* g = graphic())
        g->setTint(transition == Transition::ColorTint ? look_.tint : glm::vec4(1.0f));
}

// Only the button's own flag counts as disabled here. A canvas group that blocks interaction stops
// presses through reacts() but leaves the look unchanged.
void Button::applyLook(bool now) {
    const bool disabled = !interactable_;
    const bool down = pressed_ && !disabled;
    Look target;
    if (transition == Transition::ColorTint) {
        const glm::vec4 c = disabled ? disabledColor : down ? pressedColor : normalColor;
        // The multiplier scales alpha as well: at 1.5 a disabledColor alpha of 0.5 becomes 0.75,
        // while a pressedColor channel of 0.784 reaches 1.176 and is cut to 1.
        target.tint = glm::clamp(c * colorMultiplier, 0.0f, 1.0f);
    }
    target.scale = down ? pressedScale : 1.0f;
    target.grey = disabled && greyWhenDisabled ? 1.0f : 0.0f;
    if (auto* image = dynamic_cast<Image*>(graphic()))
        image->setOverrideSprite(transition != Transition::SpriteSwap ? nullptr
                                 : disabled                           ? disabledSprite
                                 : down                               ? pressedSprite
                                                                      : nullptr);
    // The fade starts from the look of this moment, not from the previous target, so a release
    // halfway through the press fade, at scale 0.97, grows from 0.97 without a jump.
    from_ = look_;
    to_ = target;
    progress_ = 0.0f;
    if (now || fadeDuration <= 0 || !isActiveAndEnabled()) {
        look_ = target;
        progress_ = 1.0f;
    }
    writeTint();
}

void Button::readFields(FieldReader& r) {
    r("interactable", interactable_);
    r("transition", transition,
      {{"None", Transition::None},
       {"ColorTint", Transition::ColorTint},
       {"SpriteSwap", Transition::SpriteSwap}});
    r("targetGraphic", targetGraphic);
    readColor(r, "normalColor", normalColor);
    readColor(r, "pressedColor", pressedColor);
    readColor(r, "disabledColor", disabledColor);
    r("colorMultiplier", colorMultiplier);
    r("pressedSprite", pressedSprite);
    r("disabledSprite", disabledSprite);
    r("fadeDuration", fadeDuration);
    r("pressedScale", pressedScale);
    r("greyWhenDisabled", greyWhenDisabled);
    r("clickSound", clickSound);
    r("onClick", boundCalls);
}

}  // namespace engine
