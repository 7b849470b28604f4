#pragma once

#include "platform/storage/kv_store.h"

namespace engine {

// The store of this run, opened at start-up in the data directory; null when it could not be
// opened (the game then plays without saving, and said so in the log), and in every new run
// until one is set. The run does not own it: its owner keeps it open until the engine is gone.
KeyValueStore* sharedStore();
void setSharedStore(KeyValueStore* store);

}  // namespace engine
