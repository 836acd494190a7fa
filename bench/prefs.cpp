// The preference store's write latency: one durable set (committed to the
// WAL, survives a kill of the process) as the game pays for it in a frame.
// Each set is timed on its own; median, p99 and max are reported as counters
// (targets: median <= 100 us, p99 <= 500 us). idle() runs between "frames"
// (every 16 sets) outside the timed part, as the engine calls it between
// frames, so checkpoints are not in the measured writes. The store lives in
// the build directory, on the disk the game's data directory would be on.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

namespace fs = std::filesystem;


using bench::report;

template <class Set>
void timedSets(benchmark::State& state, Set set) {
    bench::BenchDir dir(fs::path(LUDO_BUILD_DIR), "prefs-bench");
    auto prefs = engine::openSqlitePrefs((dir.path / "prefs.db").string());
    if (!prefs->persistent()) {
        state.SkipWithError("the store is not persistent");
        return;
    }
    std::vector<double> us;
    us.reserve(std::size_t(state.max_iterations));
    long long n = 0;
    for (auto _ : state) {
        ++n;
        auto t0 = std::chrono::steady_clock::now();
        set(*prefs, n);
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        if (n % 16 == 0) prefs->idle();  // between frames, not timed
    }
    if (!prefs->persistent()) state.SkipWithError("the store stopped saving");
    report(state, us);
}

void BM_PrefsSetInt(benchmark::State& state) {
    timedSets(state, [](engine::Prefs& p, long long n) { p.SetInt("coins", int(n)); });
}
BENCHMARK(BM_PrefsSetInt)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

// A profile field among 200 keys, as the game stores them (text).
void BM_PrefsSetString(benchmark::State& state) {
    std::string value(120, 'p');
    timedSets(state, [&](engine::Prefs& p, long long n) {
        std::string key = "profile.field";
        key += std::to_string(n % 200);
        value.replace(0, 20, std::to_string(n) + "                    ", 0, 20);
        p.SetString(key, value);
    });
}
BENCHMARK(BM_PrefsSetString)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

// Reads come from the in-memory mirror.
void BM_PrefsGetInt(benchmark::State& state) {
    bench::BenchDir dir(fs::path(LUDO_BUILD_DIR), "prefs-bench");
    auto prefs = engine::openSqlitePrefs((dir.path / "prefs.db").string());
    prefs->SetInt("coins", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(prefs->GetInt("coins"));
}
BENCHMARK(BM_PrefsGetInt);

// What an idle() checkpoint costs (paid between frames, not in a set).
void BM_PrefsIdleCheckpoint(benchmark::State& state) {
    bench::BenchDir dir(fs::path(LUDO_BUILD_DIR), "prefs-bench");
    auto prefs = engine::openSqlitePrefs((dir.path / "prefs.db").string());
    long long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 512; ++i) {
            std::string key = "k";  // (not "k" + ...: GCC 12 warns falsely on it)
            key += std::to_string(i % 64);
            prefs->SetInt(key, int(++n));
        }
        prefs->Save();
        state.ResumeTiming();
        prefs->idle();
    }
}
BENCHMARK(BM_PrefsIdleCheckpoint)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
