#pragma once
#include <optional>
#include <string>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Picture.h"
#include "engine/Slider.h"
#include "engine/Text.h"

class Config;
class DiceInfo;
class PawnInfo;

// What a profile screen shows of one player.
struct ProfileValues {
    std::string name, id, country;
    int level = 1, xp = 0;
    int levelRequirement = 0;  // 0: the level rule; else a fixed requirement
    engine::PicturePtr avatar, frame;  // avatar: used when builtInAvatar is negative
    int builtInAvatar = -2;             // catalogue avatar to show, looked up by Config::GetAvatar
    bool playerFlag = true;             // look it up as the local player's (social picture for 0)
    int dice = 0, pawn = 0;
    int gamesPlayed = 0, twoPlayerWins = 0, fourPlayerWins = 0, totalWins = 0, totalEarnings = 0;
};

// The display fields the profile popup, the opponent popup and the short
// card share, and how they are filled.
struct ProfileDisplay {
    engine::Text* userNameText = nullptr;
    engine::Text* userIdText = nullptr;
    engine::Text* userRankText = nullptr;
    engine::Text* userLevelText = nullptr;
    engine::Slider* userLevelProgress = nullptr;
    engine::Text* userLevelProgressText = nullptr;
    engine::Image* userDpImg = nullptr;
    engine::Image* userDpFrameImg = nullptr;
    engine::Image* userCountryFlag = nullptr;
    DiceInfo* userDiceInfo = nullptr;
    PawnInfo* userPawnInfo = nullptr;
    engine::Text* userTotalWinningsText = nullptr;
    engine::Text* userGamesWonText = nullptr;
    engine::Text* userWinRateText = nullptr;
    engine::Text* user2PlayerWinsText = nullptr;
    engine::Text* user4PlayerWinsText = nullptr;
    engine::Text* userWorldRankingsText = nullptr;
    engine::Text* userCountryRankingsText = nullptr;

    int gamesPlayed = 0, twoPlayerWins = 0, fourPlayerWins = 0, totalGameWins = 0, winRate = 0;

    void Fill(const ProfileValues& v, const Config& config);
    // The local player's values as the profile holds them.
    static ProfileValues LocalPlayer();

    // Builds the identity block (picture, name, id, rank, level, bar, flag)
    // centred at `y` of `panel`, `width` wide.
    void BuildIdentity(engine::Node* panel, float y, float width);
    // Builds the dice and pawn panels from `y` down and the statistics rows
    // from `y + rowsFrom`.
    void BuildStats(engine::Node* panel, float y, float width, float rowGap, float rowsFrom);
};
