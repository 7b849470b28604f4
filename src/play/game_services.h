#pragma once

#include <glm/glm.hpp>
#include <string>

#include "assets/sfx.h"

class AdsManager;

// The few shared services play and screen code calls on nearly every event: vibration through
// the stage controller's VibrateController, effects through the ResourcesManager, sound effects
// through the SoundManager. Each does nothing when its service is not in the scene.
void vibrate(int milliseconds);
void spawnEffect(const std::string& id, glm::vec3 position, float lifeTime);
void playSound(Enums::SFX sfx);
// The stage controller's advert manager, or null when there is none.
AdsManager* ads();
