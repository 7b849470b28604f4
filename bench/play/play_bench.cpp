// Stage building, restoring and headless play on the real content.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "autoplay/autoplayer.h"
#include "harness.h"
#include "platform/physics/collider.h"
#include "platform/render/painter2d.h"
#include "platform/resources/data_files.h"
#include "platform/storage/record_json.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "stage/stage_records.h"
#include "ui/ui_manager.h"

namespace {

// A 60-object stage of the shipped props and sections, written into a scratch data folder.
std::filesystem::path sixtyObjectStage() {
    const auto dir = std::filesystem::temp_directory_path() / "glimmet-bench-data";
    std::filesystem::create_directories(dir / "Map/default");
    nlohmann::json objs = nlohmann::json::array();
    const char* props[] = {"Prefabs/Props/Barrel", "Prefabs/Props/Crate", "Prefabs/Props/Stone",
                           "Prefabs/Props/MetalDrum", "Prefabs/Props/GrassTuft"};
    std::string ds;
    for (int k = 0; k < 5; ++k) ds += (k ? "|" : "") + std::to_string(k + 1) + ";" + props[k];
    ds += "|6;Prefabs/Sections/Meadow";
    for (int i = 0; i < 58; ++i)
        objs.push_back({{"k", i % 5 + 1},
                        {"p", {{"x", (i % 8) * 1500 - 6000}, {"y", 0}, {"z", (i / 8) * 2000}}},
                        {"s", {{"x", 1000}, {"y", 1000}, {"z", 1000}}},
                        {"r", {{"x", 0}, {"y", i * 7000}, {"z", 0}}}});
    for (int i = 0; i < 2; ++i)
        objs.push_back({{"k", 6},
                        {"p", {{"x", 0}, {"y", 0}, {"z", 0}}},
                        {"s", {{"x", 1000}, {"y", 1000}, {"z", 1000}}}});
    std::ofstream(dir / "Map/default/60.txt") << nlohmann::json{{"objs", objs}, {"ds", ds}}.dump();
    return dir;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Runs LoadStage to its end and reports the wall time it took.
double loadSeconds(Harness& h, int level) {
    GameManager* gm = GameManager::Instance();
    const auto t0 = std::chrono::steady_clock::now();
    const engine::TaskHandle task = engine::startTask(*gm, gm->LoadStage(level));
    while (engine::isTaskRunning(task)) h.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RebuildAgainstRestore(benchmark::State& state) {
    const auto data = sixtyObjectStage();
    Harness::Options o;
    o.startUp = false;
    Harness h(o);
    h.boot();
    engine::DataFiles::setRoot(data);
    double rebuild = 0, restore = 0;
    for (auto _ : state) {
        rebuild += loadSeconds(h, 60);
        restore += loadSeconds(h, 60);
        GameManager::Instance()->currStage = 0;  // the next round rebuilds again
    }
    state.counters["rebuild_ms"] = 1000 * rebuild / double(state.iterations());
    state.counters["restore_ms"] = 1000 * restore / double(state.iterations());
    state.counters["rebuild_per_restore"] = rebuild / restore;
}
BENCHMARK(BM_RebuildAgainstRestore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParseStageFile(benchmark::State& state) {
    std::ifstream in(sixtyObjectStage() / "Map/default/60.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        E_Environment env;
        benchmark::DoNotOptimize(engine::readRecord(text, env));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseStageFile)->Unit(benchmark::kMicrosecond);

// One frame of headless play (logic, physics, animation) while a thrown ball is in flight; the
// counters give the main thread's CPU per frame (median, 99th percentile, most).
void BM_FrameDuringAThrow(benchmark::State& state) {
    Harness::Options o;
    o.playStage = 1;
    Harness h(o);
    h.boot();
    GameManager* gm = GameManager::Instance();
    h.runUntil([&] { return UIManager::Instance->isGame && gm->trajectoryPlayer->bullet; }, 900);
    const glm::vec2 aim = glm::vec2(engine::screenSize()) * glm::vec2(0.5f, 0.4f);
    int frames = 0;
    std::vector<double> cpu;  // main-thread CPU seconds of each timed frame
    cpu.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        if (frames % 90 == 0) {  // a fresh throw every three seconds, from the same stage
            state.PauseTiming();
            for (auto* c : gm->environment->getComponentsInChildren<engine::Collider>(true))
                c->setEnabled(false);
            if (!gm->trajectoryPlayer->bullet) gm->trajectoryPlayer->Reload();
            h.press(aim);
            h.step(2);
            h.release();
            state.ResumeTiming();
        }
        const double before = threadCpuSeconds();
        h.step();
        cpu.push_back(threadCpuSeconds() - before);
        ++frames;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    std::sort(cpu.begin(), cpu.end());
    const auto percentile = [&](double p) {
        return 1e6 * cpu[std::min(cpu.size() - 1, size_t(p * double(cpu.size())))];
    };
    state.counters["cpu_p50_us"] = percentile(0.50);
    state.counters["cpu_p99_us"] = percentile(0.99);
    state.counters["cpu_max_us"] = 1e6 * cpu.back();
}
BENCHMARK(BM_FrameDuringAThrow)->Unit(benchmark::kMicrosecond)->Iterations(900);

// One aiming decision of the autoplayer (the search for the widest catching run of pointer
// positions) on the first throw of a shipped stage, the scene standing still.
void BM_AimDecision(benchmark::State& state) {
    Harness::Options o;
    o.playStage = int(state.range(0));
    Harness h(o);
    h.boot();
    GameManager* gm = GameManager::Instance();
    h.runUntil(
        [&] {
            return UIManager::Instance->isGame && gm->trajectoryPlayer &&
                   gm->trajectoryPlayer->ReadyToThrow();
        },
        900);
    const AutoPlayer& aim = h.scene().createObject("Aim").addComponent<AutoPlayer>();
    for (auto _ : state) benchmark::DoNotOptimize(aim.choosePointer());
}
BENCHMARK(BM_AimDecision)->Unit(benchmark::kMillisecond)->Arg(5)->Arg(13)->Arg(25);

}  // namespace

BENCHMARK_MAIN();
