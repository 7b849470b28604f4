#include "platform/storage/shared_store.h"

namespace engine {
namespace {
KeyValueStore* gStore = nullptr;
}

KeyValueStore* sharedStore() {
    return gStore;
}
void setSharedStore(KeyValueStore* store) {
    gStore = store;
}

}  // namespace engine
