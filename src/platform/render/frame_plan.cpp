/*
 * Turns the active renderers, particle systems and main light into sorted draw lists, without
 * drawing anything. The light is planned first, with its shadow projection fitted to what the
 * viewer sees and its casters collected; each camera's pass then refers to that light setup.
 * Objects are culled by testing world boxes against frustum planes, and round meshes are swapped
 * for coarser levels according to their size in pixels. The level chosen is remembered on the
 * renderer, separately for camera and shadow, so planning has an effect on the next plan.
 */
#include "platform/render/frame_plan.h"

#include <algorithm>
#include <array>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/render/active_list.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

namespace engine {
namespace {

// How far behind the fitted shadow volume casters are still caught (tall props, the sky).
constexpr float kShadowCasterReach = 60;
// Queues from here on are drawn blended, back to front.
constexpr int kFirstTransparentQueue = 2500;

using Planes = std::array<glm::vec4, 6>;

// The six planes of a view-projection matrix (inside: dot(plane, (p, 1)) >= 0).
Planes frustumPlanes(const glm::mat4& m) {
    // glm stores columns, so a row is gathered across them. A point is inside when -w <= x <= w,
    // and likewise for y and z, which makes each plane row 3 plus or minus another row.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Planes p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // With a normal of unit length, the plane test yields a distance in world units.
    for (glm::vec4& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

// Tests the corner farthest along each plane's normal; if even that is outside, the whole box is.
// For the plane x >= -5 and a box from x = -8 to -6, the corner gives -6 + 5 = -1, so it is
// culled. A box near a frustum corner may pass without being visible, which costs a draw but loses
// nothing.
bool intersects(const Planes& planes, const Bounds& b) {
    for (const glm::vec4& p : planes) {
        const glm::vec3 n(p);
        const glm::vec3 far(n.x > 0 ? b.max.x : b.min.x, n.y > 0 ? b.max.y : b.min.y,
                            n.z > 0 ? b.max.z : b.min.z);
        if (glm::dot(n, far) + p.w < 0) return false;
    }
    return true;
}

bool onLayer(uint32_t mask, const Component& c) {
    return (mask >> c.gameObject().layer()) & 1u;
}

// The item holds plain pointers into the renderer's data and owns none of it, so it must be used
// while the renderer and its mesh and material live. Call drawable first: later steps dereference
// mesh and material.
DrawItem itemFor(const MeshRenderer& r, const glm::mat4& model) {
    DrawItem item;
    item.mesh = r.mesh().get();
    item.material = r.sharedMaterial().get();
    item.properties = r.properties().empty() ? nullptr : &r.properties();
    item.model = model;
    item.receiveShadows = r.receiveShadows;
    return item;
}

bool drawable(const MeshRenderer& r) {
    return r.mesh() && r.sharedMaterial() && !r.mesh()->indices.empty();
}

// The part of the world the viewer sees up to `reach`, as a box.
Bounds viewSlice(const Camera& viewer, float reach) {
    const glm::vec2 size = viewer.pixelSize();
    // The outer max keeps the range in order when the reach is shorter than the near distance.
    // With near 0.3, far 1000 and reach 40 the slice runs from 0.3 to 40.
    const float nearD = viewer.nearClip, farD = std::max(nearD, std::min(viewer.farClip, reach));
    // Starts inside out, so the first corner sets both ends.
    Bounds box{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (float d : {nearD, farD})
        for (glm::vec2 corner : {glm::vec2(0), glm::vec2(size.x, 0), glm::vec2(0, size.y), size}) {
            const glm::vec3 p = viewer.screenToWorldPoint({corner, d});
            box.min = glm::min(box.min, p);
            box.max = glm::max(box.max, p);
        }
    return box;
}

// The radius of a box's round outline, roughly: half its longest side.
float outlineRadius(const Bounds& b) {
    const glm::vec3 size = b.size();
    return 0.5f * std::max(size.x, std::max(size.y, size.z));
}

// Fits an orthographic shadow projection around the receivers in view, writes it to s, then
// appends the casters that can reach it. s.shadowMapSize must already be set and positive, since
// the texel size is derived from it.
void fitShadow(const Camera& viewer, const Light& light, LightSetup& s, float outlineTexels) {
    const Bounds slice = viewSlice(viewer, light.shadowDistance);
    const Planes seen = frustumPlanes(viewer.viewProjectionMatrix());
    // Tighten the slice to what is really there: the receivers in view.
    Bounds used{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (const MeshRenderer* r : ActiveList<MeshRenderer>::items()) {
        if (!drawable(*r) || !r->receiveShadows || !onLayer(viewer.cullingMask, *r)) continue;
        const Bounds b = r->worldBounds();
        if (!intersects(seen, b)) continue;
        used.min = glm::min(used.min, b.min);
        used.max = glm::max(used.max, b.max);
    }
    // The overlap of the view slice and the receivers. With no receiver in view, used is still
    // inside out, so min exceeds max and the whole slice is taken.
    Bounds fit{glm::max(slice.min, used.min), glm::min(slice.max, used.max)};
    if (glm::any(glm::greaterThan(fit.min, fit.max))) fit = slice;

    const glm::vec3 forward = light.direction();
    // The radius goes up in steps, so that small motions of the receivers leave the map's
    // projection as it was (and a map drawn for it can be kept).
    constexpr float kRadiusStep = 0.5f;
    // Half the box's diagonal, the radius of a sphere around it, so the light's angle does not
    // matter. A value of 3.6 becomes ceil(7.2) * 0.5 = 4; the floor of 0.5 keeps an empty box from
    // giving a zero radius.
    const float radius =
        std::ceil(std::max(glm::length(fit.size()) * 0.5f, 0.5f) / kRadiusStep) * kRadiusStep;
    // lookAt needs an up vector that is not parallel to the view direction, so a light shining
    // almost straight down or up uses z instead.
    const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stays at the origin, so this matrix merely rotates; the position enters through the
    // bounds of proj, which is what lets it be snapped to texels.
    glm::mat4 view = glm::lookAt(glm::vec3(0), forward, up);
    // Keep the map's texels fixed in the world as the view moves: no crawling shadow edges.
    glm::vec3 centre = glm::vec3(view * glm::vec4(fit.center(), 1));
    // With radius 4 and a map of 1024 texels, one texel covers 8 / 1024 = 0.0078125 units, and the
    // centre moves in multiples of that.
    const float texel = 2 * radius / float(s.shadowMapSize);
    centre = glm::floor(centre / texel) * texel;
    // View space looks along -z, so -centre.z is the centre's distance along the light. With
    // centre.z = -20 and radius 4, depth runs from 20 - 4 - 60 = -44 to 24; the extra reach is
    // added on the light's side.
    const glm::mat4 proj =
        glm::ortho(centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius,
                   -centre.z - radius - kShadowCasterReach, -centre.z + radius);
    s.worldToShadow = proj * view;

    const Planes lightPlanes = frustumPlanes(s.worldToShadow);
    const float texelsPerUnit = float(s.shadowMapSize) / (2 * radius);
    // Casters are tested against the light's volume and not the viewer's, because something
    // outside the picture can throw a shadow into it.
    for (const MeshRenderer* r : ActiveList<MeshRenderer>::items()) {
        if (!drawable(*r) || !r->castShadows || !r->sharedMaterial()->shader().castShadows ||
            r->sharedMaterial()->renderQueue() >= kFirstTransparentQueue)
            continue;
        const glm::mat4 model = r->transform().localToWorldMatrix();
        const Bounds b = r->mesh()->bounds().transformed(model);
        if (!intersects(lightPlanes, b)) continue;
        DrawItem item = itemFor(*r, model);
        // A reference into the renderer's memory of levels: the old value steadies the choice and
        // the new one is stored for the next plan.
        int& level = r->drawnLevels().shadow;
        level = outlineLevel(*item.mesh, outlineRadius(b) * texelsPerUnit, outlineTexels, level);
        item.mesh = meshAtLevel(item.mesh, level);
        s.casters.push_back(item);
    }
}

glm::vec3 rgb(glm::vec4 c) {
    return glm::vec3(c);
}

// Builds camera-facing quads for the particles in view. Systems are ordered far to near by their
// origins and sprites far to near within their system; sprites of overlapping systems are not
// interleaved, because each system is one batch with one material.
void planParticles(const Camera& camera, CameraPass& out) {
    const glm::quat q = camera.transform().rotation();
    const glm::vec3 right = q * glm::vec3(1, 0, 0), up = q * glm::vec3(0, 1, 0);
    const glm::vec3 forward = q * glm::vec3(0, 0, 1), eye = camera.transform().position();
    const Planes planes = frustumPlanes(camera.viewProjectionMatrix());

    struct System {
        const ParticleSystem* ps;
        float depth;
    };
    std::vector<System> systems;
    for (const ParticleSystem* ps : ActiveList<ParticleSystem>::items())
        if (ps->particleCount() > 0 && onLayer(camera.cullingMask, *ps))
            systems.push_back({ps, glm::dot(ps->transform().position() - eye, forward)});
    std::stable_sort(systems.begin(), systems.end(),
                     [](const System& a, const System& b) { return a.depth > b.depth; });

    struct Sprite {
        glm::vec3 centre;
        float half;
        glm::vec4 colour;
        float depth;
    };
    std::vector<Sprite> sprites;
    for (const System& sys : systems) {
        // The buffer is reused from system to system to save allocations.
        sprites.clear();
        for (const Particle& p : sys.ps->particles()) {
            const glm::vec3 c = sys.ps->worldPosition(p);
            const float half = sys.ps->sizeOf(p) * 0.5f;
            if (!intersects(planes, {c - half, c + half})) continue;
            sprites.push_back({c, half, sys.ps->colorOf(p), glm::dot(c - eye, forward)});
        }
        if (sprites.empty()) continue;
        std::sort(sprites.begin(), sprites.end(),
                  [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
        // Taken before the vertices are added: each sprite has four, so with 12 vertices present
        // the batch starts at sprite 3.
        ParticleBatch batch{&sys.ps->drawMaterial(), out.particleVertices.size() / 4,
                            sprites.size()};
        for (const Sprite& s : sprites) {
            const glm::vec3 r = right * s.half, u = up * s.half;
            // Corners go round the quad from the lower left by way of the lower right, as the
            // camera sees it, with texture coordinates to match. Four must be added per sprite, or
            // the division by 4 above goes wrong.
            out.particleVertices.push_back({s.centre - r - u, {0, 0}, s.colour});
            out.particleVertices.push_back({s.centre + r - u, {1, 0}, s.colour});
            out.particleVertices.push_back({s.centre + r + u, {1, 1}, s.colour});
            out.particleVertices.push_back({s.centre - r + u, {0, 1}, s.colour});
        }
        out.particles.push_back(batch);
    }
}

}  // namespace

namespace {

// The coarsest level whose outline has at least `needed` segments.
int levelWith(const Mesh* mesh, float needed) {
    // Walks down the chain until the next mesh is too coarse. With outlines of 64, 32 and 16
    // segments, needing 20 gives level 1. Level 0 is also the answer when even the finest mesh has
    // too few.
    int level = 0;
    for (; mesh->coarser && float(mesh->coarser->outlineSegments) >= needed; ++level)
        mesh = mesh->coarser.get();
    return level;
}

}  // namespace

// A level past the end of the chain gives the coarsest mesh, and zero or a negative one the mesh
// itself.
const Mesh* meshAtLevel(const Mesh* mesh, int level) {
    for (; level > 0 && mesh->coarser; --level) mesh = mesh->coarser.get();
    return mesh;
}

// Divides the outline's circumference by the wanted segment length. A radius of 30 pixels with
// 8-pixel segments needs about 188.5 / 8 = 23.6 segments, which a 32-segment level meets and a
// 16-segment one does not.
int outlineLevel(const Mesh& mesh, float radiusPixels, float segmentPixels, int lastLevel,
                 int fewestSegments) {
    // Written as a negation so that NaN, like zero or less, picks the finest mesh.
    if (!(segmentPixels > 0)) return 0;
    const float needed =
        std::max(2 * glm::pi<float>() * radiusPixels / segmentPixels, float(fewestSegments));
    const int fits = levelWith(&mesh, needed);
    // A negative last level means none is remembered. A finer mesh is taken at once, since the old
    // one would look too coarse.
    if (lastLevel < 0 || fits < lastLevel) return fits;
    // Going coarser must pass a stricter test, so a size hovering at a threshold does not flip
    // levels each frame. If the margin were 0.1, needing 31 segments would call for 34.1, and a
    // 32-segment level would not yet replace a finer one; max keeps the last level then.
    return std::max(lastLevel, levelWith(&mesh, needed * (1 + kOutlineLevelMargin)));
}

// Without a main light, a fixed direction is used and the other fields keep their defaults.
// Without a viewer there is nothing to fit a shadow to, so shadows stay off.
LightSetup planLight(const Camera* viewer, int shadowMapSize, float outlineTexels) {
    LightSetup s;
    s.shadowMapSize = shadowMapSize;
    const Light* light = Light::main();
    if (!light) {
        s.direction = glm::normalize(glm::vec3(-0.35f, 0.85f, -0.4f));
        return s;
    }
    // The setup stores the direction towards the light, the opposite of the way it shines.
    s.direction = -light->direction();
    s.color = rgb(light->color) * light->intensity;
    s.ambientSky = rgb(light->ambientSky);
    s.ambientGround = rgb(light->ambientGround);
    s.softShadows = light->shadows == LightShadows::Soft;
    s.shadows = viewer && light->shadows != LightShadows::None && light->shadowStrength > 0;
    s.shadowStrength = s.shadows ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f;
    if (s.shadows) fitShadow(*viewer, *light, s, outlineTexels);
    return s;
}

void describeCamera(const Camera& camera, const LightSetup& light, CameraPass& out) {
    out.name = camera.gameObject().name();
    out.view = camera.viewMatrix();
    out.projection = camera.projectionMatrix();
    out.position = camera.transform().position();
    out.size = camera.pixelSize();
    out.clear = camera.clear;
    out.clearColor = camera.backgroundColor;
    // Keeps the address, so the light setup must outlive the pass and must not move.
    out.light = &light;
    out.time = Time::time();
}

// Appends to the lists in out without clearing them, so the caller passes lists that hold nothing
// from an earlier frame.
void planCamera(const Camera& camera, const LightSetup& light, CameraPass& out,
                float outlinePixels) {
    describeCamera(camera, light, out);
    const glm::mat4 viewProjection = out.projection * out.view;
    const Planes planes = frustumPlanes(viewProjection);
    // Pixels per world unit at depth w (clip space w; 1 for an orthographic camera).
    const float pixelsPerUnit = 0.5f * float(out.size.y) * std::abs(out.projection[1][1]);
    const glm::vec3 forward = camera.transform().rotation() * glm::vec3(0, 0, 1);
    for (const MeshRenderer* r : ActiveList<MeshRenderer>::items()) {
        if (!drawable(*r) || !onLayer(camera.cullingMask, *r)) continue;
        const glm::mat4 model = r->transform().localToWorldMatrix();
        const Bounds b = r->mesh()->bounds().transformed(model);
        if (!intersects(planes, b)) continue;
        DrawItem item = itemFor(*r, model);
        // With outlinePixels at zero, or for a mesh with no coarser version, the finest mesh is
        // drawn and the remembered level is left alone.
        if (outlinePixels > 0 && item.mesh->coarser) {
            // The floor keeps the size positive for a centre at or behind the eye. For an
            // orthographic half height of 5 and 1000 pixels, pixelsPerUnit is 0.5 * 1000 * 0.2 =
            // 100 and w is 1, so a radius of 0.5 spans 50 pixels.
            const float w = std::max((viewProjection * glm::vec4(b.center(), 1)).w, 1e-3f);
            int& level = r->drawnLevels().camera;
            level = outlineLevel(*item.mesh, outlineRadius(b) * pixelsPerUnit / w, outlinePixels,
                                 level, kFewestSegmentsOnScreen);
            item.mesh = meshAtLevel(item.mesh, level);
        }
        const bool transparent = item.material->renderQueue() >= kFirstTransparentQueue;
        // Starts from the box's centre along the view axis. A ground 100 deep centred 10 ahead
        // ends up at 10 + 50 = 60, after a crate 1 deep at 12 + 0.5.
        item.distance = glm::dot(b.center() - out.position, forward);
        // Opaque things go by their far side, so that large ones reaching far back (the
        // ground) come after what stands on them and the depth test spares their hidden pixels.
        if (!transparent) item.distance += glm::dot(glm::abs(forward), b.size() * 0.5f);
        (transparent ? out.transparent : out.opaque).push_back(item);
    }
    // Opaque: near to far within a queue (a software rasteriser skips shading hidden pixels,
    // which pays more than fewer program switches).
    std::sort(out.opaque.begin(), out.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        return a.distance < b.distance;
    });
    // The queue still decides first; within it the far ones come first, because blending needs
    // what lies behind to be drawn already.
    std::sort(out.transparent.begin(), out.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) {
                  const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
                  if (qa != qb) return qa < qb;
                  return a.distance > b.distance;
              });
    planParticles(camera, out);
}

}  // namespace engine
