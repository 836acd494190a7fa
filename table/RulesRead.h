#pragma once
#include "framework/GameMode.h"

// Whether the player has read a rule set's rules page (closed it once), kept
// in the prefs under its row's read key. A table opens the page before its
// first game of a rule set not read yet; match/HowToPlay shows it.
namespace RulesRead {
bool Read(GameMode mode);
void MarkRead(GameMode mode);
void MarkAllRead();
// Whether a table opens with the page of a rule set not read yet; a
// simulation of computer games, with nobody to read it, turns it off.
inline bool beforeFirstGames = true;
}  // namespace RulesRead
