#include "platform/render/gl/gl_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/render/font.h"
#include "platform/render/gl/gl_objects.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/painter_shader.h"
#include "platform/render/gl/texture_upload.h"
#include "platform/resources/image_data.h"

namespace engine::gl {
namespace {

// The glyph atlas: shelves across its full width; it starts low and doubles its height when
// a glyph does not fit, up to a square (most runs need a small part of it).
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasStartHeight = 128;
constexpr int kAtlasMaxHeight = 2048;
// Frames an image may go undrawn before its texture is freed.
constexpr uint64_t kImageKeepFrames = 300;

// A cheap identity check of an image's pixels: a cached texture is reused only while the
// image at that address still looks the same (an image freed and another one made at the
// same address must not show the old pixels).
// A loaded image is checked by its file's bytes (its pixels come and go).
uint64_t fingerprint(const ImageData& image) {
    uint64_t h = (uint64_t(uint32_t(image.width)) << 32) ^ uint32_t(image.height);
    const auto sample = [&h](const auto& bytes) {
        const size_t n = bytes.size();
        for (size_t k = 0; k < 16 && n > 0; ++k)
            h = (h ^ uint8_t(bytes[(n - 1) * k / 15])) * 1099511628211ull;
    };
    if (image.file)
        sample(*image.file);
    else
        sample(image.rgba);
    return h;
}

bool drawable(const ImageData* image) {
    return image && image->width > 0 && image->height > 0 &&
           (image->file || image->rgba.size() == size_t(image->width) * size_t(image->height) * 4);
}

int quarterPixels(float pixels) {
    return std::max(0, int(std::lround(pixels * 4.0f)));
}

}  // namespace

size_t GlPainter::GlyphKeyHash::operator()(const GlyphKey& k) const {
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.font));
    for (const uint64_t v :
         {uint64_t(k.codepoint), uint64_t(k.pixels), uint64_t(k.grow), uint64_t(k.softness)})
        h = (h ^ v) * 1099511628211ull;
    return size_t(h);
}

size_t GlPainter::RunKeyHash::operator()(const RunKey& k) const {
    return GlyphKeyHash{}({k.font, 0, k.pixels, k.grow, k.softness});
}

GlPainter::GlPainter() {
    createIndexedVertexArray(vao_, vbo_, ebo_, GLsizei(sizeof(PainterVertex)),
                             {{0, 2, offsetof(PainterVertex, position)},
                              {1, 2, offsetof(PainterVertex, uv)},
                              {2, 4, offsetof(PainterVertex, colour)},
                              {3, 2, offsetof(PainterVertex, local)},
                              {4, 4, offsetof(PainterVertex, shape)},
                              {5, 4, offsetof(PainterVertex, borderColour)},
                              {6, 2, offsetof(PainterVertex, borderMode)}});
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenFramebuffers(1, &atlasFramebuffer_);
    atlas_ = clearedAtlas(kAtlasStartHeight);
    atlasHeight_ = kAtlasStartHeight;
    // Texel (0, 0) stays free: an empty glyph points there.
    shelf_ = {1, 1};
}

