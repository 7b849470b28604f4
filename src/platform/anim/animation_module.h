#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"

namespace engine {

class Animator;

// Advances every running animation player at the animation step of the frame
// (EngineModule::advanceAnimation), in the order the players were switched on. Add one to
// the engine:
//     engine.addModule(std::make_unique<engine::AnimationModule>());
class AnimationModule final : public EngineModule {
  public:
    void advanceAnimation(float dt) override;

    // Called by Animator when it is switched on and off.
    void add(Animator& player);
    void remove(Animator& player);

  private:
    std::vector<Ref<Animator>> players_;
};

}  // namespace engine
