#pragma once

#include <cstdint>

#include "platform/core/component.h"

// Short haptic feedback on hits, catches and gem pickups, through the device's vibration
// service. The player's vibration switch (the record's vibrate) is read at every call, so
// switching it off takes effect at once. The stage controller holds the one instance.
class VibrateController : public engine::Component {
  public:
    // Vibrates for `milliseconds` when vibration is switched on.
    void Vib(int32_t milliseconds);
    // The same with a 64-bit duration; checks the switch again.
    void DoVibrate(int64_t milliseconds);
};
