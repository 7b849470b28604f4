/*
 * Opens an SDL window with its OpenGL context and maps between window points, drawable pixels and
 * the game's screen. open() starts SDL video, creates the window, then the context, and the
 * destructor undoes these in reverse. portraitRect is pure arithmetic on the drawable size;
 * screenRect and toScreen go through it on each call, so a resize needs no stored state updated.
 */
#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include <cmath>

#include "platform/render/gl/gl_context.h"

namespace engine {

glm::ivec4 portraitRect(glm::ivec2 drawable) {
    constexpr int kRefW = 540, kRefH = 960;
    constexpr int kNarrowW = 9, kNarrowH = 21;
    // An empty drawable still yields sides of at least 1, so 0 x 600 gives 1 x 600.
    if (drawable.x <= 0 || drawable.y <= 0)
        return {0, 0, std::max(drawable.x, 1), std::max(drawable.y, 1)};
    // Wider than portrait: keep the portrait shape, centred between bars left and right.
    if (int64_t(drawable.x) * kRefH > int64_t(drawable.y) * kRefW) {
        // For 1920 x 1080 the width is 1080 * 540 / 960 = 607.5, rounded to 608, which leaves x =
        // 656.
        const int w = std::max(1, int(std::lround(double(drawable.y) * kRefW / kRefH)));
        return {(drawable.x - w) / 2, 0, w, drawable.y};
    }
    // Narrower than the narrowest phone: keep that shape, centred between bars above and below.
    if (int64_t(drawable.y) * kNarrowW > int64_t(drawable.x) * kNarrowH) {
        // For 900 x 2400 the height is 900 * 21 / 9 = 2100, which leaves y = 150.
        const int h = std::max(1, int(std::lround(double(drawable.x) * kNarrowH / kNarrowW)));
        return {0, (drawable.y - h) / 2, drawable.x, h};
    }
    return {0, 0, drawable.x, drawable.y};
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Created only once SDL video has started, because the destructor shuts that down again; the
    // failure returns below rely on it to clean up.
    std::unique_ptr<Window> w(new Window());
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The picture is drawn off screen and copied in; the window itself needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    w->window_ = SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.x,
        options.size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 180, 320);
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // GL objects made before (under another context) are stale from here on.
    gl::beginContext();
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return w;
}

Window::~Window() {
    // The GL side is told while the context still exists, and the context goes before its window.
    if (context_) {
        gl::endContext();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::vec2 Window::toScreen(glm::vec2 windowPoint) const {
    const glm::vec2 win = glm::max(glm::vec2(windowSize()), glm::vec2(1));
    const glm::vec2 drawable = drawableSize();
    // Scales points to pixels, then flips y and subtracts the bars. In a 1920 x 1080 window at
    // scale 1, (960, 0) becomes (304, 1080); a point over the left bar gets a negative x.
    const glm::vec2 px = windowPoint * (drawable / win);
    const glm::ivec4 rect = screenRect();
    return {px.x - float(rect.x), (drawable.y - px.y) - float(rect.y)};
}

void Window::toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::swap() {
    // Runs before the clock starts, so the hook's own time is not counted as waiting.
    if (beforeSwap_) beforeSwap_();
    const uint64_t start = SDL_GetPerformanceCounter();
    SDL_GL_SwapWindow(window_);
    lastSwapSeconds_ =
        double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
}

}  // namespace engine
