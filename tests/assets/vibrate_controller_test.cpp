/*
 * Checks that vibration requests pass through the controller only while the player's switch is on.
 * The fixture puts a recording service in place of a real one, then points the current user data
 * at its own record. Tests flip that record, call Vib or DoVibrate, and count what the service
 * received, so the record and the service's list are the shared state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/sdk/vibration.h"
#include "services/vibrate_controller.h"
#include "shop/user_data.h"

namespace {

class VibrateControllerTest : public ::testing::Test {
  protected:
    VibrateControllerTest() { setCurrentUserData(&record); }

    engine::Engine eng;
    UserData record;
    // Ownership moves into install, so this raw pointer is only a view for reading the requests
    // back.
    engine::RecordingVibration* service =
        engine::Vibration::install(std::make_unique<engine::RecordingVibration>());
    VibrateController& vibration =
        eng.scene().createObject("GameManager").addComponent<VibrateController>();
};

TEST_F(VibrateControllerTest, SwitchedOnTheServiceGetsEachDuration) {
    for (int ms : {100, 300, 100}) vibration.Vib(ms);
    vibration.DoVibrate(250);
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].milliseconds, 100);
    EXPECT_EQ(requests[1].milliseconds, 300);
    EXPECT_EQ(requests[2].milliseconds, 100);
    EXPECT_EQ(requests[3].milliseconds, 250);
}

TEST_F(VibrateControllerTest, SwitchedOffNothingReachesTheService) {
    record.vibrate = false;
    vibration.Vib(100);
    vibration.Vib(300);
    vibration.DoVibrate(100);
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(VibrateControllerTest, TheSwitchIsReadAtEveryCall) {
    vibration.Vib(100);
    record.vibrate = false;
    vibration.Vib(200);
    record.vibrate = true;
    vibration.Vib(300);
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].milliseconds, 100);
    EXPECT_EQ(requests[1].milliseconds, 300);
}

TEST_F(VibrateControllerTest, BeforeTheRecordIsLoadedTheSwitchIsOn) {
    setCurrentUserData(nullptr);
    vibration.Vib(100);
    EXPECT_EQ(service->requests().size(), 1u);
}

TEST_F(VibrateControllerTest, ReadsTheRecordTheGameHoldsNow) {
    // The default record stays switched on, so a controller holding on to the first record would
    // let this request through.
    UserData other;
    other.vibrate = false;
    setCurrentUserData(&other);
    vibration.Vib(100);
    EXPECT_TRUE(service->requests().empty());
    setCurrentUserData(&record);
    vibration.Vib(100);
    EXPECT_EQ(service->requests().size(), 1u);
}

}  // namespace
