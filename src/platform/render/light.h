#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/render/active_list.h"

namespace engine {

enum class LightShadows { None, Hard, Soft };

// The sun: a directional light shining along its object's +z, with a shadow map fitted to
// what the main camera sees, and the soft ambient light of the sky (from above) and the
// ground (from below). One light is used: the first enabled one. Without any light the
// scene is lit by a default sun from above and behind the camera.
//
// Template fields: "color", "intensity", "shadows" ("none", "hard", "soft"),
// "shadowStrength" (0 to 1), "shadowDistance" (how far from the camera shadows reach),
// "ambientSky", "ambientGround".
class Light : public Component {
  public:
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.55f;
    float shadowDistance = 40;
    glm::vec4 ambientSky{0.66f, 0.74f, 0.86f, 1};
    glm::vec4 ambientGround{0.46f, 0.42f, 0.40f, 1};

    // The light in use, or null.
    static Light* main();
    // The way the light travels (unit length).
    glm::vec3 direction() const;

    void readFields(FieldReader& r) override;

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    ActiveSlot activeSlot_;
};

}  // namespace engine
