/*
 * Runs posted jobs one at a time on its own thread, timed by a clock that moves only through
 * publish(). mutex_ guards the queue, the clock and the flags and is free while a job runs, so a
 * job may post more. runMutex_ is held for the job itself, which lets other threads wait for its
 * end.
 */
#include "platform/sdk/ads/clocked_worker.h"

#include <utility>

namespace engine::ads {

ClockedWorker::ClockedWorker() : worker_([this] { loop(); }) {}

ClockedWorker::~ClockedWorker() {
    stop();
}

// Lets a running job finish and drops the rest, due or not. A job must not call it, as the thread
// would join itself.
void ClockedWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // What the dropped jobs hold is released outside the lock: it may post again.
    decltype(jobs_) dropped;
    {
        std::lock_guard lock(mutex_);
        std::swap(dropped, jobs_);
    }
}

void ClockedWorker::post(double due, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push({due, posted_++, std::move(job)});
    }
    wake_.notify_all();
}

void ClockedWorker::publish(double now) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        // The clock never goes back: publishing 3 after 5 leaves 5.
        if (now > now_) now_ = now;
        // Every frame publishes: the worker is woken only when that made a job runnable.
        wake = mayRunLocked();
    }
    if (wake) wake_.notify_all();
}

double ClockedWorker::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ClockedWorker::settle() {
    std::unique_lock lock(mutex_);
    ++settling_;
    if (dueLocked()) wake_.notify_all();
    // running_ is tested because a job at work has already left the queue. A job must not call
    // settle(), since it would wait for itself.
    settled_.wait(lock, [this] { return stopping_ || (!dueLocked() && !running_); });
    --settling_;
}

void ClockedWorker::setLockstep(bool on) {
    {
        std::lock_guard lock(mutex_);
        lockstep_ = on;
    }
    wake_.notify_all();
}

void ClockedWorker::waitForRunningJob() {
    // A job that waited here would wait for its own end.
    if (onWorkerThread()) return;
    std::lock_guard wait(runMutex_);
}

void ClockedWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || mayRunLocked(); });
        if (stopping_) break;
        Job job = jobs_.top();
        jobs_.pop();
        // Set before the lock is released, so that settle() cannot miss a job that was just taken.
        running_ = true;
        lock.unlock();
        {
            std::lock_guard run(runMutex_);
            job.run();
            job.run = nullptr;  // what the job holds goes before the next one starts
        }
        lock.lock();
        running_ = false;
        settled_.notify_all();
    }
    // stop() notifies only wake_, so threads waiting in settle() are released here.
    running_ = false;
    settled_.notify_all();
}

}  // namespace engine::ads
