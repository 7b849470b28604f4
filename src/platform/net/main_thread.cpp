/*
 * Keeps one process-wide list of functions, guarded by a mutex, that threads append to and drain
 * runs as a batch.
 */
#include "platform/net/main_thread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

}  // namespace

void MainThreadQueue::post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(queueMutex());
    queue().push_back(std::move(work));
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(queueMutex());
        // Swapped out so the work runs without the lock; a function that posts again would
        // otherwise deadlock.
        now.swap(queue());
    }
    for (auto& work : now) work();
    return now.size();
}

void MainThreadQueue::clear() {
    // Declared before the lock, so the dropped functions are destroyed after it is released.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(queueMutex());
    dropped.swap(queue());
}

size_t MainThreadQueue::pending() {
    std::lock_guard lock(queueMutex());
    return queue().size();
}

}  // namespace engine
