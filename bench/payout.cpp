// The results window's payout as the winner's frame pays for it: the prize,
// earnings, wins, per-type wins, experience, the chest while a slot is free,
// a level when one is reached, the game counted and the game-service
// reports, all in one commit of the real SQLite store in a temporary
// directory. Target: all
// of it together within 1 ms. Each payout is timed on its own; median, p99
// and max are reported as counters. idle() runs between payouts outside
// the timed part, as the engine runs it between frames.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/ProfileOnDisk.h"
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "economy/PlayerData.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "framework/CanvasManager.h"
#include "match/GameFinishWindowController.h"
#include "services/PlayGamesController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"

namespace {

using bench::report;

void payout(benchmark::State& state, GameType type, int place, int players) {
    bench::ProfileOnDisk disk(state, "ludo-payout");
    if (!disk.ok) return;
    engine::Engine& eng = disk.eng;
    PlayerData& pd = *disk.pd;
    GameManager::Instance()->Type = type;
    eng.root()->make<PlayGamesController>();
    auto* cm = eng.root()->make<CanvasManager>();
    auto* win = GameFinishWindowController::AddTo(eng.root());
    cm->Setup();
    eng.step(1 / 60.f);

    std::vector<PlayerController*> order;
    for (int p = 1; p <= players; ++p) {
        auto* s = eng.root()->make<PlayerController>();
        s->mId = p == place ? pd.PlayerID() : "_BOT_" + std::to_string(p);
        s->matchPosition = p;
        order.push_back(s);
    }
    const int fee = 1000;
    std::vector<double> us;
    us.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        win->ShowWindow(order, players * fee, fee * (players - 2));
        win->playerPosition = place;  // as the rows have found it
        eng.prefs().idle();           // between frames, not timed
        auto t0 = std::chrono::steady_clock::now();
        win->PayOut();
        auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    if (!eng.prefs().persistent()) state.SkipWithError("the store stopped saving");
    report(state, us);
}

void BM_PayoutFourPlayerWin(benchmark::State& state) { payout(state, GameType::FourPlayer, 1, 4); }
BENCHMARK(BM_PayoutFourPlayerWin)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_PayoutTwoPlayerWin(benchmark::State& state) { payout(state, GameType::TwoPlayer, 1, 2); }
BENCHMARK(BM_PayoutTwoPlayerWin)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_PayoutFourPlayerSecond(benchmark::State& state) { payout(state, GameType::FourPlayer, 2, 4); }
BENCHMARK(BM_PayoutFourPlayerSecond)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
