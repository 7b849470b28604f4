#include "platform/sdk/vibration.h"

#include <utility>

#include "platform/core/time.h"

namespace engine {
namespace {

// One lock for installing and calling, so a backend is never destroyed under a caller.
std::mutex& serviceMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<VibrationBackend>& installed() {
    static std::unique_ptr<VibrationBackend> backend;
    return backend;
}

}  // namespace

void Vibration::vibrate(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    std::lock_guard lock(serviceMutex());
    if (installed()) installed()->vibrate(milliseconds);
}

void Vibration::setBackend(std::unique_ptr<VibrationBackend> backend) {
    std::unique_ptr<VibrationBackend> old;
    {
        std::lock_guard lock(serviceMutex());
        old = std::exchange(installed(), std::move(backend));
    }
    // The old backend may join a thread of its own: outside the lock.
    old.reset();
}

VibrationBackend* Vibration::backend() {
    std::lock_guard lock(serviceMutex());
    return installed().get();
}

void RecordingVibration::vibrate(int64_t milliseconds) {
    std::lock_guard lock(mutex_);
    requests_.push_back({milliseconds, Time::timePrecise()});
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
