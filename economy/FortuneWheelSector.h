#pragma once
#include <functional>
#include <string>

namespace engine {
class Text;
}

// One sector of the fortune wheel, in wheel order. The configuration gives
// what it shows, its weight and what it pays; the wheel screen binds the
// label and the reward action when it builds the sector.
struct FortuneWheelSector {
    enum class Reward { Coins, Gems };

    engine::Text* ValueTextObject = nullptr;  // where the value is written, if anywhere
    std::string RewardValue = "100";          // the value shown on the sector
    int Probability = 100;                    // weight, 0-100
    Reward kind = Reward::Coins;
    int amount = 100;                         // coins or gems paid
    std::function<void()> RewardCallback;     // pays the sector
};
