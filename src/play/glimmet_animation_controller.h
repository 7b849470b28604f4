#pragma once

#include "platform/anim/state_behaviour.h"

// The hook on the player character's throw states: when such a state ends (the moment the
// ball leaves or returns to the hand) it calls Throw() on the stage controller's thrower.
class GlimmetAnimationController : public engine::StateBehaviour {
  public:
    void onStateExit(engine::Animator& animator, const engine::StateInfo& state,
                     int layerIndex) override;
};
