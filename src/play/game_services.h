#pragma once

#include <glm/glm.hpp>
#include <string>

#include "assets/sfx.h"

// The few shared services play code calls on nearly every event: vibration through the stage
// controller's VibrateController, effects through the ResourcesManager, sound effects through
// the SoundManager. Each does nothing when its service is not in the scene.
void vibrate(int milliseconds);
void spawnEffect(const std::string& id, glm::vec3 position, float lifeTime);
void playSound(Enums::SFX sfx);