GlPainter::~GlPainter() {
    for (auto& [image, entry] : images_) glDeleteTextures(1, &entry.texture);
    glDeleteTextures(GLsizei(retired_.size()), retired_.data());
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &atlas_);
    glDeleteFramebuffers(1, &atlasFramebuffer_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlPainter::begin(glm::ivec2 size) {
    size_ = glm::max(size, glm::ivec2(1));
    ++frame_;
    vertices_.clear();
    batches_.clear();
    batchStart_ = 0;
    texture_ = white_;
    std::erase_if(runFrames_, [&](const auto& entry) { return entry.second + 1 < frame_; });
    std::erase_if(images_, [&](auto& entry) {
        if (frame_ - entry.second.lastFrame <= kImageKeepFrames) return false;
        glDeleteTextures(1, &entry.second.texture);
        return true;
    });
}

void GlPainter::end() {
    closeBatch();
    // Before any draw of the pass reads the atlas: one upload that waits for nothing.
    uploadPendingGlyphs();
    drawBatches();
    vertices_.clear();
    batches_.clear();
    batchStart_ = 0;
    glDeleteTextures(GLsizei(retired_.size()), retired_.data());
    retired_.clear();
}

void GlPainter::retire(GLuint texture) {
    retired_.push_back(texture);
}

void GlPainter::useImage(GLuint texture) {
    if (texture == texture_) return;
    closeBatch();
    texture_ = texture;
}

void GlPainter::useMode(Mode mode) {
    if (mode == mode_) return;
    closeBatch();
    mode_ = mode;
}

void GlPainter::quad(glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, glm::vec4 colour,
                     Mode mode) {
    useMode(mode);
    PainterVertex v{a, uvA, colour};
    v.borderMode.y = float(mode);
    vertices_.push_back(v);
    v.position = {b.x, a.y};
    v.uv = {uvB.x, uvA.y};
    vertices_.push_back(v);
    v.position = b;
    v.uv = uvB;
    vertices_.push_back(v);
    v.position = {a.x, b.y};
    v.uv = {uvA.x, uvB.y};
    vertices_.push_back(v);
}

void GlPainter::uploadPendingGlyphs() {
    if (pendingGlyphs_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const PendingGlyph& g : pendingGlyphs_)
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.atlas.x, g.atlas.y, g.size.x, g.size.y, GL_RED,
                        GL_UNSIGNED_BYTE, g.alpha.data());
    pendingGlyphs_.clear();
}

void GlPainter::closeBatch() {
    if (vertices_.size() == batchStart_) return;
    batches_.push_back({texture_, atlas_, mode_, batchStart_, vertices_.size() - batchStart_});
    batchStart_ = vertices_.size();
}

void GlPainter::drawBatches() {
    if (batches_.empty()) return;
    size_t mostQuads = 0;
    for (const Batch& b : batches_) mostQuads = std::max(mostQuads, b.vertexCount / 4);
    glBindVertexArray(vao_);
    if (mostQuads * 6 > indexCapacity_) {
        indexCapacity_ = std::max(mostQuads * 6, indexCapacity_ * 2);
        std::vector<uint32_t> idx(indexCapacity_);
        for (size_t q = 0; q < indexCapacity_ / 6; ++q) {
            const auto v = uint32_t(q * 4);
            const uint32_t pattern[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy_n(pattern, 6, idx.data() + q * 6);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    // The whole pass's vertices in one upload; each batch draws its own from them.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(PainterVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GlProgram* bound = nullptr;
    GLuint atlas = 0, texture = 0;
    for (const Batch& b : batches_) {
        const GlProgram& program = programFor(painterShader(b.mode));
        if (&program != bound) {
            glUseProgram(program.id);
            glUniform2f(program.screenSize, float(size_.x), float(size_.y));
            glUniform1i(glGetUniformLocation(program.id, "_MainTex"), 0);
            glUniform1i(glGetUniformLocation(program.id, "uAtlas"), 1);
            bound = &program;
        }
        if (b.atlas != atlas) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, b.atlas);
            glActiveTexture(GL_TEXTURE0);
            atlas = b.atlas;
        }
        if (b.texture != texture) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            texture = b.texture;
        }
        glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(b.vertexCount / 4 * 6), GL_UNSIGNED_INT,
                                 nullptr, GLint(b.firstVertex));
    }
    glBindVertexArray(0);
}

