#include "table/LudoGameController.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/Analytics.h"
#include "services/PlayGamesController.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "engine/Random.h"
#include "table/GameManager.h"
#include "table/LudoPathObjectController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "ui/PlaySettings.h"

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

// ---------------------------------------------------------------- the model

TableModel& LudoGameController::Model() {
    ++modelRebuilds;
    auto* g = gm();
    TableModel& m = model_;
    m.mode = g->Mode;
    m.homeLock = g->needToKillOpponentToEnterHome;
    m.seats.clear();
    seats_.clear();
    const std::string me = GameGUIController::Instance ? GameGUIController::Instance->myId : std::string("Player_1");
    for (PlayerController* seat : g->mActivePlayers) {
        if (!seat) continue;
        TableModel::Seat S;
        S.id = seat->mId;
        S.color = int(seat->mColor);
        S.bot = seat->IsBot;
        S.local = seat->mId == me;
        S.canEnterHome = seat->canEnterHome;
        S.finishedPawns = seat->finishedPawns;
        S.captures = seat->captures;
        S.active = seat->isActive;
        S.place = seat->isActive ? 0 : seat->matchPosition;
        auto it = stuckRolls_.find(seat);
        S.stuckRolls = it == stuckRolls_.end() ? 0 : it->second;
        for (size_t k = 0; k < seat->mPawns.size() && k < size_t(TableModel::kPawns); ++k) {
            const LudoPawnController* p = seat->mPawns[k];
            TableModel::Pawn& P = S.pawns[k];
            if (!p) continue;
            const int L = int(p->mPath.size());
            P.pos = p->isOnBoard && p->currentPosition >= 0 && p->currentPosition < L ? p->currentPosition : -1;
            P.main = p->mainInJoint && p->pawnInJoint;
            P.partner = -1;
            for (size_t q = 0; q < seat->mPawns.size(); ++q)
                if (p->pawnInJoint && seat->mPawns[q] == p->pawnInJoint) P.partner = int(q);
            if (P.partner < 0) P.main = false;
            // Order of arrival on the square; a pawn not yet listed there is arriving now.
            P.arrival = 1000;
            if (P.pos >= 0 && p->mPath[size_t(P.pos)]) {
                const auto& on = p->mPath[size_t(P.pos)]->Pawns;
                for (size_t i = 0; i < on.size(); ++i)
                    if (on[i] == p) P.arrival = uint32_t(i + 1);
            }
        }
        m.seats.push_back(std::move(S));
        seats_.push_back(seat);
    }
    m.current = -1;
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i] == g->mCurrentPlayer) m.current = int(i);
    m.roll = Steps;
    m.sixes = SixStepsCount;
    m.nextShot = nextShotPossible;
    m.arrivals = 1000;
    // The seats placed so far, in the order the table placed them.
    m.order.clear();
    if (auto* gui = GameGUIController::Instance)
        for (PlayerController* p : gui->playersFinished)
            for (size_t i = 0; i < seats_.size(); ++i)
                if (seats_[i] == p && !p->isActive) m.order.push_back(int(i));
    m.over = !m.order.empty() && m.Playing() <= 1;
    return m;
}

bool LudoGameController::Locate(const LudoPawnController* pawn, int& seat, int& index) const {
    for (size_t s = 0; s < seats_.size(); ++s)
        for (size_t k = 0; k < seats_[s]->mPawns.size(); ++k)
            if (seats_[s]->mPawns[k] == pawn) {
                seat = int(s);
                index = int(k);
                return true;
            }
    return false;
}

LudoPawnController* LudoGameController::PawnAt(int seat, int pawn) const {
    if (seat < 0 || seat >= int(seats_.size())) return nullptr;
    auto& pawns = seats_[size_t(seat)]->mPawns;
    return pawn >= 0 && pawn < int(pawns.size()) ? pawns[size_t(pawn)] : nullptr;
}

PlayerController* LudoGameController::SeatAt(int seat) const {
    return seat >= 0 && seat < int(seats_.size()) ? seats_[size_t(seat)] : nullptr;
}

void LudoGameController::seedDiceOnce() {
    if (diceSeeded_) return;
    const uint64_t seed = gm()->tableSeed;
    model_.SeedDice(seed ? seed : engine::Random::instance().engine()());
    diceSeeded_ = true;
}

int LudoGameController::DrawRoll(int faces) {
    seedDiceOnce();
    return model_.DrawRoll(faces);
}

