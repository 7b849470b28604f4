#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/recording_painter.h"
#include "platform/render/render_backend.h"

namespace engine {

// The renderer of headless runs: no GPU. It gets the very same frame plan as the OpenGL
// renderer (so cameras, culling, particles and image effects run their logic) and records
// what it was asked to draw, frame by frame, for tests.
class NullRenderBackend : public RenderBackend {
  public:
    struct Pass {
        std::string camera;
        glm::ivec2 size{0};
        const RenderTexture* target = nullptr;
        size_t opaque = 0, transparent = 0, particleQuads = 0;
    };
    struct Blit {
        const Texture* source = nullptr;
        const RenderTexture* destination = nullptr;
        std::string shader;    // "" for a plain copy
        glm::ivec4 region{0};  // the texels written; width 0: the whole destination
    };
    // Everything asked between one present and the next.
    struct Frame {
        std::vector<Pass> passes;
        std::vector<Blit> blits;
        size_t shadowCasters = 0;
        std::vector<PaintCommand> overlay;
    };

    explicit NullRenderBackend(glm::ivec2 screenSize = {540, 960});
    // The running render module's backend when it is the null one (headless), else null.
    static NullRenderBackend* current() {
        return dynamic_cast<NullRenderBackend*>(RenderBackend::current());
    }

    // Whether passes carry their draw lists and shadows their casters (on by default; a game
    // run that nobody inspects turns it off).
    void setRecordsDrawLists(bool records) { recordsDrawLists_ = records; }
    // Whether the frame keeps its overlay's commands (on by default; off, the overlay's
    // drawers are told that nothing drawn is kept and only lay out).
    void setRecordsOverlay(bool records) { painter_.setRecords(records); }
    bool readsDrawLists() const override { return recordsDrawLists_; }
    QualityTier quality() const override;

    // Pretends the window has this drawable size from the next frame on.
    void setScreenSize(glm::ivec2 size) { size_ = size; }
    // The frame presented last, and the one being recorded now.
    const Frame& lastFrame() const { return last_; }
    const Frame& currentFrame() const { return current_; }
    uint64_t framesPresented() const { return presented_; }

    glm::ivec2 screenSize() const override { return size_; }
    RenderTexture& screen() override { return *screen_; }
    void beginFrame() override;
    void renderShadows(const LightSetup& light) override;
    void drawPass(const CameraPass& pass, RenderTexture& target) override;
    void blit(const Texture& source, RenderTexture& destination, const Material* material) override;
    void copy(const RenderTexture& source, RenderTexture& destination) override;
    void blitRegion(const Texture& source, RenderTexture& destination, const Material* material,
                    glm::ivec4 region) override;
    void clear(RenderTexture& target, glm::vec4 color) override;
    Painter2D& beginOverlay() override;
    void endOverlay() override;
    void present() override;
    bool readPixels(const RenderTexture&, std::vector<float>&) override { return false; }
    bool readScreen(ImageData&) override { return false; }

  private:
    glm::ivec2 size_;
    std::unique_ptr<RenderTexture> screen_;
    RecordingPainter painter_;
    Frame current_, last_;
    uint64_t presented_ = 0;
    bool recordsDrawLists_ = true;
};

}  // namespace engine
