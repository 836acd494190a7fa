/*
 * Runs the turns of the table: it takes the seated scene into a TableModel, asks that model what a
 * roll or a chosen pawn does, and writes the answers back to the seats and pawns. A roll enters
 * through HighlightPawnsToMove, the chosen pawn comes back through Play, and the landing Play
 * stores is collected by TakeLanding once the walk is over. seats_ and the model's seats share one
 * index, and both are filled by SeatTable, which Model() runs on first use. Several steps happen
 * after a delay, so they read the current player again when they fire.
 */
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
#include "table/TableTime.h"
#include "table/UpdatePlayerTimer.h"
#include "ui/PlaySettings.h"

namespace {

GameManager* gm() { return GameManager::Instance(); }

bool isBotSeat(const PlayerController* seat) { return seat && seat->IsBot; }

// A move by the seat's own player here, or by a computer seat, counts (a
// pawn brought home) and may earn another roll; a move made here for a seat
// played elsewhere does neither.
bool ownMove(bool local, const PlayerController* seat) { return local || isBotSeat(seat); }

// Without a GUI controller there is no clock to hold, and the turn logic goes on without one.
void pauseClock() {
    if (GameGUIController::Instance) GameGUIController::Instance->PauseTimers();
}

}  // namespace

LudoGameController::LudoGameController() : engine::Node("LudoGameController") {
    Instance = this;
    gm()->miniGame = this;
}

// Each pointer is cleared only while it still names this table, so a table built before this one
// is destroyed keeps its registration. GameManager::instance is tested for null because the
// manager may be gone first.
LudoGameController::~LudoGameController() {
    if (Instance == this) Instance = nullptr;
    if (GameManager::instance && GameManager::instance->miniGame == this) GameManager::instance->miniGame = nullptr;
}

void LudoGameController::start() { Analytics::LogLevelStart("MatchStart", 1); }

// ---------------------------------------------------------------- turns

void LudoGameController::setMyTurn() {
    // The turn state is reset before the dice are enabled, so no candidate of an earlier roll can
    // still be played when the new seat rolls.
    BeginTurn();
    gm()->DiceShot = false;
    if (auto* seat = gm()->mCurrentPlayer; seat && seat->mDice) seat->mDice->EnableShot();
}

void LudoGameController::setOpponentTurn() {
    // The whole of setMyTurn runs here too, including EnableShot on the current seat's dice; the
    // difference is that no pawn stays lit.
    setMyTurn();
    Unhighlight();
}

void LudoGameController::CheckShot() { throw std::logic_error("CheckShot: not implemented"); }

void LudoGameController::BeginTurn() {
    TableModel& m = Model();
    const int s = SeatIndexOf(gm()->mCurrentPlayer);
    // When the current player is not seated the index is -1 and the model keeps the seat it had.
    if (s >= 0) m.current = s;
    m.sixes = 0;
    m.nextShot = false;
    m.candidates.clear();
    // A pawn may still be walking when the turn passes. Dropping its landing here makes
    // TakeLanding answer ClockEndsTurn, so the old move cannot hand out another roll in the new
    // turn.
    landing_.reset();
    Show();
}

PlayerController* LudoGameController::PassTurnFrom(const std::string& id) {
    // Model() comes first because it may have to seat the table, which fills the seats_ searched
    // below. An unknown id leaves from at -1, and SeatAt turns an answer outside the seats into
    // nullptr.
    const TableModel& m = Model();
    int from = -1;
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i]->mId == id) from = int(i);
    return SeatAt(m.NextSeat(from));
}

void LudoGameController::Unhighlight() {
    // Walks the manager's players rather than seats_, so it also works before the table has been
    // taken into the model, and it darkens the pawns of every seat, not just the current one.
    for (auto* seat : gm()->mActivePlayers) {
        if (!seat) continue;
        for (auto* pawn : seat->mPawns)
            if (pawn) pawn->Highlight(false);
    }
}

void LudoGameController::finishTurnLater() {
    // The clock is held so that it cannot act during the wait, and an earlier pending finish is
    // cancelled, so two calls in a row still send one end of turn.
    pauseClock();
    if (finishTurn_) finishTurn_->cancel();
    finishTurn_ = callLater(*this, PlaySettings::Paced(1.f), [] {
        if (GameGUIController::Instance) GameGUIController::Instance->SendFinishTurn();
    });
}

