#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine

// Asked when the back key is pressed on the main menu: "yes" quits the game, "no" goes back.
class UILeaveConfirm : public engine::Component {
  public:
    engine::Ref<engine::Button> yes;
    engine::Ref<engine::Button> no;
    engine::Ref<engine::Animator> anim;

    // Once at start-up: wires the buttons.
    void Init();
    void Yes();
    void No();

    void readFields(engine::FieldReader& r) override;
};
