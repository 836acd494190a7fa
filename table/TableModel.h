#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/GameMode.h"

// The rules of the table on plain state: no nodes, clocks, sounds or store.
// The board is 52 ring squares shared by every colour and, per colour, a
// home column of five squares and the home. A pawn's place is an index into
// its colour's 57-square path (51 ring squares from the colour's start, the
// column, the home), -1 in the yard. The scene asks this what a roll allows
// and what a landing does, then plays the answer out; simulations, the
// computer player's look-ahead and saved games use it alone. Copying the
// model copies the whole game.
class TableModel {
public:
    static constexpr int kRing = 52;
    static constexpr int kPathLength = 57;
    static constexpr int kHome = kPathLength - 1;
    static constexpr int kPawns = 4;
    static constexpr int kColors = 4;
    static constexpr int kSquares = kRing + kColors * 6;

    struct Pawn {
        int pos = -1;          // -1 in the yard, else path index
        int partner = -1;      // the other pawn of its joint (same seat), -1 when single
        bool main = false;     // formed the joint; it applies the joint's landings
        uint32_t arrival = 0;  // when it last reached its square; orders a square's pawns
    };
    struct Seat {
        std::string id;
        int color = 0;  // ColorNames
        bool bot = false;
        bool local = false;         // the player at this device
        bool canEnterHome = true;   // the home column is open to this seat
        int finishedPawns = 0;
        bool active = true;         // still playing
        int place = 0;              // 1.. once finished, 0 while playing
        int captures = 0;
        int stuckRolls = 0;         // rolls in a row without a possible move
        std::array<Pawn, kPawns> pawns{};
    };
    struct PawnRef {
        int seat = -1, pawn = -1;
        bool operator==(const PawnRef&) const = default;
    };
    // What follows a landing.
    enum class Next : int32_t {
        RollAgain,      // the seat rolls again
        PassTurn,       // the turn passes (the scene waits 1 s first)
        ClockEndsTurn,  // the seat's clock ends the turn when it runs out
        SeatFinished,   // the seat has brought its pawns home and is placed
    };
    struct Landing {
        std::vector<PawnRef> captured;  // sent back to their yards, in the order taken
        PawnRef joined;                 // the pawn the mover formed a joint with
        bool dissolved = false;         // the mover's joint came apart
        bool home = false;              // the mover reached home
        bool homeOpened = false;        // the seat's first capture opened its home column
        Next next = Next::PassTurn;
        bool gameOver = false;
    };
    struct RollOutcome {
        bool thirdSix = false;    // the roll ends the turn without a move
        bool homeOpened = false;  // the seat's pawns waited at their home column: it opened
    };

    GameMode mode = GameMode::Classic;
    bool homeLock = false;  // a seat enters its home column only after a capture
    std::vector<Seat> seats;  // in turn order
    int current = 0;          // seat whose turn it is, -1 none
    int roll = 0;             // the roll being played
    int sixes = 0;            // sixes in a row this turn
    bool nextShot = false;    // the current seat rolls again after its move
    std::vector<int> candidates;  // pawns of the current seat that the roll can move, in pawn order
    std::vector<int> order;       // seats in the order they finished
    bool over = false;
    uint32_t arrivals = 0;  // landing counter behind Pawn::arrival
    uint64_t dice = 0;      // state of the dice stream

    // A table of the local player ("Player_1") and computer players, seated
    // as the offline game seats them, the dice stream seeded from `seed`.
    static TableModel NewGame(GameMode mode, int players, uint64_t seed, int rotation = 0);
    // The colour NewGame gives seat `seat` of `players` under a board rotation.
    static int ColorOfSeat(int players, int seat, int rotation);

    // --- board ---
    // Square of a colour's path index (0 .. kRing - 1 the ring, then the
    // colours' columns and homes), -1 for the yard or outside the path.
    static int SquareOf(int color, int pathIndex);
    static bool IsSafeSquare(int square);
    int SquareOfPawn(int seat, int pawn) const;
    bool InJoint(int seat, int pawn) const { return seats[size_t(seat)].pawns[size_t(pawn)].partner >= 0; }
    // Seats with a joint (two joined pawns) on a square, one bit per seat.
    uint32_t JointsOn(int square) const;
    // Pawns standing on a square, in order of arrival.
    std::vector<PawnRef> PawnsOn(int square) const;

