#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
// Numbers the kinds of run state once per process; a kind keeps its number for good.
size_t newRunSlotIndex();
template <class T>
size_t runSlotIndex() {
    static const size_t index = newRunSlotIndex();
    return index;
}
}  // namespace detail

// The state of one run of the engine: what would otherwise be process-wide statics (clocks,
// input, device settings, screen size, active lists, installed backends, the shared store,
// the game's shared instances). Each Engine makes a fresh context when it is created and
// destroys it last, so an engine never sees what an earlier one left behind.
//
// State lives in slots, one per kind: a type (get<T>) or a class-wide PerRun value. A slot is
// made on first use and destroyed with the run, newest first, after the scene and the
// modules, once no engine is current: a slot's destructor must not reach for the run. Finding
// a slot is safe from any thread while the run lasts; what a slot holds keeps its own
// threading contract (most are main thread only).
class RunContext {
  public:
    static constexpr size_t kMaxSlots = 256;

    RunContext() = default;
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // The context of the running engine. Asserts that an engine exists. Main thread.
    static RunContext& current();
    // The context of the running engine, or null when none runs. Main thread.
    static RunContext* active();
    // Calls f with the running engine's context, or null when none runs, from any thread: the
    // run does not end while f runs. f must not make or destroy an engine.
    template <class F>
    static decltype(auto) withActive(F&& f) {
        std::shared_lock lock(runLock());
        return f(active());
    }

    // The slot of type T, value-initialised on first use in this run.
    template <class T>
    T& get() {
        return slot<T>(detail::runSlotIndex<T>(), [] { return std::make_unique<T>(); });
    }
    // The slot of type T if this run has made it, else null; never makes one.
    template <class T>
    T* find() const {
        return findSlot<T>(detail::runSlotIndex<T>());
    }

    // The slot numbered `index`, made by `make` (returning std::unique_ptr<T>) on first use.
    template <class T, class Make>
    T& slot(size_t index, Make&& make) {
        if (T* found = findSlot<T>(index)) return *found;
        std::unique_ptr<T> made = make();
        return *static_cast<T*>(
            install(index, made.release(), [](void* p) { delete static_cast<T*>(p); }));
    }
    // The slot numbered `index` if this run has made it, else null.
    template <class T>
    T* findSlot(size_t index) const {
        return static_cast<T*>(slots_[index].load(std::memory_order_acquire));
    }

  private:
    friend class Engine;
    // Held shared by withActive; the engine takes it exclusively to start or end its run.
    static std::shared_mutex& runLock();

    using Destroy = void (*)(void*);
    // Stores a freshly made slot, or destroys it when another thread stored one first.
    void* install(size_t index, void* made, Destroy destroy);

    struct Made {
        size_t index;
        void* object;
        Destroy destroy;
    };
    std::array<std::atomic<void*>, kMaxSlots> slots_{};
    std::mutex mutex_;        // guards making and destroying slots
    std::vector<Made> made_;  // oldest first
};

// A class-wide value that belongs to the run: every run starts from the initial value, and
// what one run sets never reaches the next. Outside a run it reads as the initial value.
// Declare it static (a class member or a function's local), like the static it stands for.
template <class T>
class PerRun {
  public:
    PerRun() = default;
    explicit PerRun(T initial) : initial_(std::move(initial)) {}
    PerRun(const PerRun&) = delete;
    PerRun& operator=(const PerRun&) = delete;

    // This run's value. Asserts that an engine exists.
    T& get() {
        return RunContext::current().slot<T>(index_, [this] { return makeInitial(); });
    }
    // This run's value, or the initial one when no engine runs or the run never set it. Any
    // thread.
    T value() const {
        return RunContext::withActive([this](const RunContext* run) -> T {
            if (const T* v = run ? run->findSlot<T>(index_) : nullptr) return *v;
            return initial_ ? *initial_ : T{};
        });
    }
    operator T() const { return value(); }
    PerRun& operator=(T v) {
        get() = std::move(v);
        return *this;
    }

  private:
    std::unique_ptr<T> makeInitial() const {
        if constexpr (std::is_copy_constructible_v<T>)
            if (initial_) return std::make_unique<T>(*initial_);
        return std::make_unique<T>();
    }

    size_t index_ = detail::newRunSlotIndex();
    std::optional<T> initial_;
};

}  // namespace engine
