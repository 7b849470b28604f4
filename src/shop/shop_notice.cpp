/*
 * Binds the animation event "Hide" to a method that switches the notice's object off without
 * destroying it.
 */
#include "shop/shop_notice.h"

#include "platform/anim/animation_events.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"

GLIMMET_REGISTER_COMPONENT(ShopNotice, "ShopNotice");
GLIMMET_ANIMATION_EVENT(ShopNotice, "Hide", &ShopNotice::Hide);

void ShopNotice::Hide() {
    gameObject().setActive(false);
}
