#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/task/task.h"

namespace engine {
class Animator;
class RigidBody;
struct Template;
}  // namespace engine
class Ball;

// The throwing component on the player character: the aim preview of 21 dots while the finger
// is held, the throw on release, the ball's scripted flight along the dots with one push at
// the end, and the readying of the next ball in the hand.
class NewTrajectory : public engine::Component {
  public:
    static constexpr int kDots = 21;
    // Within this many pixels of the top edge a press neither aims nor throws.
    static constexpr float kTopStrip = 220.0f;
    // Seconds of the path from one dot to the next.
    static constexpr float kDotSpacing = 0.02f;
    // Height of the hand above the thrower at the moment the throw animation lets the ball
    // go. The dots are lifted to the hand then, so the ball follows them at this height.
    static constexpr float kReleaseHeight = 1.21f;
    // The push that hands the ball over to the physics engine: an acceleration along the
    // ball's own forward axis for one physics step.
    static constexpr float kPushAcceleration = 500.0f;

    engine::Ref<engine::GameObject> handle;     // the hand point; a ball in hand sits here
    engine::Ref<engine::GameObject> newHandle;  // start of the previewed path
    engine::Ref<engine::GameObject> target;     // the aim target (the catcher shown last)
    std::shared_ptr<const engine::Template> bulletTemplate;
    engine::Ref<engine::GameObject> bullet;  // the ball assigned to the thrower
    engine::Ref<Ball> ball;
    engine::Ref<engine::GameObject> goTrajectory;  // parent of the dots
    std::vector<engine::Ref<engine::GameObject>> trajectories;
    engine::Ref<engine::RigidBody> rbBullet;
    engine::Ref<engine::Animator> animator;
    bool shoot = false;
    int targetPoint = 0;
    bool alreadyShoot = false;
    int trajectoryCount = 0;
    bool throwAnimation = false;
    bool canShoot = false;

    // One point of the path (a curve in the horizontal plane at the start point's height).
    static glm::vec3 CalculatePosition(glm::vec3 startPosition, float curve, glm::vec3 gravity,
                                       glm::vec3 velocity, float elapsedTime);
    // The path parameters for an aim point: curve, gravity and velocity for D = aim - start.
    struct PathParameters {
        float curve;
        glm::vec3 gravity;
        glm::vec3 velocity;
    };
    static PathParameters PathFor(glm::vec3 d);
    // The world x aimed at for a pointer position (the camera's conversion times 5, clamped).
    static float AimX(glm::vec2 pointer);
    // Dot i of the path from `start` towards the aim point.
    static glm::vec3 PathDot(glm::vec3 start, glm::vec3 aim, int i);

    // Where the dots of a throw lie: at the path start's height as the preview shows them, or
    // at the hand's height at release, where the thrown ball follows them.
    enum class DotHeight { Preview, Release };
    // Dot i of the path that a finger at `pointer` aims: from newHandle towards the target's
    // row at AimX(pointer). The origin when newHandle or target is missing.
    glm::vec3 DotPosition(glm::vec2 pointer, int i, DotHeight height = DotHeight::Preview) const;
    // DotPosition of every dot 0 .. trajectoryCount - 1, the pointer turned into an aim once.
    std::vector<glm::vec3> DotPositions(glm::vec2 pointer, DotHeight height) const;
    // A ball sits in the hand and nothing holds the throw back: a release now would throw it.
    bool ReadyToThrow() const;
    // Ends the ball's scripted flight along the dots (at its end, at a hit, at a catch).
    void EndFlight();
    // The push at the end of the path, given to `body`.
    static void Push(engine::RigidBody& body);

    void CalculateTrajectories();
    void AdjustTrajectories();
    void DisableTrajectory();
    bool isOnTopArea(glm::vec2 pos) const;
    void CheckShootMax();

    void Throw();
    void RecordThrow();
    void Reload();
    void ChangeBallEquipped();
    std::string GetBulletName() const;

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;
    void update() override;

  private:
    engine::Task reloadTask();
    void readyBall();
    void followDots();
    void leaveDots();
};
