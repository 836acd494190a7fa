/*
 * Turns the arguments into settings and passes them to GameApp::main, whose result becomes the
 * exit code; a bad command line or data directory returns 2 first.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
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
    // Help has already returned by now, so asking for it prepares no directory.
    if (!cl->dataDir.empty() && !CommandLine::prepareDataDir(cl->dataDir, error)) {
        std::fprintf(stderr, "ludo: %s (see ludo --help)\n", error.c_str());
        return 2;
    }
    return GameApp::main(*cl);
}
