#include "table/LudoGameController.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/Analytics.h"
#include "services/PlayGamesController.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"

namespace {

GameManager* gm() { return GameManager::Instance(); }

bool isBotSeat(const PlayerController* seat) { return seat && seat->IsBot; }

void pauseClock() {
    if (GameGUIController::Instance) GameGUIController::Instance->PauseTimers();
}

}  // namespace

LudoGameController::LudoGameController() : engine::Node("LudoGameController") {
    Instance = this;
    gm()->miniGame = this;
}

LudoGameController::~LudoGameController() {
    if (Instance == this) Instance = nullptr;
    if (GameManager::instance && GameManager::instance->miniGame == this) GameManager::instance->miniGame = nullptr;
}

void LudoGameController::start() { Analytics::LogLevelStart("MatchStart", 1); }

// ---------------------------------------------------------------- turns

void LudoGameController::setMyTurn() {
    SixStepsCount = 0;
    gm()->DiceShot = false;
    if (auto* seat = gm()->mCurrentPlayer; seat && seat->mDice) seat->mDice->EnableShot();
}

void LudoGameController::setOpponentTurn() {
    setMyTurn();
    Unhighlight();
}

void LudoGameController::CheckShot() { throw std::logic_error("CheckShot: not implemented"); }

void LudoGameController::Unhighlight() {
    for (auto* seat : gm()->mActivePlayers) {
        if (!seat) continue;
        for (auto* pawn : seat->mPawns)
            if (pawn) pawn->Highlight(false);
    }
}

void LudoGameController::SendFinishTurnWithDelay() {
    if (GameGUIController::Instance) GameGUIController::Instance->SendFinishTurn();
}

void LudoGameController::RollDiceWithDelay() {
    auto* seat = gm()->mCurrentPlayer;
    if (seat && seat->mDice) seat->mDice->RollDice(0);
}

LudoPawnController* LudoGameController::BestPawn(const std::vector<LudoPawnController*>& pawns, int steps) {
    LudoPawnController* best = nullptr;
    int bestScore = 0;
    for (auto* p : pawns) {
        if (!p) continue;
        int s = p->GetMoveScore(steps);
        if (!best || s > bestScore) {
            best = p;
            bestScore = s;
        }
    }
    return best;
}

LudoPawnController* LudoGameController::NotMainOf(LudoPawnController* pawn) {
    if (!pawn || !pawn->pawnInJoint) return pawn;
    return pawn->mainInJoint ? pawn->pawnInJoint : pawn;
}

// With the home column locked until a capture, a seat whose pawns all wait
// at the door of their home column can neither move nor capture, and when
// every seat is in that state the game could never end. Such a seat's home
// column opens: at once when every pawn still in play stands on the last
// ring square, or after three rolls in a row without a possible move while
// every pawn still in play is within the last six ring squares.
bool LudoGameController::OpenHomeIfParked(PlayerController* seat) {
    if (!seat || seat->canEnterHome || !gm()->needToKillOpponentToEnterHome) return false;
    int& stuck = stuckRolls_[seat];
    bool any = false, allAtDoor = true, allNear = true;
    for (auto* pawn : seat->mPawns) {
        if (!pawn) continue;
        const int L = int(pawn->mPath.size());
        if (pawn->currentPosition == L - 1) continue;  // home already
        if (!pawn->isOnBoard) return false;            // a yard pawn can still come out and capture
        any = true;
        allAtDoor = allAtDoor && pawn->currentPosition == L - 7;
        allNear = allNear && pawn->currentPosition >= L - 12;
    }
    if (!any || !(allAtDoor || (allNear && stuck >= 3))) return false;
    seat->canEnterHome = true;
    stuck = 0;
    if (seat->mHomeLock) seat->mHomeLock->setActive(false);
    engine::Log::info("The pawns of " + seat->mName + " wait at their home column: it opens");
    return true;
}

