/*
 * Fills a scene with a camera and its image effect, a light, a snow field, platforms, creatures,
 * trees and particle systems. Builder makes the primitive meshes and counts them, and
 * buildStageScene uses that running count to decide how many trees and stones to add before
 * returning it with the camera and effect. Placement comes from loop indices and formulas, not
 * random numbers, so each build lays out the same scene. TrailPainter goes on working after the
 * build, painting the snow's splat map on each update.
 */
#include "stage_scene.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/image_effect.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"

using namespace engine;

namespace {

// Paints a mark into the ground's splat map every frame along a winding path, as a ball's
// trail does: blended into the map within the mark's square.
class TrailPainter : public Component {
  public:
    static constexpr int kSize = 1024;
    // Shared by two users: update() draws into it and the snow's material samples it.
    std::shared_ptr<RenderTexture> splat =
        std::make_shared<RenderTexture>(kSize, kSize, 0, TextureFormat::R8);
    std::shared_ptr<Material> brush = Material::create("Custom/SnowPaint");

  protected:
    void start() override {
        // Clears the map before the first mark, because marks are blended over what is already
        // there.
        Graphics::clear(*splat, glm::vec4(0));
        if (auto* r = gameObject().getComponent<MeshRenderer>())
            r->material().setTexture("_Splatmap", splat);
    }
    void update() override {
        if (!brush) return;
        // From the thrower forwards across the field, in a lazy curve.
        t_ += 0.002f;
        // Moves v from 0.32 up to 0.82 and then starts again. At 0.002 an update, one pass takes
        // 250 updates.
        const float v = 0.32f + std::fmod(t_, 0.5f);
        // The sine keeps the path within 0.03 of the middle, so the mark stays well inside the map
        // and its region needs no clamping.
        const glm::vec2 at(0.5f + 0.03f * std::sin(v * 40), v);
        constexpr float kRadius = 0.012f;  // in texture units
        brush->setVector("_Coordinates", {at, 0, 0});
        brush->setFloat("_Size", kRadius);
        brush->setFloat("_Strength", 0.6f);
        brush->setVector("_Ground", {1, 1, 0, 0});  // the radius in texture units
        // Bounds of the mark in texels, rounded outwards with one texel to spare so its edge is
        // not cut off. For a centre at 0.5 the radius is 12.288 texels, giving lo = 499 - 1 = 498,
        // hi = 525 + 1 = 526 and a region 28 wide.
        const glm::ivec2 lo = glm::ivec2(glm::floor((at - kRadius) * float(kSize))) - 1;
        const glm::ivec2 hi = glm::ivec2(glm::ceil((at + kRadius) * float(kSize))) + 1;
        const glm::ivec4 region(lo, hi - lo);
        Graphics::draw(*splat, *brush, region);
    }

  private:
    float t_ = 0;
};

// Adds objects to the scene and keeps the mesh count. The count is right only if each mesh goes
// through part() or, like the ground, is added by hand.
struct Builder {
    Scene& scene;
    int meshes = 0;

    // Position, angles and scale are relative to the parent; with a null parent, as tree() passes,
    // they are the object's place in the scene.
    MeshRenderer& part(GameObject* parent, const MeshShape& shape, glm::vec3 pos, glm::vec3 scale,
                       glm::vec4 colour, glm::vec3 euler = glm::vec3(0)) {
        GameObject& go = scene.createObject(shape.shape, parent);
        go.transform().setLocalPosition(pos);
        go.transform().setLocalEulerAngles(euler);
        go.transform().setLocalScale(scale);
        auto& r = go.addComponent<MeshRenderer>();
        r.setMesh(primitiveMesh(shape));
        r.setColor(colour);
        ++meshes;
        return r;
    }
    MeshRenderer& part(GameObject* parent, const char* shape, glm::vec3 pos, glm::vec3 scale,
                       glm::vec4 colour, glm::vec3 euler = glm::vec3(0)) {
        MeshShape s;
        s.shape = shape;
        return part(parent, s, pos, scale, colour, euler);
    }

