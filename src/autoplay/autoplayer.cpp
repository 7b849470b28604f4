#include "autoplay/autoplayer.h"

#include <vector>

#include "platform/core/game_object.h"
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

constexpr int kCandidates = 81;
constexpr int kSamplesPerSegment = 4;
constexpr int kPatienceFrames = 90;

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

}  // namespace

AutoPlayer::PathResult AutoPlayer::followPath(const NewTrajectory& thrower,
                                              glm::vec2 pointer) const {
    const engine::GameObject* ball = thrower.bullet.get();
    if (!ball || !thrower.target) return PathResult::Misses;
    const float radius = ballRadius(*ball);
    auto dot = [&](int i) {
        return thrower.DotPosition(pointer, i, NewTrajectory::DotHeight::Release);
    };
    for (int i = 0; i + 1 < thrower.trajectoryCount; ++i)
        for (int s = 0; s < kSamplesPerSegment; ++s) {
            const glm::vec3 p = glm::mix(dot(i), dot(i + 1), float(s) / kSamplesPerSegment);
            for (engine::Collider* c : engine::Physics::sphereOverlap(p, radius)) {
                if (c->isTrigger()) continue;
                const engine::GameObject& owner = c->gameObject();
                if (inside(owner, *ball) || inside(owner, thrower.gameObject())) continue;
                const engine::RigidBody* body = c->attachedRigidbody();
                const engine::GameObject& hit = body ? body->gameObject() : owner;
                if (hit.compareTag("Catcher")) {
                    // A catcher that already holds a ball lets it go instead of catching.
                    const Catcher* catcher = hit.getComponentInParent<Catcher>();
                    return catcher && catcher->holdBall ? PathResult::Blocked : PathResult::Catches;
                }
                if (hit.compareTag("Environment")) continue;
                return PathResult::Blocked;
            }
        }
    return PathResult::Misses;
}

std::optional<glm::vec2> AutoPlayer::choosePointer() const {
    GameManager* gm = GameManager::existingInstance();
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    const engine::Camera* camera = engine::Camera::main();
    if (!thrower || !camera || !thrower->bullet) return std::nullopt;
    // Nothing moves while the candidates are tried: the physics syncs once for all of them.
    const engine::Physics::QueryBatch batch;
    const glm::vec2 screen = glm::vec2(engine::screenSize());
    const float y = screen.y * 0.4f;
    const float radius = ballRadius(*thrower->bullet);
    // A person aims by the dots they see: the whole ball stays in the picture from the hand
    // until it meets a catcher.
    auto visible = [&](glm::vec3 p) {
        const glm::vec3 s = camera->worldToScreenPoint(p);
        const float r = std::abs(camera->worldToScreenPoint(p + glm::vec3(radius, 0, 0)).x - s.x);
        return s.x >= r && s.x + r <= screen.x && s.y >= r && s.y + r <= screen.y;
    };
    auto staysOnScreen = [&](glm::vec2 pointer) {
        auto dot = [&](int i) {
            return thrower->DotPosition(pointer, i, NewTrajectory::DotHeight::Release);
        };
        for (int i = 0; i + 1 < thrower->trajectoryCount; ++i)
            for (int s = 0; s < kSamplesPerSegment; ++s) {
                const glm::vec3 p = glm::mix(dot(i), dot(i + 1), float(s) / kSamplesPerSegment);
                if (!visible(p)) return false;
                for (engine::Collider* c : engine::Physics::sphereOverlap(p, radius)) {
                    const engine::RigidBody* body = c->attachedRigidbody();
                    if (!c->isTrigger() &&
                        (body ? body->gameObject() : c->gameObject()).compareTag("Catcher"))
                        return true;
                }
            }
        return true;
    };
    // The middle of the widest run of catching positions is the safest throw.
    int bestStart = -1, bestLength = 0, runStart = -1;
    for (int i = 0; i <= kCandidates; ++i) {
        const glm::vec2 pointer{screen.x * (float(i) + 0.5f) / kCandidates, y};
        const bool catches = i < kCandidates &&
                             followPath(*thrower, pointer) == PathResult::Catches &&
                             staysOnScreen(pointer);
        if (catches && runStart < 0) runStart = i;
        if (!catches && runStart >= 0) {
            if (i - runStart > bestLength) {
                bestLength = i - runStart;
                bestStart = runStart;
            }
            runStart = -1;
        }
    }
    if (bestStart < 0) return std::nullopt;
    const float middle = float(bestStart) + float(bestLength) / 2.0f;
    return glm::vec2(screen.x * middle / kCandidates, y);
}

std::optional<glm::vec2> AutoPlayer::chooseMissPointer() const {
    GameManager* gm = GameManager::existingInstance();
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (!thrower) return std::nullopt;
    const engine::Physics::QueryBatch batch;
    const glm::vec2 screen = glm::vec2(engine::screenSize());
    const float y = screen.y * 0.4f;
    // Prefer a path that touches nothing; one that hits an obstacle is a miss too.
    std::optional<glm::vec2> blocked;
    for (int i = 0; i < kCandidates; ++i) {
        const glm::vec2 p{screen.x * (float(i) + 0.5f) / kCandidates, y};
        const PathResult r = followPath(*thrower, p);
        if (r == PathResult::Misses) return p;
        if (r == PathResult::Blocked && !blocked) blocked = p;
    }
    return blocked;
}

void AutoPlayer::update() {
    if (!input) return;
    if (holding_ >= 0) {
        if (++holding_ >= holdFrames) {
            input->release();
            holding_ = -1;
        }
        return;
    }
    UIManager* ui = UIManager::Instance.get();
    GameManager* gm = GameManager::existingInstance();
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (!ui || !thrower || !ui->isGame || ui->CURRSTATE != Enums::UISTATE::GAMEPLAY) return;
    if (!thrower->ReadyToThrow()) return;
    std::optional<glm::vec2> pointer = choosePointer();
    // With no path to a catcher it still throws, straight ahead, after a while: a stuck
    // player would never end the stage.
    if (!pointer && ++waited_ >= kPatienceFrames)
        pointer = glm::vec2(engine::screenSize()) * glm::vec2(0.5f, 0.4f);
    if (pointer) {
        waited_ = 0;
        pointer_ = *pointer;
        input->press(pointer_);
        holding_ = 0;
    }
}
