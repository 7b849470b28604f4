/*
 * Delays a service's work on a service thread, then posts the closure it returns to the main
 * thread.
 */
#include "platform/sdk/sdk_latency.h"

#include <thread>

#include "platform/net/main_thread.h"
#include "platform/net/service_threads.h"

namespace engine {

void answerLater(std::function<std::function<void()>()> work) {
    ServiceThreads::run([work = std::move(work)](const std::atomic<bool>& stop) {
        const auto until = std::chrono::steady_clock::now() + kServiceLatency;
        // Waits in 10 ms slices so a stop is noticed early.
        while (!stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stop) return;
        MainThreadQueue::post(work());
    });
}

}  // namespace engine
