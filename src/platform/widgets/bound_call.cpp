#include "platform/widgets/bound_call.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/resources/field_reader.h"

namespace engine {
namespace {

BoundCallDispatcher& dispatcher() {
    static BoundCallDispatcher d;
    return d;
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
    if (!target) {
        logError("'" + owner.path() + "': the target of bound call '" + bound.call +
                 "' was destroyed");
        return;
    }
    if (!dispatcher()) {
        logError("'" + owner.path() + "': bound call '" + bound.call +
                 "' needs a dispatcher; install one with setBoundCallDispatcher");
        return;
    }
    if (!dispatcher()(*target, bound.call))
        logError("'" + owner.path() + "': no component of '" + target->path() +
                 "' has the operation '" + bound.call + "'");
}

}  // namespace engine
