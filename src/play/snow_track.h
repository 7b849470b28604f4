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
// layer, the only kind of collider whose hits have texture coordinates. Marks accumulate
// for as long as the component lives. The map is one of two textures that take turns: each
// mark is drawn from the current one into the other, which then becomes the current one.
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
    std::shared_ptr<engine::RenderTexture> _splatmap;  // made at the first run; the current map
    std::shared_ptr<engine::RenderTexture> _spare;     // the other one, the next mark's target
    std::shared_ptr<engine::Material> _draw;           // paints one mark; made at the first run
    std::shared_ptr<const engine::Shader> _shader;
    uint32_t _mask = 0;                      // the "Environment" layer only
    std::optional<engine::RaycastHit> _hit;  // the last ray cast's result
    engine::Material* _snow = nullptr;       // the ground renderer's own material

    // The way the ray leaves the ball (unit length).
    static glm::vec3 RayDirection();

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;
    void update() override;
};
