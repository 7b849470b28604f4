#pragma once

// A real GL window for the test programs that draw (they link gl_leak_suppressions.cpp).

#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/render/window.h"
#include "platform/resources/resources.h"

void keepGlDriverLoaded();

// An offscreen window (EGL) unless a video driver is chosen, without vsync, with the test
// content as the resource root and the GL driver kept loaded for the leak checker. Null, with
// `error` set, when no window opens.
inline std::unique_ptr<engine::Window> openTestWindow(glm::ivec2 size, std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
    engine::WindowOptions options;
    options.size = size;
    options.vsync = false;
    auto window = engine::Window::open(options, error);
    if (window) keepGlDriverLoaded();
    return window;
}
