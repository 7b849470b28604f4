#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace engine {

// How long the local services take to answer, as a phone SDK's round trip would.
inline constexpr std::chrono::milliseconds kServiceLatency{120};

// Runs work on a service thread after the service's latency, then hands its answer to the
// main thread: `answer` runs there at the input point of a later frame. Stops early (and
// answers nothing) when the run ends.
void answerLater(std::function<std::function<void()>()> work);

}  // namespace engine
