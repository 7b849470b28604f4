/*
 * Thin calls into glibc's allocator that act on the whole process.
 */
#include "platform/core/process_memory.h"

#include <malloc.h>

namespace engine {

void limitHeapArenas(int arenas) {
    mallopt(M_ARENA_MAX, arenas);
}

void returnFreeHeapMemory() {
    malloc_trim(0);
}

}  // namespace engine
