#pragma once

#include "platform/core/engine.h"

namespace engine {

// The outside services' part of the frame: at the input point of each frame it runs the work
// that service threads handed back (MainThreadQueue), so their callbacks and finished
// downloads reach the game on the main thread, before any per-frame hook. When the run ends
// it stops every service thread (downloads are aborted) and forgets what is still queued.
// Every engine makes one (a standard module).
class NetModule : public EngineModule {
  public:
    NetModule();
    ~NetModule() override;
    NetModule(const NetModule&) = delete;
    NetModule& operator=(const NetModule&) = delete;

    void beginFrame() override;
};

}  // namespace engine