    // A round little creature: body, head, eyes, feet, a hat.
    void creature(glm::vec3 at, glm::vec4 body, float heading) {
        // The root carries only position and heading, so the nine meshes below it move as one. The
        // eyes are on the +z side, so a heading of 180 makes the creature look towards -z.
        GameObject& root = scene.createObject("Creature");
        root.transform().setPosition(at);
        root.transform().setLocalEulerAngles({0, heading, 0});
        MeshShape capsule;
        capsule.shape = "capsule";
        capsule.radius = 0.38f;
        capsule.height = 1.0f;
        part(&root, capsule, {0, 0.62f, 0}, glm::vec3(1), body);
        part(&root, "sphere", {0, 1.28f, 0}, glm::vec3(0.62f), body);
        const glm::vec4 white{1, 1, 1, 1}, black{0.08f, 0.08f, 0.1f, 1};
        for (float side : {-1.0f, 1.0f}) {
            part(&root, "sphere", {0.12f * side, 1.34f, 0.26f}, glm::vec3(0.16f), white);
            part(&root, "sphere", {0.12f * side, 1.34f, 0.33f}, glm::vec3(0.07f), black);
            // Multiplying the colour by 0.8 darkens it but also takes alpha down to 0.8; the added
            // 0.2 brings an opaque body's feet back to alpha 1.
            part(&root, "sphere", {0.17f * side, 0.14f, 0.05f}, {0.2f, 0.14f, 0.3f},
                 body * 0.8f + glm::vec4(0, 0, 0, 0.2f));
        }
        MeshShape cone;
        cone.shape = "cone";
        part(&root, cone, {0, 1.52f, 0}, {0.36f, 0.4f, 0.36f}, {0.98f, 0.86f, 0.3f, 1});
    }

    void tree(glm::vec3 at, float size) {
        part(nullptr, "cylinder", at + glm::vec3(0, 0.4f * size, 0),
             glm::vec3(0.22f, 0.4f, 0.22f) * size, {0.55f, 0.36f, 0.24f, 1});
        // Three cones stacked upwards and narrowing: for size 1 they are placed at 0.6, 1.15 and
        // 1.7 with widths 1.5, 1.15 and 0.8. With the trunk, a tree adds four meshes.
        for (int k = 0; k < 3; ++k)
            part(nullptr, "cone", at + glm::vec3(0, (0.6f + 0.55f * float(k)) * size, 0),
                 glm::vec3(1.5f - 0.35f * float(k), 1.1f, 1.5f - 0.35f * float(k)) * size,
                 {0.25f + 0.04f * float(k), 0.62f, 0.42f, 1});
    }
};

// Pastel colours in turn.
glm::vec4 pastel(int i) {
    static const glm::vec4 colours[] = {{0.96f, 0.55f, 0.45f, 1}, {0.45f, 0.72f, 0.95f, 1},
                                        {0.62f, 0.85f, 0.45f, 1}, {0.98f, 0.78f, 0.35f, 1},
                                        {0.78f, 0.58f, 0.92f, 1}, {0.45f, 0.85f, 0.8f, 1}};
    // Wraps after six, so the index must not be negative.
    return colours[i % 6];
}

}  // namespace

