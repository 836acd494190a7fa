#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "framework/GameMode.h"

// The rule sets of the game, one row each: what a rule set is called where it
// is chosen, what wins it, and the rules that set it apart. Every screen and
// rule that differs by rule set reads its row; a new rule set is a GameMode
// value, a row here and the rules its flags do not cover: its rules page's
// steps (HowToPlay::Steps), the automatic choice's scores where they differ
// (TableModel::MoveScore), and a colour for its private room button.
struct RuleSet {
    GameMode mode;          // stored in saved games and setups as int(mode)
    const char* shown;      // where the mode is chosen, resumed, and on the command line
    const char* title;      // in capitals: over the matchmaking screen, on a table's card, a rules page's tab
    const char* cardHint;   // under the name on a table's card and a room's mode button
    const char* winHint;    // on the table and the finish window
    const char* goal;       // the first line of the rules page
    const char* readKey;    // the store's key that says the rules page was read
    int pawnsToWin;         // a seat is done with this many pawns home
    bool homeLock;          // the home column stays shut until the seat has captured a pawn
    bool joints;            // two pawns of one colour on a square move as one joint
};

// In the order of the stored values, the first at 0.
inline constexpr RuleSet kRuleSets[] = {
    {GameMode::Classic, "Classic", "CLASSIC", "score 4 pucks", "Score all 4 pawns to win the game",
     "Be the first to bring all 4 pawns home.", "HOW_TO_PLAY_CLASSIC", 4, false, false},
    {GameMode::Quick, "Quick", "QUICK", "score 2 pucks", "Score 2 pawns to win the game", "Be the first to bring 2 pawns home.",
     "HOW_TO_PLAY_QUICK", 2, true, false},
    {GameMode::Master, "Master", "MASTER", "score 4 pucks", "Score all 4 pawns to win the game",
     "Be the first to bring all 4 pawns home.", "HOW_TO_PLAY_MASTER", 4, true, true},
};
inline constexpr int kRuleSetCount = int(std::size(kRuleSets));

// The rows' modes in the same order, for walking every rule set.
inline constexpr std::array<GameMode, kRuleSetCount> kRuleSetModes = [] {
    std::array<GameMode, kRuleSetCount> modes{};
    for (int i = 0; i < kRuleSetCount; ++i) modes[size_t(i)] = kRuleSets[i].mode;
    return modes;
}();

// The row of `mode`. A stored value outside the rows is refused where it is
// read (StoredMode, the saved game); one made in code reads as the first row.
const RuleSet& RuleSetOf(GameMode mode);

// The mode stored as `value`, or nothing for a value that is no row's.
std::optional<GameMode> StoredMode(int64_t value);

// The row shown as `name` ("Quick", as written), or nullptr.
const RuleSet* RuleSetNamed(std::string_view name);
