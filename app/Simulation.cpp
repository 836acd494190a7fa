#include <cstdio>

#include "app/Scenes.h"

namespace Scenes {

int RunSimulation(const CommandLine&) {
    std::fprintf(stderr, "ludo: the simulation needs the game table\n");
    return 1;
}

}  // namespace Scenes
