#include "services/vibrate_controller.h"

#include "platform/resources/component_registry.h"
#include "platform/sdk/vibration.h"
#include "shop/user_data.h"

GLIMMET_REGISTER_COMPONENT(VibrateController, "VibrateController");

namespace {

// Before the player record is loaded the switch is a new record's: on.
bool vibrationOn() {
    const UserData* record = currentUserData();
    return !record || record->vibrate;
}

}  // namespace

void VibrateController::Vib(int32_t milliseconds) {
    if (vibrationOn()) DoVibrate(milliseconds);
}

void VibrateController::DoVibrate(int64_t milliseconds) {
    if (vibrationOn()) engine::Vibration::vibrate(milliseconds);
}
