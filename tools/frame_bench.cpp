// Times the game's frames - the frame's work and its drawing, with the
// window's damage tracking - while the computer plays both seats of a game,
// and prints the median, mean and 95th percentile. Built for the desktop and
// for WebAssembly (run under Node), so the two can be set side by side
// (web/figures.js). Not a test: the numbers depend on the machine.
// DENSITY draws the frames at that many device pixels per logical pixel
// (a phone's screen); SHOT saves the last frame as a PNG.
//   frame_bench [SECONDS-AT-THE-TABLE [whole|tracked [DENSITY [SHOT]]]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <sstream>
#include <vector>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Time.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    // "whole": every frame drawn whole (the worst case); else only what changed.
    const bool damage = !(argc > 2 && std::string(argv[2]) == "whole");
    engine::EngineOptions o;
    o.window = false;
    o.virtualClock = true;
    o.seeded = true;
    o.seed = 7;
    engine::Engine eng(o);
    const float density = argc > 3 ? float(std::atof(argv[3])) : 1.f;
    if (!eng.setDensity(density)) {
        std::cerr << "frame_bench: no frames at density " << argv[3] << "\n";
        return 2;
    }
    eng.setDamageTracking(damage);
    engine::WallClock::pin(true);
    GameApp::boot(eng);
    std::vector<double> ms;
    bool timing = false;
    auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        eng.step(1.f / 60);
        engine::WallClock::advance(1.f / 60);
        eng.render();
        eng.prepareAhead();
        if (timing) ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        return !eng.quitRequested();
    };
    std::ostringstream quiet;
    ScriptRunner runner(eng, frame, quiet);
    Script setup, table;
    std::string error;
    Script::parse("until \"VS COMPUTER\" 30\ntap VS COMPUTER\nuntil PLAY 10\ntap 2 Players\ntap PLAY\nautoplay on\nwait 2\n",
                          "setup", setup, error);
    if (runner.run(setup) != 0) {
        std::cerr << "frame_bench: the game did not reach its table\n" << quiet.str();
        return 1;
    }
    timing = true;
    Script::parse("wait " + std::to_string(seconds) + "\n", "table", table, error);
    runner.run(table);
    std::sort(ms.begin(), ms.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(std::max<size_t>(1, ms.size()));
    // A tenth of a microsecond: frames that draw only what changed take a few.
    std::printf("frames %zu median %.4f ms mean %.4f ms p95 %.4f ms\n", ms.size(), ms[ms.size() / 2], mean,
                ms[ms.size() * 95 / 100]);
    std::printf("density %g frame %dx%d renderer holds %.1f MB\n", double(density), eng.renderer()->frameWidth(),
                eng.renderer()->frameHeight(), double(eng.renderer()->heldBytes()) / (1024 * 1024));
    if (argc > 4 && !eng.renderer()->savePNG(argv[4])) return 1;
    return 0;
}
