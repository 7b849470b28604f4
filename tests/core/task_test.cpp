/*
 * Checks coroutine tasks and asynchronous operations against an engine stepped frame by frame. A
 * test starts a task on the host component, advances frames, and reads what the task wrote through
 * references to the test's locals. startTask runs the body at once up to its first wait, and later
 * parts run inside eng.frame(), so the expectations between frames show which wait has ended.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/resources/resources.h"
#include "platform/task/async.h"
#include "platform/task/task.h"

using namespace engine;

namespace {

class Host : public Component {};

class TaskTest : public ::testing::Test {
  protected:
    // go and host are references into this engine's scene, so it must be declared before them.
    Engine eng;
    GameObject& go = eng.scene().createObject("Host");
    Host& host = go.addComponent<Host>();
};

Task waitThenMark(float seconds, uint64_t& frameOut) {
    co_await waitSeconds(seconds);
    frameOut = Time::frameCount();
}

TEST_F(TaskTest, HalfSecondAtThirtyFramesPerSecondResumesAfterFifteenFrames) {
    eng.frame();  // frame 1
    uint64_t resumedAt = 0;
    startTask(host, waitThenMark(0.5f, resumedAt));
    // At 1/30 s a frame, 0.5 s is 15 frames: these 14 reach frame 15 with the wait still pending,
    // and the next one ends it in frame 16.
    eng.runFrames(14);
    EXPECT_EQ(resumedAt, 0u);
    eng.frame();
    EXPECT_EQ(resumedAt, 16u) << "started in frame 1, resumed 15 frames later";
}

TEST_F(TaskTest, TimeScaleZeroPausesGameTimeWaits) {
    uint64_t resumedAt = 0;
    startTask(host, waitThenMark(0.1f, resumedAt));
    Time::setTimeScale(0);
    // Thirty frames are ten times the 0.1 s wait, yet add no game time at scale 0; the three
    // frames after the scale returns to 1 are enough to finish it.
    eng.runFrames(30);
    EXPECT_EQ(resumedAt, 0u);
    Time::setTimeScale(1);
    eng.runFrames(3);
    EXPECT_NE(resumedAt, 0u);
}

// The name is taken by value because the coroutine outlives the startTask call; a reference to the
// caller's temporary string would dangle after the first wait.
Task recordSteps(std::vector<std::string>& out, std::string name) {
    out.push_back(name + ".begin");
    co_await nextFrame();
    out.push_back(name + ".frame");
    co_await nextPhysicsStep();
    out.push_back(name + ".step");
    co_await endOfFrame();
    out.push_back(name + ".end");
}

TEST_F(TaskTest, PendingTasksResumeInStartOrderAtTheirPointsOfTheFrame) {
    std::vector<std::string> out;
    startTask(host, recordSteps(out, "a"));
    startTask(host, recordSteps(out, "b"));
    eng.frame();
    // Both begin entries were written by startTask itself. The physics wait begun in this frame is
    // met only in the next one.
    EXPECT_EQ(out, (std::vector<std::string>{"a.begin", "b.begin", "a.frame", "b.frame"}));
    out.clear();
    eng.frame();  // a 1/30 s frame holds one 0.02 s step (the accumulator carries the rest)
    EXPECT_EQ(out, (std::vector<std::string>{"a.step", "b.step", "a.end", "b.end"}));
}

Task child(int& counter) {
    ++counter;
    co_await nextFrame();
    ++counter;
}

Task parentTask(int& counter, bool& done) {
    co_await child(counter);
    co_await child(counter);
    done = true;
}

TEST_F(TaskTest, AwaitingAnotherTaskRunsItToItsEnd) {
    int counter = 0;
    bool done = false;
    startTask(host, parentTask(counter, done));
    EXPECT_EQ(counter, 1);
    eng.frame();
    // The frame ends the first child (2) and the second starts within the same frame (3), so
    // awaiting a finished task costs no extra frame.
    EXPECT_EQ(counter, 3);
    EXPECT_FALSE(done);
    eng.frame();
    EXPECT_EQ(counter, 4);
    EXPECT_TRUE(done);
}

// Its destructor runs when the coroutine's frame is released, which lets a test see that a stopped
// task gave up its locals.
struct Flag {
    bool* destroyed;
    ~Flag() { *destroyed = true; }
};

// The loop has no exit, so the flag can be set only by destroying the suspended task from outside.
Task forever(int& ticks, bool& destroyed) {
    Flag flag{&destroyed};
    for (;;) {
        co_await nextFrame();
        ++ticks;
    }
}

TEST_F(TaskTest, TaskStopsWithItsHostAndByHandle) {
    int ticks = 0;
    bool destroyed = false;
    startTask(host, forever(ticks, destroyed));
    eng.runFrames(2);
    EXPECT_EQ(ticks, 2);
    // Deactivating the host ends the task for good, so ticks stays at 2 through the next two
    // frames.
    go.setActive(false);
    go.setActive(true);  // reactivating does not bring it back
    eng.runFrames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(destroyed) << "the task's frame (and its locals) are gone";

    int ticks2 = 0;
    bool destroyed2 = false;
    const TaskHandle h = startTask(host, forever(ticks2, destroyed2));
    eng.frame();
    EXPECT_TRUE(isTaskRunning(h));
    // Stopping by handle releases the locals immediately, with no frame needed in between.
    stopTask(h);
    EXPECT_FALSE(isTaskRunning(h));
    EXPECT_TRUE(destroyed2);

    int ticks3 = 0;
    bool destroyed3 = false;
    startTask(host, forever(ticks3, destroyed3));
    eng.scene().destroy(go);
    eng.frame();
    EXPECT_TRUE(destroyed3);
}

TEST_F(TaskTest, TaskOnInactiveHostIsRefused) {
    go.setActive(false);
    int ticks = 0;
    bool destroyed = false;
    // A refused start returns a handle that tests false. The Flag local was never constructed, so
    // destroyed staying false shows that the body did not run, even after the host is active
    // again.
    EXPECT_FALSE(startTask(host, forever(ticks, destroyed)));
    go.setActive(true);
    eng.runFrames(2);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(destroyed) << "its body never began";
}

Task awaitOp(AsyncOp<int> op, int& out, uint64_t& frame) {
    out = co_await op;
    frame = Time::frameCount();
}

TEST_F(TaskTest, AsyncOperationCompletesOnALaterFrame) {
    eng.frame();
    // The first function produces 41 and the second adjusts it in place, so the awaiting task
    // receives 42, in frame 2 for an operation started in frame 1.
    AsyncOp<int> op = runAsync<int>([] { return 41; }, [](int& v) { ++v; });
    EXPECT_FALSE(op.isDone()) << "never in the frame that started it";
    int out = 0;
    uint64_t frame = 0;
    startTask(host, awaitOp(op, out, frame));
    eng.frame();
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(out, 42);
    EXPECT_EQ(frame, 2u);
}

TEST_F(TaskTest, AResourceLoadedAlreadyIsDoneAtOnceWhenAskedForAsynchronously) {
    const auto root =
        std::filesystem::temp_directory_path() / ("glimmet-async-" + std::to_string(::getpid()));
    // The process id in the directory name keeps test processes running at the same time apart.
    std::filesystem::create_directories(root);
    std::ofstream(root / "Note.txt") << "hello";
    Resources::setRoot(root);
    eng.frame();
    auto first = Resources::loadAsync<TextAsset>("Note");
    EXPECT_FALSE(first.isDone()) << "a file is read in the background";
    eng.frame();
    ASSERT_TRUE(first.isDone());
    auto again = Resources::loadAsync<TextAsset>("Note");
    ASSERT_TRUE(again.isDone());
    EXPECT_EQ(again.result(), first.result()) << "the same shared resource";
    // A missing one is never cached: it still goes through the background read.
    auto missing = Resources::loadAsync<TextAsset>("Missing");
    EXPECT_FALSE(missing.isDone());
    eng.frame();
    ASSERT_TRUE(missing.isDone());
    EXPECT_FALSE(missing.result());
    // The resource root is static and outlasts this test, so it is pointed elsewhere before the
    // directory is removed.
    Resources::setRoot("content/resources");
    std::filesystem::remove_all(root);
}

}  // namespace