    // --- rules ---
    bool HomeOpen(int seat) const { return !homeLock || seats[size_t(seat)].canEnterHome; }
    bool CanMove(int seat, int pawn, int roll) const;
    // The pawns of the current seat that `roll` can move, in pawn order.
    int LegalMoves(int roll, std::array<int, kPawns>& out) const;
    // Path index the pawn reaches with `roll` (a joint moves by half), -1 when it cannot move.
    int Target(int seat, int pawn, int roll) const;
    // The computer player's score of moving the pawn (higher is better).
    int MoveScore(int seat, int pawn, int roll) const;
    // Of `pawns` of the current seat, the best move score; the first wins a tie. -1 when empty.
    int BestPawn(const std::vector<int>& pawns, int roll) const;
    // The pawn of a joint that is not its main pawn (the pawn itself when single).
    int NotMainOf(int seat, int pawn) const;
    // The candidates leave no choice: a lone candidate, or the two pawns of
    // one joint, which move as a pair.
    bool ChoiceIsForced() const;
    // The automatic choice among the candidates: a lone candidate, the two
    // pawns of one joint as a pair, else the best score. -1 when none.
    int Choice() const;

    // Next face of the dice stream, 1 .. faces.
    int DrawRoll(int faces = 6);
    void SeedDice(uint64_t seed);
    // The current seat has rolled: the sixes rule, a parked seat's home
    // column, the candidates.
    RollOutcome Roll(int value);
    // Opens a seat's home column when its pawns are stuck at its door.
    bool OpenHomeIfParked(int seat);
    // A single pawn on the ring that no roll can move for as long as another
    // seat's joint waits, column locked, at its door on the square just ahead.
    bool WalledIn(int seat, int pawn) const;
    // Moves a candidate of the current seat by the roll and lands it. A
    // pawn that is not a candidate is refused (std::invalid_argument).
    // `countsForSeat`: the seat's own player moved (a pawn brought home
    // counts); `mayRollAgain`: the seat may roll again after this move.
    Landing Move(int pawn, bool countsForSeat = true, bool mayRollAgain = true);
    // The landing rules for a pawn that has just arrived where it stands
    // (the main pawn, for a joint that moved).
    Landing Land(int seat, int pawn, bool movedAsJoint, bool countsForSeat = true, bool mayRollAgain = true);
    // The turn passes to the next seat still playing.
    void PassTurn();
    // Index of the next playing seat after `seat` (itself when alone), -1 none.
    int NextSeat(int seat) const;
    // Records a finished seat in the next place; true when it is now placed.
    bool PlaceSeat(int seat);
    // Finish order, then the seats that have not finished, in seat order.
    std::vector<int> FinalOrder() const;
    // A seat's place in FinalOrder, 1.. (a seat left playing at the end is
    // placed after the finished ones).
    int PlaceOf(int seat) const;
    int Playing() const;

    // --- saving ---
    nlohmann::ordered_json ToJson() const;
    // The state written by ToJson. Anything malformed or inconsistent is
    // refused with std::invalid_argument naming what is wrong.
    static TableModel FromJson(const nlohmann::ordered_json& j);
    // ToJson().dump(), written straight onto `out` (the per-turn save).
    void AppendJson(std::string& out) const;
    // Refuses (std::invalid_argument) a state that FromJson would refuse
    // once written: the same ranges and the same consistency rules.
    void Check() const;
    bool operator==(const TableModel& o) const;

private:
    void Capture(PawnRef victim, Landing& out);
};

// One whole game on the model alone: every seat on automatic play, as the
// table plays it. `journal` (optional) receives every roll and chosen pawn
// (see TableJournal).
struct ModelGameResult {
    bool ended = false;
    std::vector<std::string> order;  // seat ids, first place first
    int rolls = 0;
    std::array<int, 6> faces{};
    int captures = 0;
    int moves = 0;
};
ModelGameResult PlayModelGame(TableModel& model, std::vector<int>* journal = nullptr, int maxRolls = 20000);
// The same game with `choose` picking the candidate of every move (the
// table's own score rule above).
ModelGameResult PlayModelGame(TableModel& model, const std::function<int(TableModel&)>& choose,
                              std::vector<int>* journal = nullptr, int maxRolls = 20000);

// The record of what a game did, to compare two plays of one game.
namespace TableJournal {
inline int RollOf(int seat, int value) { return seat * 100 + value; }
inline int MoveOf(int seat, int pawn) { return 10000 + seat * 100 + pawn; }
}  // namespace TableJournal
