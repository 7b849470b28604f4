/*
 * Answers the question whether to quit the game. Init connects the buttons that readFields has
 * bound, and from then on a press plays its sound and either quits or hands the dialog's animator
 * to UIManager, which animates it out and returns to the main menu.
 */
#include "ui/ui_leave_confirm.h"

#include "assets/sound_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(UILeaveConfirm, "UILeaveConfirm");

void UILeaveConfirm::readFields(engine::FieldReader& r) {
    r("yes", yes);
    r("no", no);
    r("anim", anim);
}

void UILeaveConfirm::Init() {
    // The click handlers outlive this call, so each keeps its own copy of the Ref and tests it on
    // the press.
    const engine::Ref<UILeaveConfirm> self(this);
    if (engine::Button* b = yes.get())
        b->onClick.add([self] {
            if (self) self->Yes();
        });
    if (engine::Button* b = no.get())
        b->onClick.add([self] {
            if (self) self->No();
        });
}

void UILeaveConfirm::Yes() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(Enums::SFX::ACCEPT);
    engine::Application::quit();
}

void UILeaveConfirm::No() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(Enums::SFX::DECLINE);
    // The final true makes the MAINMENU state load the stage of userData.level anew.
    if (UIManager* ui = UIManager::Instance.get())
        ui->UITransition(anim.get(), "Exit", Enums::UISTATE::MAINMENU, true);
}
