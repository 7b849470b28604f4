/*
 * Follows vibration requests from the static Vibration calls to whichever backend is installed,
 * first with a recording backend and then with one that rumbles game controllers. The recorder
 * tests check durations, game time, the limit on kept requests and the replacement of backends,
 * including requests from a second thread while engines come and go. The controller tests attach a
 * virtual SDL pad that notes its motor commands. They flush the rumble worker before reading its
 * count and wait on the pad for motor calls, because both happen on another thread.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/sdk/controller_rumble.h"
#include "platform/sdk/vibration.h"

using namespace engine;

namespace {

// Gives each test an engine of its own, which supplies the game time; its end also drops the
// installed backend.
class VibrationTest : public ::testing::Test {
  protected:
    Engine eng;
};

TEST_F(VibrationTest, RequestsReachTheInstalledBackendWithTheirGameTime) {
    auto* recorder = Vibration::install(std::make_unique<RecordingVibration>());
    Vibration::vibrate(100);
    eng.runFrames(3);
    // Read with no frame in between, so the second request must carry exactly this time.
    const double later = Time::timePrecise();
    Vibration::vibrate(300);

    const auto requests = recorder->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].milliseconds, 100);
    EXPECT_EQ(requests[1].milliseconds, 300);
    EXPECT_LT(requests[0].time, requests[1].time);
    EXPECT_DOUBLE_EQ(requests[1].time, later);
}

TEST_F(VibrationTest, TheRecordKeepsOnlyTheMostRecentRequests) {
    auto* recorder = Vibration::install(std::make_unique<RecordingVibration>());
    // Four times the limit L, so the list has long been overwritten: it should run from 4L - L + 1
    // = 3L + 1 to 4L.
    const int64_t total = RecordingVibration::RECENT_LIMIT * 4;
    for (int64_t ms = 1; ms <= total; ++ms) Vibration::vibrate(ms);
    const auto requests = recorder->requests();
    ASSERT_EQ(requests.size(), RecordingVibration::RECENT_LIMIT);
    EXPECT_EQ(requests.front().milliseconds, total - int64_t(RecordingVibration::RECENT_LIMIT) + 1);
    EXPECT_EQ(requests.back().milliseconds, total);
    // The count covers the requests that were dropped from the list as well.
    EXPECT_EQ(recorder->requestCount(), size_t(total));
    recorder->clear();
    EXPECT_EQ(recorder->requestCount(), 0u);
}

TEST_F(VibrationTest, DurationsOfZeroOrLessAreIgnored) {
    auto* recorder = Vibration::install(std::make_unique<RecordingVibration>());
    // Takes in zero as the edge, then a small and a large negative value.
    for (int64_t ms : {0, -1, -300}) Vibration::vibrate(ms);
    EXPECT_TRUE(recorder->requests().empty());
}

TEST_F(VibrationTest, WithoutABackendRequestsGoNowhere) {
    Vibration::setBackend(nullptr);
    Vibration::vibrate(100);
    EXPECT_EQ(Vibration::backend(), nullptr);
}

TEST_F(VibrationTest, InstallingReplacesTheBackend) {
    auto* first = Vibration::install(std::make_unique<RecordingVibration>());
    Vibration::vibrate(10);
    EXPECT_EQ(first->requests().size(), 1u);
    // The first recorder is not touched after this, because installing a new backend gives up the
    // old one.
    auto* second = Vibration::install(std::make_unique<RecordingVibration>());
    EXPECT_EQ(Vibration::backend(), second);
    Vibration::vibrate(20);
    ASSERT_EQ(second->requests().size(), 1u);
    EXPECT_EQ(second->requests()[0].milliseconds, 20);
}

// Each run installs its own backend and destroys it when it ends, while another thread keeps
// asking: its requests reach the running engine's backend, and none lands on an ended one
// (the sanitizer build checks that).
TEST(VibrationRunsTest, RequestsFromAnotherThreadMeetOnlyTheRunningBackend) {
    // Atomic because the other thread polls it while this one sets it.
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        while (!stop) Vibration::vibrate(10);
    });
    for (int run = 0; run < 20; ++run) {
        // Lives for one round; between rounds the caller keeps asking with no backend installed,
        // and those requests have to vanish.
        Engine eng;
        auto* recorder = Vibration::install(std::make_unique<RecordingVibration>());
        while (recorder->requests().empty()) std::this_thread::yield();
        eng.frame();
    }
    // Checked while the caller still runs, so its requests must not bring a backend back.
    EXPECT_EQ(Vibration::backend(), nullptr) << "no run, no backend";
    stop = true;
    // The thread reads a local flag, so it has to end before this function does.
    caller.join();
}

// A game controller made by SDL itself (a virtual device) that records what its motors are
// told. Motor calls arrive on the rumble worker's thread.
class VirtualPad {
  public:
    // SDL needs its joystick subsystem running to attach a device, so the tests install
    // ControllerRumble before they create a pad.
    VirtualPad() {
        SDL_VirtualJoystickDesc desc;
        // Leaves the callbacks that are not set below null.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        // SDL hands this address back with each motor call, so the pad must not move while it is
        // attached.
        desc.userdata = this;
        // A lambda without captures converts to the plain function pointer SDL expects; the object
        // comes in through userdata, and 0 reports success.
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->record(low, high);
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index_, 0) << SDL_GetError();
    }
    ~VirtualPad() { detach(); }
    // Resetting the index makes a second call harmless: the destructor runs this again after a
    // test has unplugged the pad itself.
    void detach() {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

    std::vector<std::pair<Uint16, Uint16>> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits (up to a generous bound) until the motors have been told `count` things.
    bool waitForCalls(size_t count) {
        std::unique_lock lock(mutex_);
        // Returns the condition's value at the end, so running out of time gives false and not an
        // endless wait.
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return calls_.size() >= count; });
    }

  private:
    void record(Uint16 low, Uint16 high) {
        {
            std::lock_guard lock(mutex_);
            calls_.emplace_back(low, high);
        }
        // Notifies after the lock is released, so a woken waiter can take it at once.
        changed_.notify_all();
    }

    int index_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<Uint16, Uint16>> calls_;
};

TEST_F(VibrationTest, ControllerRumbleShakesAConnectedControllerAndStopsAfterTheDuration) {
    auto* rumble = Vibration::install(std::make_unique<ControllerRumble>());
    ASSERT_TRUE(rumble->available());
    VirtualPad pad;

    // One request should give two motor calls: the start with both strengths, and a stop with
    // zeros about 60 ms later.
    Vibration::vibrate(60);
    rumble->flush();
    EXPECT_EQ(rumble->controllersRumbled(), 1);
    ASSERT_TRUE(pad.waitForCalls(2)) << "the motors were never stopped";
    const auto calls = pad.calls();
    EXPECT_EQ(calls[0],
              std::make_pair(ControllerRumble::kLowFrequency, ControllerRumble::kHighFrequency));
    EXPECT_EQ(calls[1], std::make_pair(Uint16(0), Uint16(0)));
}

TEST_F(VibrationTest, ControllerRumbleWithoutControllersDoesNothing) {
    auto* rumble = Vibration::install(std::make_unique<ControllerRumble>());
    Vibration::vibrate(100);
    rumble->flush();
    EXPECT_EQ(rumble->controllersRumbled(), 0);
}

TEST_F(VibrationTest, ControllerRumbleForgetsAControllerThatWasUnplugged) {
    auto* rumble = Vibration::install(std::make_unique<ControllerRumble>());
    VirtualPad pad;
    // Five seconds, so the rumble is still running when the pad is pulled out.
    Vibration::vibrate(5000);
    rumble->flush();
    ASSERT_EQ(rumble->controllersRumbled(), 1);
    pad.detach();
    Vibration::vibrate(100);
    rumble->flush();
    // The count belongs to the latest request: it was 1 with the pad attached and must drop to 0,
    // not stay or add up.
    EXPECT_EQ(rumble->controllersRumbled(), 0);
}

TEST_F(VibrationTest, ANewRequestReplacesTheRunningRumble) {
    auto* rumble = Vibration::install(std::make_unique<ControllerRumble>());
    VirtualPad pad;
    // A whole minute, far beyond the 10 s that waitForCalls allows. A stop timed by this request
    // would come too late and fail the test.
    Vibration::vibrate(60000);
    rumble->flush();
    Vibration::vibrate(40);
    rumble->flush();
    // The second, short request sets when the motors stop: they do, long before a minute.
    // (SDL passes the repeated strengths of the second start on without a motor call.)
    ASSERT_TRUE(pad.waitForCalls(2));
    EXPECT_EQ(pad.calls().back(), std::make_pair(Uint16(0), Uint16(0)));
}

}  // namespace
