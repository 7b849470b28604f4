/*
 * Builds the GL objects behind meshes, images and render textures when they are first asked for,
 * and keeps each in its resource's GPU slot. meshFor, textureFor and targetFor share one path:
 * look in the slot for an object of the live context, else build one, stamp it with the context's
 * serial and store it. A render texture given to textureFor goes through targetFor and, when
 * marked, resolve, so that sampling reads finished colour. Building changes the texture, buffer
 * and renderbuffer bindings, while a guard puts the framebuffer bindings back.
 */
#include "platform/render/gl/gl_objects.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl/gl_context.h"
#include "platform/render/gl/texture_upload.h"

namespace engine::gl {
namespace {

// An uploaded image. filter and wrap hold the sampling last set on the GL texture, so textureFor
// can tell when the image's own settings have moved on.
struct GlTexture : GpuObject {
    GLuint id = 0;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    uint64_t context = 0;
    ~GlTexture() override {
        // A new context may hand out the same names again: a texture 7 left from serial 1 must not
        // delete texture 7 of serial 2.
        if (context == liveContext()) glDeleteTextures(1, &id);
    }
};

// The sized format a target is stored in, and the component type passed beside GL_RGBA when its
// texture is allocated without pixels.
struct Format {
    GLenum internal, type;
};
Format formatOf(TextureFormat f) {
    switch (f) {
        case TextureFormat::RGBAHalf:
            return {GL_RGBA16F, GL_FLOAT};
        case TextureFormat::R8:
            return {GL_R8, GL_UNSIGNED_BYTE};
        case TextureFormat::RGBAFloat:
            return {GL_RGBA32F, GL_FLOAT};
        case TextureFormat::RGBA8:
            break;
    }
    return {GL_RGBA8, GL_UNSIGNED_BYTE};
}

// Returns a new texture name and leaves sampling to the caller, which sets it on the texture bound
// here.
GLuint uploadImage(const Texture2D& t) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Image rows come from the top; GL's first row is the bottom one (v = 0).
    const size_t row = size_t(t.width()) * 4;
    std::vector<uint8_t> flipped(t.pixels().size());
    // With a height of 3, row 0 of the copy comes from image row 2, row 1 from row 1 and row 2
    // from row 0.
    for (int y = 0; y < t.height(); ++y)
        std::copy_n(t.pixels().data() + size_t(t.height() - 1 - y) * row, row,
                    flipped.data() + size_t(y) * row);
    uploadRgba8Mipmapped(t.width(), t.height(), std::move(flipped));
    return id;
}

// Keeps the framebuffer bindings of a pass in progress across work on other targets.
class FramebufferGuard {
  public:
    // Draw and read bindings are saved apart because they can differ, and binding GL_FRAMEBUFFER
    // overwrites both.
    FramebufferGuard() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    }
    ~FramebufferGuard() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_));
    }
    FramebufferGuard(const FramebufferGuard&) = delete;
    FramebufferGuard& operator=(const FramebufferGuard&) = delete;

  private:
    GLint draw_ = 0, read_ = 0;
};

}  // namespace

GlMesh::~GlMesh() {
    if (context != liveContext()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
}

// A changed mesh version misses the slot, so the mesh is uploaded again and store() frees the
// older buffers. A reference returned earlier does not outlive that.
const GlMesh& meshFor(const Mesh& mesh) {
    if (GlMesh* m = current<GlMesh>(mesh.gpu(), mesh.version())) return *m;
    auto m = std::make_unique<GlMesh>();
    m->context = liveContext();
    createIndexedVertexArray(m->vao, m->vbo, m->ebo, GLsizei(sizeof(Vertex)),
                             {{0, 3, offsetof(Vertex, position)},
                              {1, 3, offsetof(Vertex, normal)},
                              {2, 2, offsetof(Vertex, uv0)},
                              {3, 2, offsetof(Vertex, uv1)}});
    // Both uploads go to the buffers that createIndexedVertexArray left bound.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Meshes carry no colour: attribute 4 reads the constant white.
    glDisableVertexAttribArray(4);
    glVertexAttrib4f(4, 1, 1, 1, 1);
    // The element buffer binding belongs to the vertex array, so a later bind for another mesh
    // would alter this one if it stayed bound.
    glBindVertexArray(0);
    m->indexCount = GLsizei(mesh.indices.size());
    return store(mesh.gpu(), std::move(m), mesh.version());
}

// The vertex array and its vertex buffer must be bound first: each pointer call records the buffer
// bound at that moment, and the offset counts bytes into it.
void setVertexAttributes(GLsizei stride, std::initializer_list<VertexAttribute> attributes) {
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(a.offset));
    }
}

// Leaves the vertex array and both buffers bound, without storage, so the caller can fill them at
// once.
void createIndexedVertexArray(GLuint& vao, GLuint& vbo, GLuint& ebo, GLsizei stride,
                              std::initializer_list<VertexAttribute> attributes) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    setVertexAttributes(stride, attributes);
}

