/*
 * Passes the end of an animator state on to the thrower, whose Throw() reads the state name to
 * choose its action.
 */
#include "play/glimmet_animation_controller.h"

#include "play/new_trajectory.h"
#include "stage/game_manager.h"

GLIMMET_REGISTER_STATE_BEHAVIOUR(GlimmetAnimationController, "GlimmetAnimationController");

void GlimmetAnimationController::onStateExit(engine::Animator&, const engine::StateInfo&, int) {
    if (GameManager* gm = GameManager::Instance())
        if (NewTrajectory* t = gm->trajectoryPlayer.get()) t->Throw();
}
