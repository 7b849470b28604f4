#include "platform/task/background.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

bool BackgroundJob::claim() {
    int queued = kQueued;
    return state_.compare_exchange_strong(queued, kRunning, std::memory_order_acq_rel);
}

void BackgroundJob::run() {
    work_();
    work_ = nullptr;  // what the work captured goes before anyone is told it has run
    state_.store(kFinished, std::memory_order_release);
    state_.notify_all();
}

void BackgroundJob::wait(bool runHere) {
    if (runHere && claim()) return run();
    for (int s = state_.load(std::memory_order_acquire); s != kFinished;
         s = state_.load(std::memory_order_acquire))
        state_.wait(s, std::memory_order_acquire);
}

void BackgroundJob::requeueAfterFork() {
    int running = kRunning;
    state_.compare_exchange_strong(running, kQueued, std::memory_order_acq_rel);
}

namespace {

class WorkerPool {
  public:
    static WorkerPool& shared() {
        // Never destroyed: workers may still wait for work while the process ends.
        static WorkerPool* pool = [] {
            auto* p = new WorkerPool;
            pthread_atfork([] { shared().mutex_->lock(); }, [] { shared().mutex_->unlock(); },
                           [] { shared().restartInChild(); });
            return p;
        }();
        return *pool;
    }

    void post(std::shared_ptr<BackgroundJob> job) {
        std::lock_guard lock(*mutex_);
        queue_.push_back(std::move(job));
        if (idle_ == 0 && workers_ < maxWorkers()) {
            ++workers_;
            std::thread([this] { workLoop(); }).detach();
        }
        wake_->notify_one();
    }

  private:
    static int maxWorkers() {
        const int cores = int(std::thread::hardware_concurrency());
        return std::clamp(cores - 1, 1, 4);
    }

    void workLoop() {
        std::unique_lock lock(*mutex_);
        for (;;) {
            ++idle_;
            wake_->wait(lock, [this] { return !queue_.empty(); });
            --idle_;
            std::shared_ptr<BackgroundJob> job = std::move(queue_.front());
            queue_.pop_front();
            if (!job->claim()) continue;  // a waiter ran it
            running_.push_back(job);
            lock.unlock();
            job->run();
            lock.lock();
            std::erase(running_, job);
        }
    }

    // In a forked child only the forking thread exists: the lock the prepare step took is
    // its own, the condition variable may count waiters that are gone, and the jobs the
    // parent's workers were running must run again here.
    void restartInChild() {
        abandoned_.push_back(std::move(wake_));  // never destroyed: its waiters are gone
        wake_ = std::make_unique<std::condition_variable>();
        for (const auto& job : running_) {
            job->requeueAfterFork();
            queue_.push_front(job);
        }
        running_.clear();
        workers_ = 0;
        idle_ = 0;
        mutex_->unlock();
        if (!queue_.empty()) {
            std::lock_guard lock(*mutex_);
            workers_ = 1;
            std::thread([this] { workLoop(); }).detach();
        }
    }

    std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
    std::unique_ptr<std::condition_variable> wake_ = std::make_unique<std::condition_variable>();
    std::deque<std::shared_ptr<BackgroundJob>> queue_;
    std::vector<std::shared_ptr<BackgroundJob>> running_;
    std::vector<std::unique_ptr<std::condition_variable>> abandoned_;
    int workers_ = 0;
    int idle_ = 0;
};

}  // namespace

std::shared_ptr<BackgroundJob> runInBackground(std::function<void()> work) {
    auto job = std::make_shared<BackgroundJob>(std::move(work));
    WorkerPool::shared().post(job);
    return job;
}

}  // namespace engine
