#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine

// The shop screen, shown in the shop state while the camera looks at the player on its
// turntable; it leads back to the main menu.
class Shop : public engine::Component {
  public:
    engine::Ref<engine::Button> back;
    engine::Ref<engine::Animator> anim;
    int countAvailableButtons = 0;  // items left to buy (the main menu's badge)

    // Once at start-up: wires the buttons.
    void Init();
    void Back();

    void readFields(engine::FieldReader& r) override;
};
