/*
 * Drives coroutines from fixed points of the frame. Starting a task moves its coroutine into an
 * entry and runs it to its first wait, which records on the innermost running entry what it waits
 * for and which coroutine to resume. Later passes pick the entries whose wait is over, check the
 * host and resume them. Destroying an entry frees the coroutine but only marks the entry finished;
 * it leaves the list once no task is on the stack.
 */
#include "platform/task/task_scheduler.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/task/async.h"

namespace engine {
namespace {

TaskScheduler* gCurrent = nullptr;

const bool kStandardModule = Engine::registerStandardModule(
    []() -> std::unique_ptr<EngineModule> { return std::make_unique<TaskScheduler>(); });

}  // namespace

struct TaskScheduler::Entry {
    uint64_t id = 0;
    Ref<Component> host;
    uint32_t hostDeactivations = 0;
    std::coroutine_handle<Task::promise_type> root;
    std::coroutine_handle<> resumeAt;  // innermost suspended coroutine of the chain
    detail::WaitRequest wait;
    uint64_t waitFrame = 0;       // frame in which the wait began
    uint64_t waitStep = 0;        // physics steps run when the wait began
    uint64_t waitEndOfFrame = 0;  // end-of-frame passes run when the wait began
    double resumeTime = 0;        // game time at which a seconds wait is over
    bool stopRequested = false;
    bool finished = false;
};

void Task::promise_type::unhandled_exception() noexcept {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        logError(std::string("task threw: ") + e.what());
    } catch (...) {
        logError("task threw a non-standard exception");
    }
    // Tasks are per-frame code: an exception escaping one is a programming error.
    std::terminate();
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

// Once start() has released the handle it is null here, so the coroutine frame outlives the Task
// that brought it.
Task::~Task() {
    if (handle_) handle_.destroy();
}

TaskScheduler::TaskScheduler() {
    assert(!gCurrent && "only one TaskScheduler (one Engine) may exist at a time");
    gCurrent = this;
}

TaskScheduler::~TaskScheduler() {
    // gCurrent is cleared last, so the destructors of task locals that run here can still call
    // stopTask().
    for (auto& e : entries_)
        if (!e->finished) destroyEntry(*e);
    AsyncPublisher::discardAll();
    gCurrent = nullptr;
}

void TaskScheduler::atFramePoint(FramePoint point) {
    switch (point) {
        case FramePoint::AfterPhysicsStep:
            return resumePhysicsStep();
        case FramePoint::AfterUpdate:
            // Publishing comes before the resume pass, so a task waiting for an operation sees it
            // done in this same frame. Headless runs block here until the work has finished.
            AsyncPublisher::publishReady(Engine::current().config().headless);
            return resumeFrame();
        case FramePoint::EndOfFrame:
            return resumeEndOfFrame();
        case FramePoint::AfterRemoval:
            return sweep();
    }
}

TaskScheduler& TaskScheduler::current() {
    assert(gCurrent && "no TaskScheduler: create an engine::Engine before starting tasks");
    return *gCurrent;
}

TaskHandle TaskScheduler::start(Component& host, Task task) {
    if (!task.valid()) return {};
    if (!host.gameObject().activeInHierarchy()) {
        logError("task not started: its host object '" + host.gameObject().path() +
                 "' is inactive");
        // The parameter still owns the coroutine, so returning destroys it before any of its body
        // has run.
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->host = &host;
    entry->hostDeactivations = host.gameObject().deactivations();
    entry->root = task.release();
    entry->resumeAt = entry->root;
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    const uint64_t id = e.id;
    resume(e);
    return isRunning(TaskHandle{id}) ? TaskHandle{id} : TaskHandle{};
}

void TaskScheduler::resume(Entry& e) {
    e.wait = {};
    // A stack, because the resumed task may start another one, which runs to its first wait before
    // this one continues.
    running_.push_back(&e);
    e.resumeAt.resume();
    running_.pop_back();
    // The root is asked, not resumeAt: a child that returns hands control to its parent, so only
    // the end of the root ends the task.
    if (e.root.done() || e.stopRequested) destroyEntry(e);
}

void TaskScheduler::destroyEntry(Entry& e) {
    if (e.finished) return;
    // Set before the coroutine is destroyed: a local's destructor may stop this same task, which
    // must then count as finished or its frame would be destroyed twice.
    e.finished = true;
    // The Task objects of awaited children live in their parents' frames, so destroying the root
    // takes the whole suspended chain with it.
    if (e.root) e.root.destroy();
    e.root = {};
}

void TaskScheduler::suspendRunning(std::coroutine_handle<> at, detail::WaitRequest request) {
    assert(!running_.empty() && "co_await on an engine wait outside a started task");
    Entry& e = *running_.back();
    e.resumeAt = at;
    // Passes compare these counts with later ones: a physics wait begun at step count 7 is over
    // once the count is 8, so the step it began in cannot satisfy it.
    e.waitFrame = Time::frameCount();
    e.waitStep = Time::physicsStepCount();
    e.waitEndOfFrame = endOfFramePasses_;
    if (request.kind == detail::WaitKind::Seconds)
        e.resumeTime = Time::timePrecise() + request.seconds;
    e.wait = std::move(request);
}

bool TaskScheduler::hostAlive(const Entry& e) const {
    const Component* host = e.host.get();
    if (!host) return false;
    const GameObject& go = host->gameObject();
    // Comparing the counts ends a task whose host was switched off and on again between two
    // checks, although the host looks active now.
    return go.activeInHierarchy() && go.deactivations() == e.hostDeactivations;
}

void TaskScheduler::stop(TaskHandle handle) {
    for (auto& e : entries_) {
        if (e->id != handle.id || e->finished) continue;
        // The whole stack is searched, since a task further down, in the middle of starting
        // another, cannot be destroyed either.
        if (std::find(running_.begin(), running_.end(), e.get()) != running_.end())
            e->stopRequested = true;  // it is on the stack: stop once it suspends
        else
            destroyEntry(*e);
        return;
    }
}

void TaskScheduler::stopAll(const Component& host) {
    for (auto& e : entries_)
        if (!e->finished && e->host.id() == host.id()) stop(TaskHandle{e->id});
}

bool TaskScheduler::isRunning(TaskHandle handle) const {
    for (const auto& e : entries_)
        if (e->id == handle.id) return !e->finished && !e->stopRequested;
    return false;
}

size_t TaskScheduler::runningCount() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [](const auto& e) { return !e->finished && !e->stopRequested; }));
}

