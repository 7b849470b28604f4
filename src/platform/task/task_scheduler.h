#pragma once

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/task/task.h"

namespace engine {

// Runs the started tasks. Each resume pass walks the tasks in the order they were started,
// and a task that waits again during a pass is not resumed again in that pass.
// A standard engine module: every engine has one, and the free functions of task.h use it.
// At FramePoint::AfterUpdate it first publishes finished asynchronous operations.
class TaskScheduler final : public EngineModule {
  public:
    TaskScheduler();
    ~TaskScheduler() override;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The engine's scheduler. Asserts that an engine exists.
    static TaskScheduler& current();

    TaskHandle start(Component& host, Task task);
    void stop(TaskHandle handle);
    void stopAll(const Component& host);
    bool isRunning(TaskHandle handle) const;
    size_t runningCount() const;

    void atFramePoint(FramePoint point) override;
    // Resume passes, run at the frame points.
    void resumePhysicsStep();
    void resumeFrame();
    void resumeEndOfFrame();
    // Drops tasks whose host was destroyed or deactivated since they were started.
    void sweep();

    void suspendRunning(std::coroutine_handle<> at, detail::WaitRequest request);

  private:
    struct Entry;
    template <class Ready>
    void resumeWhere(Ready&& ready);
    void resume(Entry& e);
    bool hostAlive(const Entry& e) const;
    void destroyEntry(Entry& e);
    void removeFinished();

    std::vector<std::unique_ptr<Entry>> entries_;  // in start order
    std::vector<Entry*> running_;                  // nested: a task may start another
    uint64_t nextId_ = 1;
    uint64_t endOfFramePasses_ = 0;
};

}  // namespace engine
