#pragma once

namespace engine {

// How the C heap of the process keeps memory (glibc's allocator).

// Caps the heap's arenas. Every thread that allocates while another holds the main arena
// gets one of its own (loaders, the GL driver's rasteriser threads), and each keeps what was
// freed in it; with few, freed memory is reused across threads.
void limitHeapArenas(int arenas);

// Hands the heap's free pages back to the system (after a burst of temporary allocations,
// such as loading, that will not come again).
void returnFreeHeapMemory();

}  // namespace engine
