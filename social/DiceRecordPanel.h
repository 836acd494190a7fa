#pragma once
#include <array>
#include <string>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

struct DiceRecord;

// The profile's "Dice" page: how often each face came up over every roll the
// player made, the share of sixes and the longest run without a six, each
// beside what fair dice give, so the player can see the dice are not rigged.
class DiceRecordPanel : public engine::Node {
public:
    static constexpr float kChartHeight = 200;

    DiceRecordPanel() : engine::Node("DiceRecordPanel") {}

    engine::Text* rollsText = nullptr;  // under the title
    std::array<engine::Image*, 6> bars{};
    std::array<engine::Text*, 6> counts{};
    std::array<engine::Text*, 6> shares{};
    engine::Node* fairLine = nullptr;  // the share every face has with fair dice
    engine::Text* totalText = nullptr;
    engine::Text* sixesText = nullptr;
    engine::Text* longestText = nullptr;
    engine::Text* sinceSixText = nullptr;

    void Show(const DiceRecord& record);

    // The page, `width` wide, centred on `parent`.
    static DiceRecordPanel* Create(engine::Node* parent, float width);

    // A count with thousands grouped: "7", "2,317".
    static std::string Count(long long n);
    // "16.7%": a share 0..1 as a percentage with one decimal.
    static std::string Percent(double share);
};
