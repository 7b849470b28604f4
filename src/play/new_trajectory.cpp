/*
 * Turns a held pointer into a row of preview dots and a release into a ball carried along those
 * dots, then handed to physics. update() starts the throw animation; Throw(), called when an
 * animator state ends, detaches the ball and sets shoot; followDots() then moves it and
 * leaveDots() pushes it off the end. throwAnimation, shoot, alreadyShoot and the game manager's
 * IsBallFlying mark the phases. Preview and flight share the same dot objects, so where the dots
 * lie at release is the path the ball takes.
 */
#include "play/new_trajectory.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/painter2d.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/template.h"
#include "play/ball.h"
#include "play/game_services.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(NewTrajectory, "NewTrajectory");
GLIMMET_ANIMATION_EVENT(NewTrajectory, "RecordThrow", &NewTrajectory::RecordThrow);

void NewTrajectory::readFields(engine::FieldReader& r) {
    r("handle", handle);
    r("newHandle", newHandle);
    r("goTrajectory", goTrajectory);
    r("bulletTemplate", bulletTemplate);
}

void NewTrajectory::start() {
    if (engine::GameObject* dots = goTrajectory.get())
        for (engine::GameObject* dot : dots->children()) trajectories.emplace_back(dot);
    // Child order gives the dot index and so its time on the path. followDots() indexes the list
    // up to this count, so the list must not shrink later.
    trajectoryCount = int(trajectories.size());
    animator = gameObject().getComponent<engine::Animator>();
}

// Linear motion plus a quadratic term scaled by curve, applied to x and z only. The y of gravity
// and velocity is ignored.
glm::vec3 NewTrajectory::CalculatePosition(glm::vec3 startPosition, float curve, glm::vec3 gravity,
                                           glm::vec3 velocity, float elapsedTime) {
    const float t = elapsedTime;
    return {startPosition.x + velocity.x * t + gravity.x * t * t * curve, startPosition.y,
            startPosition.z + velocity.z * t + gravity.z * t * t * curve};
}

// curve is zero or negative, so the quadratic term pulls x back against the sideways velocity and
// bends the path. For d = (10, 0, 20): curve -0.2, gravity (300, 0, 20), velocity (30, 0, 60).
// After 0.2 s x has moved 6 - 2.4 = 3.6, after 0.4 s only 12 - 9.6 = 2.4. With d.x = 0 the path is
// straight.
NewTrajectory::PathParameters NewTrajectory::PathFor(glm::vec3 d) {
    return {-std::abs(d.x / 20.0f) / 2.5f, {30.0f * d.x, 0.0f, d.z}, 3.0f * d};
}

float NewTrajectory::AimX(glm::vec2 pointer) {
    const engine::Camera* cam = engine::Camera::main();
    const glm::vec3 w = cam ? cam->screenToWorldPoint({pointer.x, pointer.y, 0.0f}) : glm::vec3(0);
    // A converted x of 3 aims at 15, while 6 would give 30 and is held at 20. Without a camera the
    // aim is x = 0.
    return std::clamp(5.0f * w.x, -20.0f, 20.0f);
}

// Dot 0 is the start itself; dot 20 lies at 0.4 s.
glm::vec3 NewTrajectory::PathDot(glm::vec3 start, glm::vec3 aim, int i) {
    const PathParameters path = PathFor(aim - start);
    return CalculatePosition(start, path.curve, path.gravity, path.velocity,
                             kDotSpacing * float(i));
}

glm::vec3 NewTrajectory::DotPosition(glm::vec2 pointer, int i, DotHeight height) const {
    const engine::GameObject* start = newHandle.get();
    const engine::GameObject* aimed = target.get();
    if (!start || !aimed) return glm::vec3(0);
    const glm::vec3 t = aimed->transform().position();
    glm::vec3 p = PathDot(start->transform().position(), {AimX(pointer), t.y, t.z}, i);
    if (height == DotHeight::Release) p.y = transform().position().y + kReleaseHeight;
    return p;
}

