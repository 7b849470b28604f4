#include "autoplay/autoplayer.h"

#include <vector>

#include "autoplay/aim_search.h"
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

// The points one candidate's path is tested at, in flight order (each segment between two dots
// sampled evenly), and what the ball would overlap at each. The points are laid out when the
// path is first tested (a search tests only some of its candidates); the overlaps are asked
// once per point however many checks read them, of the colliders its fan gathered near every
// path.
class AutoPlayer::PathProbe {
  public:
    PathProbe(const NewTrajectory& thrower, glm::vec2 pointer, float radius)
        : pointer_(pointer),
          radius_(radius),
          dots_(thrower.DotPositions(pointer, NewTrajectory::DotHeight::Release)) {}

    glm::vec2 pointer() const { return pointer_; }
    // Every point lies between two dots: the dots bound the path.
    const std::vector<glm::vec3>& dots() const { return dots_; }
    size_t size() {
        layOut();
        return points_.size();
    }
    const glm::vec3& point(size_t i) const { return points_[i]; }
    const std::vector<engine::Collider*>& overlaps(size_t i) {
        std::optional<std::vector<engine::Collider*>>& o = overlaps_[i];
        if (!o)
            o = region_ ? region_->sphereOverlap(points_[i], radius_)
                        : engine::Physics::sphereOverlap(points_[i], radius_);
        return *o;
    }
    void useRegion(const engine::Physics::OverlapRegion* region) { region_ = region; }

  private:
    void layOut() {
        if (laidOut_) return;
        laidOut_ = true;
        if (dots_.size() > 1) points_.reserve((dots_.size() - 1) * kSamplesPerSegment);
        for (size_t i = 0; i + 1 < dots_.size(); ++i)
            for (int s = 0; s < kSamplesPerSegment; ++s)
                points_.push_back(glm::mix(dots_[i], dots_[i + 1], float(s) / kSamplesPerSegment));
        overlaps_.resize(points_.size());
    }

    glm::vec2 pointer_;
    float radius_;
    std::vector<glm::vec3> dots_;
    bool laidOut_ = false;
    std::vector<glm::vec3> points_;
    const engine::Physics::OverlapRegion* region_ = nullptr;
    std::vector<std::optional<std::vector<engine::Collider*>>> overlaps_;
};

// The candidates of one decision: pointer positions evenly across the screen at one height,
// their paths, and the colliders near all of them gathered once (the scene stands still while
// they are tried: keep a fan inside one query batch).
class AutoPlayer::Fan {
  public:
    Fan(const NewTrajectory& thrower, float y, float radius) {
        const float width = float(engine::screenSize().x);
        paths_.reserve(kCandidates);
        for (int i = 0; i < kCandidates; ++i)
            paths_.emplace_back(thrower, glm::vec2(width * (float(i) + 0.5f) / kCandidates, y),
                                radius);
        std::optional<glm::vec3> lo, hi;
        for (const PathProbe& path : paths_)
            for (const glm::vec3& dot : path.dots()) {
                lo = lo ? glm::min(*lo, dot) : dot;
                hi = hi ? glm::max(*hi, dot) : dot;
            }
        if (!lo) return;
        // A little room round the spheres, so that rounding never sends one to the whole world
        // (one that reaches out of the region is asked of the whole world: the same answer).
        const glm::vec3 reach(radius * 1.01f + 0.01f);
        region_.emplace(*lo - reach, *hi + reach);
        for (PathProbe& path : paths_) path.useRegion(&*region_);
    }

    PathProbe& operator[](size_t i) { return paths_[i]; }

  private:
    std::vector<PathProbe> paths_;
    std::optional<engine::Physics::OverlapRegion> region_;
};

AutoPlayer::PathResult AutoPlayer::followPath(const NewTrajectory& thrower, PathProbe& path) {
    const engine::GameObject* ball = thrower.bullet.get();
    if (!ball || !thrower.target) return PathResult::Misses;
    for (size_t i = 0; i < path.size(); ++i)
        for (engine::Collider* c : path.overlaps(i)) {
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
    const engine::ScreenProjector project(*camera);
    auto visible = [&](glm::vec3 p) {
        const glm::vec2 s(project(p));
        const float r = std::abs(project(p + glm::vec3(radius, 0, 0)).x - s.x);
        return s.x >= r && s.x + r <= screen.x && s.y >= r && s.y + r <= screen.y;
    };
    auto staysOnScreen = [&](PathProbe& path) {
        for (size_t i = 0; i < path.size(); ++i) {
            if (!visible(path.point(i))) return false;
            for (engine::Collider* c : path.overlaps(i)) {
                const engine::RigidBody* body = c->attachedRigidbody();
                if (!c->isTrigger() &&
                    (body ? body->gameObject() : c->gameObject()).compareTag("Catcher"))
                    return true;
            }
        }
        return true;
    };
    Fan fan(*thrower, y, radius);
    // The middle of the widest run of catching positions is the safest throw.
    const std::optional<CandidateRun> run = widestCatchingRun(kCandidates, [&](int i) {
        PathProbe& path = fan[size_t(i)];
        return followPath(*thrower, path) == PathResult::Catches && staysOnScreen(path);
    });
    if (!run) return std::nullopt;
    const float middle = float(run->start) + float(run->length) / 2.0f;
    return glm::vec2(screen.x * middle / kCandidates, y);
}

std::optional<glm::vec2> AutoPlayer::chooseMissPointer() const {
    GameManager* gm = GameManager::existingInstance();
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (!thrower) return std::nullopt;
    const engine::Physics::QueryBatch batch;
    const glm::vec2 screen = glm::vec2(engine::screenSize());
    const float y = screen.y * 0.4f;
    const float radius = thrower->bullet ? ballRadius(*thrower->bullet) : 0.2f;
    // Prefer a path that touches nothing; one that hits an obstacle is a miss too.
    std::optional<glm::vec2> blocked;
    Fan fan(*thrower, y, radius);
    for (int i = 0; i < kCandidates; ++i) {
        PathProbe& path = fan[size_t(i)];
        const PathResult r = followPath(*thrower, path);
        if (r == PathResult::Misses) return path.pointer();
        if (r == PathResult::Blocked && !blocked) blocked = path.pointer();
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
