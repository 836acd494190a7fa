// Cost of the game table: one frame during play, one whole computer-only
// game, and one software-rendered frame of the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "app/GameApp.h"
#include "app/Simulation.h"
#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "table/UpdatePlayerTimer.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "match/HowToPlay.h"
#include "match/OfflineConfigrationController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"

using namespace engine;

namespace {
// An offline four-seat table, well into play. `drawn`: every frame is drawn
// on the way, as the window draws it (what is painted ahead is then done).
GameGUIController* openTable(Engine& eng, bool drawn = false) {
    if (drawn) eng.setDamageTracking(true);
    GameApp::registerScenes(eng);
    GameManager::Instance()->resetAllData();
    HowToPlay::MarkAllRead();  // a seasoned player's table: no rules page before it
    OfflineConfigrationController setup;
    setup.mGameMode = GameMode::Classic;
    setup.mOpponentType = OpponentType::Computer;
    setup.mPlayerCount = static_cast<PlayerCount>(4);
    setup.Play();
    for (int i = 0; i < 30 && !GameGUIController::Instance; ++i) eng.step(1.f / 60);
    GameGUIController* table = GameGUIController::Instance;
    if (table) {
        for (int i = 0; i < 60 * 40; ++i) {  // 40 s in: banners gone, pawns out
            table->mAutoPlay = true;
            eng.step(1.f / 60);
            if (!drawn) continue;
            eng.render();
            eng.prepareAhead();
        }
    }
    return table;
}
double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}
}  // namespace

static void BM_TableFrameDuringPlay(benchmark::State& state) {
    Log::setStderr(false);
    Random::instance().seed(7);
    Engine eng;
    GameGUIController* table = openTable(eng);
    if (!table) {
        state.SkipWithError("the table did not open");
        return;
    }
    for (auto _ : state) {
        table->mAutoPlay = true;
        eng.step(1.f / 60);
        if (table->resultsOpened) {
            state.PauseTiming();
            state.SkipWithError("the game ended during the measurement");
            break;
        }
    }
}
BENCHMARK(BM_TableFrameDuringPlay)->Unit(benchmark::kMicrosecond)->Iterations(3000);

static void BM_WholeFourSeatClassicGameAt60fps(benchmark::State& state) {
    Log::setStderr(false);
    Engine eng;
    GameApp::registerScenes(eng);
    uint64_t seed = 100;
    double cpu = 0, gameSeconds = 0;
    int games = 0;
    long rolls = 0;
    const long rebuilds0 = LudoGameController::modelRebuilds;
    for (auto _ : state) {
        double c0 = cpuSeconds();
        SimulatedGame g = Scenes::SimulateGame(eng, GameMode::Classic, 4, seed++, 60);
        cpu += cpuSeconds() - c0;
        gameSeconds += g.seconds;
        rolls += g.rolls;
        ++games;
        if (!g.ended) state.SkipWithError(("game did not end: " + g.why).c_str());
    }
    state.counters["cpu_s_per_game"] = cpu / games;
    state.counters["game_s_per_game"] = gameSeconds / games;
    state.counters["model_rebuilds_per_roll"] = double(LudoGameController::modelRebuilds - rebuilds0) / double(std::max(1L, rolls));
}
BENCHMARK(BM_WholeFourSeatClassicGameAt60fps)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_TableFrameRendered(benchmark::State& state) {
    Log::setStderr(false);
    Random::instance().seed(9);
    Engine eng;
    GameGUIController* table = openTable(eng);
    if (!table) {
        state.SkipWithError("the table did not open");
        return;
    }
    eng.render();  // pictures uploaded, texts rasterised once
    for (auto _ : state) eng.render();
}
BENCHMARK(BM_TableFrameRendered)->Unit(benchmark::kMillisecond)->Iterations(200);

namespace {
double usSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

// Frames of play while pawns walk: the frame drawn as it is in the window
// (only what changed) against the same frame drawn whole, each timed alone.
static double threadCpuUs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

static void BM_TableFrameDuringAPawnWalk(benchmark::State& state) {
    Log::setStderr(false);
    Random::instance().seed(9);
    Engine eng;
    GameGUIController* table = openTable(eng, true);
    if (!table) {
        state.SkipWithError("the table did not open");
        return;
    }
    auto whole = makeSoftwareRenderer();
    eng.render();
    eng.drawTree(*whole);
    std::vector<double> tracked, full, cpu;
    for (auto _ : state) {
        table->mAutoPlay = true;
        eng.step(1.f / 60);
        if (table->resultsOpened) break;
        // A walk is under way while tweens run on the board.
        const bool walking = eng.tweens.active() > 0;
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpuUs();
        eng.render();
        const double us = usSince(t0), cpuUs = threadCpuUs() - c0;
        // As the loop does once the frame is shown.
        eng.prepareAhead();
        if (!walking) continue;
        tracked.push_back(us);
        cpu.push_back(cpuUs);
        t0 = std::chrono::steady_clock::now();
        eng.drawTree(*whole);
        full.push_back(usSince(t0));
    }
    bench::report(state, tracked);
    // The same frames in the thread's own CPU time: what the frame costs,
    // without the moments another process had the core.
    std::sort(cpu.begin(), cpu.end());
    if (!cpu.empty()) {
        state.counters["cpu_p99_us"] = cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)];
        state.counters["cpu_max_us"] = cpu.back();
    }
    std::sort(full.begin(), full.end());
    if (!full.empty()) state.counters["whole_redraw_median_us"] = full[full.size() / 2];
    state.counters["frames_measured"] = double(tracked.size());
}
BENCHMARK(BM_TableFrameDuringAPawnWalk)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// The player's turn, nothing else moving: a frame where only the turn
// clock's ring loses its sliver.
static void BM_TableFrameOnlyTheRingChanges(benchmark::State& state) {
    Log::setStderr(false);
    Random::instance().seed(9);
    Engine eng;
    GameGUIController* table = openTable(eng);
    if (!table) {
        state.SkipWithError("the table did not open");
        return;
    }
    std::vector<UpdatePlayerTimer*> clocks;
    eng.root()->collect(clocks, false);
    Image* ring = nullptr;
    for (auto* c : clocks)
        if (c->mLoading && c->mLoading->activeInHierarchy()) ring = c->mLoading;
    if (!ring) {
        state.SkipWithError("no turn clock is showing");
        return;
    }
    eng.setDamageTracking(true);
    eng.render();
    eng.render();
    std::vector<double> us;
    long pixels = 0;
    float fill = 0.9f;
    for (auto _ : state) {
        fill = fill > 0.1f ? fill - 1.f / 600 : 0.9f;
        ring->fillAmount = fill;
        auto t0 = std::chrono::steady_clock::now();
        eng.render();
        us.push_back(usSince(t0));
        pixels += eng.lastRedrawnPixels();
        eng.prepareAhead();
    }
    bench::report(state, us);
    state.counters["pixels_redrawn"] = double(pixels) / double(state.iterations());
    auto whole = makeSoftwareRenderer();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) eng.drawTree(*whole);
    state.counters["whole_redraw_us"] = usSince(t0) / 20;
}
BENCHMARK(BM_TableFrameOnlyTheRingChanges)->Unit(benchmark::kMicrosecond)->Iterations(2000);

BENCHMARK_MAIN();
