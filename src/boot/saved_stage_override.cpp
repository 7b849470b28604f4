/*
 * Replaces the level in the player record in memory, without saving it here.
 */
#include "boot/saved_stage_override.h"

#include "ui/ui_manager.h"

void SavedStageOverride::start() {
    if (UIManager* ui = UIManager::Instance.get()) ui->userData.level = stage;
}
