#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/task/background.h"
#include "platform/task/task.h"

namespace engine {

namespace detail {
// Type-erased part of an asynchronous operation, published by the engine on the main thread.
struct AsyncStateBase {
    virtual ~AsyncStateBase() = default;
    // True once the background work has finished (any thread may ask).
    virtual bool workFinished() const = 0;
    // Blocks until the background work has finished.
    virtual void waitForWork() = 0;
    // Runs the main-thread completion and makes the result visible.
    virtual void publish() = 0;
    uint64_t startFrame = 0;
    bool published = false;
};
void registerAsync(std::shared_ptr<AsyncStateBase> state);
}  // namespace detail

// An operation whose work runs off the main thread (file reads, downloads) and whose result
// becomes visible on the main thread in a later frame, just before the tasks of that frame
// resume. Headless runs publish on the very next frame, so play is reproducible.
template <class T>
class AsyncOp {
  public:
    AsyncOp() = default;

    bool valid() const { return bool(state_); }
    bool isDone() const { return state_ && state_->published; }
    float progress() const { return isDone() ? 1.0f : 0.0f; }
    // Only once isDone().
    T& result() const { return *state_->value; }

    // co_await op: waits until the result is visible, then yields it.
    bool await_ready() const { return isDone(); }
    void await_suspend(std::coroutine_handle<> h) const {
        auto state = state_;
        detail::suspendCurrent(h,
                               {detail::WaitKind::Until, 0, [state] { return state->published; }});
    }
    T& await_resume() const { return result(); }

    template <class U>
    friend AsyncOp<U> runAsync(std::function<U()> work, std::function<void(U&)> onMainThread);
    template <class U>
    friend AsyncOp<U> readyAsync(U value);

  private:
    struct State final : detail::AsyncStateBase {
        std::shared_ptr<BackgroundJob> job;  // null once done from the start
        std::optional<T> produced;           // the work's result, or
        std::exception_ptr failure;          // what it threw (thrown again at publishing)
        std::optional<T> value;
        std::function<void(T&)> finish;
        bool workFinished() const override { return !job || job->finished(); }
        void waitForWork() override {
            if (job) job->wait();
        }
        void publish() override {
            if (failure) std::rethrow_exception(failure);
            value.emplace(std::move(*produced));
            if (finish) finish(*value);
            published = true;
        }
    };
    std::shared_ptr<State> state_;
};

// Runs work on a background worker (see runInBackground); onMainThread (optional) then runs
// on the main thread to turn the work's result into the final one (for example decoding into
// engine objects).
template <class T>
AsyncOp<T> runAsync(std::function<T()> work, std::function<void(T&)> onMainThread = {}) {
    AsyncOp<T> op;
    auto state = std::make_shared<typename AsyncOp<T>::State>();
    state->finish = std::move(onMainThread);
    // The job holds the state only until it has run (the work is dropped then).
    state->job = runInBackground([state, work = std::move(work)] {
        try {
            state->produced.emplace(work());
        } catch (...) {
            state->failure = std::current_exception();
        }
    });
    op.state_ = state;
    detail::registerAsync(state);
    return op;
}

// An operation done from the start, with its result at hand (a resource already loaded):
// isDone() at once, and nothing runs in the background.
template <class T>
AsyncOp<T> readyAsync(T value) {
    AsyncOp<T> op;
    auto state = std::make_shared<typename AsyncOp<T>::State>();
    state->value.emplace(std::move(value));
    state->published = true;
    op.state_ = state;
    return op;
}

// Publishes finished operations; called by the engine once per frame before tasks resume.
class AsyncPublisher {
  public:
    static void publishReady(bool waitForAll);
    static size_t pendingCount();
    // Waits for all background work and forgets it unpublished (engine shutdown).
    static void discardAll();
};

}  // namespace engine
