#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Glimmet";
    glm::ivec2 size{540, 960};  // in window points; the drawable may have more pixels
    bool vsync = true;
};

// The game's screen inside a drawable area: the whole area, except that it is never wider
// than portrait 540 x 960 nor narrower than the narrowest phone, 9 x 21 (the widest and
// tallest shapes the camera fit keeps the whole play field in). A wider area shows the
// picture centred between bars left and right, a narrower one between bars above and below.
// (x, y, width, height) in drawable pixels from the bottom-left corner.
glm::ivec4 portraitRect(glm::ivec2 drawable);

// A resizable, high-DPI aware SDL window (never smaller than 180 x 320 points) with an
// OpenGL 3.3 core context made current on this thread. Under Xvfb it renders through GLX; with
// SDL_VIDEODRIVER=offscreen through EGL without any display.
class Window {
  public:
    // Null, with the reason in error, when SDL's video or the GL context cannot start.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    glm::ivec2 windowSize() const;
    glm::ivec2 drawableSize() const;
    // The game's screen inside the drawable (portraitRect of the drawable size).
    glm::ivec4 screenRect() const { return portraitRect(drawableSize()); }
    // A window position (points from the top-left corner) in screen pixels (from the
    // screen's bottom-left corner, y up).
    glm::vec2 toScreen(glm::vec2 windowPoint) const;
    // Between desktop fullscreen and the window it was.
    void toggleFullscreen();
    // Shows the frame. The hook set here draws last, over the finished picture (a developer
    // overlay), on the window's own framebuffer.
    void swap();
    void setBeforeSwap(std::function<void()> hook) { beforeSwap_ = std::move(hook); }
    // Seconds the last swap waited (for the display's refresh, with vsync).
    double lastSwapSeconds() const { return lastSwapSeconds_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::function<void()> beforeSwap_;
    double lastSwapSeconds_ = 0;
};

}  // namespace engine
