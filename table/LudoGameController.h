#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Scheduler.h"
#include "table/BotStrategy.h"
#include "table/IMiniGame.h"
#include "table/TableModel.h"

class LudoPawnController;
class PlayerController;

// The table's turn logic. It owns the table's model, the one copy of the
// game: the scene tells it what happened (a seat's turn began, it rolled,
// a pawn was chosen, the clock ran out), it asks the rules and hands the
// answer back for the scene to play out (the pawns to light, the landing,
// the next seat). It also times and chooses the computer players' rolls
// and moves. One per table.
class LudoGameController : public engine::Node, public IMiniGame {
public:
    static inline LudoGameController* Instance = nullptr;

    LudoGameController();
    ~LudoGameController() override;

    // Shown from the model (see Show), for the screens and tests that read them.
    int32_t Steps = 5;  // the roll being played (halved for a joint)
    bool nextShotPossible = false;
    int32_t SixStepsCount = 0;
    int32_t botCounter = 0;
    std::vector<LudoPawnController*> botPawns;  // the roll's candidates
    LudoPawnController* lastPawn = nullptr;     // the last of them
    bool movePossible = false;
    int32_t possiblePawns = 0;
    bool possible = false;

    // The current seat has rolled `steps`: the rules' answer lights the
    // movable pawns, moves by itself when the choice is the rules' own, and
    // lets the computer players choose.
    void HighlightPawnsToMove(int steps);
    // Opens a seat's home column when its pawns are stuck at its door (TableModel::OpenHomeIfParked).
    bool OpenHomeIfParked(PlayerController* seat);
    void MovePawn(LudoPawnController* pawn, bool delay);
    // The clock ran out: the automatic choice moves, a second from now.
    void AutoMove();
    void Unhighlight();

    // A pawn of the current seat was chosen (`local`: by the player at this
    // device): the rules move it, and the pawns walk to where the rules put
    // them. A pawn the roll cannot move (a second tap) is ignored.
    void Play(LudoPawnController* pawn, bool local);
    // The landing of the move being walked, once the walk is over. A pawn
    // that walked with no move of the rules behind it (a test stepping it
    // by hand) is landed by the rules where it stands; a move whose landing
    // was dropped is not landed twice (the clock ends the turn).
    TableModel::Landing TakeLanding(const LudoPawnController* pawn);
    // The current seat's turn begins: no sixes yet, nothing to move.
    void BeginTurn();
    // The turn passes on from the seat with this id (the first seat playing
    // when there is none): the seat now to play, nullptr when nobody plays.
    PlayerController* PassTurnFrom(const std::string& id);

    // The computer players' next thinking delay (without advancing the counter).
    float NextBotDelay() const;

    // The rules of the table: the one copy of the game, seated from the
    // scene when first asked for (see SeatTable).
    TableModel& Model();
    // Takes the seated table as it stands on the scene into the model: the
    // seats, their pawns on the squares and the turn. The table does this
    // once, when it is seated; a test that lays a table out by hand does it
    // after laying it out. Counted in modelRebuilds.
    void SeatTable();
    // How many times the model has been taken from the scene since the app
    // started (the table benchmark reports it per roll).
    static inline long modelRebuilds = 0;
    // Writes the named fields other screens read from the model: each seat's
    // home column and lock, finished pawns and captures, the pawns' joints,
    // the turn's sixes.
    void Show();
    // A pawn's seat and number in the model; false when it is not seated.
    bool Locate(const LudoPawnController* pawn, int& seat, int& index) const;
    LudoPawnController* PawnAt(int seat, int pawn) const;
    PlayerController* SeatAt(int seat) const;
    int SeatIndexOf(const PlayerController* seat) const;
    // Next face of the table's own dice stream (seeded from
    // GameManager::tableSeed, else drawn once).
    int DrawRoll(int faces);
    // State of that dice stream (seeded first when nothing has been drawn yet).
    uint64_t DiceState();
    // Stands the seated table where a saved game left it: the saved model
    // becomes the table's, and every pawn is shown on its square in order
    // of arrival, with joints, home locks and the computer players' pace.
    // The seats must be seated as the saved game seats them; when they are
    // not, std::invalid_argument is thrown before anything changes.
    void RestoreTable(const TableModel& saved, int botCounter);
    // When set, receives every roll and chosen pawn (TableJournal codes).
    static inline std::vector<int>* journal = nullptr;
    // When set, how each seat plays, in seat order (a simulation's seats);
    // otherwise the computer seats play the game's difficulty and the local
    // seat's clock plays Normal.
    static inline const std::vector<BotDifficulty>* seatDifficulty = nullptr;
    // The current seat's choice among the candidates of the roll.
    LudoPawnController* ChooseBotPawn();

    // IMiniGame
    void setMyTurn() override;
    void setOpponentTurn() override;
    void CheckShot() override;
    void BotTurn(bool first) override;

    void start() override;

private:
    TableModel model_;
    bool seated_ = false;
    bool diceSeeded_ = false;
    std::optional<TableModel::Landing> landing_;  // of the move being walked
    engine::DelayHandle finishTurn_, rollDice_;
    std::vector<PlayerController*> seats_;  // the model's seats
    void seedDiceOnce();
    // The turn ends a second from now (at the table's pace).
    void finishTurnLater();
    void showCandidates();
    // The automatic choice among the candidates: the rules' own for a lone
    // candidate or a joint's pair, else the seat's way of playing.
    LudoPawnController* autoChoice();
    engine::Routine MovePawnAfterDelay(LudoPawnController* pawn);
    engine::Routine AutoMoveAfterDelay(PlayerController* seat);
};
