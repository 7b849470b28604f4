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
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

namespace {

constexpr int kSamplesPerSegment = 4;
constexpr float kAimHeight = 0.4f;  // where on the screen the pointer is held, as a fraction

bool inside(const engine::GameObject& object, const engine::GameObject& root) {
    return &object == &root || object.isDescendantOf(root);
}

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
    const float r = std::abs(camera.worldToScreenPoint(p + glm::vec3(radius, 0, 0)).x - s.x);
    return s.x - r >= 0 && s.x + r <= screen.x && s.y - r >= 0 && s.y + r <= screen.y;
}

bool readyToThrow(const NewTrajectory& thrower) {
    const GameManager* gm = GameManager::existingInstance();
    const UIManager* ui = UIManager::Instance.get();
    const engine::GameObject* ball = thrower.bullet.get();
    return gm && ui && ui->isGame && ui->CURRSTATE == Enums::UISTATE::GAMEPLAY && ball &&
           ball->parent() == thrower.handle.get() && thrower.canShoot && !gm->IsBallFlying &&
           !thrower.throwAnimation;
}

}  // namespace

ThrowSurvey::Column ThrowSurvey::survey(const NewTrajectory& thrower, glm::vec2 pointer) {
    Column column;
    const engine::GameObject* start = thrower.newHandle.get();
    const engine::GameObject* aimed = thrower.target.get();
    const engine::GameObject* ball = thrower.bullet.get();
    const engine::Camera* camera = engine::Camera::main();
    if (!start || !aimed || !ball || !camera) return column;

    const glm::vec3 h = start->transform().position();
    const glm::vec3 t = aimed->transform().position();
    const NewTrajectory::PathParameters path =
        NewTrajectory::PathFor(glm::vec3(NewTrajectory::AimX(pointer), t.y, t.z) - h);
    const float radius = ballRadius(*ball);
    auto dot = [&](int i) {
        return NewTrajectory::CalculatePosition(h, path.curve, path.gravity, path.velocity,
                                                0.02f * float(i));
    };
    bool onScreen = true;
    const int dots = std::max(thrower.trajectoryCount, 1);
    for (int i = 0; i + 1 < dots; ++i)
        for (int s = 0; s < kSamplesPerSegment; ++s) {
            const glm::vec3 p = glm::mix(dot(i), dot(i + 1), float(s) / kSamplesPerSegment);
            onScreen = onScreen && visible(*camera, p, radius);
            for (engine::Collider* c : engine::Physics::sphereOverlap(p, radius)) {
                if (c->isTrigger()) continue;
                const engine::GameObject& owner = c->gameObject();
                if (inside(owner, *ball) || inside(owner, thrower.gameObject())) continue;
                const engine::RigidBody* body = c->attachedRigidbody();
                const engine::GameObject& hit = body ? body->gameObject() : owner;
                if (hit.compareTag("Environment")) continue;
                if (hit.compareTag("Catcher")) {
                    // A catcher that already holds a ball lets it go instead of catching.
                    const Catcher* catcher = hit.getComponentInParent<Catcher>();
                    column.caught = catcher && !catcher->holdBall;
                    column.onScreen = column.caught && onScreen;
                }
                return column;
            }
        }
    return column;
}

std::vector<ThrowSurvey::Column> ThrowSurvey::scan(const NewTrajectory& thrower) const {
    const glm::ivec2 screen = engine::screenSize();
    std::vector<Column> columns(size_t(std::max(screen.x, 0)));
    for (int x = 0; x < screen.x; ++x)
        columns[size_t(x)] = survey(thrower, {float(x) + 0.5f, float(screen.y) * kAimHeight});
    return columns;
}

void ThrowSurvey::update() {
    GameManager* gm = GameManager::existingInstance();
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (!thrower) return;
    const bool ready = readyToThrow(*thrower);
    if (ready && !wasReady_) pending_ = scan(*thrower);
    wasReady_ = ready;
    const bool throwing = thrower->throwAnimation;
    if (throwing && !wasThrowing_ && !pending_.empty()) {
        Throw t;
        t.section = gm->currSection + 1;
        t.releaseX = engine::Input::pointerPosition().x;
        t.columns = std::move(pending_);
        pending_.clear();
        const int n = int(t.columns.size());
        const int at = std::clamp(int(t.releaseX), 0, n - 1);
        t.caught = t.columns[size_t(at)].caught;
        t.onScreen = t.columns[size_t(at)].onScreen;
        if (t.onScreen) {
            int lo = at, hi = at;
            while (lo > 0 && t.columns[size_t(lo - 1)].onScreen) --lo;
            while (hi + 1 < n && t.columns[size_t(hi + 1)].onScreen) ++hi;
            t.window = hi - lo + 1;
        }
        for (int x = 0, run = 0; x < n; ++x) {
            run = t.columns[size_t(x)].onScreen ? run + 1 : 0;
            t.widest = std::max(t.widest, run);
        }
        throws_.push_back(std::move(t));
    }
    wasThrowing_ = throwing;
}
