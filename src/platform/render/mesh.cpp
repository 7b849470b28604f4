#include "platform/render/mesh.h"

#include <algorithm>

namespace engine {

Bounds Bounds::transformed(const glm::mat4& m) const {
    // Arvo's method: the extent of each output axis is the sum of the absolute matrix terms.
    const glm::vec3 c = center(), e = size() * 0.5f;
    const glm::vec3 wc = glm::vec3(m * glm::vec4(c, 1));
    glm::vec3 we{0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) we[i] += std::abs(m[j][i]) * e[j];
    return {wc - we, wc + we};
}

void Mesh::markChanged() {
    if (vertices.empty()) {
        bounds_ = {};
    } else {
        bounds_ = {vertices[0].position, vertices[0].position};
        for (const Vertex& v : vertices) {
            bounds_.min = glm::min(bounds_.min, v.position);
            bounds_.max = glm::max(bounds_.max, v.position);
        }
    }
    ++version_;
}

}  // namespace engine
