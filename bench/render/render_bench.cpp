#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_module.h"
#include "platform/render/screenshot.h"
#include "platform/resources/image_data.h"
#include "platform/resources/resources.h"
#include "stage_scene.h"

using namespace engine;

namespace {

void useContent() {
    Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
    setLogThreshold(LogLevel::Warning);
}

// Frames per second of the OpenGL renderer at 540 x 960 for the stage scene. Args: the rewind
// effect off or on; the quality level (0: 4x multisampling and a 2048 shadow map, 1: neither
// multisampling nor more than 1024). The GPU is waited for every frame.
void BM_GlStageFrame(benchmark::State& state) {
    useContent();
    // Offscreen EGL when no display is set; under xvfb-run the X server's GLX.
    setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "offscreen", 0);
    std::string error;
    WindowOptions options;
    options.vsync = false;
    auto window = Window::open(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine engine;
    Application::setQualityLevel(int(state.range(1)));
    auto backend = std::make_unique<GlRenderBackend>(std::move(window));
    GlRenderBackend* gl = backend.get();
    engine.addModule(std::make_unique<RenderModule>(std::move(backend)));
    const StageScene s = buildStageScene(engine.scene(), state.range(0) != 0);
    engine.runFrames(40);  // warm up: programs, uploads, particles in flight
    if (const char* shot = std::getenv("GLIMMET_BENCH_SHOT")) {
        std::string e;
        const std::string name = std::string(shot) + (state.range(0) ? "-effect" : "") + "-q" +
                                 std::to_string(state.range(1)) + ".png";
        if (!saveScreenshot(*gl, name, e)) std::cerr << e << "\n";
    }
    for (auto _ : state) {
        engine.frame();
        glFinish();
    }
    const auto& stats = engine.module<RenderModule>()->stats();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = s.meshes;
    state.counters["drawn"] = stats.drawItems;
    state.counters["casters"] = stats.shadowCasters;
    state.counters["particles"] = stats.particleQuads;
}
BENCHMARK(BM_GlStageFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// CPU cost of a frame of the same scene on the null renderer: the component logic,
// particles, culling, sorting and image effects without a GPU.
void BM_NullStageFrame(benchmark::State& state) {
    useContent();
    Engine engine;
    engine.addModule(std::make_unique<RenderModule>(std::make_unique<NullRenderBackend>()));
    const StageScene s = buildStageScene(engine.scene(), true);
    engine.runFrames(40);
    for (auto _ : state) engine.frame();
    const auto& stats = engine.module<RenderModule>()->stats();
    state.counters["meshes"] = s.meshes;
    state.counters["drawn"] = stats.drawItems;
    state.counters["particles"] = stats.particleQuads;
}
BENCHMARK(BM_NullStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
