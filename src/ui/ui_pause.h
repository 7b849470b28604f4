#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
}

// The pause screen over play (play goes on underneath; only input stops): resume, or home to
// the main menu without rebuilding the stage.
class UIPause : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;  // "Resume" (ends with Hide), "BackToHome"

    void Resume();
    void BackToMainMenu();
    // The end of the "Resume" animation: the player may throw again.
    void Hide();

    void readFields(engine::FieldReader& r) override;
};
