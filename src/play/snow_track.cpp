#include "play/snow_track.h"

#include <algorithm>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "play/new_trajectory.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"

GLIMMET_REGISTER_COMPONENT(SnowTrack, "SnowTrack");

namespace {

// The snow reads only the red channel, the pressed depth (0..1): eight bits of it, blended
// in fixed point, shade a groove as smoothly as floats do, in a sixteenth of the memory of
// four full floats (1 MB a ground).
constexpr engine::TextureFormat kFormat = engine::TextureFormat::R8;

}  // namespace

glm::vec3 SnowTrack::RayDirection() {
    return glm::normalize(glm::vec3(-1, -1, -1));
}

glm::ivec4 SnowTrack::MarkRegion(glm::vec2 uv, float size, glm::vec2 ground) {
    const glm::vec2 reach = glm::vec2(std::max(size, 0.0f)) / glm::max(ground, glm::vec2(1e-4f));
    const float n = float(kSplatmapSize);
    const glm::vec2 lo = glm::floor((uv - reach) * n) - 1.0f;
    const glm::vec2 hi = glm::ceil((uv + reach) * n) + 1.0f;
    const glm::ivec2 a = glm::clamp(glm::ivec2(lo), glm::ivec2(0), glm::ivec2(kSplatmapSize));
    const glm::ivec2 b = glm::clamp(glm::ivec2(hi), glm::ivec2(0), glm::ivec2(kSplatmapSize));
    return {a, glm::max(b - a, glm::ivec2(0))};
}

void SnowTrack::readFields(engine::FieldReader& r) {
    r("_bSize", _bSize);
    r("_bStrength", _bStrength);
    r("_shader", _shader);
}

void SnowTrack::start() {
    _mask = engine::Layers::mask({"Environment"});
    if (_shader) _draw = std::make_shared<engine::Material>(_shader);
    _splatmap = std::make_shared<engine::RenderTexture>(kSplatmapSize, kSplatmapSize, 0, kFormat);
    // A new texture's texels are undefined on the GPU: start from untouched snow.
    engine::Graphics::clear(*_splatmap, glm::vec4(0));
    if (engine::MeshRenderer* renderer = gameObject().getComponent<engine::MeshRenderer>()) {
        _snow = &renderer->material();
        _snow->setTexture("_Splatmap", _splatmap);
        // The brush's radius is in units of the ground the map covers: its mesh's extent.
        if (renderer->mesh()) {
            const glm::vec3 size = renderer->mesh()->bounds().size();
            if (size.x > 0 && size.z > 0) _ground = {size.x, size.z};
        }
    }
    if (_draw) _draw->setVector("_Ground", glm::vec4(_ground, 0, 0));
}

void SnowTrack::update() {
    GameManager* gm = GameManager::Instance();
    NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    engine::GameObject* ball = thrower ? thrower->bullet.get() : nullptr;
    if (!ball || !_draw) return;
    _hit = engine::Physics::raycast(ball->transform().position(), RayDirection(), kReach, _mask);
    // The ray stops at the nearest snow of any ground: a hit on another one is its mark.
    if (!_hit || !_hit->collider || &_hit->collider->gameObject() != &gameObject()) return;
    const glm::vec2 uv = _hit->textureCoord;
    const glm::vec2 uv2 = _hit->textureCoord2;
    if (ZORVIK::isDebugBuild) {  // the line is built only where it is written
        std::ostringstream line;
        line << "collision on tex: " << uv2.x << " - " << uv2.y;
        ZORVIK::Log(line.str());
    }
    _draw->setVector("_Coordinates", glm::vec4(uv.x, uv.y, 0, 0));
    _draw->setFloat("_Strength", _bStrength);
    _draw->setFloat("_Size", _bSize);
    const glm::ivec4 region = MarkRegion(uv, _bSize, _ground);
    if (region.z == 0 || region.w == 0) return;
    engine::Graphics::draw(*_splatmap, *_draw, region);
}
