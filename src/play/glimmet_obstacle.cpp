/*
 * Listens to the colliders of a glimmet's body parts through ColliderCallback relays and switches
 * its animators off when a ball touches one. awake() sets up the relays and subscriptions, start()
 * collects the animators, and ResetRagdoll() switches them back on.
 */
#include "play/glimmet_obstacle.h"

#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/resources/field_reader.h"
#include "play/collider_callback.h"
#include "play/contact.h"
#include "play/game_services.h"
#include "services/zorvik.h"

GLIMMET_REGISTER_COMPONENT(GlimmetObstacle, "GlimmetObstacle");

void GlimmetObstacle::readFields(engine::FieldReader& r) {
    r("colliders", colliders);
}

void GlimmetObstacle::awake() {
    // A list filled by the template is used as it stands; relays are added to the child colliders
    // only when it is empty.
    if (colliders.empty()) {
        ZORVIK::Log("setup CC");
        for (engine::Collider* c : gameObject().getComponentsInChildren<engine::Collider>()) {
            engine::GameObject& part = c->gameObject();
            part.addComponent<ColliderCallback>();
            // An object with two colliders lists its first relay twice, as it always has.
            colliders.emplace_back(part.getComponent<ColliderCallback>());
        }
    }
    // The relays sit on other objects and may outlive this one, so the handlers hold a Ref and do
    // nothing once it is empty.
    const engine::Ref<GlimmetObstacle> self(this);
    for (const auto& relay : colliders)
        if (ColliderCallback* cc = relay.get()) {
            cc->AddContactEnter([self](const engine::Collision& contact) {
                if (GlimmetObstacle* o = self.get()) o->_ContactEnter(contact);
            });
            cc->AddTriggerEnter([self](engine::Collider& other) {
                if (GlimmetObstacle* o = self.get()) o->_TriggerEnter(other);
            });
        }
}

void GlimmetObstacle::start() {
    engine::Animator* own = gameObject().getComponent<engine::Animator>();
    if (own) animators.emplace_back(own);
    // The parent's animator can pose the body too, so it has to stop along with the glimmet's own.
    if (engine::GameObject* parent = gameObject().parent())
        own = parent->getComponent<engine::Animator>();
    if (own) animators.emplace_back(own);
}

void GlimmetObstacle::_ContactEnter(const engine::Collision& contact) {
    engine::GameObject* touching = touchingObject(contact);
    // Contacts with the ground, props or other body parts must not topple the glimmet.
    if (!touching || !touching->compareTag("Ball")) return;
    ZORVIK::Log(touching->name());
    ActivateRagdoll();
}

void GlimmetObstacle::_TriggerEnter(engine::Collider&) {}

// Nothing remembers an earlier hit, so a later ball contact plays the sound and vibration again.
void GlimmetObstacle::ActivateRagdoll() {
    for (const auto& a : animators)
        if (engine::Animator* animator = a.get()) animator->setEnabled(false);
    playSound(Enums::SFX::GLIMMETHIT);
    vibrate(100);
}

void GlimmetObstacle::ResetRagdoll() {
    for (const auto& a : animators)
        if (engine::Animator* animator = a.get()) animator->setEnabled(true);
}
