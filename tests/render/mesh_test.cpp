#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "platform/render/frame_plan.h"
#include "platform/render/primitives.h"

using namespace engine;

namespace {

MeshShape shape(const char* name) {
    MeshShape s;
    s.shape = name;
    return s;
}

TEST(MeshTest, PrimitivesAreWellFormedAndFaceOutwards) {
    struct Case {
        const char* name;
        glm::vec3 min, max;
        bool convex;  // every face looks away from the centre
    };
    const Case cases[] = {
        {"box", glm::vec3(-0.5f), glm::vec3(0.5f), true},
        {"roundedBox", glm::vec3(-0.5f), glm::vec3(0.5f), true},
        {"sphere", glm::vec3(-0.5f), glm::vec3(0.5f), true},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"cone", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, false},
        {"torus", {-0.7f, -0.2f, -0.7f}, {0.7f, 0.2f, 0.7f}, false},
        {"plane", {-5, 0, -5}, {5, 0, 5}, false},
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mesh = primitiveMesh(shape(c.name));
        ASSERT_TRUE(mesh);
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
        for (const Vertex& v : mesh->vertices) {
            ASSERT_NEAR(glm::length(v.normal), 1, 1e-4f);
            for (glm::vec2 uv : {v.uv0, v.uv1}) {
                ASSERT_GE(uv.x, -1e-5f);
                ASSERT_LE(uv.x, 1 + 1e-5f);
                ASSERT_GE(uv.y, -1e-5f);
                ASSERT_LE(uv.y, 1 + 1e-5f);
            }
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mesh->bounds().min[k], c.min[k], 1e-4f);
            EXPECT_NEAR(mesh->bounds().max[k], c.max[k], 1e-4f);
        }
        // Front faces wind counter-clockwise seen from where their normals point.
        const glm::vec3 centre = mesh->bounds().center();
        for (size_t t = 0; t < mesh->indices.size(); t += 3) {
            const Vertex& a = mesh->vertices[mesh->indices[t]];
            const Vertex& b = mesh->vertices[mesh->indices[t + 1]];
            const Vertex& d = mesh->vertices[mesh->indices[t + 2]];
            const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-7f) continue;
            ASSERT_GE(glm::dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << t / 3;
            if (c.convex) {
                const glm::vec3 mid = (a.position + b.position + d.position) / 3.0f;
                ASSERT_GT(glm::dot(face, mid - centre), 0) << "triangle " << t / 3;
            }
        }
    }
}

TEST(MeshTest, MeshesAreBuiltOnceAndSharedByMeasurements) {
    EXPECT_EQ(primitiveMesh("sphere"), primitiveMesh("sphere"));
    MeshShape a = shape("sphere"), b = shape("sphere");
    b.radius = 0.5f;  // the default, given explicitly
    EXPECT_EQ(primitiveMesh(a), primitiveMesh(b));
    b.radius = 1;
    EXPECT_NE(primitiveMesh(a), primitiveMesh(b));
    EXPECT_NEAR(primitiveMesh(b)->bounds().max.x, 1, 1e-4f);

    MeshShape plane = shape("plane");
    plane.subdivisions = 4;
    EXPECT_EQ(primitiveMesh(plane)->vertices.size(), 25u);
    EXPECT_EQ(primitiveMesh(plane)->triangleCount(), 32u);

    MeshShape box = shape("roundedBox");
    box.size = {2, 1, 4};
    box.bevel = 0.25f;
    const auto rounded = primitiveMesh(box);
    EXPECT_NEAR(rounded->bounds().max.z, 2, 1e-4f);
    EXPECT_NEAR(rounded->bounds().min.y, -0.5f, 1e-4f);

    EXPECT_FALSE(primitiveMesh("teapot"));
    MeshShape flat = shape("cylinder");
    flat.height = 0;
    EXPECT_FALSE(primitiveMesh(flat));
    flat = shape("sphere");
    flat.segments = 2;
    EXPECT_FALSE(primitiveMesh(flat));
}

TEST(MeshTest, RoundShapesCarryCoarserVersionsOfThemselves) {
    MeshShape s = shape("sphere");
    s.segments = 32;
    s.rings = 16;
    const std::shared_ptr<const Mesh> fine = primitiveMesh(s);
    // About seven tenths of the segments a step down to four, at most three fifths of the
    // triangles a step, and the same bounds all the way.
    std::vector<int> segments;
    for (const Mesh* m = fine.get(); m; m = m->coarser.get()) {
        segments.push_back(m->outlineSegments);
        EXPECT_NEAR(glm::length(m->bounds().max - fine->bounds().max), 0.0f, 1e-4f);
        if (m->coarser) {
            EXPECT_LE(m->coarser->triangleCount() * 5, m->triangleCount() * 3);
        }
    }
    EXPECT_EQ(segments, (std::vector<int>{32, 24, 16, 12, 8, 4}));
    EXPECT_EQ(primitiveMesh(shape("box"))->coarser, nullptr);  // nothing round to save

    // A rounded box's edges turn in fewer steps: a quarter circle of 0.1 in 4 steps, as fine
    // as an outline of 80 segments round its half size of 0.5, down to 2 steps.
    const std::shared_ptr<const Mesh> box = primitiveMesh(shape("roundedBox"));
    segments.clear();
    for (const Mesh* m = box.get(); m; m = m->coarser.get()) {
        segments.push_back(m->outlineSegments);
        EXPECT_NEAR(glm::length(m->bounds().max - box->bounds().max), 0.0f, 1e-4f);
    }
    EXPECT_EQ(segments, (std::vector<int>{80, 60, 40}));

    // The coarsest version still fine enough for an outline: 2 pi r / segment length segments.
    struct Case {
        float radiusPixels, segmentPixels;
        int segments;
    };
    const Case table[] = {
        {100, 6, 32},  // 105 wanted: the finest there is
        {40, 6, 32},   // 42 wanted
        {20, 6, 24},   // 21 wanted: 16 would show
        {12, 6, 16},   // 12.6 wanted
        {8, 6, 12},    // 8.4 wanted
        {5, 6, 8},     // 5.2 wanted
        {2, 6, 4},     // tiny: the coarsest
        {5, 0, 32},    // no allowance: always the finest
    };
    for (const Case& c : table)
        EXPECT_EQ(meshAtLevel(fine.get(), outlineLevel(*fine, c.radiusPixels, c.segmentPixels, -1))
                      ->outlineSegments,
                  c.segments)
            << c.radiusPixels << " px, " << c.segmentPixels << " px a segment";
}

