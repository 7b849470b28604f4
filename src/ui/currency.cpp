/*
 * Drives the gem counter through two references read from the template, one to an animator and one
 * to a text. A call whose reference is empty does nothing. Hiding is left to the animations, which
 * reach SetObjFalse() through the event registered below.
 */
#include "ui/currency.h"

#include <string>

#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"

GLIMMET_REGISTER_COMPONENT(Currency, "Currency");
GLIMMET_ANIMATION_EVENT(Currency, "SetObjFalse", &Currency::SetObjFalse);

void Currency::readFields(engine::FieldReader& r) {
    r("animator", animator);
    r("currency", currency);
}

void Currency::ToPosition(bool isUp) {
    Play(isUp ? "ToUp" : "ToDown");
}

void Currency::SetObjFalse() {
    gameObject().setActive(false);
}

void Currency::SetAmount(int gems) {
    if (engine::Text* t = currency.get()) t->setText(std::to_string(gems));
}

// Takes any state name, so callers can also ask for the states that ToPosition() doesn't choose.
void Currency::Play(std::string_view state) {
    if (engine::Animator* a = animator.get()) a->play(state);
}
