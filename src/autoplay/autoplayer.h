#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "platform/core/component.h"
#include "platform/input/input.h"

class NewTrajectory;

// Plays like a person with a steady hand: for the section in play it looks for a pointer
// position whose path (the thrower's own dots, at the height the ball flies them) reaches
// the catcher without touching anything that would stop the ball, then presses there, holds
// a few frames and releases through the scripted input, exactly as a finger would. With no
// such path it throws straight ahead after three seconds. It reads the scene but never
// changes game state itself.
class AutoPlayer : public engine::Component {
  public:
    engine::ScriptedInput* input = nullptr;
    int holdFrames = 3;

    // The pointer position to throw from now, if any path reaches the catcher.
    std::optional<glm::vec2> choosePointer() const;
    // The pointer position of a throw that reaches no catcher, if any.
    std::optional<glm::vec2> chooseMissPointer() const;

  protected:
    void update() override;

  private:
    enum class PathResult { Catches, Blocked, Misses };
    class PathProbe;
    class Fan;
    static PathResult followPath(const NewTrajectory& thrower, PathProbe& path);

    int holding_ = -1;  // frames the press has been held, -1 when not pressing
    int waited_ = 0;    // frames ready to throw without a path to a catcher
    glm::vec2 pointer_{0};
};
