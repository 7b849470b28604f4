#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"

class NewTrajectory;

// Watches the thrower while a stage is played and measures every throw as a person would
// meet it: each time a ball is ready it tries every pointer column across the screen (at
// 40 % of the screen height, where the autoplayer aims) and notes which paths are caught
// and which stay on screen; when the throw is released it keeps the catching window that
// holds the release point.
class ThrowSurvey : public engine::Component {
  public:
    // What one pointer column does.
    struct Column {
        bool caught = false;
        bool onScreen = false;  // the ball stays inside the picture until it is caught
    };
    struct Throw {
        int section = 0;        // 1-based
        float releaseX = 0;     // pointer x of the release, in pixels
        bool caught = false;    // the path of the release point is caught
        bool onScreen = false;  // ... and stays on screen
        int window = 0;         // width of the run of caught, on-screen columns around it
        int widest = 0;         // the widest such run anywhere on the screen
        std::vector<Column> columns;
    };

    const std::vector<Throw>& throws() const { return throws_; }

    // The path of one pointer position, followed the way the ball follows the dots.
    static Column survey(const NewTrajectory& thrower, glm::vec2 pointer);

  protected:
    void update() override;

  private:
    std::vector<Column> scan(const NewTrajectory& thrower) const;

    bool wasReady_ = false;
    bool wasThrowing_ = false;
    std::vector<Column> pending_;
    std::vector<Throw> throws_;
};
