#include "platform/input/sdl_input.h"

#include <SDL2/SDL.h>

#include "platform/core/application.h"

namespace engine {

SdlInput::SdlInput(ToScreen toScreen) : toScreen_(std::move(toScreen)) {}

glm::vec2 SdlInput::mouseToScreen(uint32_t windowId, int x, int y) const {
    int w = 1, h = 1;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    return toScreen_(glm::vec2(float(x), float(y)) / glm::max(glm::vec2(float(w), float(h)), 1.0f));
}

void SdlInput::moveTo(glm::vec2 screen) {
    pending_.pointerMotion += screen - position_;
    position_ = screen;
}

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
            if (e.key.repeat) break;
            const std::string name = SDL_GetKeyName(e.key.keysym.sym);
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                pending_.back = true;
            pending_.keysDown.insert(name);
            pending_.keysHeld.insert(name);
            break;
        }
        case SDL_KEYUP: {
            const std::string name = SDL_GetKeyName(e.key.keysym.sym);
            pending_.keysUp.insert(name);
            pending_.keysHeld.erase(name);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                fingerDown_)
                break;
            moveTo(mouseToScreen(e.button.windowID, e.button.x, e.button.y));
            pending_.pointerDown = true;
            held_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !held_ || fingerDown_)
                break;
            moveTo(mouseToScreen(e.button.windowID, e.button.x, e.button.y));
            pending_.pointerUp = true;
            held_ = false;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
            moveTo(mouseToScreen(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (fingerDown_ || held_) break;
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            moveTo(toScreen_({e.tfinger.x, e.tfinger.y}));
            pending_.pointerDown = true;
            held_ = true;
            break;
        case SDL_FINGERMOTION:
            if (fingerDown_ && e.tfinger.fingerId == finger_)
                moveTo(toScreen_({e.tfinger.x, e.tfinger.y}));
            break;
        case SDL_FINGERUP:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            moveTo(toScreen_({e.tfinger.x, e.tfinger.y}));
            fingerDown_ = false;
            pending_.pointerUp = true;
            held_ = false;
            break;
        default:
            break;
    }
}

InputEvents SdlInput::gather() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    InputEvents out = pending_;
    out.pointerHeld = held_;
    out.pointerPosition = position_;
    // Keys held carry over; what happened this frame does not.
    pending_.pointerDown = pending_.pointerUp = pending_.back = false;
    pending_.pointerMotion = glm::vec2(0);
    pending_.keysDown.clear();
    pending_.keysUp.clear();
    return out;
}

}  // namespace engine
