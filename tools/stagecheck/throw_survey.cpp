/*
 * Predicts for pointer columns whether a throw released there would be caught, and turns the
 * prediction into one record per throw. A press made while the game is ready to throw starts a
 * scan, whose columns wait in pending_ until the thrower's animation flag rises; then they are
 * joined with the release position and stored. Each column follows the thrower's own dot positions
 * through the physics scene as it stands at the press, testing contact, visibility and obstacle
 * sway.
 */
#include "throw_survey.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/camera.h"
#include "platform/render/painter2d.h"
#include "play/catcher.h"
#include "play/glimmet_obstacle.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

namespace {

constexpr int kSamplesPerSegment = 4;
constexpr float kAimHeight = 0.4f;  // where on the screen the pointer is held, as a fraction

bool inside(const engine::GameObject& object, const engine::GameObject& root) {
    return &object == &root || object.isDescendantOf(root);
}

// The largest axis scale decides: radius 0.5 under scale (1, 2, 1) gives 1. A ball without a
// sphere collider counts as 0.2.
float ballRadius(const engine::GameObject& ball) {
    if (const auto* s = ball.getComponent<engine::SphereCollider>()) {
        const glm::vec3 scale = ball.transform().lossyScale();
        return s->radius() * std::max(scale.x, std::max(scale.y, scale.z));
    }
    return 0.2f;
}

// The whole ball inside the picture.
bool visible(const engine::Camera& camera, glm::vec3 p, float radius) {
    const glm::vec2 screen = glm::vec2(engine::screenSize());
    const glm::vec3 s = camera.worldToScreenPoint(p);
    // The radius in pixels is measured along world x and used for both screen axes. A center at x
    // = 20 with r = 25 fails, as its left edge lies at -5.
    const float r = std::abs(camera.worldToScreenPoint(p + glm::vec3(radius, 0, 0)).x - s.x);
    return s.x - r >= 0 && s.x + r <= screen.x && s.y - r >= 0 && s.y + r <= screen.y;
}

// What the ball would touch first at p, skipping itself, its thrower, the scenery it passes
// and triggers.
const engine::GameObject* firstHit(const NewTrajectory& thrower, const engine::GameObject& ball,
                                   glm::vec3 p, float radius) {
    for (engine::Collider* c : engine::Physics::sphereOverlap(p, radius)) {
        if (c->isTrigger()) continue;
        const engine::GameObject& owner = c->gameObject();
        if (inside(owner, ball) || inside(owner, thrower.gameObject())) continue;
        // A collider attached to a rigid body is reported as the body's object, so the tag tests
        // here and in survey look at that object rather than at the child shape.
        const engine::RigidBody* body = c->attachedRigidbody();
        const engine::GameObject& hit = body ? body->gameObject() : owner;
        if (!hit.compareTag("Environment")) return &hit;
    }
    return nullptr;
}

// The obstacle part that the ball at p comes within that part's sway of, if any.
const engine::GameObject* withinSway(const ObstacleSway& sway, glm::vec3 p, float radius) {
    const float most = sway.largest();
    if (most <= 0) return nullptr;
    // The overlap with the largest sway only gathers candidates; each must then also overlap with
    // its own sway. With radius 0.2, largest sway 0.3 and own sway 0.1, a part 0.45 away is found
    // within 0.5 but rejected at 0.3.
    for (engine::Collider* c : engine::Physics::sphereOverlap(p, radius + most)) {
        if (c->isTrigger() || !c->gameObject().getComponentInParent<GlimmetObstacle>()) continue;
        const float own = sway.of(c->gameObject().name());
        if (own <= 0) continue;
        const auto near = own >= most ? std::vector<engine::Collider*>{c}
                                      : engine::Physics::sphereOverlap(p, radius + own);
        if (std::find(near.begin(), near.end(), c) != near.end()) return &c->gameObject();
    }
    return nullptr;
}

bool readyToThrow(const NewTrajectory& thrower) {
    const UIManager* ui = UIManager::Instance.get();
    return ui && ui->isGame && ui->CURRSTATE == Enums::UISTATE::GAMEPLAY && thrower.ReadyToThrow();
}

}  // namespace

