// Memory of the game in its window: at home, then through whole four-seat
// games on automatic play and back home, ten times (LUDO_MEMORY_GAMES=N for
// another count). Prints where the bytes go and where the peak was reached.
// The clock is virtual so the games run at full speed; every frame is drawn
// and shown as in play. Needs a display; without one it starts itself
// under xvfb-run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/GameApp.h"
#include "app/MainMenu.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/UiShapes.h"
#include "match/OfflineConfigrationController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"

using namespace engine;

namespace {

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMB(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string k;
    while (f >> k) {
        if (k == std::string(key) + ":") {
            double kb = 0;
            f >> kb;
            return kb / 1024;
        }
        std::getline(f, k);
    }
    return 0;
}
double MB(double bytes) { return bytes / (1024 * 1024); }

// The largest holders of picture pixels and of the renderer's textures, by
// picture name.
void printOwners(const char* when, const Renderer& r) {
    const auto owners = Picture::owners();
    std::printf("  pictures holding pixels %s (largest first):\n", when);
    for (size_t i = 0; i < owners.size() && i < 10; ++i)
        std::printf("    %-18s %3d pictures %7.2f MB\n", owners[i].name.c_str(), owners[i].pictures,
                    MB(double(owners[i].bytes)));
    std::map<std::string, size_t> held;
    r.heldByName(held);
    std::vector<std::pair<size_t, std::string>> byBytes;
    for (auto& [n, b] : held) byBytes.push_back({b, n});
    std::sort(byBytes.rbegin(), byBytes.rend());
    std::printf("  renderer's textures %s (largest first):\n", when);
    for (size_t i = 0; i < byBytes.size() && i < 10; ++i)
        std::printf("    %-18s %7.2f MB\n", byBytes[i].second.c_str(), MB(double(byBytes[i].first)));
}

bool atHome() { return MainMenu::instance && MainMenu::instance->activeInHierarchy(); }

Button* buttonReading(Node* root, const std::string& label) {
    std::vector<Text*> texts;
    root->collect(texts, false);
    for (Text* t : texts)
        if (t->text == label && t->activeInHierarchy())
            if (auto* b = dynamic_cast<Button*>(t->parent())) return b;
    return nullptr;
}

void BM_MemoryThroughTenGamesInTheWindow(benchmark::State& state) {
    Log::setStderr(false);
    bench::BenchDir dir(std::filesystem::temp_directory_path(), "ludo-mem");
    constexpr float kDt = 1.f / 30;
    for (auto _ : state) {
        GameManager::Instance()->resetAllDataOnLogout();
        EngineOptions o;
        o.window = true;
        o.virtualClock = true;
        o.dataDir = dir.path.string();
        o.seeded = true;
        o.seed = 5;
        Engine eng(o);
        if (!eng.window()) {
            state.SkipWithError("no window could be opened");
            return;
        }
        eng.setDamageTracking(true);
        // Where the peak was reached: the step of the run whose frames last
        // raised the high-water mark.
        std::string phase = "start", peakPhase = "start";
        double hwm = 0;
        auto frame = [&] {
            eng.step(kDt);
            eng.render();
            eng.prefs().idle();
            if (const double h = statusMB("VmHWM"); h > hwm + 0.05) {
                hwm = h;
                peakPhase = phase;
            }
        };
        auto until = [&](auto pred, float seconds) {
            for (int i = 0; i < int(seconds / kDt) && !pred(); ++i) frame();
            return pred();
        };
        GameApp::boot(eng);
        if (!until(atHome, 60)) {
            state.SkipWithError("home did not come");
            return;
        }
        phase = "home";
        until([] { return false; }, 5);
        state.counters["home_MB"] = statusMB("VmRSS");
        std::printf("home: RSS %.1f MB, pictures %.1f MB, drawing %.1f MB, clips %.1f MB\n", statusMB("VmRSS"),
                    MB(double(Picture::liveBytes())), MB(double(eng.renderer()->heldBytes())), MB(double(clipBytes())));
        printOwners("at home", *eng.renderer());
        int games = int(state.range(0));
        if (const char* n = std::getenv("LUDO_MEMORY_GAMES")) games = std::clamp(std::atoi(n), 1, 100);
        for (int g = 1; g <= games; ++g) {
            OfflineConfigrationController setup;
            setup.mGameMode = GameMode::Classic;
            setup.mOpponentType = OpponentType::Computer;
            setup.mPlayerCount = static_cast<PlayerCount>(4);
            phase = "game " + std::to_string(g) + ": the table opening";
            setup.Play();
            if (!until([] { return GameGUIController::Instance != nullptr; }, 10)) {
                state.SkipWithError("the table did not open");
                return;
            }
            double tableMB = 0;
            phase = "game " + std::to_string(g) + ": at the table";
            const bool over = until(
                [&] {
                    tableMB = std::max(tableMB, statusMB("VmRSS"));
                    auto* t = GameGUIController::Instance;
                    if (t) t->mAutoPlay = true;
                    return t && t->resultsOpened;
                },
                4 * 3600);
            if (!over) {
                state.SkipWithError("the game did not end");
                return;
            }
            phase = "game " + std::to_string(g) + ": the results";
            until([] { return false; }, 3);  // the results settle
            Button* home = nullptr;
            until([&] { return (home = buttonReading(eng.root(), "HOME")) != nullptr; }, 10);
            phase = "game " + std::to_string(g) + ": back home";
            if (!home || !home->invokeClick() || !until(atHome, 30)) {
                state.SkipWithError("the results did not lead home");
                return;
            }
            until([] { return false; }, 5);  // textures no longer shown go
            const double rss = statusMB("VmRSS");
            std::printf("after game %d: RSS %.1f MB (table up to %.1f), pictures %.1f MB, drawing %.1f MB, clips %.1f MB, "
                        "shapes %zu\n",
                        g, rss, tableMB, MB(double(Picture::liveBytes())), MB(double(eng.renderer()->heldBytes())),
                        MB(double(clipBytes())), ui::cachedShapes());
            if (g == 1 || g == games) printOwners("back home", *eng.renderer());
            std::fflush(stdout);
            if (g == 1) state.counters["after_1_game_MB"] = rss;
            state.counters["after_last_game_MB"] = rss;
        }
        state.counters["peak_MB"] = statusMB("VmHWM");
        std::printf("peak: %.1f MB RSS, reached in %s\n", statusMB("VmHWM"), peakPhase.c_str());
    }
    GameManager::Instance()->resetAllDataOnLogout();
}

}  // namespace

BENCHMARK(BM_MemoryThroughTenGamesInTheWindow)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    // The window needs a display: a virtual one when there is none.
    if (!std::getenv("DISPLAY") && !std::getenv("LUDO_BENCH_UNDER_XVFB")) {
        setenv("LUDO_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "no display and no xvfb-run: %s\n", std::strerror(errno));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