std::vector<glm::vec3> NewTrajectory::DotPositions(glm::vec2 pointer, DotHeight height) const {
    const engine::GameObject* start = newHandle.get();
    const engine::GameObject* aimed = target.get();
    // A negative count would turn into a huge size_t, hence the lower bound.
    const size_t n = size_t(std::max(trajectoryCount, 0));
    if (!start || !aimed) return std::vector<glm::vec3>(n, glm::vec3(0));
    const glm::vec3 t = aimed->transform().position();
    const glm::vec3 from = start->transform().position();
    const glm::vec3 aim{AimX(pointer), t.y, t.z};
    const float releaseY = transform().position().y + kReleaseHeight;
    std::vector<glm::vec3> dots(n);
    for (size_t i = 0; i < n; ++i) {
        dots[i] = PathDot(from, aim, int(i));
        if (height == DotHeight::Release) dots[i].y = releaseY;
    }
    return dots;
}

bool NewTrajectory::ReadyToThrow() const {
    const GameManager* gm = GameManager::existingInstance();
    const engine::GameObject* b = bullet.get();
    // Throw() takes the ball off the hand, so the parent test tells a ball in hand from one
    // already thrown.
    return gm && !gm->IsBallFlying && !gm->isRewind && b && b->parent() == handle.get() &&
           canShoot && !throwAnimation;
}

// Clearing IsBallFlying lets update() accept aiming and releases again, and targetPoint = 0 makes
// the next flight begin at the first dot.
void NewTrajectory::EndFlight() {
    shoot = false;
    alreadyShoot = false;
    targetPoint = 0;
    if (GameManager* gm = GameManager::Instance()) gm->IsBallFlying = false;
}

void NewTrajectory::Push(engine::RigidBody& body) {
    body.addForceAsAcceleration(body.gameObject().transform().forward() * kPushAcceleration);
}

bool NewTrajectory::isOnTopArea(glm::vec2 pos) const {
    // Pointer y grows upwards. On a screen 1920 high, y = 1750 is 170 from the top and counts as
    // the strip; y = 1700 is exactly 220 away and does not.
    return float(engine::screenSize().y) - pos.y < kTopStrip;
}

namespace {

// Indexes outside the list are ignored, so DisableTrajectory() can walk all kDots even when fewer
// dots exist.
void setDot(const std::vector<engine::Ref<engine::GameObject>>& dots, int i, bool shown) {
    if (i >= 0 && i < int(dots.size()))
        if (engine::GameObject* d = dots[size_t(i)].get()) d->setActive(shown);
}

}  // namespace

// Shows the dots for as long as each is nearer to the target than the one before. At the first
// that is not, that dot, its predecessor and all later ones are hidden. With distances 5, 3, 2,
// 2.5 the fourth dot cuts, leaving the first two visible.
void NewTrajectory::CalculateTrajectories() {
    const engine::GameObject* start = newHandle.get();
    const engine::GameObject* aimed = target.get();
    if (!start || !aimed) return;
    const glm::vec2 pointer = engine::Input::pointerPosition();
    const glm::vec3 t = aimed->transform().position();
    ZORVIK::Log(PathFor(glm::vec3(AimX(pointer), t.y, t.z) - start->transform().position()).curve);

    // Negative means no distance measured yet, so the first dot cannot cut the row.
    float previous = -1.0f;
    bool cut = false;
    for (int i = 0; i < kDots && i < int(trajectories.size()); ++i) {
        engine::GameObject* dot = trajectories[size_t(i)].get();
        if (!dot) continue;
        if (cut) setDot(trajectories, i, false);
        // Hidden dots are placed as well, because the thrown ball follows the whole list and not
        // just the visible part.
        dot->transform().setPosition(DotPosition(pointer, i));
        dot->setActive(true);
        const float distance = glm::distance(dot->transform().position(), t);
        if (cut || (previous >= 0.0f && previous <= distance)) {
            setDot(trajectories, i - 1, false);
            setDot(trajectories, i, false);
            cut = true;
        } else {
            previous = distance;
        }
    }
}

