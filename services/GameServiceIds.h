#pragma once
#include <string>
#include <string_view>
#include <vector>

// The game's achievements and leaderboards: for every role the game reports
// (the names below, as the reporting code spells them) the id on the
// game-services platform, and the title and description the screens show.
// The ids are settings: Table() may be changed before the first report.
class GameServiceIds {
public:
    enum class Kind { Leaderboard, Achievement, Incremental };

    struct Entry {
        std::string role;
        std::string id;
        Kind kind = Kind::Achievement;
        std::string title;
        std::string description;
    };

    // Roles.
    static constexpr const char* kWinnings = "winnings";
    static constexpr const char* kPrize50 = "prize-50";
    static constexpr const char* kPrize1000 = "prize-1000";
    static constexpr const char* kPrize2000 = "prize-2000";
    static constexpr const char* kPrize500 = "prize-500";
    static constexpr const char* kFirstWin = "first win";
    static constexpr const char* kTwoPlayerWin = "two-player win";
    static constexpr const char* kFourPlayerWin = "four-player win";
    static constexpr const char* kWins5 = "wins-5";
    static constexpr const char* kWins10 = "wins-10";
    static constexpr const char* kWins30 = "wins-30";
    static constexpr const char* kWins50 = "wins-50";
    static constexpr const char* kWins80 = "wins-80";
    static constexpr const char* kDiceCollection = "dice collection";
    static constexpr const char* kWheelSpin = "wheel spin";
    static constexpr const char* kRewardedFreeReward = "rewarded free reward";
    static constexpr const char* kGemConversion = "gem conversion";
    static constexpr const char* kSixes = "sixes";
    static constexpr const char* kFirstCapture = "first capture";
    static constexpr const char* kCaptures = "captures";

    // Every role, in the order the screens list them.
    static std::vector<Entry>& Table();
    static const Entry* ForRole(std::string_view role);
    static const Entry* ForId(std::string_view id);
    // The id of a role; "" for a role the game does not know.
    static std::string Id(std::string_view role);
    static std::vector<const Entry*> Achievements();
    static std::vector<const Entry*> Leaderboards();
};
