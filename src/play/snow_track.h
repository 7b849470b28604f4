#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace engine {
class Material;
class RenderTexture;
struct Shader;
}  // namespace engine

// On a snow-covered ground: wherever the thrower's ball is within reach above it, a mark is
// painted into a splat map that the ground's material reads as "_Splatmap", so the ball
// leaves a trail. Each frame a ray goes from the ball diagonally down (-1, -1, -1), at most
// 5 units, against the "Environment" layer; the ground must carry a MeshCollider on that
// layer, the only kind of collider whose hits have texture coordinates. Only a hit on this
// ground marks it: where several snow grounds are in play, each keeps its own trail. Marks
// accumulate for as long as the component lives. A mark is blended into the map within its
// square only: it costs its own texels, not the whole map's, and needs no copy of the map.
//
// Template fields: "_bSize" (the brush's "_Size"), "_bStrength" (its "_Strength"),
// "_shader" (the painting shader, a resource path such as "Shaders/Custom/SnowPaint").
// The object's MeshRenderer draws the snow.
class SnowTrack : public engine::Component {
  public:
    static constexpr int kSplatmapSize = 1024;
    static constexpr float kReach = 5.0f;

    float _bSize = 0.3f;
    float _bStrength = 0.5f;
    std::shared_ptr<engine::RenderTexture> _splatmap;  // made at the first run; what the snow reads
    std::shared_ptr<engine::Material> _draw;           // paints one mark; made at the first run
    std::shared_ptr<const engine::Shader> _shader;
    uint32_t _mask = 0;                      // the "Environment" layer only
    std::optional<engine::RaycastHit> _hit;  // the last ray cast's result
    engine::Material* _snow = nullptr;       // the ground renderer's own material
    glm::vec2 _ground{8, 14};  // the ground mesh's x and z extent (the brush's "_Ground")

    // The way the ray leaves the ball (unit length).
    static glm::vec3 RayDirection();
    // The texels (x, y, width, height from the bottom left) a mark at texture position `uv`
    // may change: its radius `size` in units of a ground `ground` large (x and z), plus a
    // texel for filtering, within the map.
    static glm::ivec4 MarkRegion(glm::vec2 uv, float size, glm::vec2 ground);

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;
    void update() override;
};