TEST(MeshTest, AnOutlineWaveringAboutALimitKeepsItsMesh) {
    MeshShape s = shape("sphere");
    s.segments = 32;
    s.rings = 16;
    const std::shared_ptr<const Mesh> mesh = primitiveMesh(s);
    // Levels 0..5 have 32, 24, 16, 12, 8 and 4 segments; at 6 px a segment an outline of r px
    // needs 1.047 r of them. One outline followed frame by frame:
    struct Step {
        float radiusPixels;
        int level;
    };
    const Step steps[] = {
        {40, 0},    // first frame: the level that fits
        {21, 0},    // 24 segments would do, but only just: kept
        {18, 1},    // well below 24's limit: coarser
        {21, 1},    // grown back, still within 24's limit: kept
        {23.5, 0},  // 24.6 wanted, 24 would show: finer at once
        {22.5, 0},  // wavering about the limit...
        {23.5, 0},  // ...keeps the finer mesh
        {22.5, 0},  // ...whichever way it goes
        {2, 5},     // shrunk to a few pixels: straight down to the coarsest
        {40, 0},    // and straight back up
    };
    int level = -1;
    for (const Step& step : steps) {
        level = outlineLevel(*mesh, step.radiusPixels, 6, level);
        EXPECT_EQ(level, step.level) << step.radiusPixels << " px";
    }
    EXPECT_EQ(meshAtLevel(mesh.get(), 3)->outlineSegments, 12);
    EXPECT_EQ(meshAtLevel(mesh.get(), 9)->outlineSegments, 4);  // past the end: the coarsest
    // A picture that keeps to eight segments or more stops there, however small the outline.
    EXPECT_EQ(outlineLevel(*mesh, 2, 6, -1, 8), 4);
    EXPECT_EQ(outlineLevel(*mesh, 2, 6, 5, 8), 4);
    EXPECT_EQ(outlineLevel(*mesh, 40, 6, 4, 8), 0);
}

// Welds vertices by position (shapes repeat them along seams with other normals or uvs).
std::vector<uint32_t> weldedIndices(const Mesh& mesh) {
    std::map<std::array<long, 3>, uint32_t> ids;
    std::vector<uint32_t> out;
    for (const uint32_t i : mesh.indices) {
        const glm::vec3 p = mesh.vertices[i].position * 1e4f;
        const std::array<long, 3> key{std::lround(p.x), std::lround(p.y), std::lround(p.z)};
        out.push_back(ids.emplace(key, uint32_t(ids.size())).first->second);
    }
    return out;
}

TEST(MeshTest, ClosedShapesSealTheirVolumeWithTrianglesThatAllCover) {
    // The shadow pass skips the far faces of closed meshes: a gap in one would let light through.
    std::vector<std::shared_ptr<const Mesh>> meshes;
    for (const char* name : {"box", "roundedBox", "sphere", "capsule", "cylinder", "cone", "torus"})
        for (auto m = primitiveMesh(shape(name)); m; m = m->coarser) meshes.push_back(m);
    for (const auto& mesh : meshes) {
        SCOPED_TRACE(mesh->name + " " + std::to_string(mesh->outlineSegments));
        EXPECT_TRUE(mesh->closed);
        const std::vector<uint32_t> w = weldedIndices(*mesh);
        std::map<std::pair<uint32_t, uint32_t>, int> edges;  // +1 one way, -1 the other
        for (size_t t = 0; t < w.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = w[t + size_t(k)], b = w[t + size_t(k + 1) % 3];
                ASSERT_NE(a, b) << "a triangle without area, " << t / 3;
                edges[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;
            }
        for (const auto& [edge, balance] : edges)
            ASSERT_EQ(balance, 0) << "an open edge " << edge.first << "-" << edge.second;
    }
    EXPECT_FALSE(primitiveMesh("plane")->closed);
    EXPECT_FALSE(primitiveMesh("quad")->closed);
}

TEST(MeshTest, BoundsFollowTransforms) {
    const Bounds unit{glm::vec3(-0.5f), glm::vec3(0.5f)};
    const glm::mat4 m =
        glm::rotate(glm::translate(glm::mat4(1), {10, 0, 0}), glm::radians(45.0f), {0, 1, 0}) *
        glm::scale(glm::mat4(1), {2, 1, 1});
    const Bounds b = unit.transformed(m);
    const float half = std::sqrt(0.5f) * 1.5f;  // a 2 x 1 footprint turned 45 degrees
    EXPECT_NEAR(b.min.x, 10 - half, 1e-4f);
    EXPECT_NEAR(b.max.z, half, 1e-4f);
    EXPECT_NEAR(b.max.y, 0.5f, 1e-4f);
}

}  // namespace
