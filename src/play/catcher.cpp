/*
 * Catches a ball that touches any watched body part and drops it when a different ball hits.
 * Relays on the parts forward contacts to _ContactEnter, which filters them by tag and id and
 * chooses between catching and letting go by whether a ball is held. A catch hangs the ball on the
 * hand, removes its body, ends the flight and moves the stage on; letting go gives the ball a new
 * body.
 */
#include "play/catcher.h"

#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/field_reader.h"
#include "play/ball.h"
#include "play/collider_callback.h"
#include "play/contact.h"
#include "play/game_services.h"
#include "play/new_trajectory.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(Catcher, "Catcher");

void Catcher::readFields(engine::FieldReader& r) {
    r("handle", handle);
    r("colliders", colliders);
}

void Catcher::awake() {
    // Relays named in the template are used as they are; the search below only fills an empty
    // list, in time for start() to subscribe to it.
    if (!colliders.empty()) return;
    ZORVIK::Log("setup CC");
    for (engine::Collider* c : gameObject().getComponentsInChildren<engine::Collider>()) {
        engine::GameObject& part = c->gameObject();
        ZORVIK::Log(part.name());
        part.addComponent<ColliderCallback>();
        colliders.emplace_back(part.getComponent<ColliderCallback>());
    }
}

engine::Animator* Catcher::animatorOf() {
    // Looked up on first use, so onEnable does not depend on start() having run.
    if (!animator_) animator_ = gameObject().getComponent<engine::Animator>();
    return animator_.get();
}

void Catcher::onEnable() {
    if (engine::Animator* a = animatorOf()) {
        a->setEnabled(true);
        a->play("Catch_Idle");
    }
}

void Catcher::start() {
    // The relays keep the callback, so it holds a Ref and does nothing once this catcher is gone.
    const engine::Ref<Catcher> self(this);
    for (const auto& relay : colliders)
        if (ColliderCallback* cc = relay.get())
            cc->AddContactEnter([self](const engine::Collision& contact) {
                if (Catcher* c = self.get()) c->_ContactEnter(contact);
            });
    if (GameManager* gm = GameManager::existingInstance())
        if (NewTrajectory* t = gm->trajectoryPlayer.get()) t->target = &gameObject();
}

void Catcher::_ContactEnter(const engine::Collision& contact) {
    engine::GameObject* touching = touchingObject(contact);
    if (!touching || !touching->compareTag("Ball")) return;
    if (touching->id() == latestID) return;  // the same ball on a second body part
    // Remembered for either branch, so repeated contacts of this ball are ignored until another
    // ball touches.
    latestID = touching->id();
    if (holdBall)
        letGo(*touching);
    else
        catchBall(*touching);
}

void Catcher::letGo(engine::GameObject& touching) {
    // A ball is let go once: afterwards it falls with its own body again, and its contacts
    // with this catcher on the way down (or a third ball's) have nothing left to let go.
    if (released_) return;
    released_ = true;
    engine::GameObject& held = *holdBall;
    // The catch removed the ball's own body and its settings with it, so mass and drag are copied
    // from the ball that hit.
    engine::RigidBody& body = held.addComponent<engine::RigidBody>();
    if (engine::Collider* c = held.getComponent<engine::Collider>()) c->setEnabled(true);
    if (const engine::RigidBody* other = touching.getComponent<engine::RigidBody>()) {
        body.setMass(other->mass());
        body.setDrag(other->drag());
        body.setAngularDrag(other->angularDrag());
    }
    body.setUseGravity(true);
    body.setIsKinematic(false);
    held.setParent(nullptr, true);
    if (engine::Animator* a = animatorOf()) a->setEnabled(false);
}

void Catcher::catchBall(engine::GameObject& ball) {
    GameManager* gm = GameManager::Instance();
    playSound(Enums::SFX::CATCHBALL);
    vibrate(300);
    if (engine::Animator* a = animatorOf()) a->play("Catch");
    // Counted before the display is told, so a reading of ballCatch there includes this catch.
    if (gm) ++gm->ballCatch;
    if (UIManager* ui = UIManager::Instance.get())
        if (UIGameplay* g = ui->uiGameplay.get()) g->SetCurrentBall();

    holdBall = &ball;
    released_ = false;
    // Keeps the ball's world rotation; its place is the hand itself.
    ball.setParent(handle.get(), true);
    // Stopped before the ball is moved to the hand, so that jump is not sampled.
    if (Ball* b = ball.getComponent<Ball>()) b->isRecording = false;
    if (engine::Collider* c = ball.getComponent<engine::Collider>()) c->setEnabled(false);
    // Must follow setParent: zero is then the handle's origin, not the former parent's.
    ball.transform().setLocalPosition(glm::vec3(0));
    if (gm) gm->StopRewind();
    if (engine::RigidBody* body = ball.getComponent<engine::RigidBody>()) {
        // Removal happens at the end of the frame; until then the body must not move the
        // ball out of the hand.
        body->setIsKinematic(true);
        // Once the body is gone, Ball::update disarms its rest watch without calling BallStopped.
        ball.scene().destroy(*body);
    }

    if (gm) {
        if (NewTrajectory* t = gm->trajectoryPlayer.get())
            t->EndFlight();
        else
            gm->IsBallFlying = false;
        gm->NextSection();
        // Cleared only after NextSection has run, with the thrower looked up afresh instead of
        // kept across that call.
        if (NewTrajectory* t = gm->trajectoryPlayer.get()) t->bullet = nullptr;
    }
}
