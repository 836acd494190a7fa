/*
 * Holds the table that ties each role the game reports to a platform id, a kind and the texts
 * shown to the player. The table is built from defaults() on first use and shared by all lookups,
 * which scan it from the front. Lookups hand out pointers into that shared table, so adding or
 * removing entries can leave earlier results dangling.
 */
#include "services/GameServiceIds.h"

namespace {

using K = GameServiceIds::Kind;

// The order of the rows is kept by the lists made from them. Roles and ids should each stay
// unique, since a lookup stops at the first match and a duplicate further down would not be found.
std::vector<GameServiceIds::Entry> defaults() {
    using G = GameServiceIds;
    return {
        {G::kWinnings, "lb_winnings", K::Leaderboard, "Winnings", "The biggest prize won at a table"},
        {G::kFirstWin, "ach_first_win", K::Achievement, "First Victory", "Win your first game"},
        {G::kTwoPlayerWin, "ach_two_player_win", K::Achievement, "Duel Master", "Win a two-player game"},
        {G::kFourPlayerWin, "ach_four_player_win", K::Achievement, "King of the Table", "Win a four-player game"},
        {G::kWins5, "ach_wins_5", K::Incremental, "Rising Star", "Win 5 games"},
        {G::kWins10, "ach_wins_10", K::Incremental, "Seasoned Player", "Win 10 games"},
        {G::kWins30, "ach_wins_30", K::Incremental, "Veteran", "Win 30 games"},
        {G::kWins50, "ach_wins_50", K::Incremental, "Champion", "Win 50 games"},
        {G::kWins80, "ach_wins_80", K::Incremental, "Ludo Legend", "Win 80 games"},
        {G::kPrize500, "ach_prize_500", K::Incremental, "Coin Collector", "Win prizes in steps of 500 coins"},
        {G::kPrize1000, "ach_prize_1000", K::Incremental, "Prize Hunter", "Win prizes of 1,000 coins and more"},
        {G::kPrize2000, "ach_prize_2000", K::Incremental, "Treasure Seeker", "Win prizes of 2,000 coins and more"},
        {G::kPrize50, "ach_prize_5000", K::Incremental, "High Roller", "Win a prize of 5,000 coins"},
        {G::kFirstCapture, "ach_first_capture", K::Achievement, "First Capture", "Send an opponent's pawn home"},
        {G::kCaptures, "ach_captures", K::Incremental, "Pawn Hunter", "Capture 10 pawns"},
        {G::kSixes, "ach_sixes", K::Incremental, "Lucky Sixes", "Roll two sixes in a row"},
        {G::kDiceCollection, "ach_dice_collection", K::Incremental, "Dice Collector", "Collect all 21 dice designs"},
        {G::kWheelSpin, "ach_wheel_spin", K::Achievement, "Lucky Spin", "Turn the fortune wheel"},
        {G::kRewardedFreeReward, "ach_free_reward", K::Achievement, "Reward Seeker",
         "Collect a free reward by watching a video"},
        {G::kGemConversion, "ach_gem_conversion", K::Achievement, "Money Changer", "Convert gems to coins in the shop"},
    };
}

}  // namespace

// Returns the live table, not a copy: a change made through the reference is seen by the next
// lookup. GameServices builds its storage keys from these ids, so an id changed after a report no
// longer leads to the progress saved under the old one.
std::vector<GameServiceIds::Entry>& GameServiceIds::Table() {
    static std::vector<Entry> table = defaults();
    return table;
}

// The match is exact, including case and spaces: "wins-5" finds the row with id "ach_wins_5",
// while "Wins-5" gives null.
const GameServiceIds::Entry* GameServiceIds::ForRole(std::string_view role) {
    for (const Entry& e : Table())
        if (e.role == role) return &e;
    return nullptr;
}

const GameServiceIds::Entry* GameServiceIds::ForId(std::string_view id) {
    for (const Entry& e : Table())
        if (e.id == id) return &e;
    return nullptr;
}

std::string GameServiceIds::Id(std::string_view role) {
    const Entry* e = ForRole(role);
    return e ? e->id : std::string();
}

// Anything that is not a leaderboard counts here, so plain and incremental achievements come in
// one list, in table order. The caller owns the vector but not the entries.
std::vector<const GameServiceIds::Entry*> GameServiceIds::Achievements() {
    std::vector<const Entry*> out;
    for (const Entry& e : Table())
        if (e.kind != Kind::Leaderboard) out.push_back(&e);
    return out;
}

std::vector<const GameServiceIds::Entry*> GameServiceIds::Leaderboards() {
    std::vector<const Entry*> out;
    for (const Entry& e : Table())
        if (e.kind == Kind::Leaderboard) out.push_back(&e);
    return out;
}