// Only the height changes; x and z stay as last aimed. Throw() calls this before the ball leaves,
// so the whole flight runs level with the hand.
void NewTrajectory::AdjustTrajectories() {
    const engine::GameObject* hand = handle.get();
    if (!hand) return;
    const float y = hand->transform().position().y;
    for (const auto& ref : trajectories)
        if (engine::GameObject* dot = ref.get()) {
            glm::vec3 p = dot->transform().position();
            p.y = y;
            dot->transform().setPosition(p);
        }
}

// Hides the dots without moving them, since the throw still needs their positions.
void NewTrajectory::DisableTrajectory() {
    for (int i = 0; i < kDots; ++i) setDot(trajectories, i, false);
}

void NewTrajectory::CheckShootMax() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->GetCurrentSection()) {
        canShoot = false;
        return;
    }
    const Section* section = gm->GetSection(gm->currSection);
    // The list includes the ball in hand. With maxBalls 3, two listed balls allow another and
    // three do not.
    canShoot = section && int(gm->balls.size()) < section->maxBalls;
}

void NewTrajectory::update() {
    GameManager* gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance.get();
    if (!gm || !ui) return;
    // While throwAnimation is set nothing here runs, so a second release cannot restart the throw;
    // Throw() clears the flag.
    if (gm->isRewind || !ui->isGame || throwAnimation || !bullet) return;

    if (canShoot && !gm->IsBallFlying && engine::Input::pointerReleased() &&
        !isOnTopArea(engine::Input::pointerPosition())) {
        DisableTrajectory();
        if (trajectories.size() > 3)
            if (engine::GameObject* dot3 = trajectories[3].get()) {
                transform().lookAt(dot3->transform().position());
                glm::vec3 e = transform().localEulerAngles();
                // Dropping the pitch keeps the character upright while it turns towards the dot.
                e.x = 0;
                transform().setLocalEulerAngles(e);
            }
        throwAnimation = true;
        if (engine::Animator* a = animator.get()) a->play("Throw");
        // Run at the release rather than earlier, so the last permitted ball can still be thrown
        // and the next one is refused.
        CheckShootMax();
        ui->isRecord = true;
    }
    // This order matters: when followDots() runs past the last dot it sets alreadyShoot, and
    // leaveDots() pushes the ball in the same update.
    followDots();
    leaveDots();
    if (!gm->IsBallFlying && canShoot && engine::Input::pointerHeld() &&
        !isOnTopArea(engine::Input::pointerPosition()))
        CalculateTrajectories();
}

// Advances by at most one dot per update, so the flight's length depends on the frame rate and not
// on kDotSpacing. With 21 dots, the update after the last one is reached ends the flight.
void NewTrajectory::followDots() {
    engine::RigidBody* body = rbBullet.get();
    if (!shoot || !body) return;
    if (targetPoint >= trajectoryCount) {
        alreadyShoot = true;
        shoot = false;
        return;
    }
    engine::GameObject* dot = trajectories[size_t(targetPoint)].get();
    engine::GameObject* b = bullet.get();
    if (!dot || !b) return;
    const glm::vec3 p = dot->transform().position();
    // Spin keeps the body from ever reading as at rest while it is placed by hand.
    body->setAngularVelocity(body->angularVelocity() + glm::vec3(0, 10, 10));
    b->transform().setPosition(p);
    if (targetPoint == 3)
        if (Ball* ballComponent = ball.get()) ballComponent->shoot = true;
    if (engine::approxEqual(b->transform().position(), p)) ++targetPoint;
}

void NewTrajectory::leaveDots() {
    engine::GameObject* b = bullet.get();
    if (!alreadyShoot || !b || shoot) return;
    // A ball without a body gets no push, but the flight still ends so that IsBallFlying does not
    // stay set.
    if (engine::RigidBody* body = rbBullet.get()) {
        Push(*body);
        body->setUseGravity(true);
    }
    EndFlight();
}

