/*
 * Polls until both managers exist, the stage has loaded with at least one section and the main
 * menu or play is showing, then marks that moment.
 */
#include "boot/interactive_probe.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

void InteractiveProbe::update() {
    const UIManager* ui = UIManager::Instance.get();
    const GameManager* gm = GameManager::Instance();
    if (!ui || !gm || gm->loadingStage() || gm->sections.empty()) return;
    const Enums::UISTATE s = ui->CURRSTATE;
    if (s != Enums::UISTATE::MAINMENU && s != Enums::UISTATE::GAMEPLAY) return;
    engine::Engine::current().frameStats().markInteractive();
    // Switching the object off ends these updates, so the mark is made once.
    gameObject().setActive(false);
}
