#include "services/vibrate_controller.h"

#include "platform/resources/component_registry.h"
#include "platform/sdk/vibration.h"
#include "shop/user_data.h"

GLIMMET_REGISTER_COMPONENT(VibrateController, "VibrateController");

void VibrateController::Vib(int32_t milliseconds) {
    if (currentUserData().vibrate) DoVibrate(milliseconds);
}

void VibrateController::DoVibrate(int64_t milliseconds) {
    if (currentUserData().vibrate) engine::Vibration::vibrate(milliseconds);
}
