#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;

// A resumable routine on C++20 coroutines. A Task does nothing until it is started on a host
// component with startTask() or awaited by another task:
//
//     Task GameManager::sectionChange() {
//         co_await waitSeconds(0.5f);   // game time
//         co_await nextPhysicsStep();
//         co_await loadStage();         // another task, run to its end
//     }
//     startTask(*this, sectionChange());
//
// A started task runs at once up to its first wait. It stops (its frame is destroyed, locals
// run their destructors) when it returns, when stopTask() is called on its handle, or once its
// host component is destroyed or the host's object leaves the active hierarchy: from the next
// resume point or end of frame on, it never resumes again.
class [[nodiscard]] Task {
  public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the awaiting parent task, if any

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().continuation;
                return parent ? parent : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept;
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    ~Task();

    bool valid() const { return bool(handle_); }

    // Awaiting a task runs it as part of this one; the awaiter continues after it returns.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const noexcept {}

  private:
    friend class TaskScheduler;
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

    std::coroutine_handle<promise_type> handle_;
};

// Identifies one started task. Default-constructed handles name no task.
struct TaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TaskHandle, TaskHandle) = default;
};

// Starts a task on its host. Refused (with an error line) when the host's object is not
// active in the hierarchy. Returns the handle of the started task (none if it was refused or
// already finished during its first run).
TaskHandle startTask(Component& host, Task task);
void stopTask(TaskHandle handle);
// Stops every task started on this host.
void stopTasks(const Component& host);
bool isTaskRunning(TaskHandle handle);

// What a task can wait for. Each resumes at the point of the frame given in engine.h.
struct WaitPhysicsStep {};
struct WaitSeconds {
    float seconds;
};
struct WaitFrame {};
struct WaitEndOfFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

namespace detail {
enum class WaitKind { None, PhysicsStep, Seconds, Frame, EndOfFrame, Until };
struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> condition;
};
// Records the wait of the task that is running now and where to resume it.
void suspendCurrent(std::coroutine_handle<> at, WaitRequest request);

template <class Wait>
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { suspendCurrent(h, std::move(request)); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// After the next physics step and its contact notifications.
inline auto nextPhysicsStep() {
    return detail::WaitAwaiter<WaitPhysicsStep>{{detail::WaitKind::PhysicsStep, 0, {}}};
}
// Once this many seconds of game time have passed (never in the same frame).
inline auto waitSeconds(float seconds) {
    return detail::WaitAwaiter<WaitSeconds>{{detail::WaitKind::Seconds, seconds, {}}};
}
// In the next frame, after the per-frame hooks.
inline auto nextFrame() {
    return detail::WaitAwaiter<WaitFrame>{{detail::WaitKind::Frame, 0, {}}};
}
// At the end of the current frame, after rendering (or the next one, if already there).
inline auto endOfFrame() {
    return detail::WaitAwaiter<WaitEndOfFrame>{{detail::WaitKind::EndOfFrame, 0, {}}};
}
// In the first frame (from the next one on) in which the condition holds; checked after the
// per-frame hooks.
inline auto waitUntil(std::function<bool()> condition) {
    return detail::WaitAwaiter<WaitUntil>{{detail::WaitKind::Until, 0, std::move(condition)}};
}

}  // namespace engine
