// Cost of the tween step with 1000 running tweens and of the animation step with 200
// players, one frame each.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/anim/animation_events.h"
#include "platform/anim/animation_module.h"
#include "platform/anim/animator.h"
#include "platform/anim/tween_module.h"
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace {

// Simulated time handed to each step. Thirty steps carry the one-second body clip through a full
// loop, so its event at 0.5 comes round about once in 30 iterations.
constexpr float kFrame = 1.0f / 30;

// Receives the players' footstep events.
class Feet : public engine::Component {
  public:
    int steps = 0;
    void step() { ++steps; }
};
// The string has to equal the "function" of the event in kController, since the clip knows its
// handler by that name alone.
GLIMMET_ANIMATION_EVENT(Feet, "Step", &Feet::step);

// A character-like rig: a looping body clip with four curves and an event on layer 0, and a
// release layer with a one-curve state, as the thrower has.
constexpr const char* kController = R"({
    "layers": [
        {"states": [{"name": "Idle", "loop": true, "clip": {"length": 1, "curves": [
            {"path": "Body", "property": "localEulerAngles.y", "interpolation": "smooth",
             "keys": [[0, 0], [0.5, 20], [1, 0]]},
            {"path": "Body/Arm", "property": "localEulerAngles", "keys": [[0, [0, 0, 0]],
             [0.25, [40, 0, 10]], [0.5, [80, 0, 0]], [1, [0, 0, 0]]]},
            {"path": "Body/Arm/Hand", "property": "localPosition",
             "keys": [[0, [0, 1, 0]], [1, [0, 1, 1]]]},
            {"path": "Body/Head", "property": "localScale", "keys": [[0, [1, 1, 1]],
             [0.5, [1.1, 1.1, 1.1]], [1, [1, 1, 1]]]}],
            "events": [{"time": 0.5, "function": "Step"}]}}]},
        {"states": [{"name": "Ready", "loop": true, "clip": {"length": 2, "curves": [
            {"path": "Body/Arm/Hand/Ball", "property": "active",
             "keys": [[0, true], [1.9, false]]}]}}]}]})";

// Parses the text once. makePlayers hands the resulting const controller to all its animators, so
// the JSON is not read again for each player.
std::shared_ptr<const engine::AnimatorController> benchController() {
    std::string error;
    return engine::AnimatorController::fromJson(nlohmann::json::parse(kController), error);
}

// Starts count tweens, each on an object of its own. With 1000 the switch gives 250 of each kind.
// At kFrame a step, a length of 1e6 takes about 30 million steps, so the number of running tweens
// holds steady through the measurement.
void makeTweens(engine::Engine& eng, int count) {
    // Set before the first tween starts; the first number matches the 1000 tweens that both
    // callers ask for.
    engine::Tweens::setCapacity(1000, 500);
    for (int i = 0; i < count; ++i) {
        engine::GameObject& go = eng.scene().createObject("t");
        // Long enough never to end while measured; a mix of the kinds the game starts.
        switch (i % 4) {
            case 0:
                engine::Tweens::move(go, {10, 0, 0}, 1e6f);
                break;
            case 1:
                engine::Tweens::scale(go, glm::vec3(2), 1e6f).setEase(engine::Ease::OutBack);
                break;
            case 2:
                engine::Tweens::rotate(go, {0, 180, 0}, 1e6f);
                break;
            default: {
                // Both lambdas keep this raw pointer and run on later steps, so the object has to
                // live as long as its tween. Nothing here destroys it before the engine goes.
                auto* value = &go.transform();
                engine::Tweens::to(
                    go, [value] { return value->localPosition().y; },
                    [value](float y) {
                        // The tween carries y alone, so x and z are written as zero on each call.
                        value->setLocalPosition({0, y, 0});
                    },
                    5, 1e6f);
            }
        }
    }
}

// Builds count rigs of six nested objects. Names and nesting have to follow the curve paths in
// kController, which start below the object holding the Animator: Body/Arm/Hand/Ball is reached
// from Character. Rename a child here and its path must change too.
void makePlayers(engine::Engine& eng, int count) {
    const auto controller = benchController();
    for (int i = 0; i < count; ++i) {
        engine::Scene& s = eng.scene();
        engine::GameObject& root = s.createObject("Character");
        engine::GameObject& body = s.createObject("Body", &root);
        engine::GameObject& arm = s.createObject("Arm", &body);
        s.createObject("Head", &body);
        engine::GameObject& hand = s.createObject("Hand", &arm);
        s.createObject("Ball", &hand);
        root.addComponent<Feet>();
        root.addComponent<engine::Animator>().setController(controller);
    }
}

void BM_TweenStep1000(benchmark::State& state) {
    engine::Engine eng;
    // The downcast holds because the module was made as a TweenModule in the same expression. It
    // joins the engine before makeTweens starts any tween.
    auto& tweens =
        static_cast<engine::TweenModule&>(eng.addModule(std::make_unique<engine::TweenModule>()));
    makeTweens(eng, 1000);
    // One whole frame before the timed loop keeps first-frame work out of the figure. The loop
    // then calls the module directly, leaving out the rest of the engine's frame.
    eng.frame();
    for (auto _ : state) tweens.advanceTweens(kFrame);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TweenStep1000)->Unit(benchmark::kMicrosecond);

void BM_AnimationStep200(benchmark::State& state) {
    engine::Engine eng;
    auto& players = static_cast<engine::AnimationModule&>(
        eng.addModule(std::make_unique<engine::AnimationModule>()));
    makePlayers(eng, 200);
    for (auto _ : state) players.advanceAnimation(kFrame);
    // Makes the reported rate players advanced per second, 200 for each iteration.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_AnimationStep200)->Unit(benchmark::kMicrosecond);

// Both steps as a frame runs them: 1000 tweens, then 200 players.
void BM_TweensAndPlayersOneFrame(benchmark::State& state) {
    engine::Engine eng;
    auto& tweens =
        static_cast<engine::TweenModule&>(eng.addModule(std::make_unique<engine::TweenModule>()));
    auto& players = static_cast<engine::AnimationModule&>(
        eng.addModule(std::make_unique<engine::AnimationModule>()));
    // Tweens and players share one scene but not their objects, so no tween writes a transform
    // that a clip also animates.
    makeTweens(eng, 1000);
    makePlayers(eng, 200);
    eng.frame();
    for (auto _ : state) {
        tweens.advanceTweens(kFrame);
        players.advanceAnimation(kFrame);
    }
}
BENCHMARK(BM_TweensAndPlayersOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
