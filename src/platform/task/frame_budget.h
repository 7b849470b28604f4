#pragma once

#include <chrono>
#include <cstdint>

#include "platform/core/time.h"

namespace engine {

// A share of each frame for work spread over frames (building object trees ahead). The work
// asks spent() before each of its parts and waits for the next frame while it is true:
//
//     while (budget.spent()) co_await nextFrame();
//     done = preparation.step();
//
// The share is counted from the first question in a frame, so all the work that asks the
// same budget takes about the share between them, one part at the least (whoever asks first
// goes ahead). Main thread only.
class FrameBudget {
  public:
    explicit FrameBudget(std::chrono::microseconds share) : share_(share) {}

    // True once this frame's share is used up; never at the first question of a frame.
    bool spent() {
        const Clock::time_point now = Clock::now();
        if (Time::frameCount() != frame_) {
            frame_ = Time::frameCount();
            start_ = now;
            return false;
        }
        return now - start_ >= share_;
    }

    // The budget every building-ahead of the game shares: a millisecond of each frame.
    static FrameBudget& buildingAhead() {
        static FrameBudget budget(std::chrono::microseconds(1000));
        return budget;
    }

  private:
    using Clock = std::chrono::steady_clock;
    std::chrono::microseconds share_;
    uint64_t frame_ = ~uint64_t(0);
    Clock::time_point start_{};
};

}  // namespace engine
