// The collection and the chest hand against the real SQLite store in a
// temporary directory.
//
// BM_DesignTabBuild: the dice tab of 21 cards built from scratch (six cards
// a frame); each iteration is one whole build, and its worst frame is the
// iteration's time. Target: no frame above 4 ms. BM_DesignTabBuildRendered
// counts each frame's drawing in as well.
//
// BM_CardGrant: one dice-card grant as a chest hand makes it: the journal
// entry, then the pieces added and the owned list stored. Target: 0.2 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "economy/Cards.h"
#include "economy/EquipmentsController.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "table/GameManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Store {
    bench::BenchDir dir{fs::temp_directory_path(), "ludo-cards"};
    engine::Engine eng;
    PlayerData* pd = nullptr;
    Store() {
        eng.replacePrefs(engine::openSqlitePrefs((dir.path / "prefs.db").string()));
        StaticDataController::Load();
        GameManager::Instance()->resetAllDataOnLogout();
        pd = GameManager::Instance()->PlayerData.get();
        pd->InitialUserData();
        // A collection half assembled, so cards show every state.
        auto& dice = pd->DicesList();
        for (size_t i = 0; i < dice.size(); ++i) dice[i].mPiecesCount = int(i % 3) * dice[i].mPieces / 2;
        pd->UpdateDice();
    }
};

// `rendered`: each frame also draws itself with the software renderer, so
// the labels of the new cards are rasterised in the frame that shows them.
void tabBuild(benchmark::State& state, bool rendered) {
    Store s;
    auto* cm = s.eng.root()->make<CanvasManager>();
    auto* screen = cm->make<EquipmentsController>();
    cm->Setup();
    s.eng.step(1 / 60.f);
    // The menu draws the card pictures ahead, one a frame; its worst frame counts too.
    EquipmentsController::WarmCardArt(screen, 0);
    const size_t steps = CardArtSteps().size();
    double warmMax = 0;
    for (size_t i = 0; i < steps + 2; ++i) {
        const auto t0 = Clock::now();
        s.eng.step(1 / 60.f);
        warmMax = std::max(warmMax, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["warm_frame_max_us"] = warmMax * 1e6;
    EquipmentTab* tab = screen->mViews[0];
    std::vector<double> worst;
    size_t cards = 0;
    for (auto _ : state) {
        s.eng.prefs().idle();
        double frameMax = 0;
        Events::RequestEquipments.Call(0, false);
        do {
            const auto t0 = Clock::now();
            s.eng.step(1 / 60.f);
            if (rendered) s.eng.render();
            frameMax = std::max(frameMax, std::chrono::duration<double>(Clock::now() - t0).count());
        } while (tab->building());
        cards = tab->mCards.size();
        state.SetIterationTime(frameMax);
        worst.push_back(frameMax * 1e6);
    }
    state.counters["cards"] = double(cards);
    bench::report(state, worst);
}
void BM_DesignTabBuild(benchmark::State& state) { tabBuild(state, false); }
BENCHMARK(BM_DesignTabBuild)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
void BM_DesignTabBuildRendered(benchmark::State& state) { tabBuild(state, true); }
BENCHMARK(BM_DesignTabBuildRendered)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_CardGrant(benchmark::State& state) {
    Store s;
    if (!s.eng.prefs().persistent()) {
        state.SkipWithError("the store is not persistent");
        return;
    }
    auto* card = s.eng.root()->make<DiceCard>();
    const std::string journal(420, 'j');  // the size of a five-card hand's journal
    card->onGrant = [&](const CardGrant&) { s.eng.prefs().SetString("CHEST_OPENING", journal); };
    std::vector<double> us;
    int design = 0;
    for (auto _ : state) {
        s.eng.prefs().idle();
        auto& dice = s.pd->DicesList();
        const Dice& d = dice[size_t(design++ % int(dice.size()))];
        const auto t0 = Clock::now();
        card->OnUpdate(d, 5);
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        us.push_back(t * 1e6);
    }
    bench::report(state, us);
}
BENCHMARK(BM_CardGrant)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
