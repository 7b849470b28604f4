#pragma once

#include <memory>

#include "platform/core/engine.h"
#include "platform/render/render_backend.h"

namespace engine {

// Draws each frame at the rendering point of the frame: the light's shadow map, every
// enabled camera in depth order (each followed by the image effects on its object), then
// the overlay drawers (the UI) over the screen, then presents. The backend decides whether
// anything reaches a GPU; the planning above it is the same for all.
class RenderModule : public EngineModule {
  public:
    explicit RenderModule(std::unique_ptr<RenderBackend> backend);
    ~RenderModule() override;

    RenderBackend& backend() { return *backend_; }

    void render() override;
    void endFrame() override;

    // Counts of the last rendered frame.
    struct Stats {
        int cameras = 0;
        int drawItems = 0;
        int shadowCasters = 0;
        int particleQuads = 0;
        int imageEffects = 0;
    };
    const Stats& stats() const { return stats_; }

  private:
    void renderCamera(Camera& camera, const LightSetup& light, float outlinePixels);

    std::unique_ptr<RenderBackend> backend_;
    Stats stats_;
};

}  // namespace engine
