#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/mesh.h"

namespace engine {

class FieldReader;

// A procedural mesh by shape name and measurements, as templates name it: either a plain
// name ("sphere") or an object ({"shape": "capsule", "radius": 0.3, "height": 1.2}).
// Shapes and their defaults (centred on the origin, y up):
//   box          size [1, 1, 1]
//   roundedBox   size [1, 1, 1], bevel 0.1 (edge radius), rings 4 (steps per rounded edge)
//   sphere       radius 0.5, segments 24, rings 16
//   capsule      radius 0.5, height 2 (end to end, along y), segments 24, rings 8 (per cap)
//   cylinder     radius 0.5, height 2, segments 24
//   cone         radius 0.5 (base), height 1 (base at y = 0, tip at y = height), segments 24
//   torus        radius 0.5 (ring), tube 0.2, segments 32 (around y), rings 16 (round the tube)
//   plane        size [10, -, 10] (x and z), subdivisions 10 per side, facing +y
//   quad         size [1, 1, -] (x and y), facing -z
// uv0 maps each face or the unrolled surface onto [0, 1]; uv1 is a layout without overlaps.
struct MeshShape {
    std::string shape = "box";
    glm::vec3 size{-1};  // negative: the shape's default
    float radius = -1;
    float height = -1;
    float tube = 0.2f;
    float bevel = 0.1f;
    int segments = -1;
    int rings = -1;
    int subdivisions = 10;

    void readFields(FieldReader& r);
    // The same text for equal shapes after defaults apply.
    std::string key() const;
    // Whether primitiveMesh builds this shape: a known name and measurements in range. Cheap:
    // nothing is built.
    bool valid() const;
};

// The shared mesh of a shape, built on first request. Null for an unknown shape name or
// measurements out of range (zero or negative sizes, fewer than 3 segments).
std::shared_ptr<const Mesh> primitiveMesh(const MeshShape& shape);
std::shared_ptr<const Mesh> primitiveMesh(std::string_view shapeName);
// How many shared primitive meshes have been built in this process (coarser ones included).
size_t primitiveMeshesBuilt();
// Builds a fresh, unshared mesh (for code that edits it).
std::shared_ptr<Mesh> buildPrimitive(const MeshShape& shape);

}  // namespace engine
