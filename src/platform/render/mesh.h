#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gpu_slot.h"

namespace engine {

// An axis-aligned box.
struct Bounds {
    glm::vec3 min{0};
    glm::vec3 max{0};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    // The box around this box after a transform.
    Bounds transformed(const glm::mat4& m) const;
};

struct Vertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
    glm::vec2 uv0{0};  // first texture-coordinate set
    glm::vec2 uv1{0};  // second set: a layout without overlaps
};

// Triangles with normals and two texture-coordinate sets. Front faces wind counter-clockwise
// seen from outside in a right-handed frame. Meshes are shared and normally left unchanged
// once built; code that edits one calls markChanged() so that backends upload it again.
class Mesh {
  public:
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    // Shapes with round parts: how many segments an outline round the whole shape would have
    // at their fineness, and the same shape more coarsely divided, with about half the
    // triangles (null at the coarsest), which the renderer draws in place of this one where
    // the outline is so small on screen that the difference cannot be seen.
    int outlineSegments = 0;
    std::shared_ptr<const Mesh> coarser;
    // Whether the triangles close a volume (every edge shared by two of them, wound opposite
    // ways): from anywhere outside, the nearest surface then faces the viewer, so a pass that
    // keeps only the nearest depth (a shadow map) may skip the faces turned away.
    bool closed = false;

    // Recomputes bounds() from the vertices and bumps the version.
    void markChanged();
    const Bounds& bounds() const { return bounds_; }
    uint32_t version() const { return version_; }
    size_t triangleCount() const { return indices.size() / 3; }

    // The backend's copy (backend use only).
    GpuSlot& gpu() const { return gpu_; }

  private:
    Bounds bounds_;
    uint32_t version_ = 0;
    mutable GpuSlot gpu_;
};

}  // namespace engine
