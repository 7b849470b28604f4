#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/core/engine.h"

namespace engine {

// Raw input gathered by a source between two frames.
struct InputEvents {
    bool pointerDown = false;  // the pointer went down at least once
    bool pointerUp = false;    // ... and/or up
    bool pointerHeld = false;  // state at the end of the gathering
    glm::vec2 pointerPosition{0};
    glm::vec2 pointerMotion{0};  // pixels moved since the last frame
    std::unordered_set<std::string> keysDown;
    std::unordered_set<std::string> keysUp;
    std::unordered_set<std::string> keysHeld;
    bool back = false;  // Escape or the platform's back button
};

// Where input comes from: the window (SDL) or a script (tests, the autoplayer).
class InputSource {
  public:
    virtual ~InputSource() = default;
    // Called once per frame at the input point of the frame.
    virtual InputEvents gather() = 0;
};

// The frame's input as the game reads it. Pointer positions are in pixels of the drawable
// area, measured from the bottom-left corner, y up. There is one pointer (the left mouse
// button or the first finger). The state and the settings belong to the run.
class Input {
  public:
    static bool pointerPressed();   // went down this frame
    static bool pointerHeld();      // is down now
    static bool pointerReleased();  // went up this frame
    static glm::vec2 pointerPosition();
    static bool backPressed();
    // Keys by SDL name ("Space", "R", "Left Shift").
    static bool keyPressed(std::string_view name);
    static bool keyHeld(std::string_view name);
    // "Mouse X": horizontal pointer movement since the last frame times axisSensitivity().
    static float axis(std::string_view name);
    static float axisSensitivity();
    static void setAxisSensitivity(float s);
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool enabled);

    // The state of this frame; written by InputModule.
    static InputEvents& state();
};

// Samples its source at the input point of each frame.
class InputModule : public EngineModule {
  public:
    explicit InputModule(std::unique_ptr<InputSource> source) : source_(std::move(source)) {}
    void beginFrame() override;
    InputSource& source() { return *source_; }

  private:
    std::unique_ptr<InputSource> source_;
};

// Input played from a script. Each call applies at the next frame's sampling, in call order:
// press(p) then release() before a frame gives a press and a release in that frame.
class ScriptedInput : public InputSource {
  public:
    void press(glm::vec2 position);
    void moveTo(glm::vec2 position);
    void release();
    void pressKey(std::string name);
    void releaseKey(std::string name);
    void back();
    InputEvents gather() override;

  private:
    InputEvents pending_;
    bool held_ = false;
    glm::vec2 position_{0};
    glm::vec2 lastSampled_{0};
    std::unordered_set<std::string> keysHeld_;
};

}  // namespace engine
