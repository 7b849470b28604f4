/*
 * Plays a prop's impact sound when a ball touches it or enters its trigger. Solid kinds go through
 * the contact path and ContactSound(), while grass is handled only by the trigger path.
 */
#include "play/environment_sound.h"

#include "assets/sound_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "play/contact.h"

GLIMMET_REGISTER_COMPONENT(EnvironmentSound, "EnvironmentSound");

std::optional<Enums::SFX> EnvironmentSound::ContactSound(int soundEnvi) {
    switch (soundEnvi) {
        case 1:
            return Enums::SFX::BALL;
        case 2:
            return Enums::SFX::METAL;
        case 3:
            return Enums::SFX::BARREL;
        case 5:
            return Enums::SFX::STONE;
        // Kind 4 ends here too, so a contact with grass is silent.
        default:
            return std::nullopt;
    }
}

void EnvironmentSound::readFields(engine::FieldReader& r) {
    r("soundEnvi", soundEnvi);
}

void EnvironmentSound::onCollisionEnter(const engine::Collision& collision) {
    SoundManager* sounds = SoundManager::Instance.get();
    if (!sounds) return;
    // The change is stored before the ball test, so a touch by the floor is enough to turn kind 7
    // into 1 for good.
    if (soundEnvi >= 6) soundEnvi = 1;
    const engine::GameObject* other = touchingObject(collision);
    if (!other || !other->compareTag("Ball")) return;
    if (const auto sfx = ContactSound(soundEnvi)) sounds->PlaySound(*sfx);
}

void EnvironmentSound::onTriggerEnter(engine::Collider& other) {
    SoundManager* sounds = SoundManager::Instance.get();
    if (sounds && soundEnvi == 4 && other.gameObject().compareTag("Ball"))
        sounds->PlaySound(Enums::SFX::GRASS);
}
