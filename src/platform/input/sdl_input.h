#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "platform/input/input.h"

union SDL_Event;

namespace engine {

// Input from SDL's event queue, read at the input point of each frame:
// - the one pointer: the left mouse button, or the first finger on a touch screen (other
//   fingers are ignored while it is down; mouse events that SDL makes up from touches are
//   ignored too);
// - keys by SDL name ("Space", "R", "Left Shift"); Escape and the platform's back button
//   (AC Back) are the back key;
// - "Mouse X": pointer movement, with or without a button held;
// - the window losing focus or being minimised reports the application going to the
//   background (Engine::setApplicationPaused(true)), and back when it returns;
// - closing the window asks the application to quit.
class SdlInput : public InputSource {
  public:
    // Maps a position given as a fraction of the window (0..1, from the top-left corner)
    // to screen pixels (from the screen's bottom-left corner, y up).
    using ToScreen = std::function<glm::vec2(glm::vec2 windowFraction)>;
    explicit SdlInput(ToScreen toScreen);

    InputEvents gather() override;
    // Takes one event into the frame being gathered.
    void handle(const SDL_Event& event);

  private:
    glm::vec2 mouseToScreen(uint32_t windowId, int x, int y) const;
    void moveTo(glm::vec2 screen);
    void setBackground(bool focused, bool minimised);

    ToScreen toScreen_;
    InputEvents pending_;
    glm::vec2 position_{0};
    bool held_ = false;
    bool fingerDown_ = false;
    int64_t finger_ = 0;
    bool focused_ = true;
    bool minimised_ = false;
};

}  // namespace engine
