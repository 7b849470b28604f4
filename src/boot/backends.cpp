/*
 * Picks the devices a run uses, with the presence of a window as the switch between real and null
 * ones. openGameWindow runs first, and its result is handed to installBackends, which wires input,
 * inspector, renderer and sound around it and gives the window itself to the renderer.
 * writeScreenshot works later, on whatever renderer the engine then holds.
 */
#include "boot/backends.h"

#include "boot/inspector/inspector.h"

#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/audio/mixer_audio.h"
#include "platform/audio/null_audio.h"
#include "platform/core/log.h"
#include "platform/input/sdl_input.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_module.h"
#include "platform/render/screenshot.h"
#include "platform/render/window.h"

namespace {

bool set(const char* name) {
    // An empty variable counts as unset, so DISPLAY="" does not pass for a display.
    const char* v = std::getenv(name);
    return v && *v;
}

bool displayAvailable() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

}  // namespace

std::unique_ptr<engine::Window> openGameWindow(const BootOptions& options, std::string& error) {
    // `error` stays untouched here, which is how a caller tells a headless run from a window that
    // failed to open.
    if (options.headless) return nullptr;
    if (!displayAvailable()) {
        error =
            "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
            "start it from a desktop session, or pass --headless to run without a window";
        return nullptr;
    }
    engine::WindowOptions windowOptions;
    windowOptions.size = options.windowSize;
    auto window = engine::Window::open(windowOptions, error);
    if (!window) error += "; pass --headless to run without a window";
    return window;
}

engine::ScriptedInput* installBackends(engine::Engine& engine,
                                       std::unique_ptr<engine::Window> window,
                                       std::unique_ptr<engine::InputSource> input) {
    // Stays null whenever the caller brought its own input, even a scripted one, so such a caller
    // must keep its own pointer.
    engine::ScriptedInput* scripted = nullptr;
    engine::SdlInput* sdlInput = nullptr;
    if (!input) {
        if (window) {
            // The callbacks hold a raw pointer because the unique_ptr is moved into the renderer
            // below; the Window object keeps its address through that move. A pointer at fraction
            // (0.5, 0.5) of a 540x960 window becomes (270, 480) before toScreen maps it.
            engine::Window* w = window.get();
            auto sdl = std::make_unique<engine::SdlInput>(
                [w](glm::vec2 f) { return w->toScreen(f * glm::vec2(w->windowSize())); },
                [w] { return glm::vec2(w->screenRect().z, w->screenRect().w); });
            sdl->setFullscreenToggle([w] { w->toggleFullscreen(); });
            sdlInput = sdl.get();
            input = std::move(sdl);
        } else {
            auto s = std::make_unique<engine::ScriptedInput>();
            scripted = s.get();
            input = std::move(s);
        }
    }
    engine.addModule(std::make_unique<engine::InputModule>(std::move(input)));
    // Modules go in the order they were added: the inspector before the renderer, while its
    // window and GL context still exist.
    if (sdlInput) engine.addModule(std::make_unique<Inspector>(*window, *sdlInput));

    std::unique_ptr<engine::AudioBackend> audio;
    // Failing to open sound is not fatal: `audio` stays null and the null backend further down
    // takes its place.
    if (window) {
        std::string error;
        audio = engine::MixerAudioBackend::open(error);
        if (!audio) engine::logWarning("playing without sound: " + error);
        // `window` is empty after this move, so anything that dereferences it, as the inspector
        // does, has to come earlier.
        engine.addModule(std::make_unique<engine::RenderModule>(
            std::make_unique<engine::GlRenderBackend>(std::move(window))));
    } else {
        // A game run draws nothing headless and nobody reads its passes' draw lists or its
        // overlay.
        auto null = std::make_unique<engine::NullRenderBackend>();
        null->setRecordsDrawLists(false);
        null->setRecordsOverlay(false);
        engine.addModule(std::make_unique<engine::RenderModule>(std::move(null)));
    }
    if (!audio) audio = std::make_unique<engine::NullAudioBackend>();
    engine.addModule(std::make_unique<engine::AudioModule>(std::move(audio)));
    return scripted;
}

bool writeScreenshot(engine::Engine& engine, const std::string& file) {
    auto* render = engine.module<engine::RenderModule>();
    // This text survives only when the engine has no render module; otherwise saveScreenshot is
    // given `error` to fill.
    std::string error = "no renderer";
    if (render && engine::saveScreenshot(render->backend(), file, error)) {
        engine::logInfo("screenshot written to " + file);
        return true;
    }
    engine::logError("--screenshot: " + error);
    return false;
}
