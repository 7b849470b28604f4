#include "platform/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "platform/core/application.h"
#include "platform/core/run_context.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// Read from other threads too (RunContext::active).
std::atomic<Engine*> gEngine{nullptr};
uint64_t gRunId = 0;

std::vector<Engine::ModuleFactory>& standardModules() {
    static std::vector<Engine::ModuleFactory> factories;
    return factories;
}

double wallSeconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

}  // namespace

Engine::Engine(EngineConfig config) : config_(config), run_(std::make_unique<RunContext>()) {
    assert(!gEngine && "only one Engine may exist at a time");
    {
        std::unique_lock lock(RunContext::runLock());
        gEngine = this;
    }
    ++gRunId;
    for (ModuleFactory make : standardModules()) addModule(make());
    scene_ = std::make_unique<Scene>();
}

Engine::~Engine() {
    // The scene goes first: destroy hooks may still stop tasks or talk to modules. Then the
    // modules in the order they were added, the standard ones (the task scheduler) first.
    scene_.reset();
    tearingDown_ = true;
    foundModules_.clear();
    for (auto& m : modules_) m.reset();
    modules_.clear();
    // The run's state goes last, once no engine is current any more (and no other thread is
    // still inside the run: RunContext::withActive).
    {
        std::unique_lock lock(RunContext::runLock());
        gEngine = nullptr;
    }
    run_.reset();
}

bool Engine::registerStandardModule(ModuleFactory factory) {
    standardModules().push_back(factory);
    return true;
}

Engine& Engine::current() {
    Engine* engine = gEngine.load();
    assert(engine && "no Engine: create an engine::Engine first");
    return *engine;
}

bool Engine::exists() {
    return gEngine != nullptr;
}

RunContext& RunContext::current() {
    return Engine::current().run();
}

RunContext* RunContext::active() {
    Engine* engine = gEngine.load();
    return engine ? &engine->run() : nullptr;
}

std::shared_mutex& RunContext::runLock() {
    static std::shared_mutex m;
    return m;
}
uint64_t Engine::runId() {
    return gRunId;
}

EngineModule& Engine::addModule(std::unique_ptr<EngineModule> module) {
    modules_.push_back(std::move(module));
    return *modules_.back();
}

void Engine::reach(FramePoint point) {
    for (auto& m : modules_) m->atFramePoint(point);
}

float Engine::nextFrameTime() {
    if (config_.headless) return config_.frameTime;
    // Pace to the target frame rate, then measure what the frame really took.
    const int fps = Application::targetFrameRate();
    const double now0 = wallSeconds();
    if (lastClock_ < 0) lastClock_ = now0 - config_.frameTime;
    if (fps > 0) {
        const double due = lastClock_ + 1.0 / fps;
        if (now0 < due) std::this_thread::sleep_for(std::chrono::duration<double>(due - now0));
    }
    const double now = wallSeconds();
    const float dt = float(now - lastClock_);
    lastClock_ = now;
    return dt;
}

void Engine::frame() {
    Time::State& clock = Time::state();
    const float realDt = std::min(nextFrameTime(), config_.maxFrameTime);
    stats_.beginFrame();
    const float dt = realDt * clock.timeScale;
    ++clock.frameCount;
    clock.unscaledDelta = realDt;
    clock.unscaledTime += realDt;
    clock.delta = dt;
    clock.time += dt;

    // 1. Physics on the fixed step.
    accumulator_ += dt;
    const double step = clock.fixedDelta;
    while (step > 0 && accumulator_ + 1e-9 >= step) {
        accumulator_ -= step;
        clock.inFixedStep = true;
        scene_->runFixedUpdate();
        ++clock.stepCount;
        for (auto& m : modules_) m->physicsStep(float(step));
        clock.inFixedStep = false;
        reach(FramePoint::AfterPhysicsStep);
    }
    // 2. Input.
    for (auto& m : modules_) m->beginFrame();
    // 3. First run and per-frame hooks.
    scene_->runStart();
    scene_->runUpdate();
    // 4. Asynchronous results, then frame, time and condition waits.
    reach(FramePoint::AfterUpdate);
    // 5.-7.
    for (auto& m : modules_) m->advanceTweens(dt);
    for (auto& m : modules_) m->advanceAnimation(dt);
    for (auto& m : modules_) m->render();
    // 8. End of frame.
    reach(FramePoint::EndOfFrame);
    for (auto& m : modules_) m->endFrame();
    // 9. Removal.
    scene_->flushDestroyed();
    reach(FramePoint::AfterRemoval);
    stats_.endFrame(realDt);
}

void Engine::runFrames(int count) {
    for (int i = 0; i < count && !Application::quitRequested(); ++i) frame();
}

void Engine::setApplicationPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->broadcastApplicationPause(paused);
}

}  // namespace engine
