#include "play/snow_track.h"

#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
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

// Half floats hold the pressed depth (0..1) to better than a thousandth, at half the memory
// and bandwidth of full floats.
constexpr engine::TextureFormat kFormat = engine::TextureFormat::RGBAHalf;

}  // namespace

glm::vec3 SnowTrack::RayDirection() {
    return glm::normalize(glm::vec3(-1, -1, -1));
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
    _spare = std::make_shared<engine::RenderTexture>(kSplatmapSize, kSplatmapSize, 0, kFormat);
    // A new texture's texels are undefined on the GPU: start from untouched snow.
    engine::Graphics::clear(*_splatmap, glm::vec4(0));
    engine::Graphics::clear(*_spare, glm::vec4(0));
    if (engine::MeshRenderer* renderer = gameObject().getComponent<engine::MeshRenderer>()) {
        _snow = &renderer->material();
        _snow->setTexture("_Splatmap", _splatmap);
    }
}

void SnowTrack::update() {
    GameManager* gm = GameManager::Instance();
    NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    engine::GameObject* ball = thrower ? thrower->bullet.get() : nullptr;
    if (!ball || !_draw) return;
    _hit = engine::Physics::raycast(ball->transform().position(), RayDirection(), kReach, _mask);
    if (!_hit) return;
    const glm::vec2 uv = _hit->textureCoord;
    const glm::vec2 uv2 = _hit->textureCoord2;
    std::ostringstream line;
    line << "collision on tex: " << uv2.x << " - " << uv2.y;
    ZORVIK::Log(line.str());
    _draw->setVector("_Coordinates", glm::vec4(uv.x, uv.y, 0, 0));
    _draw->setFloat("_Strength", _bStrength);
    _draw->setFloat("_Size", _bSize);
    // The brush writes every texel of the other map (the old depth plus the mark), so the two
    // only swap roles: no copy.
    engine::Graphics::blit(*_splatmap, *_spare, *_draw);
    std::swap(_splatmap, _spare);
    if (_snow) _snow->setTexture("_Splatmap", _splatmap);
}
