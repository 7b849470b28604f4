/*
 * Keeps the enabled lights in one shared active list, which they join in onEnable and leave in
 * onDisable, and hands out the front of that list as the light in use.
 */
#include "platform/render/light.h"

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
    r("shadows", shadows,
      {{"none", LightShadows::None}, {"hard", LightShadows::Hard}, {"soft", LightShadows::Soft}});
}

// The same activeSlot_ goes to add here and to remove in onDisable, so the two calls must stay
// paired on this member.
void Light::onEnable() {
    ActiveList<Light>::add(this, activeSlot_);
}

void Light::onDisable() {
    ActiveList<Light>::remove(this, activeSlot_);
}

}  // namespace engine
