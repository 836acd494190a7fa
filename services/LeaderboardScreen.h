#pragma once
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "services/ServiceScreen.h"

// The game services' leaderboard screen: a full-screen popup over every
// scene with a card per leaderboard (the winnings board) showing the
// player's avatar, name and best score, or "No score yet". It goes away with
// its close buttons or the back key.
class LeaderboardScreen : public ServiceScreen {
public:
    static inline LeaderboardScreen* current = nullptr;
    // Opens the screen on top of everything; an open one is refreshed and
    // brought to the front instead.
    static LeaderboardScreen* Open();

    LeaderboardScreen();
    ~LeaderboardScreen() override;

    struct Row {
        std::string id;
        engine::Image* node = nullptr;
        engine::Image* avatar = nullptr;
        engine::Image* frame = nullptr;   // the player's avatar frame, over the avatar
        engine::Text* rank = nullptr;
        engine::Text* name = nullptr;
        engine::Text* score = nullptr;
    };

    engine::Button* okButton = nullptr;
    std::vector<Row> rows;

    // Reads the best scores and the player's name and avatar again.
    void Refresh() override;

    void onDestroy() override;
};
