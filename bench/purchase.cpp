// A purchase as the player's tap pays for it: the balance checked, the price
// taken and what it buys granted, in one commit of the real SQLite store in
// a temporary directory (PlayerData::Pay). Target: median under 50 us. Each
// purchase is timed on its own; median, p99 and max are reported as
// counters. idle() runs between purchases outside the timed part, as the
// engine runs it between frames.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/ProfileOnDisk.h"

#include <chrono>
#include <vector>

#include "economy/PlayerData.h"
#include "engine/Prefs.h"

namespace {

template <class Buy>
void purchases(benchmark::State& state, Buy buy) {
    bench::ProfileOnDisk disk(state, "ludo-purchase");
    if (!disk.ok) return;
    PlayerData& pd = *disk.pd;
    std::vector<double> us;
    us.reserve(std::size_t(state.max_iterations));
    long long n = 0;
    for (auto _ : state) {
        ++n;
        pd.Gems(1000000);  // never short: every purchase happens (not timed)
        pd.Coins(0);
        auto t0 = std::chrono::steady_clock::now();
        const bool bought = buy(pd, n);
        auto t1 = std::chrono::steady_clock::now();
        if (!bought) {
            state.SkipWithError("a purchase did not happen");
            return;
        }
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        if (n % 16 == 0) disk.eng.prefs().idle();
    }
    bench::report(state, us);
}

// Gems to coins, as the shop converts them.
void BM_PurchaseGemsToCoins(benchmark::State& state) {
    purchases(state, [](PlayerData& pd, long long) {
        return pd.Pay(PlayerData::Currency::Gems, 150, [&] { pd.AddCoins(20000); });
    });
}
BENCHMARK(BM_PurchaseGemsToCoins)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

// A frame: the price, the unlocked list and the frame put in use.
void BM_PurchaseFrame(benchmark::State& state) {
    purchases(state, [](PlayerData& pd, long long n) {
        return pd.Pay(PlayerData::Currency::Gems, 10, [&] {
            auto list = pd.AvatarFramesList();
            if (!list.empty()) list[size_t(n) % list.size()].isLocked = n % 2 == 0;
            pd.AvatarFrameIndex(0);
            pd.AvatarFramesList(std::move(list));
        });
    });
}
BENCHMARK(BM_PurchaseFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
