/*
 * Two deques serve as one stack of placements: each recording step pushes to both fronts and each
 * replay step pops both, so entry i of one belongs to entry i of the other. Recording wins when
 * both flags are set.
 */
#include "stage/rewind_script.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/resources/component_registry.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(RewindScript, "RewindScript");

// Enabling the object again drops what was kept before, so a later replay can't run back into
// placements from an earlier enabled spell.
void RewindScript::onEnable() {
    positions.clear();
    rotations.clear();
}

void RewindScript::fixedUpdate() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    if (ui->isRecord) {
        positions.push_front(transform().position());
        rotations.push_front(transform().rotation());
    } else if (ui->isRewind) {
        if (positions.empty() || rotations.empty()) {
            engine::Time::setTimeScale(1);
            ui->isRewind = false;
            return;
        }
        engine::Time::setTimeScale(2);
        transform().setPositionAndRotation(positions.front(), rotations.front());
        positions.pop_front();
        rotations.pop_front();
    }
}
