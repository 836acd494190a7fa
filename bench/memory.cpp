// Memory of the game in its window: at home, then through whole four-seat
// games on automatic play and back home, ten times (LUDO_MEMORY_GAMES=N for
// another count). Prints where the bytes go and where the peak was reached;
// LUDO_MEMORY_TRACE=N also prints every frame of game N off the table, the
// owners at its results and first frame back home, and the process's
// mappings.
// The clock is virtual so the games run at full speed; every frame is drawn
// and shown as in play, 60 a second, with the sound device open and the
// heap set up as the game's own program has them. Needs a display; without
// one it starts itself under xvfb-run. The game's program itself, measured
// from outside, is bench/memory-window.sh; this one tells where the bytes go.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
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
#include "services/Analytics.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"

using namespace engine;

namespace {

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMB(const char* key) {
    // Each line of the status file starts with a key and a colon, so the colon is added before
    // comparing. A key that isn't there, or a file that can't be opened, reads as 0.
    std::ifstream f("/proc/self/status");
    std::string k;
    while (f >> k) {
        if (k == std::string(key) + ":") {
            double kb = 0;
            f >> kb;
            // The kernel gives these figures in kB: 204800 comes back as 200 MB.
            return kb / 1024;
        }
        // Drops the rest of an unwanted line so that the next read starts on a key and not on a
        // value.
        std::getline(f, k);
    }
    return 0;
}
double MB(double bytes) { return bytes / (1024 * 1024); }

// The game traced frame by frame (LUDO_MEMORY_TRACE), 0 for none.
int tracedGame() {
    // Text that isn't a number, or a negative one, ends up as 0. Games are numbered from 1, so 0
    // matches none of them.
    const char* t = std::getenv("LUDO_MEMORY_TRACE");
    return t ? std::max(0, std::atoi(t)) : 0;
}

// The largest holders of picture pixels and of the renderer's textures, by
// picture name (all of them when tracing).
void printOwners(const char* when, const Renderer& r) {
    const size_t top = tracedGame() ? 1000 : 10;
    const auto owners = Picture::owners();
    std::printf("  pictures holding pixels %s (largest first):\n", when);
    for (size_t i = 0; i < owners.size() && i < top; ++i)
        std::printf("    %-18s %3d pictures %7.2f MB\n", owners[i].name.c_str(), owners[i].pictures,
                    MB(double(owners[i].bytes)));
    std::map<std::string, size_t> held;
    r.heldByName(held);
    // Bytes go first in the pair because pairs are ordered by their first member; sorting through
    // reverse iterators then puts the largest at the front.
    std::vector<std::pair<size_t, std::string>> byBytes;
    for (auto& [n, b] : held) byBytes.push_back({b, n});
    std::sort(byBytes.rbegin(), byBytes.rend());
    std::printf("  renderer's textures %s (largest first):\n", when);
    for (size_t i = 0; i < byBytes.size() && i < top; ++i)
        std::printf("    %-18s %7.2f MB\n", byBytes[i].second.c_str(), MB(double(byBytes[i].first)));
}

// The malloc heap: bytes in use, held free inside it, and blocks of their own.
void printHeap() {
    // The mallinfo2 fields are size_t, so totals beyond 2 GB don't wrap as they would in the int
    // fields of mallinfo. Blocks of their own are those malloc maps separately, outside the heap's
    // used and free bytes.
    const struct mallinfo2 mi = mallinfo2();
    std::printf("  heap: %.2f MB in use, %.2f MB free inside it, %.2f MB in %zu blocks of their own\n",
                MB(double(mi.uordblks)), MB(double(mi.fordblks)), MB(double(mi.hblkhd)), size_t(mi.hblks));
}

// Resident megabytes by mapping (the heap, anonymous blocks, each library).
void printMappings() {
    std::ifstream in("/proc/self/smaps");
    std::string line, name;
    std::map<std::string, double> byName;
    while (std::getline(in, line)) {
        // Tells a mapping's header from the fields below it. A header begins with an address
        // range, so a hex digit comes first and a dash stands before the first space. The digit
        // alone wouldn't do: "AnonHugePages:" starts with one too, but has no dash.
        const size_t dash = line.find('-'), space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space && std::isxdigit(uint8_t(line[0]))) {
            // "start-end perms offset dev inode   name"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode;
            fields >> range >> perms >> offset >> dev >> inode;
            // An anonymous mapping has no name: reading one would fail and
            // leave the previous mapping's name in place.
            name.clear();
            // Skips the padding and takes the whole rest of the line, so a path with spaces in it
            // stays in one piece.
            std::getline(fields >> std::ws, name);
            if (name.empty()) name = "[anonymous]";
        } else if (line.rfind("Rss:", 0) == 0) {
            // Added up by name, since one library is usually mapped in several ranges, each with
            // its own Rss line.
            byName[name] += std::atof(line.c_str() + 4) / 1024;
        }
    }
    std::vector<std::pair<double, std::string>> v;
    for (auto& [n, mb] : byName) v.push_back({mb, n});
    std::sort(v.rbegin(), v.rend());
    std::printf("  resident by mapping (largest first):\n");
    for (size_t i = 0; i < v.size() && i < 25; ++i) std::printf("    %7.2f MB %s\n", v[i].first, v[i].second.c_str());
}

