#pragma once

#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/core/engine.h"

namespace engine {

// The game's sound as a whole.
class Audio {
  public:
    // Pauses or resumes all of the game's sound at once (while an advert is on screen),
    // independent of any channel's mute.
    static void setPaused(bool paused);
    static bool paused();
    // The backend of the running audio module, or null.
    static AudioBackend* backend();
};

// Owns the audio backend and advances it at the end of each frame.
class AudioModule : public EngineModule {
  public:
    explicit AudioModule(std::unique_ptr<AudioBackend> backend);
    ~AudioModule() override;
    AudioBackend& backend() { return *backend_; }
    void endFrame() override;

  private:
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace engine
