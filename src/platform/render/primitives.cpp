#include "platform/render/primitives.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <map>
#include <optional>

#include "platform/resources/field_reader.h"

namespace engine {
namespace {

constexpr float kPi = glm::pi<float>();

// Fills measurements left at "default" with the shape's own defaults.
MeshShape withDefaults(MeshShape s) {
    const bool flat = s.shape == "plane" || s.shape == "quad";
    if (s.size.x < 0) s.size = s.shape == "plane" ? glm::vec3(10, 0, 10) : glm::vec3(1);
    if (flat) s.size[s.shape == "plane" ? 1 : 2] = 0;
    if (s.radius < 0) s.radius = 0.5f;
    if (s.height < 0) s.height = (s.shape == "capsule" || s.shape == "cylinder") ? 2.0f : 1.0f;
    if (s.segments < 0) s.segments = s.shape == "torus" ? 32 : 24;
    if (s.rings < 0)
        s.rings = s.shape == "sphere"       ? 16
                  : s.shape == "torus"      ? 16
                  : s.shape == "capsule"    ? 8
                  : s.shape == "roundedBox" ? 4
                                            : 1;
    return s;
}

class Builder {
  public:
    explicit Builder(Mesh& mesh) : m_(mesh) {}

    uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv0, glm::vec2 uv1) {
        m_.vertices.push_back({p, glm::normalize(n), uv0, uv1});
        return uint32_t(m_.vertices.size() - 1);
    }
    // Triangles without area (where a grid's row closes into a pole or a tip) are left out:
    // they cover no pixel, yet a rasteriser still transforms and sets them up.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const glm::vec3 pa = m_.vertices[a].position, pb = m_.vertices[b].position;
        const glm::vec3 pc = m_.vertices[c].position;
        const glm::vec3 ab = pb - pa, ac = pc - pa;
        const float area = glm::length(glm::cross(ab, ac));
        if (area <= 1e-6f * (glm::dot(ab, ab) + glm::dot(ac, ac))) return;
        m_.indices.insert(m_.indices.end(), {a, b, c});
    }
    // A grid of (cols + 1) x (rows + 1) vertices starting at `first`, row by row.
    void grid(uint32_t first, int cols, int rows) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const uint32_t a = first + uint32_t(r * (cols + 1) + c);
                const uint32_t b = a + 1, d = a + uint32_t(cols + 1), e = d + 1;
                triangle(a, b, e);
                triangle(a, e, d);
            }
    }
    // Turns every triangle so that it winds counter-clockwise seen from the side its vertex
    // normals point to; shapes are built without caring about the order of corners.
    void orientTriangles() {
        for (size_t i = 0; i + 2 < m_.indices.size(); i += 3) {
            const Vertex& a = m_.vertices[m_.indices[i]];
            const Vertex& b = m_.vertices[m_.indices[i + 1]];
            const Vertex& c = m_.vertices[m_.indices[i + 2]];
            const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::dot(face, a.normal + b.normal + c.normal) < 0)
                std::swap(m_.indices[i + 1], m_.indices[i + 2]);
        }
    }

  private:
    Mesh& m_;
};

// uv1 cell of a six-face layout (3 x 2 cells).
glm::vec2 atlasCell(int face, glm::vec2 uv) {
    const glm::vec2 cell(float(face % 3), float(face / 3));
    return (cell + uv * 0.96f + 0.02f) / glm::vec2(3, 2);
}

// The six faces of a box: normal, and the two in-face axes.
struct Face {
    glm::vec3 n, u, v;
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

void buildBox(Builder& b, glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    for (int f = 0; f < 6; ++f) {
        const Face& face = kFaces[f];
        uint32_t first = 0;
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i) {
                const glm::vec2 uv{float(i), float(j)};
                const glm::vec3 p =
                    (face.n + face.u * (uv.x * 2 - 1) + face.v * (uv.y * 2 - 1)) * h;
                const uint32_t id = b.vertex(p, face.n, uv, atlasCell(f, uv));
                if (i == 0 && j == 0) first = id;
            }
        b.grid(first, 1, 1);
    }
}