// ---------------------------------------------------------------- the model

TableModel& LudoGameController::Model() {
    // After the first call the model is returned as it is: a pawn put elsewhere on the scene by
    // hand stays unknown to it until SeatTable runs again.
    if (!seated_) SeatTable();
    return model_;
}

void LudoGameController::SeatTable() {
    ++modelRebuilds;
    seated_ = true;
    auto* g = gm();
    // The count of stuck rolls has no place on the scene, so it is carried over from the previous
    // model, and only where the same id sits at the same index.
    const TableModel before = model_;
    TableModel& m = model_;
    m.mode = g->Mode;
    m.homeLock = g->needToKillOpponentToEnterHome;
    m.seats.clear();
    seats_.clear();
    // With no GUI controller to name the local player, the seat whose id is Player_1 is taken as
    // the local one.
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
        const size_t i = seats_.size();
        if (i < before.seats.size() && before.seats[i].id == S.id) S.stuckRolls = before.seats[i].stuckRolls;
        for (size_t k = 0; k < seat->mPawns.size() && k < size_t(TableModel::kPawns); ++k) {
            const LudoPawnController* p = seat->mPawns[k];
            TableModel::Pawn& P = S.pawns[k];
            if (!p) continue;
            const int L = int(p->mPath.size());
            // -1 stands for the yard. A position is kept only for a pawn on the board and inside
            // its path: with 10 squares, 9 is kept while 10 becomes -1.
            P.pos = p->isOnBoard && p->currentPosition >= 0 && p->currentPosition < L ? p->currentPosition : -1;
            P.main = p->mainInJoint && p->pawnInJoint;
            P.partner = -1;
            for (size_t q = 0; q < seat->mPawns.size(); ++q)
                if (p->pawnInJoint && seat->mPawns[q] == p->pawnInJoint) P.partner = int(q);
            // A joint whose other pawn is not among this seat's pawns is dropped as a whole, since
            // a main pawn without a partner has no meaning in the model.
            if (P.partner < 0) P.main = false;
            // Order of arrival on the square; a pawn not yet listed there is arriving now.
            P.arrival = 1000;
            // The place in the square's list gives the order: the first pawn listed gets 1, the
            // second 2.
            if (P.pos >= 0 && p->mPath[size_t(P.pos)]) {
                const auto& on = p->mPath[size_t(P.pos)]->Pawns;
                for (size_t i = 0; i < on.size(); ++i)
                    if (on[i] == p) P.arrival = uint32_t(i + 1);
            }
        }
        m.seats.push_back(std::move(S));
        seats_.push_back(seat);
    }
    // This has to follow the loop, because SeatIndexOf searches the seats_ filled there. With no
    // current player it gives -1.
    m.current = SeatIndexOf(g->mCurrentPlayer);
    m.roll = Steps;
    m.sixes = SixStepsCount;
    m.nextShot = nextShotPossible;
    // The next pawn to land by hand is numbered 1001, above both the ranks read from the squares
    // and the 1000 of a pawn that is still arriving.
    m.arrivals = 1000;
    // The seats placed so far, in the order the table placed them.
    m.order.clear();
    if (auto* gui = GameGUIController::Instance)
        for (PlayerController* p : gui->playersFinished)
            for (size_t i = 0; i < seats_.size(); ++i)
                if (seats_[i] == p && !p->isActive) m.order.push_back(int(i));
    // At least one seat must have been placed: a table with a single playing seat and nobody
    // placed yet does not count as over.
    m.over = !m.order.empty() && m.Playing() <= 1;
}

void LudoGameController::Show() {
    // Reads model_ directly instead of calling Model(), so showing never seats the table by
    // itself. With no seats yet, only the two turn fields at the end are written.
    const TableModel& m = model_;
    for (size_t s = 0; s < seats_.size() && s < m.seats.size(); ++s) {
        PlayerController* seat = seats_[s];
        const TableModel::Seat& S = m.seats[s];
        seat->canEnterHome = S.canEnterHome;
        // The lock is seen only while the table plays with the home lock and this seat has not
        // opened its column.
        if (seat->mHomeLock) seat->mHomeLock->setActive(m.homeLock && !S.canEnterHome);
        seat->finishedPawns = S.finishedPawns;
        seat->captures = S.captures;
        for (size_t k = 0; k < seat->mPawns.size() && k < size_t(TableModel::kPawns); ++k) {
            LudoPawnController* pawn = seat->mPawns[k];
            const TableModel::Pawn& P = S.pawns[k];
            if (!pawn) continue;
            // The model keeps a partner as a pawn number, the scene as a pointer. Both links are
            // rewritten on every call, so a joint that came apart in the model also comes apart
            // here.
            pawn->pawnInJoint = P.partner >= 0 ? seat->mPawns[size_t(P.partner)] : nullptr;
            pawn->mainInJoint = P.partner >= 0 && P.main;
        }
    }
    SixStepsCount = m.sixes;
    nextShotPossible = m.nextShot;
}

