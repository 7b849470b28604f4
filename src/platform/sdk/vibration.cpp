#include "platform/sdk/vibration.h"

#include <thread>

#include <utility>

#include "platform/core/run_context.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// One lock for installing and calling, so a backend is never replaced under a caller on
// another thread (nor does the run end under it: RunContext::withActive).
std::mutex& serviceMutex() {
    static std::mutex m;
    return m;
}

// The run's backend; it goes with the run.
struct Installed {
    std::unique_ptr<VibrationBackend> backend;
};

// The running engine's backend, or null. Call with the service lock held, inside the run.
VibrationBackend* installedLocked(const RunContext* run) {
    const Installed* i = run ? run->find<Installed>() : nullptr;
    return i ? i->backend.get() : nullptr;
}

}  // namespace

void Vibration::vibrate(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    RunContext::withActive([milliseconds](const RunContext* run) {
        std::lock_guard lock(serviceMutex());
        if (VibrationBackend* b = installedLocked(run)) b->vibrate(milliseconds);
    });
}

void Vibration::setBackend(std::unique_ptr<VibrationBackend> backend) {
    Installed& slot = RunContext::current().get<Installed>();
    std::unique_ptr<VibrationBackend> old;
    {
        std::lock_guard lock(serviceMutex());
        old = std::exchange(slot.backend, std::move(backend));
    }
    // The old backend may join a thread of its own: outside the lock.
    old.reset();
}

VibrationBackend* Vibration::backend() {
    std::lock_guard lock(serviceMutex());
    return installedLocked(RunContext::active());
}

void RecordingVibration::vibrate(int64_t milliseconds) {
    // The game clock belongs to the thread that runs the frames (the one that made this
    // backend); a request from another thread cannot read it safely.
    const double time = std::this_thread::get_id() == owner_ ? Time::timePrecise() : -1;
    std::lock_guard lock(mutex_);
    requests_.push_back({milliseconds, time});
    if (requests_.size() > RECENT_LIMIT) requests_.pop_front();
    ++requestCount_;
}

std::vector<RecordingVibration::Request> RecordingVibration::requests() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

std::size_t RecordingVibration::requestCount() const {
    std::lock_guard lock(mutex_);
    return requestCount_;
}

void RecordingVibration::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    requestCount_ = 0;
}

}  // namespace engine
