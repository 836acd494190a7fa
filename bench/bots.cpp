// Cost of the computer seats' choice: one Hard choice in a four-seat
// mid-game position with three or four candidates, and one whole four-seat
// game with a Hard seat against three Normal seats.
#include <benchmark/benchmark.h>

#include <vector>

#include "table/BotStrategy.h"
#include "table/TableModel.h"

namespace {

// A four-seat Classic position in mid-game where the current seat has a
// real choice of at least three pawns.
TableModel choicePosition() {
    TableModel m = TableModel::NewGame(GameMode::Classic, 4, 21);
    for (int i = 0; i < 2000 && !m.over; ++i) {
        m.Roll(m.DrawRoll());
        if (i > 150 && m.candidates.size() >= 3) return m;
        if (m.candidates.empty()) {
            m.PassTurn();
        } else if (m.Move(m.Choice()).next != TableModel::Next::RollAgain) {
            m.PassTurn();
        }
    }
    return m;
}

void BM_HardChoice(benchmark::State& state) {
    TableModel m = choicePosition();
    if (m.candidates.size() < 3) {
        state.SkipWithError("no position with a choice");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(BotStrategy::Choose(m, BotDifficulty::Hard));
    state.counters["candidates"] = double(m.candidates.size());
}
BENCHMARK(BM_HardChoice)->Unit(benchmark::kMicrosecond);

void BM_HardSeatGame(benchmark::State& state) {
    const std::vector<BotDifficulty> seats = {BotDifficulty::Hard, BotDifficulty::Normal, BotDifficulty::Normal,
                                              BotDifficulty::Normal};
    uint64_t seed = 1;
    for (auto _ : state) {
        TableModel m = TableModel::NewGame(GameMode::Classic, 4, seed++);
        const ModelGameResult r = BotStrategy::PlayGame(m, seats);
        if (!r.ended) state.SkipWithError("a game did not end");
        benchmark::DoNotOptimize(r.order.data());
    }
}
BENCHMARK(BM_HardSeatGame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
