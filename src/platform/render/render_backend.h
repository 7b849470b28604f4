#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/frame_plan.h"
#include "platform/render/painter2d.h"
#include "platform/render/render_quality.h"
#include "platform/render/texture.h"

namespace engine {

struct ImageData;

// What draws the pictures: the OpenGL renderer in a window, or the null renderer of
// headless runs, which draws nothing and records what it was asked to do. The render module
// drives it in this order each frame: beginFrame, renderShadows, for each camera drawPass
// (and blits from image effects), beginOverlay ... endOverlay, present. Blits and clears may
// also come at any other time of the frame (Graphics).
// What a renderer's warm-up prepares: materials as meshes and as particles draw them.
struct WarmUpSet {
    std::vector<std::shared_ptr<const Material>> meshes;
    std::vector<std::shared_ptr<const Material>> particles;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;

    // The backend of the running render module, or null.
    static RenderBackend* current();
    static void setCurrent(RenderBackend* backend);

    // The game's screen in pixels (the portrait area of the window).
    virtual glm::ivec2 screenSize() const = 0;
    // The screen's picture, which cameras without a target texture draw into.
    virtual RenderTexture& screen() = 0;

    // Whether drawPass and renderShadows look at the draw lists and shadow casters; a backend
    // that does not is given passes with only the camera's part filled, which saves culling,
    // sorting and shadow fitting.
    virtual bool readsDrawLists() const { return true; }
    // The quality tier of the coming frame (multisampling, edge smoothing, shadow map size).
    virtual QualityTier quality() const = 0;

    virtual void beginFrame() = 0;
    virtual void renderShadows(const LightSetup& light) = 0;
    virtual void drawPass(const CameraPass& pass, RenderTexture& target) = 0;
    virtual void blit(const Texture& source, RenderTexture& destination,
                      const Material* material) = 0;
    virtual void copy(const RenderTexture& source, RenderTexture& destination) = 0;
    // As blit, within `region` of the destination only (x, y, width, height in texels, from
    // the bottom left); the texels outside it keep what they hold. A backend may draw more than
    // the region: this falls back to the whole texture.
    virtual void blitRegion(const Texture& source, RenderTexture& destination,
                            const Material* material, glm::ivec4 /*region*/) {
        blit(source, destination, material);
    }
    virtual void clear(RenderTexture& target, glm::vec4 color) = 0;
    // The painter for the UI over the finished screen picture.
    virtual Painter2D& beginOverlay() = 0;
    virtual void endOverlay() = 0;
    // Shows the screen picture.
    virtual void present() = 0;

    // The texture's pixels (rgba floats, rows from the bottom); false without a GPU.
    virtual bool readPixels(const RenderTexture& source, std::vector<float>& rgba) = 0;
    // The last presented screen picture, 8-bit RGBA rows from the top; false without a GPU.
    virtual bool readScreen(ImageData& out) = 0;
    // Whether readScreen() is to read the last picture (true until told otherwise). A
    // backend that need not keep it may draw the UI straight into the window, a full-screen
    // pass less.
    virtual void keepPicture(bool) {}
    // Between frames: builds what drawing these materials, the frame's own passes and the UI
    // build at their first use (programs, and a driver's per-state code), drawing nothing that
    // is ever shown, so that the frames which first draw them do not pay for it.
    virtual void warmUp(const WarmUpSet&) {}
};

}  // namespace engine
