/*
 * Small overlay components whose visible state is switched by activating and deactivating objects.
 * Most of the methods are registered as animation events under the names below, so a clip decides
 * when an object appears or goes. The tutorial hint instead checks the screen state itself on each
 * update.
 */
#include "ui/overlay_parts.h"

#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(UISection, "UISection");
GLIMMET_REGISTER_COMPONENT(UITotalEnemy, "UITotalEnemy");
GLIMMET_REGISTER_COMPONENT(AnimGem, "AnimGem");
GLIMMET_REGISTER_COMPONENT(UITutorial, "UITutorial");
// The event names are strings, so renaming a method leaves them working, while changing a string
// cuts off the clips that use it.
GLIMMET_ANIMATION_EVENT(UISection, "ActiveObj", &UISection::ActiveObj);
GLIMMET_ANIMATION_EVENT(UISection, "InactiveObj", &UISection::InactiveObj);
GLIMMET_ANIMATION_EVENT(UITotalEnemy, "SetObjFalse", &UITotalEnemy::SetObjFalse);
GLIMMET_ANIMATION_EVENT(AnimGem, "SetObj", &AnimGem::SetObj);

void UISection::readFields(engine::FieldReader& r) {
    r("obj", obj);
}

// The animator is taken from the marker's own object, not from obj. Until this has run,
// PlaySection() only activates obj.
void UISection::start() {
    section = gameObject().getComponent<engine::Animator>();
}

void UISection::PlaySection(const std::string& s) {
    // Activation comes first, so obj is already active when the state begins to play.
    ActiveObj();
    if (engine::Animator* a = section.get()) a->play(s);
}

void UISection::ActiveObj() {
    if (engine::GameObject* o = obj.get()) o->setActive(true);
}

void UISection::InactiveObj() {
    if (engine::GameObject* o = obj.get()) o->setActive(false);
}

void UITotalEnemy::readFields(engine::FieldReader& r) {
    r("animator", animator);
}

void UITotalEnemy::ToPosition(bool isUp) {
    if (engine::Animator* a = animator.get()) a->play(isUp ? "ToUp" : "ToDown");
}

void UITotalEnemy::SetObjFalse() {
    gameObject().setActive(false);
}

// Without a screen controller the hint stays as it is. Once hidden, it isn't shown again from
// here.
void UITutorial::update() {
    const UIManager* ui = UIManager::Instance.get();
    if (ui && ui->CURRSTATE != Enums::UISTATE::MAINMENU) gameObject().setActive(false);
}

// Takes no state to set: it only deactivates the icon.
void AnimGem::SetObj() {
    gameObject().setActive(false);
}
