#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/task/background.h"
#include "platform/task/warm_up.h"

using namespace engine;

namespace {

// Holds workers inside their jobs until opened.
class Gate {
  public:
    void pass() { open_.wait(false); }
    void open() {
        open_ = true;
        open_.notify_all();
    }

  private:
    std::atomic<bool> open_{false};
};

TEST(BackgroundTest, JobsRunOnAFewReusedWorkersAndNeverOnTheWaiter) {
    std::mutex m;
    std::set<std::thread::id> threads;
    std::atomic<int> ran{0};
    std::vector<std::shared_ptr<BackgroundJob>> jobs;
    for (int i = 0; i < 64; ++i)
        jobs.push_back(runInBackground([&] {
            ++ran;
            std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
        }));
    for (const auto& job : jobs) job->wait();
    for (const auto& job : jobs) EXPECT_TRUE(job->finished());
    EXPECT_EQ(ran, 64);
    EXPECT_LE(threads.size(), 4u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// Every worker is held inside a job: a wait that may run the work itself does so at once,
// and a plain wait for a job queued behind them returns once a worker is free again.
TEST(BackgroundTest, AWaitThatMayRunTheWorkNeverWaitsForAFreeWorker) {
    Gate gate;
    std::vector<std::shared_ptr<BackgroundJob>> held;
    for (int i = 0; i < 8; ++i) held.push_back(runInBackground([&] { gate.pass(); }));
    std::thread::id ranOn;
    auto here = runInBackground([&] { ranOn = std::this_thread::get_id(); });
    here->wait(/*runHere=*/true);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    std::atomic<bool> later{false};
    auto queued = runInBackground([&] { later = true; });
    std::thread opener([&] { gate.open(); });
    queued->wait();
    EXPECT_TRUE(later);
    opener.join();
    for (const auto& job : held) job->wait();
}

TEST(BackgroundTest, AWarmUpRunsOnceAndIsDoneAfterItsFirstWait) {
    std::atomic<int> runs{0};
    {
        WarmUp ahead([&] { ++runs; });
        ahead.wait();  // not started: nothing to wait for
        EXPECT_EQ(runs, 0);
        ahead.start();
        ahead.start();
        ahead.wait();
        EXPECT_EQ(runs, 1);
    }
    std::atomic<bool> done{false};
    {
        WarmUp ahead([&] { done = true; });
        ahead.start();
    }  // the destructor waits
    EXPECT_TRUE(done);
}

// A forked child (the tests that play as another user do this) has no thread of the parent's
// workers: work queued in it still runs, and so does work the parent had queued or running.
TEST(BackgroundTest, AForkedChildRunsItsOwnWorkAndWhatWasUnfinished) {
    runInBackground([] {})->wait();  // the parent has workers
    Gate gate;
    std::atomic<int> parentJob{0};
    auto running = runInBackground([&] {
        ++parentJob;
        gate.pass();
    });
    while (parentJob == 0) std::this_thread::yield();
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        gate.open();  // the child's copy of the gate
        std::atomic<bool> own{false};
        runInBackground([&] { own = true; })->wait();
        running->wait();
        _exit(own && running->finished() && parentJob == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    gate.open();
    running->wait();
    EXPECT_EQ(parentJob, 1);
}

}  // namespace
