#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/task/background.h"

namespace engine {

// Work that may be done ahead on a background worker (reading a system table behind the
// start-up) and is waited for wherever its result is first needed. The work never outlives
// the first wait, nor the object: a wait for work no worker has taken yet runs it at once on
// the waiting thread, and the destructor waits.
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
        if (!job_) job_ = runInBackground(work_);
    }
    // Returns once the work started ahead (if any) is done.
    void wait() {
        std::shared_ptr<BackgroundJob> job;
        {
            std::lock_guard lock(mutex_);
            job = job_;
        }
        if (job) job->wait(/*runHere=*/true);
    }

  private:
    std::function<void()> work_;
    std::mutex mutex_;
    std::shared_ptr<BackgroundJob> job_;
};

}  // namespace engine
