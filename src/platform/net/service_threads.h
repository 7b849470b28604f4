#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace engine {

// Threads of the outside services (downloads, uploads, SDK latency, child processes). Each
// job gets a stop flag that is raised when the run ends; long jobs check it and return early.
// stopAll() raises it and joins every thread, so nothing outlives the run.
class ServiceThreads {
  public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    // Any thread. Starts the job on a thread of its own.
    static void run(Job job);
    // Raises every stop flag and waits for all jobs; new jobs may start again afterwards.
    static void stopAll();
    // Jobs that have not returned yet.
    static size_t running();
};

}  // namespace engine
