#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// Where vibration requests end up: a game controller's motors, a test's record, nothing.
class VibrationBackend {
  public:
    virtual ~VibrationBackend() = default;
    // Starts a vibration of `milliseconds` (> 0) and returns at once; a request replaces one
    // that is still running. Called with the service's lock held, from the caller's thread.
    virtual void vibrate(int64_t milliseconds) = 0;
};

// The device's vibration service, shaped like a phone's: one call starts the motor for a
// while and returns at once, never waiting for the motor. Requests go to the backend the
// running engine has installed; with none (the start of every run, and between runs) they go
// nowhere. Any thread may call; installing is for the main thread, while an engine runs.
class Vibration {
  public:
    // Vibrates for `milliseconds`; a duration of zero or less is ignored.
    static void vibrate(int64_t milliseconds);

    // Installs the backend that takes the requests from now on (null: none) and returns it.
    // The run owns it and destroys it when it ends; the one installed before is destroyed.
    template <class B>
    static B* install(std::unique_ptr<B> backend) {
        B* raw = backend.get();
        setBackend(std::move(backend));
        return raw;
    }
    static void setBackend(std::unique_ptr<VibrationBackend> backend);
    // The installed backend, or null. Valid until the next install.
    static VibrationBackend* backend();
};

// Keeps the most recent requests with the game time each was made at, for tests and headless
// runs where there is nothing to shake; a run that plays for hours keeps a bounded record.
class RecordingVibration : public VibrationBackend {
  public:
    struct Request {
        int64_t milliseconds = 0;
        // Game seconds (Time::timePrecise) when it was requested; -1 for a request made on
        // another thread than the one that made the backend (the frames' thread).
        double time = 0;
    };

    static constexpr std::size_t RECENT_LIMIT = 256;

    void vibrate(int64_t milliseconds) override;
    // The most recent requests (at most RECENT_LIMIT), oldest first.
    std::vector<Request> requests() const;
    // Requests since the backend was made or cleared, also those that left the record.
    std::size_t requestCount() const;
    void clear();

  private:
    std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::deque<Request> requests_;
    std::size_t requestCount_ = 0;
};

}  // namespace engine
