#pragma once

#include <epoxy/gl.h>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/mesh.h"

namespace engine::gl {

// The casters of a depth-only pass gathered into one draw call: their positions placed in the
// world on the CPU, and their triangles wound counter-clockwise seen from outside whatever
// their placement (a mirroring one turns them over). A software rasteriser spends as long on
// setting up a draw as on a hundred small triangles, and a shadow map's casters are many and
// small; placing their few vertices costs far less.
class CasterBatch {
  public:
    CasterBatch() = default;
    CasterBatch(const CasterBatch&) = delete;
    CasterBatch& operator=(const CasterBatch&) = delete;
    ~CasterBatch();

    void clear();
    void add(const Mesh& mesh, const glm::mat4& model);
    size_t triangles() const { return indices_.size() / 3; }
    // Draws the batch with the bound program, whose model matrix must be the identity and
    // whose vertex stage reads only positions.
    void draw();

  private:
    std::vector<glm::vec3> positions_;
    std::vector<uint32_t> indices_;
    GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
    uint64_t context_ = 0;
};

}  // namespace engine::gl
