#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace engine::ads {

// A thread of its own that runs jobs when a clock it does not own reaches their due time.
// The clock is the main thread's: each frame publishes its unscaled time, and the worker
// runs every job due by then, in order of due time, then of posting. A job never runs on
// the posting thread, so code that posts from a frame never sees the job run inside it.
class ClockedWorker {
  public:
    ClockedWorker();
    // stop().
    ~ClockedWorker();
    ClockedWorker(const ClockedWorker&) = delete;
    ClockedWorker& operator=(const ClockedWorker&) = delete;

    // Runs `job` on the worker once the published clock reaches `due` (seconds). Any thread,
    // jobs included; dropped once stopped.
    void post(double due, std::function<void()> job);
    // The clock now reads `now` (it never goes back). Wakes the worker if a job became due.
    void publish(double now);
    // The latest published time.
    double now() const;
    // Blocks until every job due by the published time has run, jobs they posted for the
    // same time included. Not from a job.
    void settle();
    // In lockstep the worker runs jobs only while some thread is in settle(), never alongside
    // it: a caller that settles once per frame gets the same order of events on every run.
    void setLockstep(bool on);
    // Blocks until the job running now (if any) has returned; from a job it returns at once.
    // After it, state a job could read may be torn down if no new job can reach it.
    void waitForRunningJob();
    bool onWorkerThread() const { return std::this_thread::get_id() == worker_.get_id(); }
    // Joins the thread after the job running now and drops the jobs not yet run; later posts
    // are dropped too. Never from a job.
    void stop();

  private:
    struct Job {
        double due;
        uint64_t order;
        std::function<void()> run;
    };
    struct Later {
        bool operator()(const Job& a, const Job& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    void loop();
    bool dueLocked() const { return !jobs_.empty() && jobs_.top().due <= now_; }
    bool mayRunLocked() const { return dueLocked() && (!lockstep_ || settling_ > 0); }

    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the worker: a job may be due, or stop
    std::condition_variable settled_;  // settle(): nothing due and nothing running
    std::priority_queue<Job, std::vector<Job>, Later> jobs_;
    uint64_t posted_ = 0;
    double now_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    bool lockstep_ = false;
    int settling_ = 0;     // threads in settle()
    std::mutex runMutex_;  // held by the worker while a job runs
    std::thread worker_;
};

}  // namespace engine::ads
