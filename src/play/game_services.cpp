/*
 * Forwards calls to shared services after checking that they exist, so callers need no null
 * checks. The service is looked up on each call and no pointer is kept.
 */
#include "play/game_services.h"

#include "assets/resources_manager.h"
#include "assets/sound_manager.h"
#include "services/ads_manager.h"
#include "services/vibrate_controller.h"
#include "stage/game_manager.h"

// Needs both the game manager and its vibration reference; otherwise the call is dropped.
void vibrate(int milliseconds) {
    if (GameManager* gm = GameManager::Instance())
        if (VibrateController* v = gm->vibration.get()) v->Vib(milliseconds);
}

void spawnEffect(const std::string& id, glm::vec3 position, float lifeTime) {
    if (ResourcesManager* r = ResourcesManager::Instance.get())
        r->InstantiateVfx(id, position, lifeTime);
}

void playSound(Enums::SFX sfx) {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(sfx);
}

AdsManager* ads() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->adsManager.get() : nullptr;
}
