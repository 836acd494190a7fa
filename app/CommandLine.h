#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "table/BotStrategy.h"
#include "table/RuleSets.h"

// What the game was started with.
struct CommandLine {
    std::string dataDir;          // "" = the user's data directory
    bool seeded = false;
    uint64_t seed = 0;
    bool offline = false;
    bool headless = false;
    bool fastClock = false;       // a --script in the window on a virtual clock, frames as fast as they draw
    std::string screenshot;       // write one frame to this PNG and exit
    float after = 3.0f;           // seconds of game from launch before the screenshot
    float windowScale = 0;        // 0 = fit the screen
    bool help = false;
    std::string script;           // play the steps of this file (ludo --script)
    // Headless simulation of whole games.
    int simulate = 0;
    std::string simMode = kRuleSets[0].shown;
    int simPlayers = 4;
    bool throughScene = false;    // --simulate through the table scene instead of the rules alone
    std::vector<BotDifficulty> simSeats;  // --seats: how each seat plays (empty = every seat Normal)

    // Parses argv. On a bad option returns nullopt and sets `error` to a
    // one-line message naming the option.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
    // Makes sure a data directory named on the command line can be used
    // (creating it); false with a one-line `error` when it is a file or
    // cannot be created.
    static bool prepareDataDir(const std::string& dir, std::string& error);
    // $XDG_DATA_HOME/ludo or ~/.local/share/ludo
    static std::string defaultDataDir();
};
