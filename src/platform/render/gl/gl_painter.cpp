#include "platform/render/gl/gl_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/font.h"
#include "platform/render/gl/builtin_shaders.h"
#include "platform/render/gl/gl_objects.h"
#include "platform/render/gl/gl_program.h"
#include "platform/resources/image_data.h"

namespace engine::gl {
namespace {

constexpr int kAtlasSize = 1024;
// Frames an image may go undrawn before its texture is freed.
constexpr uint64_t kImageKeepFrames = 300;

// A cheap identity check of an image's pixels: a cached texture is reused only while the
// image at that address still looks the same (an image freed and another one made at the
// same address must not show the old pixels).
uint64_t fingerprint(const ImageData& image) {
    uint64_t h = (uint64_t(uint32_t(image.width)) << 32) ^ uint32_t(image.height);
    const size_t n = image.rgba.size();
    for (size_t k = 0; k < 16 && n > 0; ++k) {
        const size_t i = (n - 1) * k / 15;
        h = (h ^ image.rgba[i]) * 1099511628211ull;
    }
    return h;
}

}  // namespace

GlPainter::GlPainter() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const auto stride = GLsizei(sizeof(PainterVertex));
    auto attrib = [&](GLuint loc, GLint n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, offsetof(PainterVertex, position));
    attrib(2, 2, offsetof(PainterVertex, uv));
    attrib(3, 1, offsetof(PainterVertex, coverage));
    attrib(4, 4, offsetof(PainterVertex, colour));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    const std::vector<uint8_t> empty(size_t(kAtlasSize) * kAtlasSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 empty.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Texel (0, 0) stays free: an empty glyph points there.
    shelf_ = {1, 1};
}

GlPainter::~GlPainter() {
    for (auto& [image, entry] : images_) glDeleteTextures(1, &entry.texture);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlPainter::begin(glm::ivec2 size) {
    size_ = glm::max(size, glm::ivec2(1));
    ++frame_;
    vertices_.clear();
    texture_ = white_;
    coverage_ = false;
    std::erase_if(images_, [&](auto& entry) {
        if (frame_ - entry.second.lastFrame <= kImageKeepFrames) return false;
        glDeleteTextures(1, &entry.second.texture);
        return true;
    });
}

void GlPainter::end() {
    flush();
}

void GlPainter::use(GLuint texture, bool coverage) {
    if (texture == texture_ && coverage == coverage_) return;
    flush();
    texture_ = texture;
    coverage_ = coverage;
}

void GlPainter::quad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, glm::vec4 colour) {
    const float c = coverage_ ? 1.0f : 0.0f;
    vertices_.push_back({a, uvA, c, colour});
    vertices_.push_back({{b.x, a.y}, {uvB.x, uvA.y}, c, colour});
    vertices_.push_back({b, uvB, c, colour});
    vertices_.push_back({{a.x, b.y}, {uvA.x, uvB.y}, c, colour});
}

void GlPainter::flush() {
    if (vertices_.empty()) return;
    const size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    if (quads * 6 > indexCapacity_) {
        indexCapacity_ = std::max(quads * 6, indexCapacity_ * 2);
        std::vector<uint32_t> idx(indexCapacity_);
        for (size_t q = 0; q < indexCapacity_ / 6; ++q) {
            const auto v = uint32_t(q * 4);
            const uint32_t pattern[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy_n(pattern, 6, idx.data() + q * 6);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(PainterVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    const GlProgram& program = programFor(painterShader());
    glUseProgram(program.id);
    glUniform2f(program.screenSize, float(size_.x), float(size_.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    for (const GlProgram::Property& p : program.properties) glUniform1i(p.location, 0);
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    vertices_.clear();
}

GLuint GlPainter::imageTexture(const ImageData& image) {
    const uint64_t print = fingerprint(image);
    Image& entry = images_[&image];
    entry.lastFrame = frame_;
    if (entry.texture && entry.fingerprint == print) return entry.texture;
    if (!entry.texture) glGenTextures(1, &entry.texture);
    entry.fingerprint = print;
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    // Image rows come from the top; v = 0 is the bottom.
    const size_t row = size_t(image.width) * 4;
    std::vector<uint8_t> flipped(image.rgba.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.data() + size_t(image.height - 1 - y) * row, row,
                    flipped.data() + size_t(y) * row);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return entry.texture;
}

void GlPainter::drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const ImageData* image,
                         glm::vec4 uv, float fill) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0 || colour.a <= 0) return;
    const bool hasImage = image && image->width > 0 && image->height > 0 &&
                          image->rgba.size() == size_t(image->width) * size_t(image->height) * 4;
    use(hasImage ? imageTexture(*image) : white_, false);
    const float right = min.x + (max.x - min.x) * fill;
    const float u1 = uv.x + (uv.z - uv.x) * fill;
    quad(min, {right, max.y}, {uv.x, uv.y}, {u1, uv.w}, colour);
}

void GlPainter::drawTexture(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const Texture& texture,
                            glm::vec4 uv) {
    if (colour.a <= 0) return;
    use(textureFor(texture), false);
    quad(min, max, {uv.x, uv.y}, {uv.z, uv.w}, colour);
}

const GlPainter::Glyph* GlPainter::glyph(uint32_t codepoint, int pixels) {
    const uint64_t key = (uint64_t(codepoint) << 16) | uint64_t(pixels);
    if (const auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    const Font::Glyph bitmap = Font::ui().rasterize(codepoint, float(pixels));
    Glyph g;
    g.size = {bitmap.width, bitmap.height};
    g.offset = {bitmap.x0, bitmap.y0};
    if (g.size.x > 0 && g.size.y > 0) {
        if (g.size.x + 2 > kAtlasSize || g.size.y + 2 > kAtlasSize) return nullptr;
        if (shelf_.x + g.size.x + 1 > kAtlasSize) {
            shelf_ = {1, shelf_.y + shelfHeight_ + 1};
            shelfHeight_ = 0;
        }
        if (shelf_.y + g.size.y + 1 > kAtlasSize) {
            // The atlas is full: start it again (what is queued still uses the old glyphs).
            flush();
            glyphs_.clear();
            shelf_ = {1, 1};
            shelfHeight_ = 0;
        }
        g.atlas = shelf_;
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.atlas.x, g.atlas.y, g.size.x, g.size.y, GL_RED,
                        GL_UNSIGNED_BYTE, bitmap.alpha.data());
        shelf_.x += g.size.x + 1;
        shelfHeight_ = std::max(shelfHeight_, g.size.y);
    }
    return &glyphs_.emplace(key, g).first->second;
}

void GlPainter::drawText(std::string_view text, glm::vec2 min, glm::vec2 max, float fontSize,
                         glm::vec4 colour, TextAlign align) {
    if (fontSize <= 0 || colour.a <= 0 || text.empty()) return;
    const Font& font = Font::ui();
    const std::vector<uint32_t> cps = Font::decodeUtf8(text);
    const float width = font.measure(text, fontSize);
    float pen = align == TextAlign::Left    ? min.x
                : align == TextAlign::Right ? max.x - width
                                            : (min.x + max.x - width) * 0.5f;
    const Font::LineMetrics m = font.lineMetrics(fontSize);
    const float baseline = std::round((min.y + max.y) * 0.5f - (m.ascent + m.descent) * 0.5f);
    // Glyphs are rasterised at whole pixel sizes and scaled by what is left.
    const int pixels = std::max(1, int(std::lround(fontSize)));
    const float scale = fontSize / float(pixels);
    const glm::vec2 texel(1.0f / kAtlasSize);
    use(atlas_, true);
    for (size_t i = 0; i < cps.size(); ++i) {
        const Glyph* g = glyph(cps[i], pixels);
        use(atlas_, true);
        if (g && g->size.x > 0) {
            const float left = std::round(pen) + float(g->offset.x) * scale;
            const float top = baseline - float(g->offset.y) * scale;
            const glm::vec2 a(left, top - float(g->size.y) * scale);
            const glm::vec2 b(left + float(g->size.x) * scale, top);
            const glm::vec2 uvTop = glm::vec2(g->atlas) * texel;
            const glm::vec2 uvBottom = glm::vec2(g->atlas + g->size) * texel;
            quad(a, b, {uvTop.x, uvBottom.y}, {uvBottom.x, uvTop.y}, colour);
        }
        pen += font.advance(cps[i], fontSize);
        if (i + 1 < cps.size()) pen += font.kerning(cps[i], cps[i + 1], fontSize);
    }
}

float GlPainter::measureText(std::string_view text, float fontSize) {
    return Font::ui().measure(text, fontSize);
}

}  // namespace engine::gl
