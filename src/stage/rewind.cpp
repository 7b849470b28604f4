// The rewind of a lost throw: the stage controller's Rewind, StopRewind and ActivateRewindFx.
#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "play/ball.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "stage/rewind_effect.h"
#include "ui/ui_manager.h"

void GameManager::Rewind() {
    // One replay at a time: a second request while one runs would fight over the ball.
    if (engine::isTaskRunning(rewindTask)) return;
    isRewind = true;
    Ball* ball = nullptr;
    if (!balls.empty())
        if (engine::GameObject* last = balls.back().get()) ball = last->getComponent<Ball>();
    if (ball) rewindTask = engine::startTask(*this, rewindBall(ball));
    // Nothing to replay: no rewind runs, so aiming must not stay refused.
    if (!engine::isTaskRunning(rewindTask)) isRewind = false;
}

void GameManager::StopRewind() {
    isRewind = false;
    if (UIManager* ui = UIManager::Instance.get()) ui->isGame = true;
    if (NewTrajectory* t = trajectoryPlayer.get()) t->throwAnimation = false;
    ActivateRewindFx(false);
    if (rewindTask) engine::stopTask(rewindTask);
}

void GameManager::ActivateRewindFx(bool activate) {
    if (rewindEffect* fx = rewindFx.get()) fx->setEnabled(activate);
}

namespace {

engine::Animator* throwAnimator(const GameManager& gm) {
    const NewTrajectory* t = gm.trajectoryPlayer.get();
    return t ? t->animator.get() : nullptr;
}

// A replayed ball is placed, not simulated: what the physics gave it from touching things on
// the way (the ground it rested on) would carry it off the samples and, at the end, out of
// the hand.
void holdStill(Ball& ball) {
    if (engine::RigidBody* body = ball.rb.get()) {
        body->setVelocity(glm::vec3(0));
        body->setAngularVelocity(glm::vec3(0));
    }
}

}  // namespace

// Resumes at the end of rendered frames. isRewind cleared from outside (StopRewind also stops
// the task) is noticed before each replayed sample and after each wait for the reversed
// throw, and ends the task without giving play back; so does the ball being destroyed.
engine::Task GameManager::rewindBall(engine::Ref<Ball> ref) {
    // The ball went away with the stage (a build or restore destroys the balls): the screen
    // clears and aiming is no longer refused, but play is not given back here.
    const auto abandon = [this] {
        ActivateRewindFx(false);
        isRewind = false;
    };
    Ball* ball = ref.get();
    ball->rewind = true;
    if (engine::Collider* c = ball->col.get()) c->setEnabled(true);
    if (engine::RigidBody* body = ball->rb.get()) body->setUseGravity(false);
    ActivateRewindFx(true);

    // Every second sample, newest first, one per frame: twice the recorded speed. The newest
    // and the oldest sample are never shown.
    const int n = int(std::min(ball->rPostion.size(), ball->rRotation.size()));
    for (int index = n - 2; index >= 0; --index) {
        if (index % 2 == 0) continue;
        if (!isRewind) co_return;
        co_await engine::endOfFrame();
        ball = ref.get();
        if (!ball) {
            abandon();
            co_return;
        }
        ball->transform().setPosition(ball->rPostion[size_t(index)]);
        ball->transform().setLocalEulerAngles(ball->rRotation[size_t(index)]);
        holdStill(*ball);
        if (index == ball->throwPos)
            if (engine::Animator* a = throwAnimator(*this)) a->play("Throw_Rev");
    }
    if (engine::Collider* c = ball->col.get()) c->setEnabled(true);
    ball->rewind = false;

    // The reversed throw takes the ball into the hand (its release hook); wait for its end.
    if (ball->throwPos != -1 && isRewind) {
        for (;;) {
            co_await engine::endOfFrame();
            ball = ref.get();
            if (!ball) {
                abandon();
                co_return;
            }
            if (!isRewind) co_return;
            const engine::Animator* a = throwAnimator(*this);
            if (!a || a->currentStateName(0) == "Idle") break;
        }
        ball->tPos = glm::vec3(0);
        ball->transform().setLocalPosition(glm::vec3(0));
    }

    ActivateRewindFx(false);
    if (engine::RigidBody* body = ball->rb.get()) body->setIsKinematic(false);
    holdStill(*ball);
    ball->ResetRecord();
    isRewind = false;
    if (NewTrajectory* t = trajectoryPlayer.get()) t->canShoot = true;
    if (UIManager* ui = UIManager::Instance.get()) ui->isGame = true;
}