// When the pawn is not found, seat and index keep the values the caller gave them.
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
    // Indexes outside the table, such as the -1 of a missing choice, give nullptr, so callers can
    // pass an answer of the rules straight in.
    if (seat < 0 || seat >= int(seats_.size())) return nullptr;
    auto& pawns = seats_[size_t(seat)]->mPawns;
    return pawn >= 0 && pawn < int(pawns.size()) ? pawns[size_t(pawn)] : nullptr;
}

PlayerController* LudoGameController::SeatAt(int seat) const {
    return seat >= 0 && seat < int(seats_.size()) ? seats_[size_t(seat)] : nullptr;
}

int LudoGameController::SeatIndexOf(const PlayerController* seat) const {
    // SeatTable puts no null in seats_, so a null seat is never found and gives -1.
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i] == seat) return int(i);
    return -1;
}

void LudoGameController::seedDiceOnce() {
    if (diceSeeded_) return;
    // A table seed of 0 counts as no seed, and one is drawn from the engine's random source
    // instead. The flag lets this happen once, as seeding again would start the stream over in the
    // middle of a game.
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
    // Everything that can be refused is checked in this first part, before any write, so a failed
    // restore leaves the table as it was. The loops below rely on these checks when they index
    // seats and pawns without testing them.
    if (now.seats.size() != saved.seats.size())
        throw std::invalid_argument("the table seats " + std::to_string(now.seats.size()) + " players, the saved game " +
                                    std::to_string(saved.seats.size()));
    for (size_t s = 0; s < saved.seats.size(); ++s) {
        PlayerController* seat = seats_[s];
        if (now.seats[s].color != saved.seats[s].color)
            throw std::invalid_argument("seat " + std::to_string(s) + " has another colour than in the saved game");
        for (size_t k = 0; k < size_t(TableModel::kPawns); ++k) {
            // A pawn in the yard (-1) needs only to exist on the table; a pawn on the board also
            // needs a square at that index of its own path.
            const int pos = saved.seats[s].pawns[k].pos;
            if (k >= seat->mPawns.size() || !seat->mPawns[k] ||
                (pos >= 0 && (pos >= int(seat->mPawns[k]->mPath.size()) || !seat->mPawns[k]->mPath[size_t(pos)])))
                throw std::invalid_argument("a pawn of seat " + std::to_string(s) + " has no square to stand on");
        }
    }

    // The saved game is the table's; the seats stay as this table seats them.
    std::vector<TableModel::Seat> seating = model_.seats;
    // The dice state comes along with the saved model. That is why diceSeeded_ is set below: a
    // later draw continues the saved stream instead of seeding a new one.
    model_ = saved;
    for (size_t s = 0; s < seating.size(); ++s) {
        model_.seats[s].id = seating[s].id;
        model_.seats[s].bot = seating[s].bot;
        model_.seats[s].local = seating[s].local;
    }
    model_.mode = gm()->Mode;
    model_.homeLock = gm()->needToKillOpponentToEnterHome;
    // A game kept as its last place was decided is over (the save keeps no
    // end of its own).
    model_.over = !model_.order.empty() && model_.Playing() <= 1;
    diceSeeded_ = true;
    botCounter = counter;
    lastPawn = nullptr;
    botPawns.clear();
    landing_.reset();
    // The joint links are written before the pawns are stood on their squares, because the last
    // loop asks InJoint() to decide which squares to share out.
    Show();

    // Every square empty, then the pawns in their order of arrival.
    struct Standing {
        uint32_t arrival;
        LudoPawnController* pawn;
    };
    std::vector<Standing> standing;
    for (size_t s = 0; s < model_.seats.size(); ++s) {
        PlayerController* seat = seats_[s];
        const TableModel::Seat& S = model_.seats[s];
        for (size_t k = 0; k < size_t(TableModel::kPawns); ++k) {
            LudoPawnController* pawn = seat->mPawns[k];
            const TableModel::Pawn& P = S.pawns[k];
            // The pawn is taken off every square of its path, not just the one it was thought to
            // stand on, so no list holds it twice after AddPawn below.
            for (LudoPathObjectController* square : pawn->mPath)
                if (square) square->RemovePawn(pawn);
            pawn->currentPosition = P.pos;
            pawn->isOnBoard = P.pos >= 0;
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
    // Arrivals 3, 1 and 1001 are added as 1, 3, 1001. Pawns with equal arrivals keep their seat
    // and pawn order, because the sort is stable.
    std::stable_sort(standing.begin(), standing.end(),
                     [](const Standing& a, const Standing& b) { return a.arrival < b.arrival; });
    for (const Standing& st : standing) st.pawn->mPath[size_t(st.pawn->currentPosition)]->AddPawn(st.pawn);
    // Squares with more than one pawn share them out as a landing does;
    // a joint's two pawns already stand side by side.
    for (const Standing& st : standing) {
        LudoPathObjectController* square = st.pawn->mPath[size_t(st.pawn->currentPosition)];
        // This runs once for each pawn on a shared square. Positions are worked out from the
        // square's point, not from where the pawns are, so repeating it moves nothing further.
        if (square->Pawns.size() > 1 && !st.pawn->InJoint())
            st.pawn->RepositionPawns(int(square->Pawns.size()), st.pawn->currentPosition);
    }
}

// ---------------------------------------------------------------- rolls and moves

void LudoGameController::HighlightPawnsToMove(int steps) {
    PlayerController* seat = gm()->mCurrentPlayer;
    const bool bot = isBotSeat(seat);
    if (GameGUIController::Instance) GameGUIController::Instance->RestartTimer(UpdatePlayerTimer::AutoMovePawn);
    lastPawn = nullptr;
    Steps = steps;

    // The sixes rule, a parked seat's home column and the movable pawns.
    TableModel& m = Model();
    // The rules answer for m.current, so it is brought in line with the manager's current player
    // before the roll is played.
    if (const int s = SeatIndexOf(seat); s >= 0) m.current = s;
    // The roll is written before the rules answer, so it stands in the journal ahead of the move
    // it leads to.
    if (journal) journal->push_back(TableJournal::RollOf(m.current, steps));
    const TableModel::RollOutcome out = m.Roll(steps);
    landing_.reset();
    Show();
    // SixStepsCount holds this roll's count only after Show has copied it from the model, so the
    // report comes after that call.
    if (steps == 6 && !bot && !gm()->PassAndPlay) PlayGamesController::ReportSixes(SixStepsCount);
    if (out.homeOpened && seat)
        engine::Log::info("The pawns of " + seat->mName + " wait at their home column: it opens");

    showCandidates();
    if (out.thirdSix) {
        // The third six in a row ends the turn without a move. Nothing of
        // the previous roll stays movable, and the clock is held as when
        // nothing can move, so that it cannot act on this roll before the
        // turn has passed.
        Unhighlight();
        finishTurnLater();
        return;
    }

    // A lone candidate, or the two pawns of one joint, move by themselves;
    // a computer player chooses among several; the local player taps one of
    // the highlighted pawns, or the clock picks.
    if (m.ChoiceIsForced()) {
        LudoPawnController* pawn = autoChoice();
        // A lone candidate {2} waits for the thinking delay, while a joint's pair {0, 1} does not.
        if (bot)
            MovePawn(pawn, m.candidates.size() == 1);  // a joint's pair moves at once
        else if (pawn)
            pawn->MakeMove();
    } else if (!m.candidates.empty() && bot) {
        MovePawn(ChooseBotPawn(), true);
    }

    // Play leaves movePossible as showCandidates set it, so a roll that was just moved above does
    // not end the turn here; a roll with no candidate does.
    if (!movePossible) finishTurnLater();
}

bool LudoGameController::OpenHomeIfParked(PlayerController* seat) {
    // When the rules decline, nothing on the scene is touched. Otherwise Show carries the change
    // to the seat and its lock.
    if (!Model().OpenHomeIfParked(SeatIndexOf(seat))) return false;
    Show();
    engine::Log::info("The pawns of " + seat->mName + " wait at their home column: it opens");
    return true;
}

void LudoGameController::showCandidates() {
    const TableModel& m = model_;
    movePossible = false;
    possiblePawns = 0;
    possible = false;
    botPawns.clear();
    lastPawn = nullptr;
    for (int k : m.candidates) {
        LudoPawnController* pawn = PawnAt(m.current, k);
        if (!pawn) continue;
        // For a computer seat Highlight leaves the pawn dark, but the lists and counts below are
        // filled all the same.
        pawn->Highlight(true);
        lastPawn = pawn;
        movePossible = true;
        possiblePawns += 1;
        botPawns.push_back(pawn);
    }
    // True only when the last candidate is the seat's last pawn: if kPawns is 4, candidates {1, 3}
    // give true and {0, 2} give false.
    possible = !m.candidates.empty() && m.candidates.back() == TableModel::kPawns - 1;
}

LudoPawnController* LudoGameController::autoChoice() {
    const TableModel& m = model_;
    if (m.ChoiceIsForced()) return PawnAt(m.current, m.Choice());
    // A human seat whose clock ran out is served by ChooseBotPawn as well; nullptr means the roll
    // has no candidate.
    return m.candidates.empty() ? nullptr : ChooseBotPawn();
}

void LudoGameController::Play(LudoPawnController* pawn, bool local) {
    TableModel& m = Model();
    int s = -1, k = -1;
    // The exception is caught in LudoPawnController::Move, which then ends the turn.
    if (!pawn || !Locate(pawn, s, k) || s != m.current) throw std::invalid_argument("the pawn is not the current seat's");
    PlayerController* seat = SeatAt(s);
    if (std::find(m.candidates.begin(), m.candidates.end(), k) == m.candidates.end()) {
        // A second tap, or a pawn the roll cannot move: the roll is played once.
        engine::Log::warning("Pawn " + std::to_string(k) + " of " + seat->mName + " cannot move now; the move is ignored");
        // Returning rather than throwing matters here: Move answers an exception by ending the
        // turn, which a second tap during the walk must not do.
        return;
    }
    TableModel::Pawn& P = m.seats[size_t(s)].pawns[size_t(k)];
    // The old position and the partner are read before the rules move, because P refers into the
    // model and the move changes it and may part the joint.
    const int from = P.pos;
    LudoPawnController* partner = P.partner >= 0 ? PawnAt(s, P.partner) : nullptr;
    if (journal) journal->push_back(TableJournal::MoveOf(s, k));
    // The scene shows what the move did once the walk is over (TakeLanding).
    landing_ = m.Move(k, ownMove(local, seat), ownMove(local, seat));
    // Kept on the pawns because TakeLanding reads it when it has to ask the rules itself.
    pawn->myTurn = local;
    if (partner) partner->myTurn = local;
    if (from < 0) {
        pawn->GoToStartPosition();
    } else {
        // The pawns walk to where the rules put them (a joint, half the roll).
        Steps = m.seats[size_t(s)].pawns[size_t(k)].pos - from;
        // Steps is now the distance the model moved the pawn. A joint at 10 that rolls 6 stands at
        // 13 in the model, so Steps is 3 and each of its pawns walks 3 squares.
        if (partner) partner->MoveBySteps(Steps, true);
        pawn->MoveBySteps(Steps, partner != nullptr);
    }
    // GoToStartPosition sets the path index but not this flag, so a pawn leaving the yard joins
    // the board here.
    pawn->isOnBoard = true;
}

TableModel::Landing LudoGameController::TakeLanding(const LudoPawnController* pawn) {
    if (landing_) {
        // Moved out and cleared, so the answer of one move is played out once.
        TableModel::Landing land = std::move(*landing_);
        landing_.reset();
        return land;
    }
    TableModel& m = Model();
    int s = -1, k = -1;
    if (!Locate(pawn, s, k)) throw std::runtime_error("the pawn is not seated");
    TableModel::Pawn& P = m.seats[size_t(s)].pawns[size_t(k)];
    if (P.pos == pawn->currentPosition) {
        // The rules have this move already and its landing was dropped (the
        // turn passed during the walk): it is not landed twice.
        TableModel::Landing none;
        none.next = TableModel::Next::ClockEndsTurn;
        return none;
    }
    // Here the model follows the pawn, the reverse of Play. The partner of a joint is moved along
    // with it, so the two never stand apart in the model.
    P.pos = pawn->currentPosition;
    P.arrival = ++m.arrivals;
    if (P.partner >= 0) m.seats[size_t(s)].pawns[size_t(P.partner)].pos = P.pos;
    const bool own = ownMove(pawn->myTurn, SeatAt(s));
    return m.Land(s, k, P.partner >= 0, own, own);
}

// The seat is taken now and compared after the wait, which is how the routine notices that the
// turn has passed.
void LudoGameController::AutoMove() { startRoutine(AutoMoveAfterDelay(gm()->mCurrentPlayer)); }

engine::Routine LudoGameController::AutoMoveAfterDelay(PlayerController* seat) {
    co_await engine::Wait{PlaySettings::Paced(1.f)};
    // The roll may have been played in the meantime: by a tap, or the
    // turn has passed. Then there is nothing left to move.
    if (gm()->mCurrentPlayer != seat || !gm()->IsMyTurn) {
        engine::Log::info("AutoMove: the turn has passed");
        co_return;
    }
    // showCandidates sets lastPawn for any roll that can move, so a set lastPawn with no
    // candidates left means the roll was played. A roll that never had a candidate leaves it null
    // and ends the turn below.
    if (lastPawn && model_.candidates.empty()) {
        engine::Log::info("AutoMove: the roll has been played");
        co_return;
    }
    if (!movePossible) {
        finishTurnLater();
    } else if (LudoPawnController* pawn = autoChoice()) {
        pawn->MakeMove();
    } else {
        engine::Log::error("AutoMove: no pawn to move");
    }
}

// ---------------------------------------------------------------- computer players

LudoPawnController* LudoGameController::ChooseBotPawn() {
    PlayerController* seat = gm()->mCurrentPlayer;
    TableModel& m = Model();
    // A human seat is played as Normal whatever the table's difficulty; an entry in seatDifficulty
    // for the current seat replaces either value.
    BotDifficulty d = isBotSeat(seat) ? gm()->botDifficulty : BotDifficulty::Normal;
    if (seatDifficulty && m.current >= 0 && size_t(m.current) < seatDifficulty->size())
        d = (*seatDifficulty)[size_t(m.current)];
    int k = -1;
    if (d != BotDifficulty::Normal) {
        seedDiceOnce();  // Easy draws from the table's dice
        k = BotStrategy::Choose(m, d);
    }
    // Reached with -1 for Normal, or when the strategy named no pawn. If this gives none either,
    // PawnAt returns nullptr.
    if (k < 0) k = m.BestPawn(m.candidates, m.roll);
    return PawnAt(m.current, k);
}

float LudoGameController::NextBotDelay() const {
    const auto& delays = gm()->botDelays;
    if (delays.empty()) throw std::runtime_error("the computer players have no delays");
    const size_t n = delays.size();
    // Reads one place ahead of the counter and wraps round: with 3 delays and a counter of 2, (2 +
    // 1) % 3 picks delay 0. Callers advance the counter themselves.
    return PlaySettings::Paced(delays[size_t(botCounter + 1) % n]);
}

void LudoGameController::BotTurn(bool first) {
    // For a further roll in the same turn first must be false, since BeginTurn would set the count
    // of sixes back to zero.
    if (first) BeginTurn();
    try {
        const float d = NextBotDelay();
        // An earlier roll still waiting is cancelled, so the seat's dice are not rolled twice. The
        // seat itself is looked up when the timer fires.
        if (rollDice_) rollDice_->cancel();
        rollDice_ = callLater(*this, d, [] {
            auto* seat = gm()->mCurrentPlayer;
            if (seat && seat->mDice) seat->mDice->RollDice(0);
        });
    } catch (const std::exception& e) {
        engine::Log::error(std::string("BotTurn: ") + e.what());
    }
    botCounter += 1;
}

void LudoGameController::MovePawn(LudoPawnController* pawn, bool delay) {
    if (!pawn) return;
    // The undelayed path leaves botCounter alone, so a joint's move uses up none of the delays.
    if (!delay) {
        pawn->MakeMovePC();
        return;
    }
    startRoutine(MovePawnAfterDelay(pawn));
}

engine::Routine LudoGameController::MovePawnAfterDelay(LudoPawnController* pawn) {
    // If there is no delay to read, the error is logged and the pawn still moves after a wait of
    // 0, so the turn does not stall.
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