ThrowSurvey::Column ThrowSurvey::survey(const NewTrajectory& thrower, glm::vec2 pointer,
                                        const ObstacleSway& sway) {
    Column column;
    // Set before the early return below, so scan does not survey the same column again when
    // something needed is absent.
    column.surveyed = true;
    const engine::GameObject* ball = thrower.bullet.get();
    const engine::Camera* camera = engine::Camera::main();
    if (!thrower.newHandle || !thrower.target || !ball || !camera) return column;

    const float radius = ballRadius(*ball);
    std::vector<glm::vec3> samples;
    for (int i = 0; i + 1 < thrower.trajectoryCount; ++i) {
        const glm::vec3 a = thrower.DotPosition(pointer, i, NewTrajectory::DotHeight::Release);
        const glm::vec3 b = thrower.DotPosition(pointer, i + 1, NewTrajectory::DotHeight::Release);
        // Each segment yields its start and the points at 1/4, 1/2 and 3/4; its end is the next
        // segment's start. Ten dots therefore give 36 samples.
        for (int s = 0; s < kSamplesPerSegment; ++s)
            samples.push_back(glm::mix(a, b, float(s) / kSamplesPerSegment));
    }
    bool onScreen = true;
    for (size_t k = 0; k < samples.size(); ++k) {
        const glm::vec3 p = samples[k];
        // Once one sample is off screen the flag stays false for the rest of the path.
        onScreen = onScreen && visible(*camera, p, radius);
        const engine::GameObject* hit = firstHit(thrower, *ball, p, radius);
        if (!hit) continue;
        column.stoppedBy = hit->path();
        column.where = p;
        if (hit->compareTag("Catcher")) {
            // A catcher that already holds a ball lets it go instead of catching.
            const Catcher* catcher = hit->getComponentInParent<Catcher>();
            column.caught = catcher && !catcher->holdBall;
            column.onScreen = column.caught && onScreen;
            column.clear = column.onScreen;
            // Sway is checked only for a caught path that stayed on screen, and only over the
            // samples before the catch. The first close pass ends the loop and moves `where` from
            // the catcher to that sample.
            for (size_t j = 0; column.clear && j < k; ++j)
                if (const engine::GameObject* part = withinSway(sway, samples[j], radius)) {
                    column.clear = false;
                    column.swayedBy = part->path();
                    column.where = samples[j];
                }
        }
        // The first solid hit ends the path whatever it is, so a catcher behind an obstacle is not
        // reached.
        return column;
    }
    return column;
}

// Returns one entry per pixel column, but entries that were not needed keep their defaults with
// `surveyed` unset. The `at` helper surveys a column on first use and reuses the result
// afterwards.
std::vector<ThrowSurvey::Column> ThrowSurvey::scan(const NewTrajectory& thrower,
                                                   float pressX) const {
    const glm::ivec2 screen = engine::screenSize();
    const int n = std::max(screen.x, 0);
    std::vector<Column> columns(static_cast<size_t>(n));
    auto at = [&](int x) -> const Column& {
        Column& c = columns[size_t(x)];
        if (!c.surveyed) c = survey(thrower, {float(x) + 0.5f, float(screen.y) * kAimHeight}, sway);
        return c;
    };
    if (everyColumn) {
        for (int x = 0; x < n; ++x) at(x);
    } else if (n > 0) {
        // The window and the first column on either side that bounds it.
        const int press = std::clamp(int(pressX), 0, n - 1);
        // Walks outward until a column fails on each side, and the failing one is surveyed too. If
        // 262 to 281 count around a press at 270, columns 261 to 282 are surveyed. If the press
        // column does not count, it is the only one.
        if (at(press).counts()) {
            int x = press - 1;
            while (x >= 0 && at(x).counts()) --x;
            x = press + 1;
            while (x < n && at(x).counts()) ++x;
        }
    }
    return columns;
}

void ThrowSurvey::update() {
    GameManager* gm = GameManager::existingInstance();
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (!thrower) return;
    // Each accepted press replaces the pending scan, so a press that led to no throw leaves
    // nothing behind for the next.
    if (readyToThrow(*thrower) && engine::Input::pointerPressed())
        pending_ = scan(*thrower, engine::Input::pointerPosition().x);
    const bool throwing = thrower->throwAnimation;
    // Acts only on the frame the flag rises, so a long animation yields one record; without a
    // pending scan nothing is recorded.
    if (throwing && !wasThrowing_ && !pending_.empty()) {
        Throw t;
        t.section = gm->currSection + 1;
        t.releaseX = engine::Input::pointerPosition().x;
        for (int i = 0; i < thrower->trajectoryCount; ++i)
            t.releaseDots.push_back(thrower->DotPosition(engine::Input::pointerPosition(), i,
                                                         NewTrajectory::DotHeight::Release));
        t.columns = std::move(pending_);
        // The emptied vector makes the guard above reject another throw until a new press has been
        // scanned.
        pending_.clear();
        const int n = int(t.columns.size());
        // pending_ was not empty, so n is at least 1 and the clamp bounds are in order.
        const int at = std::clamp(int(t.releaseX), 0, n - 1);
        auto counts = [&](int x) { return t.columns[size_t(x)].counts(); };
        t.caught = t.columns[size_t(at)].caught;
        t.onScreen = t.columns[size_t(at)].onScreen;
        t.counts = counts(at);
        if (t.counts) {
            int lo = at, hi = at;
            while (lo > 0 && counts(lo - 1)) --lo;
            while (hi + 1 < n && counts(hi + 1)) ++hi;
            // Both ends are included: 262 to 281 is 20 pixels.
            t.window = hi - lo + 1;
        }
        // The widest run needs every column surveyed, so otherwise the field keeps its default.
        // The run length restarts at each column that does not count: yes, yes, no, yes, yes, yes
        // gives 3.
        if (everyColumn) {
            t.widest = 0;
            for (int x = 0, run = 0; x < n; ++x) {
                run = counts(x) ? run + 1 : 0;
                t.widest = std::max(t.widest, run);
            }
        }
        throws_.push_back(std::move(t));
    }
    // Updated after the comparison above, which needs the previous frame's value to see the flag
    // rise.
    wasThrowing_ = throwing;
}
