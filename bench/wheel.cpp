// Cost of the fortune wheel: one frame while it spins, drawn by the software
// renderer, and the per-frame timers of the wheel and the free-rewards popup
// when nothing is due.
#include <benchmark/benchmark.h>

#include "app/AppHarness.h"
#include "economy/FortuneWheelManager.h"
#include "economy/FreeRewards.h"
#include "economy/PlayerData.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "table/GameManager.h"

using namespace engine;

namespace {

FortuneWheelManager* openWheel(AppHarness& h) {
    if (!h.untilScene("MenuScene")) return nullptr;
    h.frames(2);
    auto& pd = *GameManager::Instance()->PlayerData;
    pd.Spins(1000000);
    pd.LastFortuneTime(Ticks::ToText(Ticks::Now() + 5 * Ticks::PerHour));
    Events::RequestFortuneWheel.Call();
    h.frames(2);
    return h.engine().sceneRoot()->findAs<FortuneWheelManager>("CanvasManager/FortuneWheelManager");
}

}  // namespace

// range(0): 0 draws whole frames, 1 only what changed (as the window does).
static void BM_WheelFrameWhileSpinning(benchmark::State& state) {
    Log::setStderr(false);
    AppHarness h;
    FortuneWheelManager* wheel = openWheel(h);
    if (!wheel) {
        state.SkipWithError("the wheel did not open");
        return;
    }
    Engine& eng = h.engine();
    eng.setDamageTracking(state.range(0) == 1);
    eng.render();  // pictures uploaded, texts rasterised once
    for (auto _ : state) {
        if (!wheel->spinning) {
            state.PauseTiming();
            h.run(2);  // the reward lands
            wheel->TurnWheelButtonClick();
            eng.step(1.f / 60);
            eng.render();
            state.ResumeTiming();
        }
        eng.step(1.f / 60);
        eng.render();
    }
}
BENCHMARK(BM_WheelFrameWhileSpinning)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(600);

static void BM_TimersWithNothingDue(benchmark::State& state) {
    Log::setStderr(false);
    AppHarness h;
    FortuneWheelManager* wheel = openWheel(h);
    if (!wheel) {
        state.SkipWithError("the wheel did not open");
        return;
    }
    GameManager::Instance()->PlayerData->Spins(0);
    wheel->availableSpins = 0;
    wheel->RefreshButtons();
    Events::RequestFreeRewards.Call();
    h.run(1);
    auto* popup = h.engine().sceneRoot()->findAs<FreeRewards>("CanvasManager/FreeRewards");
    if (!popup || !popup->isShown()) {
        state.SkipWithError("the free rewards did not open");
        return;
    }
    h.tap("CanvasManager/FreeRewards/Panel/Gift/Collect");  // the gift counts down now
    h.run(2);
    for (auto _ : state) {
        wheel->update();
        popup->update();
    }
}
BENCHMARK(BM_TimersWithNothingDue)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
