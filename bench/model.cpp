// Cost of the table's rules alone: one whole four-seat Classic game, the
// legal moves for a roll, and 100,000 games over every mode, seat count and
// mix of computer strengths (none may stall).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>
#include <ctime>

#include "table/BotStrategy.h"
#include "table/RuleSets.h"
#include "table/TableModel.h"

namespace {

// Processor time of the whole process, so time spent waiting for a busy machine isn't counted.
double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_FourSeatClassicGame(benchmark::State& state) {
    uint64_t seed = 1;
    long rolls = 0;
    for (auto _ : state) {
        // A new seed each time averages over different games, while starting from 1 gives every
        // run the same series.
        TableModel m = TableModel::NewGame(GameMode::Classic, 4, seed++);
        const ModelGameResult r = PlayModelGame(m);
        if (!r.ended) state.SkipWithError("a game did not end");
        rolls += r.rolls;
        benchmark::DoNotOptimize(r.order.data());
    }
    state.counters["rolls/game"] = double(rolls) / double(state.iterations());
}
BENCHMARK(BM_FourSeatClassicGame)->Unit(benchmark::kMicrosecond);

// A four-seat Master position in mid-game, with joints on the board.
TableModel midGame() {
    // The fixed seed gives the same position on each run. A turn without candidates is passed, and
    // so is one whose move doesn't earn another roll; the loop stops early if the game ends.
    TableModel m = TableModel::NewGame(GameMode::Master, 4, 11);
    for (int i = 0; i < 400 && !m.over; ++i) {
        m.Roll(m.DrawRoll());
        if (m.candidates.empty()) {
            m.PassTurn();
        } else if (m.Move(m.Choice()).next != TableModel::Next::RollAgain) {
            m.PassTurn();
        }
    }
    return m;
}

void BM_LegalMovesForARoll(benchmark::State& state) {
    const TableModel m = midGame();
    std::array<int, TableModel::kPawns> out{};
    int roll = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.LegalMoves(roll, out));
        benchmark::DoNotOptimize(out.data());
        // Goes round 1 to 6 on an unchanging position, so the time is an average over all six
        // rolls.
        roll = roll == 6 ? 1 : roll + 1;
    }
}
BENCHMARK(BM_LegalMovesForARoll)->Unit(benchmark::kNanosecond);

void BM_HundredThousandGames(benchmark::State& state) {
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        long games = 0, stalled = 0, rolls = 0;
        uint64_t seed = 1;
        // Every mode, every seat count and every way the seats may play
        // (each seat easy, normal or hard), round and round.
        while (games < 100000)
            for (GameMode mode : kRuleSetModes)
                for (int players = 2; players <= 4 && games < 100000; ++players) {
                    int mixes = 1;
                    for (int i = 0; i < players; ++i) mixes *= 3;
                    for (int mix = 0; mix < mixes && games < 100000; ++mix, ++games) {
                        std::vector<BotDifficulty> seats;
                        for (int i = 0, x = mix; i < players; ++i, x /= 3) seats.push_back(BotDifficulty(x % 3));
                        TableModel m = TableModel::NewGame(mode, players, seed++);
                        const ModelGameResult r = BotStrategy::PlayGame(m, seats);
                        stalled += !r.ended;
                        rolls += r.rolls;
                    }
                }
        if (stalled) state.SkipWithError("games stalled");
        state.counters["games"] = double(games);
        state.counters["stalled"] = double(stalled);
        state.counters["rolls/game"] = double(rolls) / double(games);
        state.counters["cpu_s"] = cpuSeconds() - t0;
    }
}
BENCHMARK(BM_HundredThousandGames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
