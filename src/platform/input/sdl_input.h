#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>

#include "platform/input/input.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

// Input from SDL's event queue, read at the input point of each frame:
// - the one pointer: the left mouse button, or the first finger on a touch screen (other
//   fingers are ignored while it is down; mouse events that SDL makes up from touches are
//   ignored too);
// - the hand, the same pointer driven by keyboard and game controller: Left / Right (and the
//   pad's left / right) move it sideways, a controller's left stick anywhere, kHandSpeed
//   screen widths a second (a tap of an arrow, one frame's worth); Space, Enter or A hold it down
//   where it is. It starts at kHandStart (fractions of the screen) and stays on the screen;
// - focus steps (Up / Down, Tab / Shift+Tab, the pad's up / down) and submits (Enter, A);
// - keys by SDL name ("Space", "R", "Left Shift"); Escape, Backspace, the platform's back
//   button (AC Back) and B are the back key;
// - F11 calls the fullscreen toggle, when one is set;
// - "Mouse X": pointer movement, with or without a button held;
// - the window losing focus or being minimised reports the application going to the
//   background (Engine::setApplicationPaused(true)), and back when it returns;
// - closing the window asks the application to quit.
class SdlInput : public InputSource {
  public:
    static constexpr float kHandSpeed = 0.5f;
    static constexpr glm::vec2 kHandStart{0.5f, 0.4f};
    static constexpr float kStickDeadZone = 0.25f;

    // Maps a position given as a fraction of the window (0..1, from the top-left corner)
    // to screen pixels (from the screen's bottom-left corner, y up).
    using ToScreen = std::function<glm::vec2(glm::vec2 windowFraction)>;
    // The screen's size in pixels.
    using ScreenSize = std::function<glm::vec2()>;
    SdlInput(ToScreen toScreen, ScreenSize screenSize);
    ~SdlInput() override;

    InputEvents gather() override;
    void cancelPress() override;
    // Takes one event into the frame being gathered.
    void handle(const SDL_Event& event);
    void setFullscreenToggle(std::function<void()> toggle) { fullscreen_ = std::move(toggle); }
    // Sees every event first; an event it returns true for does not reach the game (an
    // overlay that has the pointer over it).
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) {
        filter_ = std::move(filter);
    }

  private:
    enum class Holder { None, Mouse, Finger, Hand };

    glm::vec2 mouseToScreen(uint32_t windowId, int x, int y) const;
    void moveTo(glm::vec2 screen);
    void setBackground(bool focused, bool minimised);
    void showHand();
    // A hand button (Space, Enter, A) went down or up.
    void handButton(bool down);
    void moveHand(float seconds);

    ToScreen toScreen_;
    ScreenSize screenSize_;
    std::function<void()> fullscreen_;
    std::function<bool(const SDL_Event&)> filter_;
    InputEvents pending_;
    glm::vec2 position_{0};
    Holder holder_ = Holder::None;
    int64_t finger_ = 0;
    bool focused_ = true;
    bool minimised_ = false;

    bool handShown_ = false;
    bool handPlaced_ = false;
    int handButtons_ = 0;         // hand buttons held down
    bool handCancelled_ = false;  // the hold was taken by a focused button
    bool leftHeld_ = false, rightHeld_ = false;
    int nudge_ = 0;  // Left / Right went down since the last frame: -1, +1
    bool padLeft_ = false, padRight_ = false;
    glm::vec2 stick_{0};
    std::map<int32_t, _SDL_GameController*> controllers_;
};

}  // namespace engine
