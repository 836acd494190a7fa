#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Picture.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"
#include "table/RuleSets.h"

// The rules of one rule set on one page: what it takes to win and four
// steps, each a short sentence beside a picture of the board drawn with
// the table's own board, pawns and dice. Tabs turn to the other rule sets.
// Events::RequestHowToPlay(mode, done) opens it; `done` runs when it closes.
// The table opens it once before a player's first game of a rule set and
// starts when it is closed; the store remembers which pages were read.
class HowToPlay : public BasePopup {
public:
    static constexpr int kModes = kRuleSetCount;
    static constexpr int kSteps = 4;

    struct Step {
        std::string text;
        engine::PicturePtr picture;
    };
    // What wins a game of `mode`, and its steps in reading order.
    static std::string Goal(GameMode mode);
    static std::vector<Step> Steps(GameMode mode);

    // Closing the page marks its rule set read (table/RulesRead.h).
    explicit HowToPlay(std::string name = "HowToPlay") : BasePopup(std::move(name)) {}

    GameMode shownMode = GameMode::Classic;
    engine::Text* goalText = nullptr;
    std::array<engine::Button*, kModes> tabs{};
    std::array<engine::Image*, kSteps> pictures{};
    std::array<engine::Text*, kSteps> texts{};
    engine::Button* gotIt = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestHowToPlay(GameMode mode, std::function<void()> done);
    void ShowMode(GameMode mode);
    void OnClose();

    // The page under `parent` (a scene's CanvasManager), hidden until asked for.
    static HowToPlay* Create(engine::Node* parent);

private:
    std::function<void()> done_;
    GameMode askedMode_ = GameMode::Classic;
};
