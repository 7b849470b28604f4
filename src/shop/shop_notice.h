#pragma once

#include "platform/core/component.h"

// A notice that goes by itself: its animation ends with the event "Hide", which switches the
// object off until code shows it again (and the animation plays from its start).
class ShopNotice : public engine::Component {
  public:
    void Hide();
};
