#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sdk/vibration.h"

struct _SDL_GameController;

namespace engine {

// The desktop's vibration: rumbles every connected game controller through SDL's
// game-controller subsystem, and does nothing when none is connected. The SDL calls (finding
// and opening controllers, starting and stopping the motors) run on a worker thread of its
// own, so a request returns at once and never holds up a frame. Controllers plugged in while
// the game runs are found at the next request (the window's event pump tells SDL of them).
class ControllerRumble : public VibrationBackend {
  public:
    // Motor strengths of a request, out of 0xFFFF: the low-frequency (heavy) motor and the
    // high-frequency (light) one.
    static constexpr uint16_t kLowFrequency = 0xC000;
    static constexpr uint16_t kHighFrequency = 0x8000;

    // Starts SDL's game-controller subsystem; call on the main thread. Without it (SDL refused,
    // said in a warning line) every request is dropped.
    ControllerRumble();
    // Stops the motors, closes the controllers and the subsystem.
    ~ControllerRumble() override;
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    bool available() const { return worker_.joinable(); }

    // Rumbles for `milliseconds`, replacing a rumble still running; the motors stop when it
    // has passed.
    void vibrate(int64_t milliseconds) override;
    // Waits until every request made so far has reached the controllers.
    void flush();
    // Controllers whose motors took the latest request.
    int controllersRumbled() const;

  private:
    void run();
    void refreshControllers();
    // Returns how many controllers took it.
    int rumbleAll(uint16_t low, uint16_t high, uint32_t milliseconds);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable served_;
    std::optional<int64_t> pending_;  // the latest request not yet taken by the worker
    uint64_t requested_ = 0;          // requests made
    uint64_t handled_ = 0;            // requests that have reached the controllers
    int rumbled_ = 0;
    bool stopping_ = false;

    // Worker thread only: open controllers by joystick instance id.
    std::map<int32_t, _SDL_GameController*> controllers_;
    std::thread worker_;
};

}  // namespace engine