// Each face is a grid whose outer cells bend round the edges: a point of the face is pulled
// onto the surface at distance `bevel` from the inner box, with its normal pointing away
// from it, and grid lines near the edges are spaced so that the bend is in even angles.
void buildRoundedBox(Builder& b, glm::vec3 size, float bevel, int steps) {
    const glm::vec3 h = size * 0.5f;
    bevel = std::min({bevel, h.x, h.y, h.z});
    const glm::vec3 inner = h - bevel;
    auto coords = [&](float innerHalf) {
        std::vector<float> c;
        for (int k = steps; k >= 0; --k)
            c.push_back(-innerHalf - bevel * std::tan(kPi / 4 * float(k) / float(steps)));
        for (int k = 0; k <= steps; ++k)
            c.push_back(innerHalf + bevel * std::tan(kPi / 4 * float(k) / float(steps)));
        return c;
    };
    auto along = [&](glm::vec3 axis) { return glm::dot(glm::abs(axis), inner); };
    for (int f = 0; f < 6; ++f) {
        const Face& face = kFaces[f];
        const std::vector<float> us = coords(along(face.u)), vs = coords(along(face.v));
        const float uHalf = glm::dot(glm::abs(face.u), h), vHalf = glm::dot(glm::abs(face.v), h);
        const float nHalf = glm::dot(glm::abs(face.n), h);
        uint32_t first = 0;
        for (size_t j = 0; j < vs.size(); ++j)
            for (size_t i = 0; i < us.size(); ++i) {
                const glm::vec3 onFace = face.n * nHalf + face.u * us[i] + face.v * vs[j];
                const glm::vec3 core = glm::clamp(onFace, -inner, inner);
                glm::vec3 n = onFace - core;
                n = glm::length(n) > 1e-6f ? glm::normalize(n) : face.n;
                const glm::vec3 p = core + n * bevel;
                const glm::vec2 uv(us[i] / uHalf * 0.5f + 0.5f, vs[j] / vHalf * 0.5f + 0.5f);
                const uint32_t id = b.vertex(p, n, uv, atlasCell(f, uv));
                if (i == 0 && j == 0) first = id;
            }
        b.grid(first, int(us.size()) - 1, int(vs.size()) - 1);
    }
}

// A surface of revolution about y from a profile of (radius, y, normal in the rz plane, v).
struct ProfilePoint {
    float r, y;
    glm::vec2 n;  // (outward, up)
    float v;
};
void revolve(Builder& b, const std::vector<ProfilePoint>& profile, int segments,
             glm::vec4 uv1Rect) {
    uint32_t first = 0;
    for (size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint& pt = profile[i];
        for (int s = 0; s <= segments; ++s) {
            const float u = float(s) / float(segments);
            const float a = u * 2 * kPi;
            const glm::vec3 radial(std::sin(a), 0, std::cos(a));
            const glm::vec3 p = radial * pt.r + glm::vec3(0, pt.y, 0);
            const glm::vec3 n = radial * pt.n.x + glm::vec3(0, pt.n.y, 0);
            const glm::vec2 uv(u, pt.v);
            const uint32_t id =
                b.vertex(p, n, uv, glm::vec2(uv1Rect) + uv * glm::vec2(uv1Rect.z, uv1Rect.w));
            if (i == 0 && s == 0) first = id;
        }
    }
    b.grid(first, segments, int(profile.size()) - 1);
}

// A flat disc facing up (+y) or down at height y.
void disc(Builder& b, float radius, float y, bool up, int segments, glm::vec4 uv1Rect) {
    const glm::vec3 n(0, up ? 1 : -1, 0);
    auto uv1 = [&](glm::vec2 uv) {
        return glm::vec2(uv1Rect) + uv * glm::vec2(uv1Rect.z, uv1Rect.w);
    };
    const uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f}, uv1({0.5f, 0.5f}));
    for (int s = 0; s <= segments; ++s) {
        const float a = float(s) / float(segments) * 2 * kPi;
        const glm::vec2 uv(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
        b.vertex({radius * std::sin(a), y, radius * std::cos(a)}, n, uv, uv1(uv));
        if (s > 0) b.triangle(centre, centre + uint32_t(s), centre + uint32_t(s) + 1);
    }
}

void buildSphere(Builder& b, float radius, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / float(rings);
        const float a = -kPi / 2 + v * kPi;
        profile.push_back(
            {radius * std::cos(a), radius * std::sin(a), {std::cos(a), std::sin(a)}, v});
    }
    revolve(b, profile, segments, {0, 0, 1, 1});
}

void buildCapsule(Builder& b, float radius, float height, int segments, int rings) {
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const float total = 2 * half + 2 * radius;
    std::vector<ProfilePoint> profile;
    auto add = [&](float a, float centreY) {
        const float y = centreY + radius * std::sin(a);
        profile.push_back(
            {radius * std::cos(a), y, {std::cos(a), std::sin(a)}, (y + total / 2) / total});
    };
    for (int r = 0; r <= rings; ++r) add(-kPi / 2 + float(r) / float(rings) * kPi / 2, -half);
    for (int r = 0; r <= rings; ++r) add(float(r) / float(rings) * kPi / 2, half);
    revolve(b, profile, segments, {0, 0, 1, 1});
}