void LudoGameController::HighlightPawnsToMove(int steps) {
    PlayerController* seat = gm()->mCurrentPlayer;
    const bool bot = isBotSeat(seat);
    if (GameGUIController::Instance) GameGUIController::Instance->RestartTimer(2);
    lastPawn = nullptr;
    Steps = steps;

    if (steps == 6) {
        nextShotPossible = true;
        SixStepsCount += 1;
        if (!bot) PlayGamesController::ReportSixes(SixStepsCount);
        if (SixStepsCount == 3) {
            // The third six in a row ends the turn without a move. The clock
            // is held as when nothing can move, so that it cannot act on
            // this roll before the turn has passed.
            nextShotPossible = false;
            pauseClock();
            invoke("SendFinishTurnWithDelay", 1.f, [this] { SendFinishTurnWithDelay(); });
            return;
        }
    } else {
        SixStepsCount = 0;
        nextShotPossible = false;
    }

    movePossible = false;
    possiblePawns = 0;
    possible = false;
    botPawns.clear();
    OpenHomeIfParked(seat);
    if (seat) {
        for (auto* pawn : seat->mPawns) {
            if (!pawn) continue;
            possible = pawn->CheckIfCanMove(steps);
            if (possible) {
                lastPawn = pawn;
                movePossible = true;
                possiblePawns += 1;
                botPawns.push_back(pawn);
            }
        }
    }

    if (possiblePawns == 1) {
        if (bot)
            MovePawn(lastPawn, true);
        else
            lastPawn->MakeMove();
    } else if (possiblePawns == 2 && lastPawn->InJoint()) {
        // The two candidates are the two pawns of one joint: it moves as a pair.
        LudoPawnController* pawn = NotMainOf(lastPawn);
        if (bot)
            MovePawn(pawn, false);
        else
            pawn->MakeMove();
    } else if (possiblePawns >= 1) {
        if (bot) MovePawn(BestPawn(botPawns, steps), true);
        // The local player taps one of the highlighted pawns, or the clock picks.
    }

    if (seat) stuckRolls_[seat] = movePossible ? 0 : stuckRolls_[seat] + 1;
    if (!movePossible) {
        pauseClock();
        invoke("SendFinishTurnWithDelay", 1.f, [this] { SendFinishTurnWithDelay(); });
    }
}

void LudoGameController::AutoMove() { startRoutine(AutoMoveAfterDelay(gm()->mCurrentPlayer)); }

engine::Routine LudoGameController::AutoMoveAfterDelay(PlayerController* seat) {
    co_await engine::Wait{1.f};
    try {
        // The roll may have been played in the meantime: by a tap, or the
        // turn has passed. Then there is nothing left to move.
        if (gm()->mCurrentPlayer != seat || !gm()->IsMyTurn) {
            engine::Log::info("AutoMove: the turn has passed");
            co_return;
        }
        if (lastPawn && !lastPawn->highlight->activeSelf()) {
            engine::Log::info("AutoMove: the roll has been played");
            co_return;
        }
        if (!lastPawn && !movePossible) {
            pauseClock();
            invoke("SendFinishTurnWithDelay", 1.f, [this] { SendFinishTurnWithDelay(); });
        } else if (possiblePawns == 1) {
            if (!lastPawn) throw std::runtime_error("no pawn to move");
            lastPawn->MakeMove();
        } else if (possiblePawns == 2 && lastPawn && lastPawn->InJoint()) {
            NotMainOf(lastPawn)->MakeMove();
        } else if (possiblePawns >= 1) {
            LudoPawnController* best = BestPawn(botPawns, Steps);
            if (!best) throw std::runtime_error("no pawn to move");
            best->MakeMove();
        }
    } catch (const std::exception& e) {
        engine::Log::error(std::string("AutoMove: ") + e.what());
    }
}

// ---------------------------------------------------------------- computer players

float LudoGameController::NextBotDelay() const {
    const auto& delays = gm()->botDelays;
    if (delays.empty()) throw std::runtime_error("the computer players have no delays");
    const size_t n = delays.size();
    return delays[size_t(botCounter + 1) % n];
}

void LudoGameController::BotTurn(bool first) {
    if (first) SixStepsCount = 0;
    try {
        const float d = NextBotDelay();
        invoke("RollDiceWithDelay", d, [this] { RollDiceWithDelay(); });
    } catch (const std::exception& e) {
        engine::Log::error(std::string("BotTurn: ") + e.what());
    }
    botCounter += 1;
}

void LudoGameController::MovePawn(LudoPawnController* pawn, bool delay) {
    if (!pawn) return;
    if (!delay) {
        pawn->MakeMovePC();
        return;
    }
    startRoutine(MovePawnAfterDelay(pawn));
}

engine::Routine LudoGameController::MovePawnAfterDelay(LudoPawnController* pawn) {
    float d = 0;
    try {
        d = NextBotDelay();
    } catch (const std::exception& e) {
        engine::Log::error(std::string("MovePawn: ") + e.what());
    }
    co_await engine::Wait{d};
    botCounter += 1;
    pawn->MakeMovePC();
}
