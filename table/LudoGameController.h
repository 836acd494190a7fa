#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Routine.h"
#include "table/BotStrategy.h"
#include "table/IMiniGame.h"
#include "table/TableModel.h"

class LudoPawnController;
class PlayerController;

// The table's turn logic: after a roll it applies the sixes rule, finds the
// movable pawns, moves a lone candidate by itself, times and chooses the
// computer players' rolls and moves, and moves for the local player when
// their clock runs out. One per table.
class LudoGameController : public engine::Node, public IMiniGame {
public:
    static inline LudoGameController* Instance = nullptr;

    LudoGameController();
    ~LudoGameController() override;

    int32_t Steps = 5;  // the roll being played (halved for a joint)
    bool nextShotPossible = false;
    int32_t SixStepsCount = 0;
    int32_t botCounter = 0;
    std::vector<LudoPawnController*> botPawns;
    LudoPawnController* lastPawn = nullptr;
    bool movePossible = false;
    int32_t possiblePawns = 0;
    bool possible = false;

    void HighlightPawnsToMove(int steps);
    // Opens a seat's home column when its pawns are stuck at its door (see the .cpp).
    bool OpenHomeIfParked(PlayerController* seat);
    void MovePawn(LudoPawnController* pawn, bool delay);
    void AutoMove();
    void Unhighlight();
    void SendFinishTurnWithDelay();
    void RollDiceWithDelay();

    // The computer players' next thinking delay (without advancing the counter).
    float NextBotDelay() const;
    // Of the candidates, the highest move score; the first wins a tie.
    static LudoPawnController* BestPawn(const std::vector<LudoPawnController*>& pawns, int steps);
    // The pawn of a joint that is not its main pawn.
    static LudoPawnController* NotMainOf(LudoPawnController* pawn);

    // The rules of the table as it stands now: the seats in play, their
    // pawns on the squares, the turn and the roll. Read afresh from the
    // scene on every call, so the scene is always what the rules look at.
    TableModel& Model();
    // How many times the table's model has been read back from the scene
    // since the app started (the table benchmark reports it per roll).
    static inline long modelRebuilds = 0;
    // A pawn's seat and number in the model; false when it is not seated.
    bool Locate(const LudoPawnController* pawn, int& seat, int& index) const;
    LudoPawnController* PawnAt(int seat, int pawn) const;
    PlayerController* SeatAt(int seat) const;
    // Next face of the table's own dice stream (seeded from
    // GameManager::tableSeed, else drawn once).
    int DrawRoll(int faces);
    // State of that dice stream (seeded first when nothing has been drawn yet).
    uint64_t DiceState();
    // Stands the seated table where a saved game left it: every pawn on its
    // square in order of arrival, joints, home locks, finished pawns,
    // captures, stuck rolls, the dice stream and the computer players'
    // pace. The seats must be seated as the saved game seats them; when
    // they are not, std::invalid_argument is thrown before anything changes.
    void RestoreTable(const TableModel& saved, int botCounter);
    // When set, receives every roll and chosen pawn (TableJournal codes).
    static inline std::vector<int>* journal = nullptr;
    void NoteMove(const LudoPawnController* pawn);
    // When set, how each seat plays, in seat order (a simulation's seats);
    // otherwise the computer seats play the game's difficulty and the local
    // seat's clock plays Normal.
    static inline const std::vector<BotDifficulty>* seatDifficulty = nullptr;
    // The current seat's choice among the candidates of the roll.
    LudoPawnController* ChooseBotPawn(int steps);

    // IMiniGame
    void setMyTurn() override;
    void setOpponentTurn() override;
    void CheckShot() override;
    void BotTurn(bool first) override;

    void start() override;

private:
    TableModel model_;
    bool diceSeeded_ = false;
    void seedDiceOnce();
    std::vector<PlayerController*> seats_;  // the model's seats
    std::map<PlayerController*, int> stuckRolls_;  // rolls in a row without a possible move  // rolls in a row without a possible move
    engine::Routine MovePawnAfterDelay(LudoPawnController* pawn);
    engine::Routine AutoMoveAfterDelay(PlayerController* seat);
};
