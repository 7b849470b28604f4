#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "obstacle_sway.h"
#include "platform/core/component.h"

class NewTrajectory;

// Watches the thrower while a stage is played and measures every throw as a person would
// meet it: when the finger goes down on a ready ball it follows the paths of the pointer
// columns around that point (at 40 % of the screen height, where the autoplayer aims), or of
// every column across the screen, and notes which are caught, which stay on screen and which
// keep clear of the obstacles' idle sway; when the throw is released it keeps the catching
// window that holds the release point. The finger is expected to stay where it went down, as
// the autoplayer's does: a release away from the followed columns finds no window.
class ThrowSurvey : public engine::Component {
  public:
    // What one pointer column does.
    struct Column {
        bool surveyed = false;  // the path was followed (the others are unknown)
        bool caught = false;    // the path meets a catcher that takes the ball
        bool onScreen = false;  // ... and the ball stays inside the picture until then
        bool clear = false;     // ... and it passes every obstacle part by its sway
        std::string stoppedBy;  // what the path meets first (empty when it meets nothing)
        std::string swayedBy;   // the obstacle part it passes too closely, if any
        glm::vec3 where{0};     // where the ball is when it meets or passes that
        // Counts towards a catching window.
        bool counts() const { return caught && onScreen && clear; }
    };
    struct Throw {
        int section = 0;        // 1-based
        float releaseX = 0;     // pointer x of the release, in pixels
        bool caught = false;    // the path of the release point is caught
        bool onScreen = false;  // ... and stays on screen
        bool counts = false;    // ... and keeps clear of the obstacles
        int window = 0;         // width of the run of counting columns around it
        int widest = -1;        // the widest such run anywhere on the screen (-1: unknown)
        std::vector<Column> columns;
        std::vector<glm::vec3> releaseDots;  // the dots of the release, where the ball flies
    };

    // How far the obstacles' parts move while they stand (none unless set).
    ObstacleSway sway;
    // Follow every column, not only the window around the press: slower, but it shows every
    // caught run and the widest window.
    bool everyColumn = false;

    const std::vector<Throw>& throws() const { return throws_; }

    // The path of one pointer position, followed the way the ball follows the dots.
    static Column survey(const NewTrajectory& thrower, glm::vec2 pointer, const ObstacleSway& sway);

  protected:
    void update() override;

  private:
    std::vector<Column> scan(const NewTrajectory& thrower, float pressX) const;

    bool wasThrowing_ = false;
    std::vector<Column> pending_;
    std::vector<Throw> throws_;
};
