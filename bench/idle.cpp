// CPU of the game in its real window while the player looks at a still
// screen: at home, and at the table while the turn clock waits for the
// player. Read from /proc over a few seconds of the real loop, and of the
// loop that draws every frame in full 60 times a second, in the same run.
// Needs a display; without one the benchmark starts itself under xvfb-run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "BenchSupport.h"
#include "app/GameApp.h"
#include "app/MainMenu.h"
#include "engine/Engine.h"
#include "engine/Window.h"
#include "engine/Log.h"
#include "match/HowToPlay.h"
#include "match/OfflineConfigrationController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"

using namespace engine;

namespace {

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The loop as it was: pump, frame, a whole redraw, about 60 times a second.
bool everyFrameInFull(Engine& eng) {
    const uint32_t t0 = SDL_GetTicks();
    if (!eng.window()->pump(eng.input)) return false;
    eng.frame();
    eng.render();
    eng.prepareAhead();
    eng.prefs().idle();
    const uint32_t spent = SDL_GetTicks() - t0;
    if (spent < 16) SDL_Delay(16 - spent);
    return true;
}

enum class Place { Home, Table };

bool reach(Engine& eng, Place place) {
    auto until = [&](auto pred, double seconds) {
        const double end = wallSeconds() + seconds;
        while (wallSeconds() < end)
            if (!eng.runFrame() || pred()) return pred();
        return pred();
    };
    if (!until([] { return MainMenu::instance && MainMenu::instance->activeInHierarchy(); }, 30)) return false;
    if (place == Place::Home) {
        until([] { return false; }, 2);  // the home screen settles
        return true;
    }
    OfflineConfigrationController setup;
    setup.mGameMode = GameMode::Classic;
    setup.mOpponentType = OpponentType::Computer;
    setup.mPlayerCount = static_cast<PlayerCount>(2);
    setup.Play();
    return until([] { return GameGUIController::Instance && GameManager::Instance()->IsMyTurn; }, 60);
}

void BM_IdleCpuInTheWindow(benchmark::State& state) {
    const Place place = state.range(0) == 0 ? Place::Home : Place::Table;
    const bool tracked = state.range(1) == 1;
    Log::setStderr(false);
    bench::BenchDir dir(std::filesystem::temp_directory_path(), "ludo-idle");
    double share = 0, userShare = 0, systemShare = 0, wakeups = 0;
    long frames = 0;
    double seconds = 3;
    double redrawn = 0;
    for (auto _ : state) {
        GameManager::Instance()->resetAllDataOnLogout();
        EngineOptions o;
        o.window = true;
        o.virtualClock = false;
        o.dataDir = dir.path.string();
        o.seeded = true;
        o.seed = 3;
        Engine eng(o);
        if (!eng.window()) {
            state.SkipWithError("no window could be opened");
            return;
        }
        HowToPlay::MarkAllRead();  // the table measured is not the player's first: no rules page
        GameApp::boot(eng);
        if (!reach(eng, place)) {
            state.SkipWithError("the screen to measure did not come");
            return;
        }
        eng.setDamageTracking(tracked);
        // LUDO_IDLE_SECONDS measures longer (for a profiler, or a busy machine).
        const char* env = std::getenv("LUDO_IDLE_SECONDS");
        const double kSeconds = env && std::atof(env) > 0 ? std::atof(env) : 3;
        seconds = kSeconds;
        const uint64_t f0 = eng.time.frameCount;
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        rusage u0{};
        getrusage(RUSAGE_SELF, &u0);
        // Under valgrind --tool=callgrind --collect-atstart=no, only the
        // measured seconds are counted (a count a busy machine cannot blur).
        CALLGRIND_TOGGLE_COLLECT;
        while (wallSeconds() - w0 < kSeconds) {
            if (!(tracked ? eng.runFrame() : everyFrameInFull(eng))) break;
            redrawn += eng.lastRedrawnPixels();
        }
        CALLGRIND_TOGGLE_COLLECT;
        share = (cpuSeconds() - c0) / (wallSeconds() - w0);
        rusage u1{};
        getrusage(RUSAGE_SELF, &u1);
        const auto secs = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
        const double wall = wallSeconds() - w0;
        userShare = (secs(u1.ru_utime) - secs(u0.ru_utime)) / wall;
        systemShare = (secs(u1.ru_stime) - secs(u0.ru_stime)) / wall;
        wakeups = double(u1.ru_nvcsw - u0.ru_nvcsw) / wall;
        frames = long(eng.time.frameCount - f0);
        state.SetIterationTime(wallSeconds() - w0);
    }
    state.counters["cpu_percent_of_a_core"] = share * 100;
    // Where it goes: our own code and libraries, the kernel, and how often
    // the process gave up the core (each sleep of the loop is one).
    state.counters["user_percent"] = userShare * 100;
    state.counters["system_percent"] = systemShare * 100;
    state.counters["sleeps_per_s"] = wakeups;
    state.counters["frames_per_s"] = double(frames) / seconds;
    state.counters["px_per_frame"] = frames ? redrawn / double(frames) : 0;
    state.SetLabel(std::string(place == Place::Home ? "home" : "table, the player's turn") +
                   (tracked ? ", draws what changed" : ", every frame in full"));
    GameManager::Instance()->resetAllDataOnLogout();
}

}  // namespace

BENCHMARK(BM_IdleCpuInTheWindow)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"table", "tracked"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return bench::runInAWindow(argc, argv); }