GLuint GlPainter::imageTexture(const ImageData* imagePtr) {
    if (!drawable(imagePtr)) return white_;
    const ImageData& image = *imagePtr;
    const uint64_t print = fingerprint(image);
    Image& entry = images_[&image];
    entry.lastFrame = frame_;
    if (entry.texture && entry.fingerprint == print) return entry.texture;
    const std::vector<uint8_t>& pixels = image.pixels();
    if (pixels.size() != size_t(image.width) * size_t(image.height) * 4) return white_;
    // The pass recorded so far may draw the old pixels: they get a texture of their own.
    if (entry.texture) retire(entry.texture);
    glGenTextures(1, &entry.texture);
    entry.fingerprint = print;
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    // Image rows come from the top; v = 0 is the bottom.
    const size_t row = size_t(image.width) * 4;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(pixels.data() + size_t(image.height - 1 - y) * row, row,
                    flipped.data() + size_t(y) * row);
    // The texture holds them now; a loaded image decodes them again if it is uploaded again.
    image.dropPixels();
    uploadRgba8Mipmapped(image.width, image.height, std::move(flipped));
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
    useImage(imageTexture(image));
    const float right = min.x + (max.x - min.x) * fill;
    const float u1 = uv.x + (uv.z - uv.x) * fill;
    quad(min, {right, max.y}, {uv.x, uv.y}, {u1, uv.w}, colour, kImage);
}

void GlPainter::drawTexture(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const Texture& texture,
                            glm::vec4 uv) {
    if (colour.a <= 0) return;
    useImage(textureFor(texture));
    quad(min, max, {uv.x, uv.y}, {uv.z, uv.w}, colour, kImage);
}

void GlPainter::drawRoundedRect(const RoundedRect& s) {
    const glm::vec2 size = s.max - s.min;
    const bool border = s.borderWidth > 0 && s.borderColour.a > 0;
    if (size.x <= 0 || size.y <= 0 || (std::max(s.bottomColour.a, s.topColour.a) <= 0 && !border))
        return;
    // The drawn area: the shape, its fading edge and a pixel for the antialiasing, cut to
    // the clip rectangle.
    const float margin = std::max(s.softness, 0.0f) + 1.0f;
    const glm::vec2 a = glm::max(s.min - margin, glm::vec2(s.clip.x, s.clip.y));
    const glm::vec2 b = glm::min(s.max + margin, glm::vec2(s.clip.z, s.clip.w));
    if (b.x <= a.x || b.y <= a.y) return;
    useImage(imageTexture(s.image));
    const glm::vec2 centre = (s.min + s.max) * 0.5f;
    const glm::vec2 half = size * 0.5f;
    const float radius = std::clamp(s.radius, 0.0f, std::min(half.x, half.y));
    const glm::vec4 shape(half, radius, std::max(s.softness, 0.0f));
    const glm::vec2 uvMin(s.uv.x, s.uv.y), uvSpan(s.uv.z - s.uv.x, s.uv.w - s.uv.y);
    auto patch = [&](glm::vec2 p0, glm::vec2 p1, Mode mode) {
        useMode(mode);
        for (const glm::vec2 p : {p0, glm::vec2(p1.x, p0.y), p1, glm::vec2(p0.x, p1.y)}) {
            const float t = std::clamp((p.y - s.min.y) / size.y, 0.0f, 1.0f);
            PainterVertex v;
            v.position = p;
            v.uv = uvMin + uvSpan * (p - s.min) / size;
            v.colour = glm::mix(s.bottomColour, s.topColour, t);
            v.local = p - centre;
            v.shape = shape;
            v.borderColour = s.borderColour;
            v.borderMode = {std::max(s.borderWidth, 0.0f), float(mode)};
            vertices_.push_back(v);
        }
    };
    // Pixels this far inside the edge show the fill alone (no border, no fading edge): a
    // large shape's inside is drawn by the plain image program, and the shape program, whose
    // distance sums a software rasteriser pays for at every pixel, only draws a frame round it.
    const float inset = radius + shape.w + std::max(s.borderWidth, 0.0f) + 2.0f;
    const glm::vec2 i0 = glm::ceil(glm::max(s.min + inset, a));
    const glm::vec2 i1 = glm::floor(glm::min(s.max - inset, b));
    constexpr float kPlainInside = 48;  // pixels each way; smaller shapes are drawn whole
    if (i1.x - i0.x < kPlainInside || i1.y - i0.y < kPlainInside) {
        patch(a, b, kShape);
        return;
    }
    patch(i0, i1, kImage);
    patch(a, {b.x, i0.y}, kShape);
    patch({a.x, i1.y}, b, kShape);
    patch({a.x, i0.y}, {i0.x, i1.y}, kShape);
    patch({i1.x, i0.y}, {b.x, i1.y}, kShape);
}

