/*
 * Turns vibration requests into rumble on the connected game controllers. vibrate() leaves the
 * duration in a single slot and wakes the worker; run() takes it, refreshes the open controllers,
 * starts the motors and stops them at a deadline. Two counters, requests made and requests
 * handled, let flush() wait for the worker. The mutex guards the slot and the counters and is
 * released around the SDL calls.
 */
#include "platform/sdk/controller_rumble.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace engine {

ControllerRumble::ControllerRumble() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        logWarning(std::string("vibration: no game-controller support (") + SDL_GetError() +
                   "); vibration is off");
        // With no thread started, available() stays false and later requests are ignored.
        return;
    }
    worker_ = std::thread([this] { run(); });
}

ControllerRumble::~ControllerRumble() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The worker closes its controllers before it ends, so the join has to come before the
    // subsystem quits.
    worker_.join();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ControllerRumble::vibrate(int64_t milliseconds) {
    if (!available()) return;
    {
        std::lock_guard lock(mutex_);
        // Overwrites a request not yet taken: 50 and then 200 before the worker wakes give one
        // rumble of 200 ms, though requested_ grows by 2.
        pending_ = milliseconds;
        ++requested_;
    }
    wake_.notify_all();
}

void ControllerRumble::flush() {
    std::unique_lock lock(mutex_);
    const uint64_t target = requested_;
    // At least, not equal: the worker may jump over the target when it serves several requests in
    // one go.
    served_.wait(lock, [&] { return handled_ >= target || !available(); });
}

int ControllerRumble::controllersRumbled() const {
    std::lock_guard lock(mutex_);
    return rumbled_;
}

void ControllerRumble::run() {
    using Clock = std::chrono::steady_clock;
    // When the running rumble ends (a plain value and a flag: GCC's -O3 misreads an optional
    // time point here as uninitialised).
    Clock::time_point stopAt{};
    bool rumbling = false;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pending_) {
            const int64_t ms = *std::exchange(pending_, std::nullopt);
            // Read with the slot, under the lock. A request made during the SDL calls below fills
            // the slot again and is not counted as handled by this round.
            const uint64_t taken = requested_;
            lock.unlock();
            refreshControllers();
            // SDL gets the duration too, as a backstop should this thread stop early.
            const auto sdlMs = uint32_t(std::min<int64_t>(ms, SDL_MAX_UINT32));
            const int reached = rumbleAll(kLowFrequency, kHighFrequency, sdlMs);
            stopAt = Clock::now() + std::chrono::milliseconds(ms);
            rumbling = true;
            lock.lock();
            handled_ = taken;
            rumbled_ = reached;
            served_.notify_all();
        } else if (rumbling) {
            // Any other wake-up goes round the loop and waits for the same deadline. If a request
            // is pending at the deadline, the motors are left running for it to replace.
            if (wake_.wait_until(lock, stopAt) == std::cv_status::timeout && !pending_) {
                lock.unlock();
                rumbleAll(0, 0, 0);
                lock.lock();
                rumbling = false;
            }
        } else {
            wake_.wait(lock);
        }
    }
    lock.unlock();
    rumbleAll(0, 0, 0);
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    controllers_.clear();
    // SDL keeps per-thread data (its error text) that it frees only for threads it made.
    SDL_TLSCleanup();
}

void ControllerRumble::refreshControllers() {
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if (SDL_GameControllerGetAttached(it->second)) {
            ++it;
        } else {
            SDL_GameControllerClose(it->second);
            it = controllers_.erase(it);
        }
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        // Device indexes shift as controllers come and go, so the map is keyed by instance id,
        // which stays the same while one is connected. A negative id is an SDL error.
        if (id < 0 || controllers_.count(id)) continue;
        if (SDL_GameController* controller = SDL_GameControllerOpen(i))
            controllers_[id] = controller;
    }
}

int ControllerRumble::rumbleAll(uint16_t low, uint16_t high, uint32_t milliseconds) {
    // A controller without motors refuses; that is not worth a log line per hit.
    int accepted = 0;
    for (auto& [id, controller] : controllers_)
        if (SDL_GameControllerRumble(controller, low, high, milliseconds) == 0) ++accepted;
    return accepted;
}

}  // namespace engine