// Acts on the texture bound to the active unit. The minifying filter set here reads no mipmaps.
void applySampling(FilterMode filter, WrapMode wrap) {
    const GLint w = wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    const GLint f = filter == FilterMode::Bilinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

// Returns a name for the caller to bind: when nothing has changed, no bind happens here. Anything
// that is not a RenderTexture must be a Texture2D, since the second cast is unchecked.
GLuint textureFor(const Texture& texture) {
    if (const auto* rt = dynamic_cast<const RenderTexture*>(&texture)) {
        GlTarget& t = targetFor(*rt);
        // Multisampled drawing lands in renderbuffers, so the texture holds the older picture
        // until it is resolved.
        if (t.needsResolve) resolve(t, *rt);
        if (t.filter != rt->filter || t.wrap != rt->wrap) {
            glBindTexture(GL_TEXTURE_2D, t.color);
            applySampling(rt->filter, rt->wrap);
            t.filter = rt->filter;
            t.wrap = rt->wrap;
        }
        return t.color;
    }
    const auto& image = static_cast<const Texture2D&>(texture);
    GlTexture* t = current<GlTexture>(image.gpu());
    if (!t) {
        auto made = std::make_unique<GlTexture>();
        made->context = liveContext();
        made->id = uploadImage(image);
        made->filter = image.filter;
        made->wrap = image.wrap;
        applySampling(image.filter, image.wrap);
        // Must follow applySampling, which has just set plain GL_LINEAR; this lets a shrunken
        // image read its mipmaps.
        if (image.filter == FilterMode::Bilinear)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        t = &store(image.gpu(), std::move(made));
    } else if (t->filter != image.filter || t->wrap != image.wrap) {
        glBindTexture(GL_TEXTURE_2D, t->id);
        applySampling(image.filter, image.wrap);
        if (image.filter == FilterMode::Bilinear)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        t->filter = image.filter;
        t->wrap = image.wrap;
    }
    return t->id;
}

GlTarget::~GlTarget() {
    if (context != liveContext()) return;
    // Without multisampling drawFbo is the same name as fbo. GL ignores the second delete, as it
    // ignores the zero names of parts that were not made.
    glDeleteFramebuffers(1, &fbo);
    glDeleteFramebuffers(1, &drawFbo);
    glDeleteTextures(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteRenderbuffers(1, &msDepth);
}

// Makes a colour texture with its framebuffer and, for more than one sample, a second framebuffer
// of multisampled renderbuffers to draw into.
GlTarget& targetFor(const RenderTexture& texture) {
    if (GlTarget* t = current<GlTarget>(texture.gpu())) return *t;
    // The target may be made in the middle of a pass, whose framebuffers have to be bound again on
    // return.
    FramebufferGuard guard;
    auto t = std::make_unique<GlTarget>();
    t->context = liveContext();
    const int w = texture.width(), h = texture.height();
    const Format f = formatOf(texture.format());
    glGenTextures(1, &t->color);
    glBindTexture(GL_TEXTURE_2D, t->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), w, h, 0, GL_RGBA, f.type, nullptr);
    applySampling(texture.filter, texture.wrap);
    t->filter = texture.filter;
    t->wrap = texture.wrap;
    glGenFramebuffers(1, &t->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);

    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 8 samples on a GPU that allows 4 gets 4; a result of 1 or less takes the
    // single-sampled path.
    const int samples = std::min(texture.samples(), int(maxSamples));
    // With multisampling the depth buffer goes on drawFbo instead, as the attachments of one
    // framebuffer must agree in sample count.
    if (texture.depthBits() > 0 && samples <= 1) {
        glGenRenderbuffers(1, &t->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
    }
    // The target is stored even so, which keeps the message to one per target rather than one per
    // use.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("render texture " + std::to_string(w) + " x " + std::to_string(h) +
                 " is not usable as a target on this GPU");
    // Equal names mark a target that is drawn straight into its texture; resolve tests for this.
    t->drawFbo = t->fbo;
    if (samples > 1) {
        glGenFramebuffers(1, &t->drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t->drawFbo);
        glGenRenderbuffers(1, &t->msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, t->msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, f.internal, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  t->msColor);
        if (texture.depthBits() > 0) {
            glGenRenderbuffers(1, &t->msDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, t->msDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      t->msDepth);
        }
    }
    return store(texture.gpu(), std::move(t));
}

// Averages the samples of drawFbo into the texture. Only colour is copied, so depth stays behind
// in the multisampled buffer.
void resolve(GlTarget& t, const RenderTexture& texture) {
    // Cleared before the early return, so a single-sampled target drops its mark too.
    t.needsResolve = false;
    if (t.drawFbo == t.fbo) return;
    FramebufferGuard guard;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.drawFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
    // Source and destination rectangles are the same size, as a blit from a multisampled
    // framebuffer requires.
    glBlitFramebuffer(0, 0, texture.width(), texture.height(), 0, 0, texture.width(),
                      texture.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace engine::gl
