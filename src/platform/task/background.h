#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace engine {

// One piece of work for the background workers (see runInBackground). Its state moves once
// from queued to running to finished; the work is dropped as soon as it has run, so what it
// captured does not outlive it.
class BackgroundJob {
  public:
    explicit BackgroundJob(std::function<void()> work) : work_(std::move(work)) {}
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // True once the work has run (any thread may ask).
    bool finished() const { return state_.load(std::memory_order_acquire) == kFinished; }
    // Returns once the work has run. With runHere, work that no worker has taken yet runs on
    // the calling thread instead of waiting for a free worker (a wait for work queued behind
    // the caller's own then never blocks); without it the caller only blocks, so its thread
    // spends no time on the work.
    void wait(bool runHere = false);

    // Worker side: takes the job if nobody has (queued to running), then runs it.
    bool claim();
    void run();
    // After a fork: a job that was running in the parent's worker is queued again, since no
    // thread of the child runs it. The work must be safe to run from its start again (reads
    // and decoding into the job's own result are).
    void requeueAfterFork();

  private:
    static constexpr int kQueued = 0, kRunning = 1, kFinished = 2;
    std::function<void()> work_;
    std::atomic<int> state_{kQueued};
};

// Runs work on one of a few worker threads shared by the whole process, started on demand
// (at most four, fewer on small machines) and reused from then on, in place of a thread per
// piece of work. Jobs start in the order they were queued. The workers run to the end of the
// process; whoever queues work waits for it before what it touches goes away. A fork leaves
// the child with workers of its own (started again on demand) and every unfinished job.
std::shared_ptr<BackgroundJob> runInBackground(std::function<void()> work);

}  // namespace engine
