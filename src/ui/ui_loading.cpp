/*
 * Moves the loading bar and puts the loading screen away. The progress has no field of its own: it
 * lives in the image's fill amount. Init and ObjFalse are also registered by name, so the screen's
 * animations can call them.
 */
#include "ui/ui_loading.h"

#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"

GLIMMET_REGISTER_COMPONENT(UILoading, "UILoading");
GLIMMET_ANIMATION_EVENT(UILoading, "Init", &UILoading::Init);
GLIMMET_ANIMATION_EVENT(UILoading, "ObjFalse", &UILoading::ObjFalse);

void UILoading::readFields(engine::FieldReader& r) {
    r("bar", bar);
    r("anim", anim);
}

void UILoading::Init() {
    if (engine::Image* b = bar.get()) b->setFillAmount(0);
}

// Adds to what is shown rather than setting it: a bar at 0.25 given 0.5 goes to 0.75.
void UILoading::AddBarAmount(float value) {
    if (engine::Image* b = bar.get()) b->setFillAmount(b->fillAmount() + value);
}

void UILoading::MaxAmount() {
    if (engine::Image* b = bar.get()) b->setFillAmount(1);
}

void UILoading::ObjFalse() {
    gameObject().setActive(false);
}

// Reads 0 when there is no bar.
float UILoading::amount() const {
    const engine::Image* b = bar.get();
    return b ? b->fillAmount() : 0.0f;
}
