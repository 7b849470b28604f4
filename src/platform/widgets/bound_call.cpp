/*
 * Runs an operation named in a template by passing it to a function kept in the current
 * RunContext, and turns each way this can fail into one logged line.
 */
#include "platform/widgets/bound_call.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/run_context.h"
#include "platform/resources/field_reader.h"

namespace engine {
namespace {

// Installed by the program for its run.
struct Dispatcher {
    BoundCallDispatcher call;
};

BoundCallDispatcher& dispatcher() {
    return RunContext::current().get<Dispatcher>().call;
}

}  // namespace

void BoundCall::readFields(FieldReader& r) {
    r("target", target);
    r("call", call);
}

void setBoundCallDispatcher(BoundCallDispatcher d) {
    dispatcher() = std::move(d);
}

void invokeBoundCall(const BoundCall& bound, GameObject& owner) {
    GameObject* target = bound.target.id().isNone() ? &owner : bound.target.get();
    std::string problem;
    // The order matters: the target must exist before it is dereferenced, and calling an empty
    // std::function would throw, so both are tested before the dispatcher runs. An empty problem
    // afterwards means the call succeeded.
    if (!target)
        problem = "its target was destroyed";
    else if (!dispatcher())
        problem = "no dispatcher is installed (setBoundCallDispatcher)";
    else if (!dispatcher()(*target, bound.call))
        problem = "no component of '" + target->path() + "' has that operation";
    if (problem.empty()) return;
    std::string line = owner.path();
    line.append(": bound call '").append(bound.call).append("': ").append(problem);
    logError(line);
}

}  // namespace engine
