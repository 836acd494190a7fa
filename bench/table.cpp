// Cost of the game table: one frame during play, one whole computer-only
// game, and one software-rendered frame of the table.
#include <benchmark/benchmark.h>

#include <ctime>

#include "app/GameApp.h"
#include "app/Simulation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "match/OfflineConfigrationController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"

using namespace engine;

namespace {
// An offline four-seat table, well into play.
GameGUIController* openTable(Engine& eng) {
    GameApp::registerScenes(eng);
    GameManager::Instance()->resetAllData();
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
    for (auto _ : state) {
        double c0 = cpuSeconds();
        SimulatedGame g = Scenes::SimulateGame(eng, GameMode::Classic, 4, seed++, 60);
        cpu += cpuSeconds() - c0;
        gameSeconds += g.seconds;
        ++games;
        if (!g.ended) state.SkipWithError(("game did not end: " + g.why).c_str());
    }
    state.counters["cpu_s_per_game"] = cpu / games;
    state.counters["game_s_per_game"] = gameSeconds / games;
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

BENCHMARK_MAIN();
