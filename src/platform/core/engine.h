#pragma once

#include <memory>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/frame_stats.h"
#include "platform/core/scene.h"

namespace engine {

class RunContext;

// The points of the frame where waiting work resumes (the task scheduler's).
enum class FramePoint {
    AfterPhysicsStep,  // after each physics step and its notifications (every module's)
    AfterUpdate,       // after the per-frame hooks, before tweens
    EndOfFrame,        // after rendering, before the modules' endFrame
    AfterRemoval,      // after destroyed objects were removed
};

// A system the engine drives at fixed points of the frame (tasks, physics, input, tweens,
// animation, rendering, audio). Each hook is optional.
class EngineModule {
  public:
    virtual ~EngineModule() = default;
    // One physics step of `step` seconds, then that step's contact and trigger notifications.
    virtual void physicsStep(float /*step*/) {}
    // Called at each FramePoint, module by module.
    virtual void atFramePoint(FramePoint /*point*/) {}
    // Input sampling for this frame.
    virtual void beginFrame() {}
    virtual void advanceTweens(float /*dt*/) {}
    virtual void advanceAnimation(float /*dt*/) {}
    virtual void render() {}
    // After end-of-frame tasks, before destroyed objects are removed.
    virtual void endFrame() {}
};

struct EngineConfig {
    // Headless: every frame lasts exactly frameTime seconds and nothing waits for the clock.
    bool headless = true;
    float frameTime = 1.0f / 30.0f;
    // Catch-up bound: at most this much game time is simulated in one frame.
    float maxFrameTime = 0.1f;
};

// The frame, in order (the only place it is implemented):
//   1. Physics, zero or more times: while the accumulated game time holds a fixed step
//      (Time::fixedDeltaTime(), 0.02 s): fixed-step hooks; one physics step with its contact
//      and trigger notifications (modules' physicsStep); tasks waiting for the physics step
//      (FramePoint::AfterPhysicsStep).
//   2. Input is sampled (modules' beginFrame).
//   3. First-run hooks of new components, then every active component's per-frame hook.
//   4. Finished asynchronous operations are published; tasks waiting for the next frame, for
//      game seconds that have passed, for a condition or an operation resume
//      (FramePoint::AfterUpdate).
//   5. Tweens advance; their completion callbacks run here.
//   6. Animation state machines advance: state changes, events, state-exit hooks.
//   7. Rendering: cameras, image effects, the UI on top.
//   8. Tasks waiting for the end of the frame resume (FramePoint::EndOfFrame).
//   9. Destroyed objects are removed; handles to them read as absent from now on. Tasks whose
//      host is gone are dropped (FramePoint::AfterRemoval).
// Inputs: the frame time (fixed when headless, measured otherwise) and the time scale.
// State: the physics accumulator. Outputs: the clocks of Time, hooks and task resumes.
class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine. Asserts that one exists.
    static Engine& current();
    static bool exists();
    // Grows by one with every engine created: one "run" of the game per engine.
    static uint64_t runId();

    const EngineConfig& config() const { return config_; }
    // This run's state (clocks, input, settings, installed backends, ...): fresh with every
    // engine, destroyed after the scene and the modules.
    RunContext& run() { return *run_; }
    Scene& scene() { return *scene_; }

    // Modules run in the order they were added. The engine owns them.
    EngineModule& addModule(std::unique_ptr<EngineModule> module);
    // Modules every engine starts with (the task scheduler), registered once by the module's
    // own code from a static initialiser; each engine adds one of each, in registration
    // order, before any other.
    using ModuleFactory = std::unique_ptr<EngineModule> (*)();
    static bool registerStandardModule(ModuleFactory factory);
    // The first module that is an M, or null. Components ask as they are enabled (colliders
    // for the physics world, animators for theirs), a thousand times in the frame that builds
    // a stage: on the engine's own thread a module once found is remembered by type.
    template <class M>
    M* module() const {
        const bool remember = !tearingDown_ && std::this_thread::get_id() == thread_;
        if (remember)
            for (const auto& [type, found] : foundModules_)
                if (*type == typeid(M)) return static_cast<M*>(found);
        for (const auto& m : modules_)
            if (M* found = dynamic_cast<M*>(m.get())) {
                if (remember) foundModules_.emplace_back(&typeid(M), found);
                return found;
            }
        return nullptr;
    }

    // Runs one frame. In a windowed run the frame time is the real time since the last frame.
    void frame();
    void runFrames(int count);
    // Reports the application going to the background (true) or coming back (false) to every
    // active component.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    // The cost of every frame so far (measured always; printed by --stats).
    FrameStats& frameStats() { return stats_; }

  private:
    float nextFrameTime();

    void reach(FramePoint point);

    EngineConfig config_;
    std::unique_ptr<RunContext> run_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    // Modules found by type (module<M>); forgotten when the modules go.
    mutable std::vector<std::pair<const std::type_info*, void*>> foundModules_;
    std::thread::id thread_ = std::this_thread::get_id();
    bool tearingDown_ = false;
    FrameStats stats_;
    double accumulator_ = 0;
    double lastClock_ = -1;
    bool paused_ = false;
};

}  // namespace engine
