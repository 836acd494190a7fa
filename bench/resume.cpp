// What keeping a game in progress costs at every turn: the kept value of a
// four-seat Master game is built, checked as the next launch will read it,
// and written to the preference store as one durable set. Each turn is timed
// on its own (median, p99, max); idle() runs between turns outside the
// timed part, as the engine calls it between frames. The store lives in the
// build directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Prefs.h"
#include "table/SavedGame.h"

namespace {

namespace fs = std::filesystem;

SavedGame midGame() {
    SavedGame g;
    g.table = TableModel::NewGame(GameMode::Master, 4, 11, 2);
    for (int rolls = 0; rolls < 300 || g.table.sixes; ++rolls) {
        const auto out = g.table.Roll(g.table.DrawRoll());
        if (out.thirdSix || g.table.candidates.empty()) {
            g.table.PassTurn();
            continue;
        }
        if (g.table.Move(g.table.Choice()).next != TableModel::Next::RollAgain) g.table.PassTurn();
    }
    g.table.roll = 0;
    g.table.candidates.clear();
    g.setup.mode = GameMode::Master;
    g.setup.players = 4;
    g.setup.rotation = 2;
    g.setup.fee = 5000;
    for (int k = 1; k < 4; ++k)
        g.setup.opponents.push_back({"_BOT_" + std::to_string(k), {{"PLAYER_NAME", "Guest_123456"},
                                                                    {"AVATAR_INDEX", "3"},
                                                                    {"AVATAR_FRAME_INDEX", "1"},
                                                                    {"PLAYER_LEVEL", "7"},
                                                                    {"PLAYER_DICE", "2"},
                                                                    {"PLAYER_PAWN", "1"}}});
    for (int k = 0; k < 40; ++k) g.setup.botDelays.push_back(2.f + 0.05f * float(k));
    return g;
}

void BM_KeepTheGameAtATurn(benchmark::State& state) {
    bench::BenchDir dir(fs::path(LUDO_BUILD_DIR), "resume-bench");
    auto prefs = engine::openSqlitePrefs((dir.path / "prefs.db").string());
    if (!prefs->persistent()) {
        state.SkipWithError("the store is not persistent");
        return;
    }
    SavedGame g = midGame();
    std::vector<double> us;
    size_t bytes = 0;
    for (auto _ : state) {
        g.turn += 1;
        const auto t0 = std::chrono::steady_clock::now();
        const auto value = g.ToJson();
        SavedGame::FromJson(value);
        const std::string text = value.dump();
        prefs->SetString(SavedGame::kKey, text);
        prefs->Save();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        bytes = text.size();
        state.PauseTiming();
        prefs->idle();
        state.ResumeTiming();
    }
    prefs->waitIdle();
    bench::report(state, us);
    state.counters["value_bytes"] = double(bytes);
}
BENCHMARK(BM_KeepTheGameAtATurn)->Iterations(3000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
