#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {

// What the renderer draws in one frame, worked out on the CPU the same way for every
// backend: which meshes each camera sees, in which order, the particles as camera-facing
// quads, and the light with its shadow casters.

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const PropertyBlock* properties = nullptr;  // the renderer's own values, or null
    glm::mat4 model{1};
    float distance = 0;  // from the camera to its centre, or to its far side when opaque
    bool receiveShadows = true;
};

struct ParticleVertex {
    glm::vec3 position{0};
    glm::vec2 uv{0};
    glm::vec4 color{1};
};

// A run of quads of one particle system (4 vertices and 2 triangles each).
struct ParticleBatch {
    const Material* material = nullptr;
    size_t firstQuad = 0;
    size_t quadCount = 0;
};

struct LightSetup {
    glm::vec3 direction{0, -1, 0};  // towards the light
    glm::vec3 color{1};             // times intensity
    glm::vec3 ambientSky{0.6f};
    glm::vec3 ambientGround{0.4f};
    bool shadows = false;
    bool softShadows = true;
    float shadowStrength = 0;
    int shadowMapSize = 2048;    // texels per side
    glm::mat4 worldToShadow{1};  // world to the shadow map's clip space
    std::vector<DrawItem> casters;
};

struct CameraPass {
    std::string name;
    glm::mat4 view{1};
    glm::mat4 projection{1};
    glm::vec3 position{0};
    glm::ivec2 size{1};
    CameraClear clear = CameraClear::SolidColor;
    glm::vec4 clearColor{0, 0, 0, 1};
    std::vector<DrawItem> opaque;       // by queue, then near to far
    std::vector<DrawItem> transparent;  // by queue, then far to near
    std::vector<ParticleVertex> particleVertices;
    std::vector<ParticleBatch> particles;  // far to near
    const LightSetup* light = nullptr;
    float time = 0;
};

// Works out the light for this frame: direction, colours, and (when it casts shadows) the
// shadow map's projection fitted to what `viewer` sees, with the renderers that cast into it.
// outlineTexels > 0 lets round casters take a coarser mesh (Mesh::coarser) as long as no
// segment of their outline spans more than that many shadow map texels.
LightSetup planLight(const Camera* viewer, int shadowMapSize, float outlineTexels = 0);
// Works out one camera's pass; outlinePixels as outlineTexels above, in the camera's pixels.
void planCamera(const Camera& camera, const LightSetup& light, CameraPass& out,
                float outlinePixels = 0);

// Which of `mesh` and its coarser versions to draw for an outline that spans `radiusPixels`
// from its centre, with segments no longer than `segmentPixels`: the coarsest still fine
// enough, as a level (0: `mesh` itself, 1: its coarser version, ...), given the level drawn
// last time (-1: none). A finer level is taken as soon as the outline needs it; a coarser
// one only once the outline is kOutlineLevelMargin smaller than that level's limit, so that an
// outline wavering about a limit (an idle animation, a camera easing) keeps its mesh. Levels
// with fewer than `fewestSegments` are not taken.
constexpr float kOutlineLevelMargin = 0.1f;
int outlineLevel(const Mesh& mesh, float radiusPixels, float segmentPixels, int lastLevel,
                 int fewestSegments = 0);
// Fewer segments than this read as a polygon on screen, however small the outline: the
// camera's pictures keep to at least this many (a shadow map's casters may take fewer).
constexpr int kFewestSegmentsOnScreen = 8;
// `mesh` at a level: that many steps down its coarser versions, or its coarsest.
const Mesh* meshAtLevel(const Mesh* mesh, int level);
// Only the camera's part of the pass (name, matrices, size, clear, light, time), no draw lists.
void describeCamera(const Camera& camera, const LightSetup& light, CameraPass& out);

}  // namespace engine
