/*
 * Answers the game's input queries from one snapshot kept with the run, which InputModule replaces
 * at the start of a frame with what its source gathered. Scripted calls collect in a pending
 * record until gather() hands it over, so they show at the next sampling. The settings sit beside
 * the snapshot and survive its replacement.
 */
#include "platform/input/input.h"

#include "platform/core/run_context.h"

namespace engine {
namespace {

struct InputRun {
    InputEvents frame;
    float sensitivity = 0.1f;
    bool multiTouch = true;
};

InputRun& run() {
    return RunContext::current().get<InputRun>();
}

}  // namespace

InputEvents& Input::state() {
    return run().frame;
}

bool Input::pointerPressed() {
    return state().pointerDown;
}
bool Input::pointerHeld() {
    return state().pointerHeld;
}
bool Input::pointerReleased() {
    return state().pointerUp;
}
glm::vec2 Input::pointerPosition() {
    return state().pointerPosition;
}
bool Input::backPressed() {
    return state().back;
}
bool Input::keyPressed(std::string_view name) {
    return state().keysDown.count(std::string(name));
}
bool Input::keyHeld(std::string_view name) {
    return state().keysHeld.count(std::string(name));
}

// Pixels times sensitivity: 30 pixels to the right at the default 0.1 read as 3. Other names give
// 0.
float Input::axis(std::string_view name) {
    if (name == "Mouse X") return state().pointerMotion.x * run().sensitivity;
    if (name == "Mouse Y") return state().pointerMotion.y * run().sensitivity;
    return 0.0f;
}

float Input::axisSensitivity() {
    return run().sensitivity;
}
void Input::setAxisSensitivity(float s) {
    run().sensitivity = s;
}
bool Input::multiTouchEnabled() {
    return run().multiTouch;
}
void Input::setMultiTouchEnabled(bool enabled) {
    run().multiTouch = enabled;
}

void InputModule::beginFrame() {
    Input::state() = source_->gather();
}

void ScriptedInput::press(glm::vec2 position) {
    moveTo(position);
    held_ = true;
    pending_.pointerDown = true;
}

void ScriptedInput::moveTo(glm::vec2 position) {
    position_ = position;
}

void ScriptedInput::release() {
    held_ = false;
    pending_.pointerUp = true;
}

void ScriptedInput::pressKey(std::string name) {
    if (name == "Escape") pending_.back = true;
    // Copies the name, because the insert after it moves the string away.
    keysHeld_.insert(name);
    pending_.keysDown.insert(std::move(name));
}

void ScriptedInput::releaseKey(std::string name) {
    keysHeld_.erase(name);
    pending_.keysUp.insert(std::move(name));
}

void ScriptedInput::back() {
    pending_.back = true;
}

InputEvents ScriptedInput::gather() {
    InputEvents out = std::move(pending_);
    // Moving copies the plain flags, so without this reset an old press would show again in the
    // next frame.
    pending_ = {};
    out.pointerHeld = held_;
    out.pointerPosition = position_;
    // Net way since the last sampling: moves from 0 to 50 and back to 20 give 20.
    out.pointerMotion = position_ - lastSampled_;
    lastSampled_ = position_;
    out.keysHeld = keysHeld_;
    return out;
}

}  // namespace engine
