#pragma once
#include "engine/Log.h"

// What rewards and shops below the game services report to them. The game
// services (services/PlayGamesController) fill in the hook when a controller
// is made; until then a report is only logged.
namespace Achievements {

enum class Report {
    DiceCollection,      // value: the dice unlocked so far
    WheelSpin,           // the fortune wheel was spun
    RewardedFreeReward,  // a free reward was paid for with a video
    GemConversion,       // gems were changed into coins in the shop
};

inline void (*hook)(Report report, int value) = nullptr;

inline void Send(Report report, int value = 0) {
    if (hook)
        hook(report, value);
    else
        engine::Log::info("Game services: no controller; an achievement report is not sent");
}

}  // namespace Achievements
