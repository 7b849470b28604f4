#include "platform/physics/collision_mesh.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace engine {

std::shared_ptr<const CollisionMesh> makePlaneMesh(glm::vec2 size, glm::ivec2 cells) {
    cells = glm::max(cells, glm::ivec2(1));
    // Planes of one size are one mesh, so their colliders share one triangle tree (built once,
    // not at every ground that comes into play). Main thread only, like every collider.
    using Key = std::tuple<float, float, int, int>;
    static std::map<Key, std::weak_ptr<const CollisionMesh>> made;
    const Key key{size.x, size.y, cells.x, cells.y};
    if (auto shared = made[key].lock()) return shared;
    auto mesh = std::make_shared<CollisionMesh>();
    const int columns = cells.x + 1;
    for (int j = 0; j <= cells.y; ++j)
        for (int i = 0; i <= cells.x; ++i) {
            const glm::vec2 uv(float(i) / float(cells.x), float(j) / float(cells.y));
            mesh->positions.emplace_back((uv.x - 0.5f) * size.x, 0.0f, (uv.y - 0.5f) * size.y);
            mesh->uv0.push_back(uv);
            mesh->uv1.push_back(uv);
        }
    for (int j = 0; j < cells.y; ++j)
        for (int i = 0; i < cells.x; ++i) {
            const uint32_t p00 = uint32_t(j * columns + i), p10 = p00 + 1;
            const uint32_t p01 = p00 + uint32_t(columns), p11 = p01 + 1;
            // (+z) x (+x) is +y: both triangles face up.
            mesh->indices.insert(mesh->indices.end(), {p00, p01, p10, p10, p01, p11});
        }
    std::erase_if(made, [](const auto& entry) { return entry.second.expired(); });
    made[key] = mesh;
    return mesh;
}

glm::vec3 barycentric(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                      const glm::vec3& c) {
    const glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    if (std::abs(denom) < 1e-20f) return {1.0f, 0.0f, 0.0f};
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    return {1.0f - v - w, v, w};
}

}  // namespace engine
