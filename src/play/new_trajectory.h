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
