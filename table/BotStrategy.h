#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TableModel;
struct ModelGameResult;

// How strongly a computer seat plays. Normal is the table's own move score
// and the strength of every tier table; the offline game lets the player
// choose Easy or Hard as well.
enum class BotDifficulty : int32_t { Easy = 0, Normal = 1, Hard = 2 };

namespace BotStrategy {

// "easy", "normal", "hard".
const char* NameOf(BotDifficulty d);
// The difficulty of a lower-case word; nullopt for any other word.
std::optional<BotDifficulty> Parse(const std::string& word);

// The pawn the current seat moves with the roll being played, among the
// model's candidates; -1 when there is none. A lone candidate and the two
// pawns of one joint are no choice and move as the table moves them.
// Easy draws from the table's dice stream when it has a real choice, so a
// seeded table plays the same game again.
int Choose(TableModel& m, BotDifficulty d);

// Hard's value of moving one candidate of the current seat: the position
// after the move, with each pawn's chance of being taken before the seat
// plays again weighed against what it stands to lose. A move that earns
// another roll is worth its best follow-up, averaged over the six faces.
double HardValue(const TableModel& m, int pawn);

// A beginner's move: a capture it stands next to half of the time, else
// any candidate.
int EasyChoice(TableModel& m);

// One whole game on the model, every seat on automatic play, seat i playing
// `seats[i]` (Normal where the list is short). With every seat Normal it is
// the game PlayModelGame plays.
ModelGameResult PlayGame(TableModel& m, const std::vector<BotDifficulty>& seats, std::vector<int>* journal = nullptr,
                         int maxRolls = 20000);

}  // namespace BotStrategy
