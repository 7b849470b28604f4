/*
 * Keeps a subtree's alpha and lock flags; templates and animations both set the alpha through
 * setAlpha(), so its clamp applies to either source.
 */
#include "platform/widgets/canvas_group.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(CanvasGroup, "CanvasGroup");

void CanvasGroup::setAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

bool CanvasGroup::allowsInteraction(const GameObject& go) {
    // One enabled, non-interactable group anywhere on the way to the root decides the answer, so
    // an interactable group further down cannot unlock its buttons.
    for (const GameObject* at = &go; at; at = at->parent())
        for (const CanvasGroup* g : at->getComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

void CanvasGroup::readFields(FieldReader& r) {
    float a = alpha_;
    r("alpha", a);
    setAlpha(a);
    r("interactable", interactable);
    r("blocksRaycasts", blocksRaycasts);
}

bool CanvasGroup::setAnimatedValue(std::string_view channel, float value) {
    if (channel != "alpha") return false;
    setAlpha(value);
    return true;
}

}  // namespace engine
