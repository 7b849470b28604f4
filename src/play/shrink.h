#pragma once

#include "platform/core/component.h"

// A test component: key A shrinks its object, key B grows it to (5, 5, 5); each then keeps
// alternating with the other until the tweens are stopped.
class Shrink : public engine::Component {
  public:
    void Growth();
    void Shrinked();

  protected:
    void update() override;
};
