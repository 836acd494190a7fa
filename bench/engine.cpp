// Frame cost of the bare engine and the cold start of the headless app.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/Log.h"

using namespace engine;

// One frame over a tree of 1,000 active nodes with nothing scheduled.
static void BM_TreeUpdate1000(benchmark::State& state) {
    Log::setStderr(false);
    Engine eng;
    Node* parent = eng.root();
    for (int i = 0; i < 1000; ++i) {
        Node* n = parent->make<Node>("n" + std::to_string(i));
        if (i % 10 == 9) parent = n;  // some depth, like real screens
    }
    eng.step(1.f / 60);
    for (auto _ : state) eng.step(1.f / 60);
    state.counters["us_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TreeUpdate1000)->Unit(benchmark::kMicrosecond);

// Process-like cold start: engine, store, scenes, the start scene built and
// its first frame drawn headless.
static void BM_ColdStartToFirstFrame(benchmark::State& state) {
    Log::setStderr(false);
    int run = 0;
    for (auto _ : state) {
        auto dir = std::filesystem::temp_directory_path() / ("ludo-bench-start-" + std::to_string(run++));
        std::filesystem::remove_all(dir);
        EngineOptions o;
        o.dataDir = dir.string();
        {
            Engine eng(o);
            GameApp::boot(eng);
            eng.step(1.f / 60);
            eng.step(1.f / 60);  // the start scene activates
            eng.render();
        }
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
