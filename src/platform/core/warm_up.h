#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

// Work that may be done ahead on a background thread (reading a system table behind the
// start-up) and is waited for wherever its result is first needed. The thread never outlives
// the first wait, nor the object (it is joined, not left running into the end of the process).
class WarmUp {
  public:
    explicit WarmUp(std::function<void()> work) : work_(std::move(work)) {}
    ~WarmUp() { wait(); }
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Starts the work unless it was started before. The work itself must be safe to repeat
    // or to find done (a static being made is: a caller that comes first makes it).
    void start() {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
        thread_ = std::thread(work_);
    }
    // Returns once the work started ahead (if any) is done.
    void wait() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::function<void()> work_;
    std::mutex mutex_;
    std::thread thread_;
    bool started_ = false;
};

}  // namespace engine