bool atHome() { return MainMenu::instance && MainMenu::instance->activeInHierarchy(); }

// Finds a button by the words on it. The text must be active and a direct child of the button; a
// match with another kind of parent is passed over and the search goes on. Gives null when nothing
// fits.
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
    constexpr float kDt = 1.f / 60;
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);  // as the game's main() sets it
#endif
    for (auto _ : state) {
        GameManager::Instance()->resetAllDataOnLogout();
        EngineOptions o;
        o.window = true;
        o.realAudio = true;  // the sounds are made and held as in play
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
        struct Traced {
            std::string prefix;
            int framesBack = 0;
            explicit operator bool() const { return !prefix.empty(); }
        } traced;
        if (const int n = tracedGame()) traced.prefix = "game " + std::to_string(n) + ": ";
        double hwm = 0;
        auto frame = [&] {
            eng.step(kDt);
            eng.render();
            eng.prepareAhead();
            eng.prefs().idle();
            if (traced) {
                if (phase == traced.prefix + "back home" && ++traced.framesBack == 1)
                    printOwners("on the first frame back home", *eng.renderer());
                if (phase.rfind(traced.prefix, 0) == 0 && phase != traced.prefix + "at the table")
                    std::printf("  frame: %-26s RSS %.1f MB, peak %.1f MB, pictures %.2f MB, drawing %.2f MB\n",
                                phase.c_str(), statusMB("VmRSS"), statusMB("VmHWM"), MB(double(Picture::liveBytes())),
                                MB(double(eng.renderer()->heldBytes())));
            }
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
        printHeap();
        if (traced) printMappings();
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
                    // A first game of a rule set opens with its rules: read as a player does.
                    if (Button* read = buttonReading(eng.root(), "GOT IT")) read->invokeClick();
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
            if (g == tracedGame()) {
                printOwners("at the results", *eng.renderer());
                printMappings();
            }
            phase = "game " + std::to_string(g) + ": back home";
            if (!home || !home->invokeClick() || !until(atHome, 30)) {
                state.SkipWithError("the results did not lead home");
                return;
            }
            until([] { return false; }, 5);  // textures no longer shown go
            const double rss = statusMB("VmRSS");
            std::printf("after game %d: RSS %.1f MB (table up to %.1f), pictures %.1f MB, drawing %.1f MB, clips %.1f MB, "
                        "shapes %zu, sounds on record %zu (room for %zu), analytics events on record %zu; "
                        "anonymous %.1f MB, file-backed %.1f MB\n",
                        g, rss, tableMB, MB(double(Picture::liveBytes())), MB(double(eng.renderer()->heldBytes())),
                        MB(double(clipBytes())), ui::cachedShapes(), eng.audio().played().size(),
                        eng.audio().played().capacity(), Analytics::recorded().size(), statusMB("RssAnon"),
                        statusMB("RssFile"));
            printHeap();
            if (std::getenv("LUDO_MEMORY_MAPS")) printMappings();
            if (const char* d = std::getenv("LUDO_MEMORY_DUMP")) {
                std::ifstream in("/proc/self/smaps");
                std::ofstream out(std::string(d) + "/smaps." + std::to_string(g));
                out << in.rdbuf();
                if (FILE* f = std::fopen((std::string(d) + "/malloc." + std::to_string(g)).c_str(), "w")) {
                    malloc_info(0, f);
                    std::fclose(f);
                }
            }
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

// One iteration is the whole run; the 10 arrives as state.range(0), the number of games.
BENCHMARK(BM_MemoryThroughTenGamesInTheWindow)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return bench::runInAWindow(argc, argv); }