StageScene buildStageScene(Scene& scene, bool effectOn) {
    Builder b{scene};
    StageScene out;

    GameObject& cam = scene.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 16, -14});
    cam.transform().setLocalEulerAngles({31.817f, 0, 0});
    out.camera = &cam.addComponent<Camera>();
    out.camera->orthographicSize = 12;
    out.camera->backgroundColor = {0.62f, 0.82f, 0.96f, 1};
    auto& fx = cam.addComponent<MaterialEffect>();
    fx.material = Material::create("Custom/RewindEffect");
    // The effect is added either way and only switched here, so runs with and without it have the
    // same objects.
    fx.setEnabled(effectOn);
    out.effect = &fx;

    GameObject& sun = scene.createObject("Sun");
    sun.transform().setLocalEulerAngles({55, 35, 0});
    sun.addComponent<Light>();

    // The snow field, with a trail pressed into its splat map.
    GameObject& ground = scene.createObject("Ground");
    ground.transform().setLocalScale({6, 1, 8});
    ground.transform().setPosition({0, 0, 14});
    auto& snow = ground.addComponent<MeshRenderer>();
    MeshShape plane;
    plane.shape = "plane";
    plane.subdivisions = 32;
    snow.setMesh(primitiveMesh(plane));
    // Without this material the renderer keeps the one it has. TrailPainter's start() later sets
    // the splat map on whichever material is in place.
    if (auto m = Material::create("Custom/Snow")) snow.setSharedMaterial(m);
    ground.addComponent<TrailPainter>();
    // The ground has its own renderer code and does not pass through part(), so it is counted
    // here.
    ++b.meshes;

    // Platforms along the throw, each with a creature, crates and barrels.
    for (int i = 0; i < 6; ++i) {
        // Platforms stand 7 apart from z = 4 to z = 39, on the left and right in turn.
        const float z = 4.0f + float(i) * 7.0f, x = (i % 2 ? 3.5f : -3.5f);
        MeshShape slab;
        slab.shape = "roundedBox";
        slab.size = {3.2f, 0.6f, 3.2f};
        slab.bevel = 0.2f;
        b.part(nullptr, slab, {x, 0.3f, z}, glm::vec3(1), {0.82f, 0.74f, 0.64f, 1});
        // 0.6 is the top of the slab, which is 0.6 high and centred at 0.3.
        b.creature({x, 0.6f, z}, pastel(i), 180);
        for (int k = 0; k < 4; ++k) {
            MeshShape crate;
            crate.shape = "roundedBox";
            crate.bevel = 0.08f;
            // The four crates form two columns and two layers: k = 3 is in the second column, 1.1
            // across, and the upper layer at y = 1.5.
            b.part(nullptr, crate, {-x * 0.4f + float(k % 2) * 1.1f, 0.5f + float(k / 2), z + 1.5f},
                   glm::vec3(1), {0.86f, 0.6f, 0.34f, 1}, {0, float(k) * 12, 0});
            b.part(nullptr, "cylinder", {x * 1.6f, 0.55f, z - 1.2f + float(k) * 0.9f},
                   {0.7f, 0.55f, 0.7f}, {0.7f, 0.32f, 0.24f, 1});
        }
        for (int k = 0; k < 3; ++k)
            b.part(nullptr, "sphere", {-x * 0.2f + float(k) * 0.6f - 0.6f, 1.2f, z - 2},
                   glm::vec3(0.35f), {0.4f, 0.9f, 1.0f, 1});
    }
    // The player and the catcher.
    b.creature({0, 0, 0}, {0.98f, 0.62f, 0.7f, 1}, 0);
    b.creature({0, 0, 46}, {0.5f, 0.8f, 0.98f, 1}, 180);
    // Trees and stones round the field.
    for (int i = 0; b.meshes < 300 && i < 400; ++i) {
        // Indices go in pairs, one on each side at the same z, 2.6 further on for each pair.
        const float side = i % 2 ? 1.0f : -1.0f;
        const float z = -2.0f + float(i / 2) * 2.6f;
        if (i % 3 == 0) {
            b.part(nullptr, "sphere", {side * (7.5f + std::sin(float(i)) * 1.2f), 0.1f, z},
                   {0.9f, 0.5f, 0.7f}, {0.62f, 0.64f, 0.68f, 1}, {0, float(i) * 37, 0});
        } else {
            // Sine and cosine of the index stand in for scatter: x stays 6.5 to 9.5 from the
            // middle and the size between 0.6 and 1.2.
            b.tree({side * (8.0f + std::cos(float(i)) * 1.5f), 0, z},
                   0.9f + 0.3f * std::sin(float(i)));
        }
    }

    // Falling snow over the field and a burst of sparks.
    GameObject& flakes = scene.createObject("Snowfall");
    flakes.transform().setPosition({0, 12, 18});
    flakes.transform().setLocalEulerAngles({180, 0, 0});
    auto& fall = flakes.addComponent<ParticleSystem>();
    fall.rate = 60;
    fall.lifetime = {4, 6};
    fall.speed = {1.5f, 2.5f};
    fall.size = {0.15f, 0.3f};
    fall.radius = 14;
    fall.spread = 15;
    fall.space = SimulationSpace::World;
    fall.color = {1, 1, 1, 0.9f};
    // Alpha is zero at both ends, so flakes fade in and out instead of popping.
    fall.colorOverLife = {{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}};
    GameObject& sparks = scene.createObject("Sparks");
    sparks.transform().setPosition({-3.5f, 2, 11});
    auto& burst = sparks.addComponent<ParticleSystem>();
    // With no steady emission, the sparks come from the bursts list alone.
    burst.rate = 0;
    burst.bursts = {{0, 40}};
    burst.duration = 1;
    burst.lifetime = {0.6f, 1.0f};
    burst.speed = {3, 6};
    burst.spread = 70;
    burst.gravity = 1;
    burst.size = {0.25f, 0.4f};
    burst.sizeOverLife = {1, 0.2f};
    burst.color = {1, 0.85f, 0.3f, 1};
    burst.colorOverLife = {{1, 1, 1, 1}, {1, 0.6f, 0.3f, 0}};
    if (auto m = Material::create("Particles/Additive")) burst.material = std::move(m);

    // Taken after the last mesh is added. The ground, six platforms of 21 and two creatures make
    // 145; the loop tests for 300 only before each tree or stone, so it ends slightly over, at
    // 303.
    out.meshes = b.meshes;
    return out;
}
