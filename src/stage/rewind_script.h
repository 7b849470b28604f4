#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"

// A recorder any scene object may carry ({"type": "RewindScript"}). Each physics step, while
// the screen controller records a throw, it keeps the object's world placement; while the
// screen controller's own replay flag is set, it moves the object back through what it kept,
// newest first, at double speed, and ends that replay (speed back to 1) when nothing is left.
class RewindScript : public engine::Component {
  public:
    std::deque<glm::vec3> positions;  // world positions, newest first
    std::deque<glm::quat> rotations;  // world rotations, newest first

  protected:
    void onEnable() override;
    void fixedUpdate() override;
};
