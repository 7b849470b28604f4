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

// How much of the program's code stays resident.

// Unmaps the code pages of the program and its libraries (those read from their files and
// never written); the ones still in use are mapped again from the page cache on their next
// use. After start-up, this leaves resident only the code the run goes on running: a GL
// driver's shader compiler alone runs tens of megabytes of code once, while it starts.
void unmapCodePages();

}  // namespace engine
