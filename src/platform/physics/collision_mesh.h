#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

// Triangles for a mesh collider, in the object's local space, with the texture coordinates
// that ray hits report.
struct CollisionMesh {
    std::vector<glm::vec3> positions;
    // Three per triangle, counter-clockwise seen from the front.
    std::vector<uint32_t> indices;
    // Per vertex (same count as positions), or empty when the mesh has no such set.
    std::vector<glm::vec2> uv0;
    std::vector<glm::vec2> uv1;

    size_t triangleCount() const { return indices.size() / 3; }
};

// Implemented by a component that has a mesh (a renderer's mesh holder): a MeshCollider on the
// same object without a mesh of its own takes this one.
class MeshSource {
  public:
    virtual ~MeshSource() = default;
    // The current triangles, or null when there are none. Returning another mesh rebuilds the
    // collider's shape at the next physics step.
    virtual std::shared_ptr<const CollisionMesh> collisionMesh() const = 0;
};

// A flat quad in the xz plane facing +y, centred on the origin, split into cells.x by cells.y
// cells. Both texture-coordinate sets run from (0, 0) at (-x, -z) to (1, 1) at (+x, +z).
std::shared_ptr<const CollisionMesh> makePlaneMesh(glm::vec2 size = {10.0f, 10.0f},
                                                   glm::ivec2 cells = {10, 10});

// Barycentric weights of p (projected onto the triangle's plane) for triangle a, b, c.
glm::vec3 barycentric(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                      const glm::vec3& c);

}  // namespace engine
