/*
 * Fetches the clock state from the current run's context.
 */
#include "platform/core/time.h"

#include "platform/core/run_context.h"

namespace engine {

Time::State& Time::state() {
    return RunContext::current().get<State>();
}

}  // namespace engine
