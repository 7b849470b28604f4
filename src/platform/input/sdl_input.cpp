/*
 * Turns SDL events into one frame's input: gather() drains the queue, passes what the filter lets
 * through to handle(), moves the hand and returns a copy of the pending record. Mouse, finger and
 * hand share one position, and holder_ names the one whose press is in progress; a press by
 * another is ignored until that one lets go. Position, holder and held keys last from frame to
 * frame, while presses, releases, motion and focus steps are cleared after the copy.
 */
#include "platform/input/sdl_input.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>

#include "platform/core/application.h"
#include "platform/core/time.h"

namespace engine {

namespace {

// The raw range reaches -32768, which would come out just below -1, hence the clamp. Values
// outside the dead zone are kept as they are, not rescaled: raw 8000 is about 0.244 and gives 0,
// raw 16384 gives about 0.5.
float stickValue(int16_t raw) {
    const float v = glm::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    return std::abs(v) < SdlInput::kStickDeadZone ? 0.0f : v;
}

bool isHandKey(SDL_Scancode s) {
    return s == SDL_SCANCODE_SPACE || s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

SdlInput::SdlInput(ToScreen toScreen, ScreenSize screenSize)
    : toScreen_(std::move(toScreen)), screenSize_(std::move(screenSize)) {
    // Controllers connected now arrive as device-added events.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Controllers are closed while their subsystem is still up; the quit pairs with the constructor's
// init.
SdlInput::~SdlInput() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// An unknown window leaves the size at 1 by 1, and the max keeps a zero size from dividing by
// zero. In an 800 by 600 window, (400, 150) becomes the fraction (0.5, 0.25).
glm::vec2 SdlInput::mouseToScreen(uint32_t windowId, int x, int y) const {
    int w = 1, h = 1;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    return toScreen_(glm::vec2(float(x), float(y)) / glm::max(glm::vec2(float(w), float(h)), 1.0f));
}

// Motion adds up over all moves of a frame, so position_ must change only through here or the two
// drift apart.
void SdlInput::moveTo(glm::vec2 screen) {
    pending_.pointerMotion += screen - position_;
    position_ = screen;
}

// The start place is used once, at (500, 200) on a 1000 by 500 screen; after that the hand appears
// wherever the pointer was left.
void SdlInput::showHand() {
    if (!handPlaced_) {
        handPlaced_ = true;
        moveTo(screenSize_() * kHandStart);
    }
    handShown_ = true;
}

// Counts the hand buttons so that overlapping ones make a single press: with Space down, Enter
// down, Space up, Enter up, the press starts at the first and ends at the last.
void SdlInput::handButton(bool down) {
    if (down) {
        showHand();
        // The button is counted even when the mouse or a finger holds the pointer, so that its
        // later release stays balanced.
        if (++handButtons_ > 1 || holder_ != Holder::None) return;
        holder_ = Holder::Hand;
        handCancelled_ = false;
        pending_.pointerDown = true;
        return;
    }
    // A release with no counted press is dropped, which keeps the count from going below zero.
    if (handButtons_ == 0 || --handButtons_ > 0) return;
    if (holder_ != Holder::Hand) return;
    holder_ = Holder::None;
    if (!handCancelled_) pending_.pointerUp = true;
}

// The hand stays the holder, so mouse and finger presses remain shut out until the buttons go up.
// That release is then not reported as pointerUp.
void SdlInput::cancelPress() {
    if (holder_ == Holder::Hand) handCancelled_ = true;
}

void SdlInput::moveHand(float seconds) {
    // Stick y grows downwards and screen y upwards, hence the flipped sign.
    glm::vec2 velocity = stick_ * glm::vec2(1, -1);
    // Arrow and pad on the same side count once; opposite sides cancel to 0.
    const int held = int(rightHeld_ || padRight_) - int(leftHeld_ || padLeft_);
    // A tap shorter than a frame still moves the hand one frame's way: fine aiming.
    velocity.x += float(held != 0 ? held : nudge_);
    nudge_ = 0;
    if (velocity == glm::vec2(0)) return;
    showHand();
    const glm::vec2 size = screenSize_();
    // Both axes scale with the screen width, so the hand is equally fast sideways and upwards: at
    // 1000 pixels wide, full tilt for 0.02 seconds moves it 10 pixels.
    const glm::vec2 to = position_ + velocity * (kHandSpeed * size.x * seconds);
    moveTo(glm::clamp(to, glm::vec2(0), size));
}

// In the background means unfocused or minimised, and only a change of that combined state is
// reported. Minimising a window that then loses focus pauses once, and it resumes only when both
// are undone. Callers pass the stored value for the half their event says nothing about.
void SdlInput::setBackground(bool focused, bool minimised) {
    const bool was = !focused_ || minimised_;
    focused_ = focused;
    minimised_ = minimised;
    const bool now = !focused_ || minimised_;
    if (was != now && Engine::exists()) Engine::current().setApplicationPaused(now);
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            Application::quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setBackground(focused_, true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setBackground(focused_, false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setBackground(false, minimised_);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setBackground(true, minimised_);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    setBackground(focused_, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    setBackground(focused_, false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    Application::quit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            // Repeats would count a held Space again and again, and its single release would then
            // never bring the count back to zero.
            if (e.key.repeat) break;
            const std::string name = SDL_GetKeyName(e.key.keysym.sym);
            switch (const SDL_Scancode s = e.key.keysym.scancode) {
                case SDL_SCANCODE_ESCAPE:
                case SDL_SCANCODE_BACKSPACE:
                case SDL_SCANCODE_AC_BACK:
                    pending_.back = true;
                    break;
                // Steps add up within a frame: Down twice and Up once give +1.
                case SDL_SCANCODE_UP:
                    --pending_.focusStep;
                    break;
                case SDL_SCANCODE_DOWN:
                    ++pending_.focusStep;
                    break;
                case SDL_SCANCODE_TAB:
                    pending_.focusStep += (e.key.keysym.mod & KMOD_SHIFT) ? -1 : 1;
                    break;
                case SDL_SCANCODE_LEFT:
                    leftHeld_ = true;
                    nudge_ = -1;
                    break;
                case SDL_SCANCODE_RIGHT:
                    rightHeld_ = true;
                    nudge_ = 1;
                    break;
                case SDL_SCANCODE_F11:
                    if (fullscreen_) fullscreen_();
                    break;
                default:
                    // Space only presses the hand down; both Enter keys submit as well.
                    if (s != SDL_SCANCODE_SPACE && isHandKey(s)) pending_.submit = true;
                    if (isHandKey(s)) handButton(true);
                    break;
            }
            // Keys handled above arrive here too, so the game can also read Escape or an arrow by
            // name.
            pending_.keysDown.insert(name);
            pending_.keysHeld.insert(name);
            break;
        }
        case SDL_KEYUP: {
            const std::string name = SDL_GetKeyName(e.key.keysym.sym);
            const SDL_Scancode s = e.key.keysym.scancode;
            if (s == SDL_SCANCODE_LEFT) leftHeld_ = false;
            if (s == SDL_SCANCODE_RIGHT) rightHeld_ = false;
            if (isHandKey(s)) handButton(false);
            pending_.keysUp.insert(name);
            pending_.keysHeld.erase(name);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // The added event carries a device index, the removed event an instance id. The map is
            // keyed by instance id so that removal finds the controller.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (const auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Axis events come only on change, so stick_ keeps its value between them and a stick
            // held still goes on moving the hand.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = stickValue(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_.y = stickValue(e.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    if (down) pending_.submit = true;
                    handButton(down);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    if (down) pending_.back = true;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    if (down) --pending_.focusStep;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    if (down) ++pending_.focusStep;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    padLeft_ = down;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    padRight_ = down;
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events made up from touches are skipped, as the finger events already report
            // the same touch.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                holder_ != Holder::None)
                break;
            handShown_ = false;
            moveTo(mouseToScreen(e.button.windowID, e.button.x, e.button.y));
            pending_.pointerDown = true;
            holder_ = Holder::Mouse;
            break;
        // Only the press that the mouse itself started ends here.
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                holder_ != Holder::Mouse)
                break;
            moveTo(mouseToScreen(e.button.windowID, e.button.x, e.button.y));
            pending_.pointerUp = true;
            holder_ = Holder::None;
            break;
        case SDL_MOUSEMOTION:
            // Motion without a holder is taken, so the pointer follows a mouse with no button
            // down. During a finger's or the hand's press it must not drag the position away.
            if (e.motion.which == SDL_TOUCH_MOUSEID || holder_ == Holder::Finger ||
                holder_ == Holder::Hand)
                break;
            handShown_ = false;
            moveTo(mouseToScreen(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (holder_ != Holder::None) break;
            holder_ = Holder::Finger;
            handShown_ = false;
            // The id tells this finger from later ones, whose motion and release are ignored.
            finger_ = e.tfinger.fingerId;
            // Finger coordinates are already fractions of the window and need no division by its
            // size.
            moveTo(toScreen_({e.tfinger.x, e.tfinger.y}));
            pending_.pointerDown = true;
            break;
        case SDL_FINGERMOTION:
            if (holder_ == Holder::Finger && e.tfinger.fingerId == finger_)
                moveTo(toScreen_({e.tfinger.x, e.tfinger.y}));
            break;
        case SDL_FINGERUP:
            if (holder_ != Holder::Finger || e.tfinger.fingerId != finger_) break;
            moveTo(toScreen_({e.tfinger.x, e.tfinger.y}));
            pending_.pointerUp = true;
            holder_ = Holder::None;
            break;
        default:
            break;
    }
}

InputEvents SdlInput::gather() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!filter_ || !filter_(e)) handle(e);
    // The frame's real time (fixed in headless runs); a long stall (a breakpoint, a dragged
    // window) must not fling the hand across.
    moveHand(Engine::exists() ? std::min(Time::unscaledDeltaTime(), 0.1f) : 0.0f);
    // Copied, not moved, because keysHeld has to stay in pending_ for the next frame.
    InputEvents out = pending_;
    // Taken from the holder at the end of the queue: a click pressed and released within one frame
    // reports both edges but not held.
    out.pointerHeld = holder_ != Holder::None && !(holder_ == Holder::Hand && handCancelled_);
    out.pointerPosition = position_;
    out.handShown = handShown_;
    // Keys held carry over; what happened this frame does not.
    pending_.pointerDown = pending_.pointerUp = pending_.back = pending_.submit = false;
    pending_.focusStep = 0;
    pending_.pointerMotion = glm::vec2(0);
    pending_.keysDown.clear();
    pending_.keysUp.clear();
    return out;
}

}  // namespace engine
