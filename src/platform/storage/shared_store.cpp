/*
 * Keeps the store pointer in the active run's context; the getter yields null both when no run is
 * active and when none was set.
 */
#include "platform/storage/shared_store.h"

#include "platform/core/run_context.h"

namespace engine {
namespace {

struct SharedStore {
    KeyValueStore* store = nullptr;
};

}  // namespace

KeyValueStore* sharedStore() {
    const RunContext* run = RunContext::active();
    const SharedStore* s = run ? run->find<SharedStore>() : nullptr;
    return s ? s->store : nullptr;
}

void setSharedStore(KeyValueStore* store) {
    RunContext::current().get<SharedStore>().store = store;
}

}  // namespace engine