glm::ivec2 GlPainter::atlasSize() const {
    return {kAtlasWidth, atlasHeight_};
}

GLuint GlPainter::clearedAtlas(int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasWidth, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Cleared on the GPU: the gaps between glyphs must read zero under filtering, and a CPU
    // buffer of zeros would cost as much memory as the atlas itself.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, atlasFramebuffer_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return texture;
}

void GlPainter::growAtlas(int neededHeight) {
    int height = atlasHeight_;
    while (height < neededHeight && height < kAtlasMaxHeight) height *= 2;
    height = std::min(height, kAtlasMaxHeight);
    // The quads recorded so far hold texture coordinates of the current height: they keep
    // reading this atlas, complete with their glyphs.
    closeBatch();
    uploadPendingGlyphs();
    const GLuint grown = clearedAtlas(height);
    // The glyphs placed so far keep their texels: the old rows are copied over.
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, atlasFramebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas_, 0);
    glBindTexture(GL_TEXTURE_2D, grown);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kAtlasWidth, atlasHeight_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    retire(atlas_);
    atlas_ = grown;
    atlasHeight_ = height;
}

const GlPainter::Glyph* GlPainter::glyph(const GlyphKey& key) {
    if (const auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    Font::Glyph bitmap =
        key.grow == 0 && key.softness == 0
            ? key.font->rasterize(key.codepoint, float(key.pixels))
            : key.font->rasterizeHalo(key.codepoint, float(key.pixels), float(key.grow) / 4.0f,
                                      float(key.softness) / 4.0f);
    Glyph g;
    g.size = {bitmap.width, bitmap.height};
    g.offset = {bitmap.x0, bitmap.y0};
    if (g.size.x > 0 && g.size.y > 0) {
        if (g.size.x + 2 > kAtlasWidth || g.size.y + 2 > kAtlasMaxHeight) return nullptr;
        if (shelf_.x + g.size.x + 1 > kAtlasWidth) {
            shelf_ = {1, shelf_.y + shelfHeight_ + 1};
            shelfHeight_ = 0;
        }
        if (shelf_.y + g.size.y + 1 > atlasHeight_ && atlasHeight_ < kAtlasMaxHeight)
            growAtlas(shelf_.y + g.size.y + 1);
        if (shelf_.y + g.size.y + 1 > atlasHeight_) {
            // The atlas is full: start a new one (what is recorded keeps the old one).
            closeBatch();
            uploadPendingGlyphs();
            retire(atlas_);
            atlas_ = clearedAtlas(atlasHeight_);
            glyphs_.clear();
            rasterisedRuns_.clear();
            shelf_ = {1, 1};
            shelfHeight_ = 0;
        }
        g.atlas = shelf_;
        pendingGlyphs_.push_back({g.atlas, g.size, std::move(bitmap.alpha)});
        shelf_.x += g.size.x + 1;
        shelfHeight_ = std::max(shelfHeight_, g.size.y);
    }
    return &glyphs_.emplace(key, g).first->second;
}

GlPainter::RunKey GlPainter::standIn(const RunKey& run) {
    const auto [it, added] = runFrames_.try_emplace(run, frame_);
    const bool steady = !added && it->second + 1 >= frame_;
    it->second = frame_;
    if (steady || rasterisedRuns_.contains(run)) return run;
    // Rasterising every size of an animated text would cost a frame tens of milliseconds; a
    // size up to half again as large (or a fifth smaller) looks the same for a frame.
    RunKey best = run;
    float bestScore = 0;
    for (const RunKey& r : rasterisedRuns_) {
        if (r.font != run.font) continue;
        const float ratio = float(r.pixels) / float(run.pixels);
        if (ratio < 0.8f || ratio > 1.5f) continue;
        // Scaled with the glyph, its outline or shadow must come out near the one asked for
        // (an animated text's halo usually scales with it).
        const auto near = [ratio](int had, int wanted) {
            const float want = float(wanted) * ratio;
            return std::abs(float(had) - want) <= std::max(2.0f, 0.25f * want);
        };
        if ((r.grow == 0) != (run.grow == 0) || (r.softness == 0) != (run.softness == 0) ||
            !near(r.grow, run.grow) || !near(r.softness, run.softness))
            continue;
        // Closest first; of two as close, the larger (scaled down stays sharp).
        const float score = (ratio >= 1 ? 1 / ratio : ratio) + (ratio > 1 ? 1e-4f : 0.0f);
        if (score > bestScore) {
            best = r;
            bestScore = score;
        }
    }
    return best;
}

void GlPainter::glyphRun(const Font& font, const std::vector<uint32_t>& text, glm::vec2 pen,
                         float baseline, float size, glm::vec4 colour, float grow, float softness) {
    // Glyphs are rasterised at whole pixel sizes and scaled by what is left.
    const RunKey run{&font, std::max(1, int(std::lround(size))), quarterPixels(grow),
                     quarterPixels(softness)};
    const RunKey from = standIn(run);
    if (from == run) rasterisedRuns_.insert(run);
    for (size_t i = 0; i < text.size(); ++i) {
        GlyphKey key{&font, text[i], from.pixels, from.grow, from.softness};
        // A glyph the near size lacks is rasterised at the run's own size.
        if (!(from == run) && !glyphs_.contains(key))
            key = {&font, text[i], run.pixels, run.grow, run.softness};
        const float scale = size / float(key.pixels);
        if (const Glyph* g = glyph(key); g && g->size.x > 0) {
            const float left = std::round(pen.x) + float(g->offset.x) * scale;
            const float top = baseline + pen.y - float(g->offset.y) * scale;
            const glm::vec2 a(left, top - float(g->size.y) * scale);
            const glm::vec2 b(left + float(g->size.x) * scale, top);
            // After glyph(): a glyph that grew the atlas changed its height.
            const glm::vec2 texel(1.0f / float(kAtlasWidth), 1.0f / float(atlasHeight_));
            const glm::vec2 uvTop = glm::vec2(g->atlas) * texel;
            const glm::vec2 uvBottom = glm::vec2(g->atlas + g->size) * texel;
            quad(a, b, {uvTop.x, uvBottom.y}, {uvBottom.x, uvTop.y}, colour, kGlyph);
        }
        pen.x += font.advance(text[i], size);
        if (i + 1 < text.size()) pen.x += font.kerning(text[i], text[i + 1], size);
    }
}

void GlPainter::drawText(std::string_view text, glm::vec2 min, glm::vec2 max,
                         const TextStyle& style) {
    if (style.size <= 0 || text.empty()) return;
    const Font& font = Font::face(style.face);
    const std::vector<uint32_t> cps = Font::decodeUtf8(text);
    const float width = font.measure(text, style.size);
    const float left = style.align == TextAlign::Left    ? min.x
                       : style.align == TextAlign::Right ? max.x - width
                                                         : (min.x + max.x - width) * 0.5f;
    const Font::LineMetrics m = font.lineMetrics(style.size);
    const float baseline = std::round((min.y + max.y) * 0.5f - (m.ascent + m.descent) * 0.5f);
    const float outline = std::max(style.outlineWidth, 0.0f);
    if (style.shadowColour.a > 0)
        glyphRun(font, cps, {left + style.shadowOffset.x, std::round(style.shadowOffset.y)},
                 baseline, style.size, style.shadowColour,
                 outline + std::max(style.shadowSpread, 0.0f), style.shadowSoftness);
    if (outline > 0 && style.outlineColour.a > 0)
        glyphRun(font, cps, {left, 0}, baseline, style.size, style.outlineColour, outline, 0);
    if (style.colour.a > 0)
        glyphRun(font, cps, {left, 0}, baseline, style.size, style.colour, 0, 0);
}

float GlPainter::measureText(std::string_view text, const FontFace& face, float size) {
    return Font::face(face).measure(text, size);
}

}  // namespace engine::gl
