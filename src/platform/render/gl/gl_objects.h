#pragma once

#include <epoxy/gl.h>
#include <cstddef>
#include <initializer_list>

#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace engine::gl {

// One attribute of a vertex format: `floats` floats at `offset` bytes into each vertex.
struct VertexAttribute {
    GLuint location;
    GLint floats;
    size_t offset;
};
// Enables the attributes of the bound vertex array and points them into the bound array
// buffer, whose vertices are `stride` bytes apart. Locations are those shaders declare through
// "Engine/Attributes.glsl" (shader_includes.cpp).
void setVertexAttributes(GLsizei stride, std::initializer_list<VertexAttribute> attributes);
// Creates a vertex array with a vertex and an index buffer of its own, its attributes set as
// setVertexAttributes does, and leaves all three bound.
void createIndexedVertexArray(GLuint& vao, GLuint& vbo, GLuint& ebo, GLsizei stride,
                              std::initializer_list<VertexAttribute> attributes);

// A mesh's vertex array, uploaded on first use and again when the mesh changes.
struct GlMesh : GpuObject {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    uint64_t context = 0;
    ~GlMesh() override;
};
const GlMesh& meshFor(const Mesh& mesh);

// The texture to sample for any Texture (a render texture's resolved colour).
GLuint textureFor(const Texture& texture);

// A render texture's framebuffers. With several samples, drawing goes to `drawFbo` (the
// multisampled one) and `resolve` copies it into `fbo`, whose colour is what gets sampled.
struct GlTarget : GpuObject {
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint drawFbo = 0, msColor = 0, msDepth = 0;
    // The multisampled picture has drawing that `color` lacks / `color` has drawing that the
    // multisampled picture lacks (a blit went straight into it).
    bool needsResolve = false;
    bool colorAhead = false;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    uint64_t context = 0;
    ~GlTarget() override;
};
GlTarget& targetFor(const RenderTexture& texture);
void resolve(GlTarget& target, const RenderTexture& texture);

// Applies a texture's filter and wrap settings to the bound GL_TEXTURE_2D.
void applySampling(FilterMode filter, WrapMode wrap);

}  // namespace engine::gl
