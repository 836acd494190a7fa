#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/GameMode.h"
#include "table/BotStrategy.h"

namespace engine {
class Engine;
}

// What one headless game came to.
struct SimulatedGame {
    uint64_t seed = 0;
    bool ended = false;
    std::string why;                 // when it did not end
    std::vector<std::string> order;  // seat ids, first place first
    int rolls = 0;
    std::array<int, 6> faces{};      // rolls of 1..6
    int captures = 0;
    int moves = 0;
    double seconds = 0;              // game time from the table opening to the results (scene only)
    // Where the computer seats' turns go (scene only), game seconds summed
    // over their turns: from the turn's start to the dice's throw, the
    // throw, from the dice at rest to the first step, the walk, and from
    // the last step to the next seat's turn. A six's second roll counts in
    // the same turn.
    struct TurnPhases {
        int turns = 0;
        double beforeRoll = 0, roll = 0, beforeMove = 0, walk = 0, after = 0;
        double total() const { return beforeRoll + roll + beforeMove + walk + after; }
    } computerTurns;
    std::vector<int> journal;        // every roll and chosen pawn (TableJournal codes)
};

namespace Scenes {
// Plays one offline game through the real table on `eng` (virtual clock, the
// game's scenes registered): the setup popup's Play, the GameScene, the
// local seat on automatic play. Frames of 1/fps seconds. Seat i plays
// `seats[i]` (every seat Normal when empty).
SimulatedGame SimulateGame(engine::Engine& eng, GameMode mode, int players, uint64_t seed, float fps = 30,
                           const std::vector<BotDifficulty>& seats = {});
// The same game on the rules alone: no scene, no clock; the same seed gives
// the same rolls, choices and final order as SimulateGame.
SimulatedGame SimulateModelGame(GameMode mode, int players, uint64_t seed, const std::vector<BotDifficulty>& seats = {});
}  // namespace Scenes
