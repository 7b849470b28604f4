#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Work handed from service threads back to the main thread. Posted functions run on the main
// thread in the order they were posted, at the input point of the frame after they were
// posted (NetModule drains the queue there). Without a NetModule nothing runs.
class MainThreadQueue {
  public:
    // Any thread.
    static void post(std::function<void()> work);
    // Main thread: runs what was queued before the call (work posted meanwhile waits for the
    // next drain) and returns how many ran.
    static size_t drain();
    // Forgets everything queued (the end of a run).
    static void clear();
    static size_t pending();
};

}  // namespace engine
