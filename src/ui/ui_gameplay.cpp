#include "ui/ui_gameplay.h"

#include "platform/resources/component_registry.h"
#include "stage/game_manager.h"
#include "stage/section.h"

GLIMMET_REGISTER_COMPONENT(UIGameplay, "UIGameplay");

void UIGameplay::SetSection(int level, int totalSection) {
    currLevel = level;
    totalSections = totalSection;
    finishedSections = 0;
}

void UIGameplay::UpdateSection(int currSection) {
    finishedSections = currSection;
}

void UIGameplay::SetCurrentBall() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The section may be missing (a stage without sections); the label then stays as it is.
    const Section* section = gm->GetSection(gm->currSection);
    if (!section) return;
    const int r = section->maxBalls - gm->ballCatch;
    if (r >= 1) remainingCatches = r;
}
