#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "platform/render/painter2d.h"

namespace engine::gl {

// The 2-D painter over the screen picture: quads batched by texture, text from a glyph
// atlas filled on demand with the UI font. Images are uploaded on first use and dropped when
// they have not been drawn for a while.
class GlPainter : public Painter2D {
  public:
    GlPainter();
    ~GlPainter() override;
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    // Starts a pass over a target of this size (the target's framebuffer is bound).
    void begin(glm::ivec2 size);
    void end();

    void drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const ImageData* image,
                  glm::vec4 uv, float fill) override;
    void drawTexture(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const Texture& texture,
                     glm::vec4 uv) override;
    void drawText(std::string_view text, glm::vec2 min, glm::vec2 max, float fontSize,
                  glm::vec4 colour, TextAlign align) override;
    float measureText(std::string_view text, float fontSize) override;

  private:
    struct PainterVertex {
        glm::vec2 position;
        glm::vec2 uv;
        float coverage;
        glm::vec4 colour;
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

    void use(GLuint texture, bool coverage);
    void quad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, glm::vec4 colour);
    void flush();
    GLuint imageTexture(const ImageData& image);
    const Glyph* glyph(uint32_t codepoint, int pixels);

    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0, white_ = 0, atlas_ = 0;
    size_t indexCapacity_ = 0;
    glm::ivec2 size_{1};
    GLuint texture_ = 0;
    bool coverage_ = false;
    std::vector<PainterVertex> vertices_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    glm::ivec2 shelf_{0};  // next free texel on the current shelf
    int shelfHeight_ = 0;
    std::unordered_map<const ImageData*, Image> images_;
    uint64_t frame_ = 0;
};

}  // namespace engine::gl
