/*
 * Holds the run's started operations in a list until a per-frame pass publishes them; one
 * registered in frame 10 is published in frame 11 at the earliest.
 */
#include "platform/task/async.h"

#include <mutex>
#include <vector>

#include "platform/core/run_context.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// The operations started in this run and not yet published.
struct Pending {
    std::vector<std::shared_ptr<detail::AsyncStateBase>> list;
};

std::vector<std::shared_ptr<detail::AsyncStateBase>>& pending() {
    return RunContext::current().get<Pending>().list;
}

}  // namespace

namespace detail {
void registerAsync(std::shared_ptr<AsyncStateBase> state) {
    state->startFrame = Time::frameCount();
    pending().push_back(std::move(state));
}
}  // namespace detail

void AsyncPublisher::publishReady(bool waitForAll) {
    auto& list = pending();
    const uint64_t frame = Time::frameCount();
    // Index loop: a completion may start another operation.
    for (size_t i = 0; i < list.size(); ++i) {
        // A copy of the pointer, since a completion that starts another operation grows the list
        // and may move its elements.
        auto state = list[i];
        if (frame <= state->startFrame) continue;
        if (waitForAll) state->waitForWork();
        if (!state->workFinished()) continue;
        state->publish();
    }
    // Removal waits until the loop is over, so that indices stay valid while completions append.
    std::erase_if(list, [](const auto& s) { return s->published; });
}

size_t AsyncPublisher::pendingCount() {
    return pending().size();
}

void AsyncPublisher::discardAll() {
    for (auto& state : pending()) state->waitForWork();
    pending().clear();
}

}  // namespace engine
