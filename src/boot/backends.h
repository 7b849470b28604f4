#pragma once

#include <memory>
#include <string>

#include "boot/boot_options.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace engine {
class Window;
}

// What connects the game to the machine. A player's run gets a window with the OpenGL
// renderer, SDL input and SDL_mixer sound; a headless run the null renderer and null sound
// (which record what they were asked to do) and scripted input.

// The game window; null for a headless run, and null with the reason in `error` when there is
// no display (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER) or the window cannot open.
std::unique_ptr<engine::Window> openGameWindow(const BootOptions& options, std::string& error);

// Adds the input, render and audio modules to the engine: the window's own when there is a
// window, the headless ones otherwise. A window run played through SDL input also gets the
// developers' inspector (F1); headless runs and the autoplayer's window runs do not. `input`
// replaces the default source (SDL input with a window, a ScriptedInput without). Returns the
// ScriptedInput it made, else null.
engine::ScriptedInput* installBackends(engine::Engine& engine,
                                       std::unique_ptr<engine::Window> window,
                                       std::unique_ptr<engine::InputSource> input);

// Writes the last frame as PNG. False, with the reason logged, when there is no picture
// (headless) or the file cannot be written.
bool writeScreenshot(engine::Engine& engine, const std::string& file);
