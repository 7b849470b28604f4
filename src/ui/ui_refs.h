#pragma once

#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/widgets/button.h"

// Null-safe shortcuts for the objects and buttons the screens hold by reference: a screen's
// reference may be unbound (a template without that object) and the screen goes on without it.
inline void setActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->setActive(active);
}

inline void setShown(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.get()) b->gameObject().setActive(shown);
}
