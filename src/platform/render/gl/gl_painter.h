#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/painter2d.h"

namespace engine {
class Font;
}

namespace engine::gl {

// The 2-D painter over the screen picture: image quads, rounded shapes and text in one
// program, batched until the image changes. A pass is recorded between begin() and end() and
// drawn by end(): building it (layout, glyphs, vertices) needs no target, so it can run while
// the driver still draws what the UI goes over. Glyphs (and their outline and shadow shapes)
// are rasterised at the drawn pixel size into an atlas filled on demand; the glyphs new to a
// pass are uploaded together before it is drawn (a software driver finishes every queued draw
// that reads the atlas before an upload into it). A text at a size it was not drawn at in the
// frame before (growing or shrinking) is drawn from glyphs of a near size already in the
// atlas, scaled; its own size is rasterised once it holds for a second frame. Images are uploaded
// on first use and dropped when they have not been drawn for a while.
class GlPainter : public Painter2D {
  public:
    GlPainter();
    ~GlPainter() override;
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    // Starts recording a pass over a target of this size.
    void begin(glm::ivec2 size);
    // Draws the recorded pass into the framebuffer bound now (the target).
    void end();

    using Painter2D::drawText;
    using Painter2D::measureText;
    void drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const ImageData* image,
                  glm::vec4 uv, float fill) override;
    void drawTexture(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const Texture& texture,
                     glm::vec4 uv) override;
    void drawRoundedRect(const RoundedRect& shape) override;
    void drawText(std::string_view text, glm::vec2 min, glm::vec2 max,
                  const TextStyle& style) override;
    float measureText(std::string_view text, const FontFace& face, float size) override;

    // The glyph atlas's size in texels: it grows as glyphs are added (for tests and statistics).
    glm::ivec2 atlasSize() const;

  private:
    enum Mode { kImage = 0, kGlyph = 1, kShape = 2 };
    struct PainterVertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 colour;
        glm::vec2 local{0.0f};
        glm::vec4 shape{0.0f};
        glm::vec4 borderColour{0.0f};
        glm::vec2 borderMode{0.0f};
    };
    // A glyph of one font at one pixel size; grow and softness (quarter pixels) make it the
    // outline or shadow shape of the glyph.
    struct GlyphKey {
        const Font* font;
        uint32_t codepoint;
        int pixels, grow, softness;
        friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& k) const;
    };
    // The glyphs of one font at one pixel size with one halo: what a line's glyphs share.
    struct RunKey {
        const Font* font;
        int pixels, grow, softness;
        friend bool operator==(const RunKey&, const RunKey&) = default;
    };
    struct RunKeyHash {
        size_t operator()(const RunKey& k) const;
    };
    struct Glyph {
        glm::ivec2 atlas{0};  // top-left texel in the atlas
        glm::ivec2 size{0};
        glm::ivec2 offset{0};  // from the pen, y down
    };
    struct Image {
        GLuint texture = 0;
        uint64_t fingerprint = 0;
        uint64_t lastFrame = 0;
    };

    // A run of quads drawn with one program, image and atlas.
    struct Batch {
        GLuint texture = 0, atlas = 0;
        Mode mode = kImage;
        size_t firstVertex = 0, vertexCount = 0;
    };

    void useImage(GLuint texture);
    // Quads of another mode start a new batch: each mode has its own program.
    void useMode(Mode mode);
    void quad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, glm::vec4 colour, Mode mode);
    // Closes the batch of the quads added since the last one.
    void closeBatch();
    void drawBatches();
    // A texture the recorded pass may still read, replaced by a new one: freed after the pass.
    void retire(GLuint texture);
    // Writes the glyphs placed since the last upload into the atlas texture.
    void uploadPendingGlyphs();
    GLuint imageTexture(const ImageData* image);
    const Glyph* glyph(const GlyphKey& key);
    // A new atlas texture of the full width and this height, all zero.
    GLuint clearedAtlas(int height);
    // Makes the atlas at least this high (by doubling, up to its largest), keeping its glyphs.
    void growAtlas(int neededHeight);
    // The run whose glyphs to draw this one from: itself, or one of a near size in the atlas
    // while its size changes from frame to frame.
    RunKey standIn(const RunKey& run);
    // One pass of glyph quads along the line: fill glyphs, or halos with grow and softness.
    void glyphRun(const Font& font, const std::vector<uint32_t>& text, glm::vec2 pen,
                  float baseline, float size, glm::vec4 colour, float grow, float softness);

    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0, white_ = 0, atlas_ = 0, atlasFramebuffer_ = 0;
    int atlasHeight_ = 0;
    size_t indexCapacity_ = 0;
    glm::ivec2 size_{1};
    GLuint texture_ = 0;
    Mode mode_ = kImage;
    std::vector<PainterVertex> vertices_;  // of the whole pass
    std::vector<Batch> batches_;
    size_t batchStart_ = 0;  // first vertex of the open batch
    std::vector<GLuint> retired_;
    std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs_;
    struct PendingGlyph {
        glm::ivec2 atlas, size;
        std::vector<uint8_t> alpha;
    };
    std::vector<PendingGlyph> pendingGlyphs_;
    // The frame each run size was last asked for (this frame's and the one before's only), and
    // the sizes whose glyphs were rasterised.
    std::unordered_map<RunKey, uint64_t, RunKeyHash> runFrames_;
    std::unordered_set<RunKey, RunKeyHash> rasterisedRuns_;
    glm::ivec2 shelf_{0};  // next free texel on the current shelf
    int shelfHeight_ = 0;
    std::unordered_map<const ImageData*, Image> images_;
    uint64_t frame_ = 0;
};

}  // namespace engine::gl