template <class Ready>
void TaskScheduler::resumeWhere(Ready&& ready) {
    // Tasks started during the pass are appended and wait for a later pass.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.finished || e.stopRequested || e.wait.kind == detail::WaitKind::None) continue;
        if (!ready(e)) continue;
        if (!hostAlive(e)) {
            destroyEntry(e);
            continue;
        }
        resume(e);
    }
    removeFinished();
}

void TaskScheduler::resumePhysicsStep() {
    const uint64_t steps = Time::physicsStepCount();
    resumeWhere([steps](const Entry& e) {
        return e.wait.kind == detail::WaitKind::PhysicsStep && steps > e.waitStep;
    });
}

void TaskScheduler::resumeFrame() {
    const uint64_t frame = Time::frameCount();
    const double now = Time::timePrecise();
    resumeWhere([frame, now](Entry& e) {
        // Applies to each kind of wait below: even waitSeconds(0) begun in frame 20 resumes in
        // frame 21 at the earliest.
        if (frame <= e.waitFrame) return false;
        switch (e.wait.kind) {
            case detail::WaitKind::Frame:
                return true;
            // A small tolerance so that 15 frames of 1/30 s make exactly 0.5 s.
            case detail::WaitKind::Seconds:
                return now + 1e-6 >= e.resumeTime;
            case detail::WaitKind::Until:
                return e.wait.condition && e.wait.condition();
            default:
                return false;
        }
    });
}

void TaskScheduler::resumeEndOfFrame() {
    // Counted up before the pass. A wait begun earlier in the frame recorded 4 and resumes in pass
    // 5; one begun during pass 5 records 5 and stays until pass 6.
    const uint64_t pass = ++endOfFramePasses_;
    resumeWhere([pass](const Entry& e) {
        return e.wait.kind == detail::WaitKind::EndOfFrame && e.waitEndOfFrame < pass;
    });
}

void TaskScheduler::sweep() {
    for (auto& e : entries_)
        if (!e->finished && !hostAlive(*e)) destroyEntry(*e);
    removeFinished();
}

void TaskScheduler::removeFinished() {
    if (!running_.empty()) return;  // entries on the stack must stay put
    std::erase_if(entries_, [](const auto& e) { return e->finished; });
}

namespace detail {
// Lets awaiters suspend without knowing the scheduler; the wait goes to the task on top of the
// stack, whichever coroutine of its chain suspended.
void suspendCurrent(std::coroutine_handle<> at, WaitRequest request) {
    TaskScheduler::current().suspendRunning(at, std::move(request));
}
}  // namespace detail

TaskHandle startTask(Component& host, Task task) {
    return TaskScheduler::current().start(host, std::move(task));
}
void stopTask(TaskHandle handle) {
    TaskScheduler::current().stop(handle);
}
void stopTasks(const Component& host) {
    TaskScheduler::current().stopAll(host);
}
bool isTaskRunning(TaskHandle handle) {
    return TaskScheduler::current().isRunning(handle);
}

}  // namespace engine
