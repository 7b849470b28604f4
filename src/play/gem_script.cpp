/*
 * Counts a gem when a ball enters its trigger and then plays a chain of tweens that carries it to
 * the thrower. Each tween's completion starts the next stage, and onEnable() makes the gem
 * collectable again.
 */
#include "play/gem_script.h"

#include "assets/sfx.h"
#include "platform/anim/tweens.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "play/game_services.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(GemScript, "GemScript");

namespace {

constexpr glm::vec3 kUp{0, 1, 0};

}  // namespace

void GemScript::readFields(engine::FieldReader& r) {
    r("childObjects", childObjects);
}

// Undoes the two switches made by collecting, the disabled collider and the hidden parts. Position
// and scale are not restored here.
void GemScript::onEnable() {
    if (!col) col = gameObject().getComponent<engine::BoxCollider>();
    if (engine::BoxCollider* c = col.get()) c->setEnabled(true);
    for (const auto& part : childObjects)
        if (engine::GameObject* go = part.get()) go->setActive(true);
}

void GemScript::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Ball")) return;
    vibrate(100);
    if (UIManager* ui = UIManager::Instance.get()) ui->tempGems += 1;
    playSound(Enums::SFX::GEM);
    spawnEffect("StarExplosionOrange", transform().position(), 1.0f);
    if (!col) col = gameObject().getComponent<engine::BoxCollider>();
    // Off before the flight of 0.4 + 0.75 = 1.15 s starts, so a second ball cannot count the same
    // gem again.
    if (engine::BoxCollider* c = col.get()) c->setEnabled(false);
    FirstTransition();
}

void GemScript::FirstTransition() {
    engine::Tweens::move(gameObject(), transform().position() + kUp, 0.4f)
        .onComplete([self = engine::Ref<GemScript>(this)] {
            if (GemScript* gem = self.get()) gem->ComeToGlimmet();
        });
}

void GemScript::ComeToGlimmet() {
    // Without a thrower the gem finishes its flight where it is.
    getGlimmet = transform().position();
    if (GameManager* gm = GameManager::Instance())
        if (NewTrajectory* thrower = gm->trajectoryPlayer.get())
            getGlimmet = thrower->transform().position() + kUp;
    engine::Tweens::move(gameObject(), getGlimmet, 0.75f)
        .onComplete([self = engine::Ref<GemScript>(this)] {
            if (GemScript* gem = self.get()) gem->Collected();
        });
    // Same duration as the move, so the gem reaches its smallest size on arrival.
    engine::Tweens::scale(gameObject(), glm::vec3(0.3f), 0.75f);
}

void GemScript::Collected() {
    for (const auto& part : childObjects)
        if (engine::GameObject* go = part.get()) go->setActive(false);
}