void buildCylinder(Builder& b, float radius, float height, int segments) {
    const float h = height / 2;
    revolve(b, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments, {0, 0, 1, 0.5f});
    disc(b, radius, h, true, segments, {0, 0.5f, 0.5f, 0.5f});
    disc(b, radius, -h, false, segments, {0.5f, 0.5f, 0.5f, 0.5f});
}

void buildCone(Builder& b, float radius, float height, int segments) {
    const glm::vec2 n = glm::normalize(glm::vec2(height, radius));
    revolve(b, {{radius, 0, n, 0}, {0, height, n, 1}}, segments, {0, 0, 1, 0.5f});
    disc(b, radius, 0, false, segments, {0, 0.5f, 0.5f, 0.5f});
}

void buildTorus(Builder& b, float radius, float tube, int segments, int rings) {
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / float(rings);
        const float a = v * 2 * kPi;
        profile.push_back(
            {radius + tube * std::cos(a), tube * std::sin(a), {std::cos(a), std::sin(a)}, v});
    }
    revolve(b, profile, segments, {0, 0, 1, 1});
}

void buildPlane(Builder& b, glm::vec2 size, int cells, bool quad) {
    uint32_t first = 0;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const glm::vec2 uv(float(i) / float(cells), float(j) / float(cells));
            const glm::vec2 xy = (uv - 0.5f) * size;
            // A plane lies in xz with v growing towards +z; a quad in xy facing -z.
            const glm::vec3 p = quad ? glm::vec3(xy.x, xy.y, 0) : glm::vec3(xy.x, 0, xy.y);
            const glm::vec3 n = quad ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
            const uint32_t id = b.vertex(p, n, uv, uv);
            if (i == 0 && j == 0) first = id;
        }
    b.grid(first, cells, cells);
}

bool isRound(const MeshShape& s) {
    return s.shape == "sphere" || s.shape == "capsule" || s.shape == "cylinder" ||
           s.shape == "cone" || s.shape == "torus";
}

// Below this many segments a round outline is not made coarser. Versions this coarse serve
// where a shape is a few pixels across (a shadow map's caster); a picture's renderer may keep
// to finer ones.
constexpr int kCoarsestSegments = 4;
// Each coarser version has about this share of the segments and of the rings, so about half
// the triangles: steps this small let the renderer take a version close to what an outline
// needs (halving the segments at each step would leave it up to twice as fine as needed).
constexpr float kCoarserStep = 0.7071f;

// `x` rounded to a multiple of `multiple`.
int roundTo(float x, int multiple) {
    return multiple * int(std::lround(x / float(multiple)));
}

// The radius of a rounded box's edges, as it is built.
float bevelOf(const MeshShape& s) {
    return std::min({s.bevel, s.size.x * 0.5f, s.size.y * 0.5f, s.size.z * 0.5f});
}

// How many segments an outline round the whole shape would have if it were as finely divided
// as the shape's round parts (0: nothing round). A rounded box's edges turn a quarter circle of
// the bevel's radius in `rings` steps.
int outlineSegmentsOf(const MeshShape& s) {
    if (isRound(s)) return s.segments;
    if (s.shape != "roundedBox" || !(bevelOf(s) > 0)) return 0;
    const float halfLongest = 0.5f * std::max({s.size.x, s.size.y, s.size.z});
    return int(std::lround(4.0f * float(s.rings) * halfLongest / bevelOf(s)));
}

// The same shape with fewer segments and rings, or nothing at the coarsest. Segments stay a
// multiple of four and a sphere's rings even, so that the outline still reaches out to the
// shape's bounds along its axes (the same size on screen at every level); rings follow the
// segments, keeping the shape's own balance of the two.
std::optional<MeshShape> coarserShape(const MeshShape& s) {
    MeshShape c = s;
    if (s.shape == "roundedBox") {
        // A single step would turn the rounded edges into flat bevels.
        if (outlineSegmentsOf(s) == 0 || s.rings <= 2) return std::nullopt;
        c.rings = s.rings - 1;
        return c;
    }
    if (!isRound(s) || s.segments <= kCoarsestSegments) return std::nullopt;
    c.segments = std::max(kCoarsestSegments, roundTo(float(s.segments) * kCoarserStep, 4));
    const int fewestRings = s.shape == "sphere"  ? std::max(2, c.segments / 2)
                            : s.shape == "torus" ? (c.segments >= 8 ? 6 : 4)
                                                 : 2;
    const float rings = float(s.rings) * float(c.segments) / float(s.segments);
    c.rings = std::max(std::min(fewestRings, s.rings), roundTo(rings, s.shape == "sphere" ? 2 : 1));
    return c;
}

