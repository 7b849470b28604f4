#pragma once

#include <epoxy/gl.h>
#include <memory>
#include <vector>

#include "platform/render/gl/caster_batch.h"
#include "platform/render/gl/gl_painter.h"
#include "platform/render/render_backend.h"
#include "platform/render/shadow_split.h"
#include "platform/render/window.h"

namespace engine {

namespace gl {
struct GlProgram;
}

// The OpenGL 3.3 renderer of a window. Cameras draw into the screen picture (a render
// texture the size of the game's portrait screen, multisampled at the top quality tier, else
// smoothed by a post-process; on the lightest tier drawn smaller and scaled up), and the UI
// is drawn over it at the screen's full size; present() copies that into the window, centred
// between bars when the window is wider than portrait, and swaps. The UI is recorded while the
// driver still draws the 3-D picture and drawn over the composed picture at endOverlay(). The tier
// follows what the renderer is and how long its frames take (render_quality.h).
class GlRenderBackend : public RenderBackend {
  public:
    explicit GlRenderBackend(std::unique_ptr<Window> window);
    ~GlRenderBackend() override;

    Window& window() { return *window_; }

    glm::ivec2 screenSize() const override;
    QualityTier quality() const override;
    int qualityTierIndex() const { return tier_; }
    // Whether the frame's final picture (the 3-D picture with the UI over it) is kept in a
    // texture of its own that readScreen() reads and present() copies into the window (the
    // default), or drawn straight into the window, a full-screen pass less (a run that takes
    // no screenshots). readScreen() reads nothing while the picture is not kept.
    void keepPicture(bool keep) override;
    // Draws each material and each pass of a frame once, unseen (gl_warm_up.cpp).
    void warmUp(const WarmUpSet& set) override;
    bool keepsPicture() const { return keepsPicture_; }
    // Keeps the quality tier fixed (benchmarks and comparisons); -1 hands it back to the
    // governor.
    void forceQualityTier(int tier) { forcedTier_ = tier; }
    RenderTexture& screen() override { return *picture_; }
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
    bool readPixels(const RenderTexture& source, std::vector<float>& rgba) override;
    bool readScreen(ImageData& out) override;

  private:
    // Counts triangles handed to the driver; on a software rasteriser, flushes past the batch.
    void queued(size_t triangles);
    // What the draws of a pass have set so far: a run of draws of one material sets its
    // render state and properties once (each change costs a software rasteriser a state
    // validation at the next draw).
    struct DrawState {
        const gl::GlProgram* program = nullptr;
        const Material* material = nullptr;
        const PropertyBlock* properties = nullptr;
        float shadowStrength = -1;
    };
    // The size the 3-D picture is drawn at (smaller than the screen on the lightest tier).
    glm::ivec2 pictureSize() const;
    void makeScreen();
    // What the UI is drawn over and present() shows.
    RenderTexture& finalPicture();
    // Binds the window for drawing the portrait screen (clearing the bars beside it).
    void bindWindow();
    // Copies (scaling when the sizes differ) a picture into a framebuffer's rectangle.
    void blitInto(const RenderTexture& source, GLuint fbo, glm::ivec4 rect);
    // Draws a texture over a framebuffer's rectangle, filtered as the texture says.
    void scaleInto(const Texture& source, GLuint fbo, glm::ivec4 rect);
    // The 3-D picture, smoothed and scaled up as the tier asks, into a framebuffer's rectangle.
    void composeInto(GLuint fbo, glm::ivec4 rect);
    // Makes the shadow map and the still casters' map `size` texels square; hard: 16-bit
    // depth read unfiltered (QualityTier::hardShadows).
    void ensureShadowMap(int size, bool hard);
    static void makeDepthMap(int size, bool hard, GLuint& fbo, GLuint& map);
    // The rectangle of shadow map texels (x, y, width, height) that these of the light's
    // casters may cover.
    glm::ivec4 footprint(const LightSetup& light, const std::vector<size_t>& casters) const;
    // Draws the still casters' depth into the bound shadow map's, within `region` (texels).
    void copyStillDepth(glm::ivec4 region);
    // Binds a render texture for drawing; keepContents: the pass draws over what is there.
    void bindTarget(RenderTexture& target, bool keepContents);
    void applyState(const Shader& shader);
    void setFrameUniforms(const gl::GlProgram& p, const CameraPass& pass);
    void drawItem(const DrawItem& item, const CameraPass& pass, DrawState& state);
    void drawParticles(const CameraPass& pass);
    // lightShading: the shader's LIGHT_SHADING variant.
    void drawFullScreen(const Texture& source, const Shader& shader, const PropertyBlock* values,
                        bool lightShading = false);
    // The UI's kinds of drawing (plain, image, shape, text), each over one pixel.
    void warmUpOverlay();

    std::unique_ptr<Window> window_;
    std::unique_ptr<RenderTexture> picture_;        // what cameras draw into
    std::unique_ptr<RenderTexture> composed_;       // the picture smoothed or scaled up, or null
    std::unique_ptr<RenderTexture> smallSmoothed_;  // a smaller picture smoothed, or null
    QualityGovernor governor_;
    int tier_ = 0;
    QualityTier frameQuality_;  // the tier's settings for the frame being drawn
    int forcedTier_ = -1;
    bool keepsPicture_ = true;
    double frameStart_ = 0;
    std::unique_ptr<gl::GlPainter> painter_;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;  // what the 3-D passes read
    GLuint stillFbo_ = 0, stillMap_ = 0;    // the casters that stand still, kept
    GLuint depthSampler_ = 0;               // reads a map's depth without comparing
    glm::ivec4 moversDrawn_{0};             // texels of the shadow map that movers drew over
    int shadowSize_ = 0;
    bool hardShadows_ = false;
    bool shadowReady_ = false;
    // A software rasteriser (Mesa's llvmpipe) keeps every triangle of a pass, set up and
    // binned to its tiles, in memory until the pass is flushed: some 20 MB for a whole stage
    // and its shadows, the peak of a frame's memory. Passes are handed to it in batches of this
    // many triangles, which bounds that memory at no measurable cost in frame time.
    static constexpr size_t kSoftwareFlushTriangles = 8000;
    bool softwareRenderer_ = false;
    size_t trianglesQueued_ = 0;  // drawn since the last flush
    glm::mat4 worldToShadow_{1};
    ShadowCasterSplit shadowSplit_;
    gl::CasterBatch closedCasters_, openCasters_;  // a shadow pass's casters, this frame
    GLuint white_ = 0;
    GLuint particleVao_ = 0, particleVbo_ = 0, particleEbo_ = 0;
    size_t particleIndexQuads_ = 0;
    std::shared_ptr<const Mesh> fullScreen_;
    bool errorReported_ = false;  // GL errors are reported once per backend
};

}  // namespace engine