// Acts on the animator's state in layer 0: "Throw" releases the ball, "Throw_Rev" puts it back in
// the hand, and other states do nothing.
void NewTrajectory::Throw() {
    engine::Animator* a = animator.get();
    if (!a) return;
    const std::string_view state = a->currentStateName(0);
    GameManager* gm = GameManager::Instance();
    Ball* ballComponent = ball.get();
    if (state == "Throw") {
        engine::GameObject* b = bullet.get();
        if (!b || !gm) return;
        ZORVIK::Log("playThrow");
        playSound(Enums::SFX::THROW);
        shoot = true;
        gm->IsBallFlying = true;
        targetPoint = 0;
        AdjustTrajectories();
        throwAnimation = false;
        if (ballComponent) {
            // Taken before the ball leaves the hand: rPos is an angle relative to the hand, and
            // the "Throw_Rev" branch applies it again under the same parent.
            ballComponent->tPos = b->transform().position();
            ballComponent->rPos = b->transform().localEulerAngles();
        }
        b->setParent(nullptr, true);
        if (ballComponent) {
            ballComponent->ResetRecord();
            ballComponent->isRecording = true;
        }
        // Starts the ball on the path itself; AdjustTrajectories() has already raised this dot to
        // the hand.
        if (!trajectories.empty())
            if (engine::GameObject* dot0 = trajectories[0].get())
                b->transform().setPosition(dot0->transform().position());
    } else if (state == "Throw_Rev") {
        if (!ballComponent) return;
        engine::GameObject& b = ballComponent->gameObject();
        // The returned ball is the one that ball refers to, and it becomes the assigned bullet
        // again.
        bullet = &b;
        b.setParent(handle.get(), true);
        b.transform().setLocalPosition(glm::vec3(0));
        b.transform().setLocalEulerAngles(ballComponent->rPos);
    }
}

void NewTrajectory::RecordThrow() {
    engine::Animator* a = animator.get();
    // An event that arrives in another state, "Throw_Rev" included, records nothing.
    if (a && a->currentStateName(0) == "Throw")
        if (Ball* ballComponent = ball.get()) ballComponent->RecordThrowPos();
}

// The new ball appears only after the next physics step, so bullet is unchanged when this returns.
void NewTrajectory::Reload() {
    engine::startTask(*this, reloadTask());
}

engine::Task NewTrajectory::reloadTask() {
    co_await engine::nextPhysicsStep();
    // Checked before the new ball is listed. With maxBalls 3 and two listed, canShoot becomes true
    // and stays so as the third is added, which lets that ball be thrown.
    CheckShootMax();
    if (!canShoot) co_return;
    ZORVIK::Log("Reload!");
    readyBall();
    if (GameManager* gm = GameManager::Instance()) gm->balls.push_back(bullet);
}

void NewTrajectory::readyBall() {
    // Cleared first, so a missing template or failed creation leaves no reference to the old ball,
    // and update() stops at the empty bullet.
    rbBullet = nullptr;
    bullet = nullptr;
    if (!bulletTemplate) return;
    engine::GameObject* created = engine::instantiate(
        *bulletTemplate, nullptr, transform().position(), transform().rotation());
    if (!created) return;
    bullet = created;
    created->setParent(handle.get(), true);
    created->transform().setLocalPosition(glm::vec3(0));
    Ball* ballComponent = created->getComponent<Ball>();
    if (!ballComponent) ballComponent = &created->addComponent<Ball>();
    ball = ballComponent;
    rbBullet = created->getComponent<engine::RigidBody>();
}

void NewTrajectory::ChangeBallEquipped() {
    engine::GameObject* old = bullet.get();
    if (!old) return;
    // readyBall() overwrites bullet, so the old reference is kept to find its place in the list
    // afterwards.
    const engine::Ref<engine::GameObject> oldRef(old);
    gameObject().scene().destroy(*old);
    readyBall();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The new ball takes the place of the one it replaces, so a swap never uses up one of
    // the section's balls.
    const auto it = std::find(gm->balls.begin(), gm->balls.end(), oldRef);
    if (it != gm->balls.end())
        *it = bullet;
    else
        gm->balls.push_back(bullet);
}

std::string NewTrajectory::GetBulletName() const {
    const engine::GameObject* b = bullet.get();
    return b ? b->name() : std::string();
}
