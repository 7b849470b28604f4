/*
 * Leaves the pause screen by one of two ways, each handing UIManager an animation and the state to
 * enter, with false so that the stage is kept. The methods are registered by name, which lets
 * animation clips call them as events. Resume does not switch input back on itself: that waits for
 * Hide, fired from the clip.
 */
#include "ui/ui_pause.h"

#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "play/game_services.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(UIPause, "UIPause");
GLIMMET_ANIMATION_EVENT(UIPause, "Hide", &UIPause::Hide);
GLIMMET_ANIMATION_EVENT(UIPause, "Resume", &UIPause::Resume);
GLIMMET_ANIMATION_EVENT(UIPause, "BackToMainMenu", &UIPause::BackToMainMenu);

namespace {

void hidePreview() {
    if (GameManager* gm = GameManager::Instance())
        if (NewTrajectory* t = gm->trajectoryPlayer.get()) t->DisableTrajectory();
}

}  // namespace

void UIPause::readFields(engine::FieldReader& r) {
    r("animator", animator);
}

void UIPause::Resume() {
    if (UIManager* ui = UIManager::Instance.get())
        ui->UITransition(animator.get(), "Resume", Enums::UISTATE::GAMEPLAY, false);
    playSound(Enums::SFX::ACCEPT);
    hidePreview();
}

void UIPause::BackToMainMenu() {
    playSound(Enums::SFX::DECLINE);
    UIManager* ui = UIManager::Instance.get();
    if (ui) ui->UITransition(animator.get(), "BackToHome", Enums::UISTATE::MAINMENU, false);
    hidePreview();
    // Input closes within this call, while UITransition enters the main menu one physics step
    // later, so nothing can be thrown in between.
    if (ui) ui->isGame = false;
}

void UIPause::Hide() {
    if (UIManager* ui = UIManager::Instance.get()) ui->isGame = true;
}
