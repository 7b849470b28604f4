#pragma once

#include <cstdint>

namespace engine {

// The engine's clocks. Game time advances by the frame time multiplied by the time scale;
// unscaled time by the frame time alone. Inside a fixed-step hook deltaTime() is the step.
class Time {
  public:
    static float time() { return float(state().time); }
    static double timePrecise() { return state().time; }
    static float deltaTime() { return state().inFixedStep ? state().fixedDelta : state().delta; }
    static float unscaledTime() { return float(state().unscaledTime); }
    static float unscaledDeltaTime() { return state().unscaledDelta; }
    static float timeScale() { return state().timeScale; }
    static void setTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return state().fixedDelta; }
    static void setFixedDeltaTime(float step) { state().fixedDelta = step; }
    // Frames begun since start-up (the first frame is 1).
    static uint64_t frameCount() { return state().frameCount; }
    // Physics steps run since start-up.
    static uint64_t physicsStepCount() { return state().stepCount; }
    static bool inFixedStep() { return state().inFixedStep; }

    struct State {
        double time = 0;
        double unscaledTime = 0;
        float delta = 0;
        float unscaledDelta = 0;
        float timeScale = 1;
        float fixedDelta = 0.02f;
        uint64_t frameCount = 0;
        uint64_t stepCount = 0;
        bool inFixedStep = false;
    };
    // The running engine's clock state (each engine starts from zero); written by the
    // engine's frame loop only.
    static State& state();
};

}  // namespace engine
