// Per-frame cost of the scene walk and the cost of building templates.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/resources/template.h"

namespace {

// Does a single addition per update, so the time measured is nearly all the engine's own walk and
// call.
class Spinner : public engine::Component {
  public:
    float angle = 0;

  protected:
    void update() override { angle += 1.0f; }
};

void BM_FrameWith10000ActiveObjects(benchmark::State& state) {
    engine::Engine eng;
    for (int i = 0; i < 10000; ++i) eng.scene().createObject("o").addComponent<Spinner>();
    // Takes first-frame work, such as starting the new components, out of the timed loop.
    eng.frame();
    for (auto _ : state) eng.frame();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10000ActiveObjects)->Unit(benchmark::kMicrosecond);

engine::Template fiftyObjectTemplate() {
    engine::Template t;
    t.path = "bench/Fifty";
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < 7; ++i) {
        nlohmann::json grand = nlohmann::json::array();
        // Each inner list is a pair led by a string, so nlohmann makes an object of the outer one,
        // while {j, 0, 0} stays an array of three numbers.
        for (int j = 0; j < 6; ++j)
            grand.push_back({{"name", "Leaf" + std::to_string(j)}, {"position", {j, 0, 0}}});
        children.push_back({{"name", "Branch" + std::to_string(i)}, {"children", grand}});
    }
    t.root = {{"name", "Root"}, {"children", children}};  // 1 + 7 + 42 = 50 objects
    return t;
}

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
    engine::Engine eng;
    const engine::Template t = fiftyObjectTemplate();
    for (auto _ : state) {
        engine::GameObject* root = engine::instantiate(t);
        benchmark::DoNotOptimize(root);
        // Destroying the copy is left out of the time, yet must happen each round, or the scene
        // would grow by 50 objects per iteration.
        state.PauseTiming();
        eng.scene().destroyImmediate(*root);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
