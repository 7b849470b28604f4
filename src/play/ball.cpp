/*
 * Follows a ball through a throw: each frame it samples the pose while recording and, once shoot
 * is set, waits for the body to come to rest and tells the stage. A hit during the scripted flight
 * ends that flight and hands the thrower's bullet to gravity, with a push one physics step later.
 */
#include "play/ball.h"

#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/component_registry.h"
#include "play/contact.h"
#include "play/game_services.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"

GLIMMET_REGISTER_COMPONENT(Ball, "Ball");

void Ball::start() {
    col = gameObject().getComponent<engine::Collider>();
    rb = gameObject().getComponent<engine::RigidBody>();
    if (engine::RigidBody* body = rb.get()) body->setAngularDrag(1);
    if (engine::Collider* c = col.get()) c->setIsTrigger(false);
}

void Ball::update() {
    if (rewind) return;
    if (isRecording) AddRecord();
    if (!shoot) return;
    const engine::RigidBody* body = rb.get();
    if (!body) {
        shoot = false;  // caught: the catcher took the body away
        return;
    }
    // Both speeds must be near zero, so a ball still spinning on the spot does not count as
    // stopped.
    if (engine::approxEqual(body->velocity(), glm::vec3(0)) &&
        engine::approxEqual(body->angularVelocity(), glm::vec3(0))) {
        // Cleared before the report, so each arming reports at most once and BallStopped may arm
        // the watch again.
        shoot = false;
        isRecording = false;
        if (GameManager* gm = GameManager::Instance()) gm->BallStopped();
    }
}

void Ball::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& prop = other.gameObject();
    if (!prop.compareTag("Environment")) return;
    if (engine::Animator* a = prop.getComponent<engine::Animator>()) a->play("OnCollide");
}

void Ball::onCollisionEnter(const engine::Collision& collision) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->IsBallFlying) return;
    engine::GameObject* hit = touchingObject(collision);
    // Catcher handles its own contacts with the ball, and scenery does not break the scripted
    // flight.
    if (!hit || hit->compareTag("Environment") || hit->compareTag("Catcher")) return;
    vibrate(100);
    spawnEffect("BallHit", hit->transform().position(), 1.0f);
    UseGravity();
    if (engine::RigidBody* body = hit->getComponent<engine::RigidBody>()) body->setUseGravity(true);
}

namespace {

// Everything is looked up again after the wait, since the manager, thrower or body may be gone by
// then.
engine::Task pushAfterStep(engine::Ref<GameManager> gm) {
    co_await engine::nextPhysicsStep();
    GameManager* manager = gm.get();
    NewTrajectory* thrower = manager ? manager->trajectoryPlayer.get() : nullptr;
    if (!thrower) co_return;
    if (engine::RigidBody* body = thrower->rbBullet.get()) NewTrajectory::Push(*body);
}

}  // namespace

void Ball::UseGravity() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    NewTrajectory* thrower = gm->trajectoryPlayer.get();
    if (thrower)
        thrower->EndFlight();
    else
        gm->IsBallFlying = false;
    if (engine::RigidBody* body = thrower ? thrower->rbBullet.get() : nullptr) {
        // Drops the flight's leftover speed so that it does not add to the coming push.
        body->setVelocity(glm::vec3(0));
        body->setUseGravity(true);
    }
    // Runs on the stage controller, so it outlives this ball.
    engine::startTask(*gm, pushAfterStep(gm));
}

void Ball::AddRecord() {
    rPostion.push_back(transform().position());
    rRotation.push_back(transform().localEulerAngles());
}

void Ball::RecordThrowPos() {
    const int n = int(rPostion.size());
    // Five samples give 5, the index the next sample will fill; six also give 5, and none gives
    // -1.
    throwPos = n % 2 == 1 ? n : n - 1;
}

void Ball::ResetRecord() {
    rPostion.clear();
    rRotation.clear();
    throwPos = -1;
}
