#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_module.h"
#include "platform/render/render_quality.h"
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

std::unique_ptr<Window> openWindow(std::string& error) {
    // Offscreen EGL when no display is set; under xvfb-run the X server's GLX.
    setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "offscreen", 0);
    WindowOptions options;
    options.vsync = false;
    return Window::open(options, error);
}

// The OpenGL renderer in a window of its own, added to the engine (at the given quality tier,
// or the one it picks); null, with the benchmark skipped, when no window opens.
GlRenderBackend* addGlRenderer(Engine& engine, benchmark::State& state, int tier = -1) {
    useContent();
    std::string error;
    auto window = openWindow(error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    auto backend = std::make_unique<GlRenderBackend>(std::move(window));
    GlRenderBackend* gl = backend.get();
    if (tier >= 0) gl->forceQualityTier(tier);
    engine.addModule(std::make_unique<RenderModule>(std::move(backend)));
    return gl;
}

// Frames per second of the OpenGL renderer at 540 x 960 for the stage scene. Args: the rewind
// effect off or on; the quality tier (render_quality.h: 0 multisamples 4x with a 2048 shadow
// map, 1 smooths edges by a post-process with a shadow map sized to the screen, 2 halves
// that with cheaper lighting, 3 also draws the 3-D picture at three fifths of the screen's
// size). The GPU is waited for every frame.
void BM_GlStageFrame(benchmark::State& state) {
    Engine engine;
    GlRenderBackend* gl = addGlRenderer(engine, state, int(state.range(1)));
    if (!gl) return;
    const StageScene s = buildStageScene(engine.scene(), state.range(0) != 0);
    engine.runFrames(40);  // warm up: programs, uploads, particles in flight
    if (const char* shot = std::getenv("GLIMMET_BENCH_SHOT")) {
        std::string e;
        const std::string name = std::string(shot) + (state.range(0) ? "-effect" : "") + "-q" +
                                 std::to_string(state.range(1)) + ".png";
        if (!saveScreenshot(*gl, name, e)) std::cerr << e << "\n";
    }
    gl->keepPicture(false);  // as the game draws when it takes no screenshot
    engine.frame();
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
    ->Args({0, 2})
    ->Args({0, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rendered frame at each quality tier against the lightest, in one run and one window,
// tiers taking turns frame by frame so that the machine's load falls on all of them alike.
void BM_GlTierRatios(benchmark::State& state) {
    Engine engine;
    GlRenderBackend* gl = addGlRenderer(engine, state);
    if (!gl) return;
    buildStageScene(engine.scene(), false);
    gl->keepPicture(false);
    engine.runFrames(40);
    double ms[kQualityTiers] = {};
    for (auto _ : state)
        for (int tier = 0; tier < kQualityTiers; ++tier) {
            gl->forceQualityTier(tier);
            engine.frame();  // the screen picture is remade for the tier: not timed
            glFinish();
            const auto t0 = std::chrono::steady_clock::now();
            engine.frame();
            glFinish();
            ms[tier] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        }
    const double n = double(state.iterations());
    const double lightest = ms[kQualityTiers - 1];
    for (int tier = 0; tier < kQualityTiers; ++tier) {
        state.counters["tier" + std::to_string(tier) + "_ms"] = ms[tier] / n;
        state.counters["tier" + std::to_string(tier) + "_per_lightest"] = ms[tier] / lightest;
    }
}
BENCHMARK(BM_GlTierRatios)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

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
