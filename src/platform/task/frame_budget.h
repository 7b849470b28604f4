#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/run_context.h"
#include "platform/core/time.h"

namespace engine {

// A share of each frame for work spread over frames (building object trees ahead), counted
// in units of that work (objects built), not in time: how the work falls into frames is then
// the same on every run and machine, so a run plays the same whatever the load. The work asks
// spent() before each of its parts, waits for the next frame while it is true, and tells
// spend() what the part took:
//
//     while (budget.spent()) co_await nextFrame();
//     done = preparation.step();
//     budget.spend(units the step took);
//
// All the work that asks the same budget shares its units, one part a frame at the least
// (whoever asks first goes ahead). Main thread only.
class FrameBudget {
  public:
    explicit FrameBudget(size_t unitsPerFrame) : share_(unitsPerFrame) {}

    // True once this frame's units are used up; never at the first question of a frame.
    bool spent() {
        if (sync()) return false;
        return used_ >= share_;
    }
    void spend(size_t units) {
        sync();
        used_ += units;
    }

    // The budget every building-ahead of the game shares: about a millisecond of each frame
    // on the machines the game is measured on. One per run: frames count from zero in each
    // run, so a budget kept from an earlier run would find its frame already spent.
    static FrameBudget& buildingAhead() {
        struct Shared {
            FrameBudget budget{kObjectsPerFrame};
        };
        return RunContext::current().get<Shared>().budget;
    }
    static constexpr size_t kObjectsPerFrame = 64;

  private:
    // Starts the count again in a new frame; true when it did.
    bool sync() {
        if (Time::frameCount() == frame_) return false;
        frame_ = Time::frameCount();
        used_ = 0;
        return true;
    }

    size_t share_;
    size_t used_ = 0;
    uint64_t frame_ = ~uint64_t(0);
};

}  // namespace engine
