/*
 * Gathers the triangles of many meshes on the CPU and draws them in one call. A round is clear(),
 * add() for each mesh, then draw(); clearing keeps the vectors' capacity, and the GL objects are
 * made by the first draw that has triangles.
 */
#include "platform/render/gl/caster_batch.h"

#include "platform/render/gl/gl_context.h"
#include "platform/render/gl/gl_objects.h"

namespace engine::gl {

CasterBatch::~CasterBatch() {
    // The names belong to the context that made them; in another one they could denote other
    // objects, so they are left alone.
    if (!vao_ || context_ != liveContext()) return;
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
}

void CasterBatch::clear() {
    positions_.clear();
    indices_.clear();
}

void CasterBatch::add(const Mesh& mesh, const glm::mat4& model) {
    const auto first = uint32_t(positions_.size());
    for (const Vertex& v : mesh.vertices)
        positions_.push_back(glm::vec3(model * glm::vec4(v.position, 1)));
    // Scale (-1, 1, 1) has determinant -1: swapping two corners restores the winding that culling
    // relies on.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = first + mesh.indices[i], b = first + mesh.indices[i + 1];
        const uint32_t c = first + mesh.indices[i + 2];
        if (mirrored)
            indices_.insert(indices_.end(), {a, c, b});
        else
            indices_.insert(indices_.end(), {a, b, c});
    }
}

void CasterBatch::draw() {
    if (indices_.empty()) return;
    if (!vao_ || context_ != liveContext()) {
        context_ = liveContext();
        createIndexedVertexArray(vao_, vbo_, ebo_, GLsizei(sizeof(glm::vec3)), {{0, 3, 0}});
    }
    // The element buffer binding is part of the vertex array, so this comes before the index
    // upload.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions_.size() * sizeof(glm::vec3)),
                 positions_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine::gl
