#include "platform/render/light.h"

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/render/active_list.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Light, "Light");

Light* Light::main() {
    const auto& lights = ActiveList<Light>::items();
    return lights.empty() ? nullptr : lights.front();
}

glm::vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}

void Light::readFields(FieldReader& r) {
    r("color", color);
    r("intensity", intensity);
    r("shadowStrength", shadowStrength);
    r("shadowDistance", shadowDistance);
    r("ambientSky", ambientSky);
    r("ambientGround", ambientGround);
    if (const nlohmann::json* s = r.take("shadows")) {
        const std::string v = s->is_string() ? s->get<std::string>() : "";
        if (v == "none")
            shadows = LightShadows::None;
        else if (v == "hard")
            shadows = LightShadows::Hard;
        else if (v == "soft")
            shadows = LightShadows::Soft;
        else
            r.fail("shadows", "expected \"none\", \"hard\" or \"soft\"");
    }
}

void Light::onEnable() {
    ActiveList<Light>::add(this);
}

void Light::onDisable() {
    ActiveList<Light>::remove(this);
}

}  // namespace engine