bool validMeasurements(const MeshShape& s) {
    if (s.segments < 3 || s.rings < 1 || s.subdivisions < 1) return false;
    if (s.shape == "box" || s.shape == "roundedBox")
        return s.size.x > 0 && s.size.y > 0 && s.size.z > 0 && s.bevel >= 0;
    if (s.shape == "plane") return s.size.x > 0 && s.size.z > 0;
    if (s.shape == "quad") return s.size.x > 0 && s.size.y > 0;
    if (s.shape == "sphere") return s.radius > 0;
    if (s.shape == "capsule" || s.shape == "cylinder" || s.shape == "cone")
        return s.radius > 0 && s.height > 0;
    if (s.shape == "torus") return s.radius > 0 && s.tube > 0;
    return false;
}

}  // namespace

void MeshShape::readFields(FieldReader& r) {
    r("shape", shape);
    r("size", size);
    r("radius", radius);
    r("height", height);
    r("tube", tube);
    r("bevel", bevel);
    r("segments", segments);
    r("rings", rings);
    r("subdivisions", subdivisions);
}

bool MeshShape::valid() const {
    return validMeasurements(withDefaults(*this));
}

std::string MeshShape::key() const {
    const MeshShape s = withDefaults(*this);
    // Asked once per renderer a template builds: plain appends, no stream.
    std::string k = s.shape;
    const auto add = [&k](char tag, auto value) {
        char text[32] = {' ', tag};
        k.append(text, std::to_chars(text + 2, text + sizeof text, value).ptr);
    };
    add('x', s.size.x);
    add('y', s.size.y);
    add('z', s.size.z);
    if (s.shape == "roundedBox") {
        add('b', s.bevel);
        add('r', s.rings);
    }
    if (s.shape == "plane" || s.shape == "quad") add('d', s.subdivisions);
    if (s.shape == "sphere" || s.shape == "capsule" || s.shape == "cylinder" || s.shape == "cone" ||
        s.shape == "torus") {
        add('r', s.radius);
        add('h', s.height);
        add('s', s.segments);
        add('g', s.rings);
    }
    if (s.shape == "torus") add('t', s.tube);
    return k;
}

std::shared_ptr<Mesh> buildPrimitive(const MeshShape& requested) {
    const MeshShape s = withDefaults(requested);
    if (!validMeasurements(s)) return nullptr;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = s.shape;
    Builder b(*mesh);
    if (s.shape == "box") buildBox(b, s.size);
    if (s.shape == "roundedBox") buildRoundedBox(b, s.size, s.bevel, s.rings);
    if (s.shape == "sphere") buildSphere(b, s.radius, s.segments, s.rings);
    if (s.shape == "capsule") buildCapsule(b, s.radius, s.height, s.segments, s.rings);
    if (s.shape == "cylinder") buildCylinder(b, s.radius, s.height, s.segments);
    if (s.shape == "cone") buildCone(b, s.radius, s.height, s.segments);
    if (s.shape == "torus") buildTorus(b, s.radius, s.tube, s.segments, s.rings);
    if (s.shape == "plane") buildPlane(b, {s.size.x, s.size.z}, s.subdivisions, false);
    if (s.shape == "quad") buildPlane(b, {s.size.x, s.size.y}, s.subdivisions, true);
    b.orientTriangles();
    mesh->closed = s.shape != "plane" && s.shape != "quad";
    mesh->markChanged();
    return mesh;
}

namespace {

std::map<std::string, std::shared_ptr<const Mesh>>& sharedPrimitives() {
    static std::map<std::string, std::shared_ptr<const Mesh>> cache;
    return cache;
}

}  // namespace

size_t primitiveMeshesBuilt() {
    return sharedPrimitives().size();
}

std::shared_ptr<const Mesh> primitiveMesh(const MeshShape& shape) {
    auto& cache = sharedPrimitives();
    const std::string key = shape.key();
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Mesh> mesh = buildPrimitive(shape);
    if (!mesh) return nullptr;
    const MeshShape s = withDefaults(shape);
    mesh->outlineSegments = outlineSegmentsOf(s);
    if (const std::optional<MeshShape> c = coarserShape(s)) mesh->coarser = primitiveMesh(*c);
    cache.emplace(key, mesh);
    return mesh;
}

std::shared_ptr<const Mesh> primitiveMesh(std::string_view shapeName) {
    MeshShape s;
    s.shape = std::string(shapeName);
    return primitiveMesh(s);
}

}  // namespace engine