uint64_t LudoGameController::DiceState() {
    seedDiceOnce();
    return model_.dice;
}

void LudoGameController::RestoreTable(const TableModel& saved, int counter) {
    const TableModel& now = Model();
    if (now.seats.size() != saved.seats.size())
        throw std::invalid_argument("the table seats " + std::to_string(now.seats.size()) + " players, the saved game " +
                                    std::to_string(saved.seats.size()));
    for (size_t s = 0; s < saved.seats.size(); ++s) {
        PlayerController* seat = seats_[s];
        if (now.seats[s].color != saved.seats[s].color)
            throw std::invalid_argument("seat " + std::to_string(s) + " has another colour than in the saved game");
        for (size_t k = 0; k < size_t(TableModel::kPawns); ++k) {
            const int pos = saved.seats[s].pawns[k].pos;
            if (k >= seat->mPawns.size() || !seat->mPawns[k] ||
                (pos >= 0 && (pos >= int(seat->mPawns[k]->mPath.size()) || !seat->mPawns[k]->mPath[size_t(pos)])))
                throw std::invalid_argument("a pawn of seat " + std::to_string(s) + " has no square to stand on");
        }
    }

    // Every square empty, then the pawns in their order of arrival.
    struct Standing {
        uint32_t arrival;
        LudoPawnController* pawn;
    };
    std::vector<Standing> standing;
    for (size_t s = 0; s < saved.seats.size(); ++s) {
        PlayerController* seat = seats_[s];
        const TableModel::Seat& S = saved.seats[s];
        seat->canEnterHome = S.canEnterHome;
        if (seat->mHomeLock) seat->mHomeLock->setActive(saved.homeLock && !S.canEnterHome);
        seat->finishedPawns = S.finishedPawns;
        seat->captures = S.captures;
        stuckRolls_[seat] = S.stuckRolls;
        for (size_t k = 0; k < size_t(TableModel::kPawns); ++k) {
            LudoPawnController* pawn = seat->mPawns[k];
            const TableModel::Pawn& P = S.pawns[k];
            for (LudoPathObjectController* square : pawn->mPath)
                if (square) square->RemovePawn(pawn);
            pawn->currentPosition = P.pos;
            pawn->isOnBoard = P.pos >= 0;
            pawn->pawnInJoint = P.partner >= 0 ? seat->mPawns[size_t(P.partner)] : nullptr;
            pawn->mainInJoint = P.partner >= 0 && P.main;
            pawn->Highlight(false);
            pawn->ResetScale();
            if (P.pos < 0) {
                pawn->position = pawn->initPosition;
            } else {
                pawn->position = pawn->PointOf(pawn->mPath[size_t(P.pos)]);
                standing.push_back({P.arrival, pawn});
            }
        }
    }
    std::stable_sort(standing.begin(), standing.end(),
                     [](const Standing& a, const Standing& b) { return a.arrival < b.arrival; });
    for (const Standing& st : standing) st.pawn->mPath[size_t(st.pawn->currentPosition)]->AddPawn(st.pawn);
    // Squares with more than one pawn share them out as a landing does;
    // a joint's two pawns already stand side by side.
    for (const Standing& st : standing) {
        LudoPathObjectController* square = st.pawn->mPath[size_t(st.pawn->currentPosition)];
        if (square->Pawns.size() > 1 && !st.pawn->InJoint())
            st.pawn->RepositionPawns(int(square->Pawns.size()), st.pawn->currentPosition);
    }

    model_.dice = saved.dice;
    model_.order = saved.order;
    model_.over = false;
    diceSeeded_ = true;
    botCounter = counter;
    SixStepsCount = 0;
    nextShotPossible = false;
    lastPawn = nullptr;
    botPawns.clear();
}

void LudoGameController::NoteMove(const LudoPawnController* pawn) {
    if (!journal) return;
    Model();
    int s = -1, k = -1;
    if (Locate(pawn, s, k)) journal->push_back(TableJournal::MoveOf(s, k));
}

