#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/Audio.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // The helper threads (the music's synthesis, the sound device, picture
    // downloads) allocate little: they share the main heap instead of each
    // keeping an arena of its own whose freed pages stay resident.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = CommandLine::parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "ludo: %s (see ludo --help)\n", error.c_str());
        return 2;
    }
    if (cl->help) {
        std::printf("%s", CommandLine::usage().c_str());
        return 0;
    }
    if (!cl->dataDir.empty() && !CommandLine::prepareDataDir(cl->dataDir, error)) {
        std::fprintf(stderr, "ludo: %s (see ludo --help)\n", error.c_str());
        return 2;
    }
    // The music is made while the window opens: the home screen's first
    // frame does not wait for it. Runs that are never heard skip it.
    std::jthread music;
    if (!cl->headless && cl->screenshot.empty() && cl->simulate == 0)
        music = std::jthread([] {
            if (auto c = engine::clip("music")) c->ensure();
        });
    return GameApp::main(*cl);
}