bool LudoGameController::OpenHomeIfParked(PlayerController* seat) {
    if (!seat || seat->canEnterHome || !gm()->needToKillOpponentToEnterHome) return false;
    TableModel& m = Model();
    int index = -1;
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i] == seat) index = int(i);
    if (index < 0 || !m.OpenHomeIfParked(index)) return false;
    seat->canEnterHome = true;
    stuckRolls_[seat] = 0;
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

    // The sixes rule, a parked seat's home column and the movable pawns.
    TableModel& m = Model();
    if (journal) journal->push_back(TableJournal::RollOf(m.current, steps));
    const bool wasLocked = seat && !seat->canEnterHome;
    const TableModel::RollOutcome out = m.Roll(steps);
    SixStepsCount = m.sixes;
    nextShotPossible = m.nextShot;
    if (steps == 6 && !bot && !gm()->PassAndPlay) PlayGamesController::ReportSixes(SixStepsCount);

    movePossible = false;
    possiblePawns = 0;
    possible = false;
    botPawns.clear();
    if (out.thirdSix) {
        // The third six in a row ends the turn without a move. Nothing of
        // the previous roll stays movable, and the clock is held as when
        // nothing can move, so that it cannot act on this roll before the
        // turn has passed.
        Unhighlight();
        pauseClock();
        invoke("SendFinishTurnWithDelay", PlaySettings::Paced(1.f), [this] { SendFinishTurnWithDelay(); });
        return;
    }
    if (seat && m.current >= 0) {
        if (out.homeOpened && wasLocked) {
            seat->canEnterHome = true;
            if (seat->mHomeLock) seat->mHomeLock->setActive(false);
            engine::Log::info("The pawns of " + seat->mName + " wait at their home column: it opens");
        }
        stuckRolls_[seat] = m.seats[size_t(m.current)].stuckRolls;
        for (int k : m.candidates) {
            LudoPawnController* pawn = PawnAt(m.current, k);
            if (!pawn) continue;
            pawn->Highlight(true);
            lastPawn = pawn;
            movePossible = true;
            possiblePawns += 1;
            botPawns.push_back(pawn);
        }
        possible = !m.candidates.empty() && m.candidates.back() == TableModel::kPawns - 1;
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
        if (bot) MovePawn(ChooseBotPawn(steps), true);
        // The local player taps one of the highlighted pawns, or the clock picks.
    }

    if (!movePossible) {
        pauseClock();
        invoke("SendFinishTurnWithDelay", PlaySettings::Paced(1.f), [this] { SendFinishTurnWithDelay(); });
    }
}

void LudoGameController::AutoMove() { startRoutine(AutoMoveAfterDelay(gm()->mCurrentPlayer)); }

engine::Routine LudoGameController::AutoMoveAfterDelay(PlayerController* seat) {
    co_await engine::Wait{PlaySettings::Paced(1.f)};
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
            invoke("SendFinishTurnWithDelay", PlaySettings::Paced(1.f), [this] { SendFinishTurnWithDelay(); });
        } else if (possiblePawns == 1) {
            if (!lastPawn) throw std::runtime_error("no pawn to move");
            lastPawn->MakeMove();
        } else if (possiblePawns == 2 && lastPawn && lastPawn->InJoint()) {
            NotMainOf(lastPawn)->MakeMove();
        } else if (possiblePawns >= 1) {
            LudoPawnController* best = ChooseBotPawn(Steps);
            if (!best) throw std::runtime_error("no pawn to move");
            best->MakeMove();
        }
    } catch (const std::exception& e) {
        engine::Log::error(std::string("AutoMove: ") + e.what());
    }
}

// ---------------------------------------------------------------- computer players

LudoPawnController* LudoGameController::ChooseBotPawn(int steps) {
    PlayerController* seat = gm()->mCurrentPlayer;
    TableModel& m = Model();
    BotDifficulty d = isBotSeat(seat) ? gm()->botDifficulty : BotDifficulty::Normal;
    if (seatDifficulty && m.current >= 0 && size_t(m.current) < seatDifficulty->size())
        d = (*seatDifficulty)[size_t(m.current)];
    if (d == BotDifficulty::Normal) return BestPawn(botPawns, steps);
    m.roll = steps;
    m.candidates.clear();
    for (LudoPawnController* p : botPawns) {
        int s = -1, k = -1;
        if (Locate(p, s, k) && s == m.current) m.candidates.push_back(k);
    }
    seedDiceOnce();  // Easy draws from the table's dice
    const int k = BotStrategy::Choose(m, d);
    LudoPawnController* pawn = k >= 0 ? PawnAt(m.current, k) : nullptr;
    return pawn ? pawn : BestPawn(botPawns, steps);
}

float LudoGameController::NextBotDelay() const {
    const auto& delays = gm()->botDelays;
    if (delays.empty()) throw std::runtime_error("the computer players have no delays");
    const size_t n = delays.size();
    return PlaySettings::Paced(delays[size_t(botCounter + 1) % n]);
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
