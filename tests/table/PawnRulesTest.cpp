#include <gtest/gtest.h>

#include "RulesTable.h"
#include "table/SavedGame.h"

namespace {

// Index -1 is the yard, 0 the start square and L - 1 home. L - 7 is the last square of the ring,
// and the home stretch begins at L - 6.
constexpr int L = BoardLayout::kPathLength;

// Holds two pawns of each seat under short names and places opponents relative to a given pawn.
class PawnRules : public RulesTable {
protected:
    // Null until Open2 has run, so a test has to call that before it touches a pawn.
    LudoPawnController* a = nullptr;  // the local player's pawns
    LudoPawnController* b = nullptr;
    LudoPawnController* foe = nullptr;  // the opponent's
    LudoPawnController* foe2 = nullptr;

    void Open2(GameMode mode) {
        Open(2, mode);
        a = pawn(me(), 0);
        b = pawn(me(), 1);
        foe = pawn(opposite(), 0);
        foe2 = pawn(opposite(), 1);
    }
    // Parks the rest of a seat's pawns at home, so that they never move.
    void ParkAtHome(PlayerController* seat, std::initializer_list<int> ks) {
        // A pawn on L - 1 can never move again, which takes it out of the candidates. Placing it
        // there does not stand for an arrival: tests that depend on finishedPawns set that count
        // themselves.
        for (int k : ks) Place(pawn(seat, k), L - 1);
    }
    // The square `ahead` squares along pawn p's path.
    LudoPathObjectController* ahead(LudoPawnController* p, int n) { return p->mPath[size_t(p->currentPosition + n)]; }
    // Stands the opponent's pawn on the square that pawn p would reach with n.
    void PlaceFoeAt(LudoPawnController* f, LudoPawnController* p, int n) { Place(f, indexOn(opposite(), ahead(p, n))); }
};

}  // namespace

// ---------------------------------------------------------------- which moves are allowed

TEST_F(PawnRules, YardNeedsASixAndHomeNeedsTheExactCount) {
    Open2(GameMode::Classic);
    EXPECT_TRUE(a->CheckIfCanMove(6));
    // CheckIfCanMove does more than answer: a movable pawn is also highlighted and made tappable,
    // a blocked one is not.
    EXPECT_TRUE(a->highlight->activeSelf());
    EXPECT_TRUE(a->button->interactable);
    EXPECT_FALSE(b->CheckIfCanMove(2));
    EXPECT_FALSE(b->highlight->activeSelf());

    // From L - 3 a 2 ends exactly on L - 1, while a 3 would end on L, one past the path.
    Place(b, L - 3);
    EXPECT_TRUE(b->CheckIfCanMove(2));
    EXPECT_FALSE(b->CheckIfCanMove(3));
    Place(pawn(me(), 2), L - 1);
    EXPECT_FALSE(pawn(me(), 2)->CheckIfCanMove(1)) << "a pawn at home never moves again";
}

// Runs the same check once for each mode; Classic is the one without a lock.
class HomeLock : public PawnRules, public ::testing::WithParamInterface<GameMode> {};

TEST_P(HomeLock, QuickAndMasterLockTheHomeStretchUntilTheSeatHasCaptured) {
    Open2(GetParam());
    const bool locked = GetParam() != GameMode::Classic;
    Place(a, L - 9);
    EXPECT_TRUE(a->CheckIfCanMove(2)) << "index L-7 is outside the home stretch";
    EXPECT_EQ(a->CheckIfCanMove(3), !locked);
    OpenHome(me());
    EXPECT_TRUE(a->CheckIfCanMove(3));
}
INSTANTIATE_TEST_SUITE_P(Modes, HomeLock, ::testing::Values(GameMode::Classic, GameMode::Quick, GameMode::Master));

TEST_F(PawnRules, SinglePawnsNeverLandOnAJointAndPassOnlyTheirOwn) {
    Open2(GameMode::Master);
    // From index 10 a 3 would land on the joint at 13, and a 4 goes over it to 14.
    Place(a, 10);
    // The seat's own joint three squares ahead.
    Place(b, 13);
    Place(pawn(me(), 2), 13);
    Join(b, pawn(me(), 2));
    EXPECT_FALSE(a->CheckIfCanMove(3)) << "not even on its own joint";
    EXPECT_TRUE(a->CheckIfCanMove(4)) << "its own joint can be passed";

    // Another seat's joint five squares ahead blocks the way and the square.
    PlaceFoeAt(foe, a, 5);
    PlaceFoeAt(foe2, a, 5);
    Join(foe, foe2);
    // The opponent's joint stands at 15: a 5 would land on it and a 6 would have to pass it, and
    // both are refused. The seat's own joint at 13 is not the reason, since the 4 was allowed
    // across it.
    EXPECT_FALSE(a->CheckIfCanMove(5));
    EXPECT_FALSE(a->CheckIfCanMove(6));
}

TEST_F(PawnRules, AJointMovesOnlyOnEvenRollsAndIsNotStoppedByJoints) {
    Open2(GameMode::Master);
    Place(a, 10);
    Place(b, 10);
    Join(a, b);
    PlaceFoeAt(foe, a, 1);
    PlaceFoeAt(foe2, a, 1);
    Join(foe, foe2);
    for (int odd : {1, 3, 5}) EXPECT_FALSE(a->CheckIfCanMove(odd)) << odd;
    EXPECT_TRUE(a->CheckIfCanMove(4));
    Place(pawn(me(), 2), L - 4);
    Place(pawn(me(), 3), L - 4);
    Join(pawn(me(), 2), pawn(me(), 3));
    OpenHome(me());
    EXPECT_TRUE(pawn(me(), 2)->CheckIfCanMove(6)) << "half of 6 brings the joint home exactly";
    EXPECT_FALSE(pawn(me(), 2)->CheckIfCanMove(8)) << "half of 8 overshoots home";
}

TEST_F(PawnRules, AJointRollOfFourMovesBothPawnsTwoSquaresAcrossAnotherSeatsJoint) {
    Open2(GameMode::Master);
    Place(a, 10);
    Place(b, 10);
    Join(b, a);
    // With the other two at home, the candidates are the two halves of one joint, which counts as
    // a single choice and needs no tap.
    ParkAtHome(me(), {2, 3});
    PlaceFoeAt(foe, a, 1);
    PlaceFoeAt(foe2, a, 1);
    Join(foe, foe2);
    StartTurn(me());
    Roll(4);  // both pawns of the joint are the candidates: the joint moves by itself
    run(0.5f);
    // Half of 4 is two squares, so 10 becomes 12 for both pawns, past the opponent's joint on 11.
    EXPECT_EQ(a->currentPosition, 12);
    EXPECT_EQ(b->currentPosition, 12);
    EXPECT_EQ(a->mPath[12]->Pawns.size(), 2u);
    EXPECT_EQ(a->pawnInJoint, b);
    // The pawn given first to Join is the main one, and the move must not swap the roles.
    EXPECT_TRUE(b->mainInJoint);
    // Both stand on the square's point, one over the other.
    EXPECT_EQ(a->position, b->position);
}

// ---------------------------------------------------------------- walking

TEST_F(PawnRules, APawnWalksSquareBySquareAtItsStepSpeed) {
    Open2(GameMode::Classic);
    Place(a, 10);
    // Gives the scale checks a known base: 1.2 while walking, 1 again after landing.
    a->initScale = {1, 1};
    a->MoveBySteps(3);
    EXPECT_EQ(a->currentPosition, 13) << "the target index is known at once";
    EXPECT_TRUE(a->mPath[10]->Pawns.empty());
    EXPECT_FLOAT_EQ(a->scale.x, 1.2f);
    // Three steps take 0.39 s. The check at 0.34 s comes before the landing and the one at 0.44 s
    // after it. The pawn has left its old square's list at once but joins the new one only on
    // landing.
    run(0.34f);
    EXPECT_TRUE(a->mPath[13]->Pawns.empty()) << "three steps of 0.13 s have not ended yet";
    EXPECT_FLOAT_EQ(a->scale.x, 1.2f);
    run(0.1f);
    EXPECT_EQ(a->mPath[13]->Pawns, std::vector<LudoPawnController*>{a});
    EXPECT_EQ(a->position, a->PointOf(a->mPath[13]));
    EXPECT_FLOAT_EQ(a->scale.x, 1.f);
    EXPECT_EQ(plays("step"), 3);
}

TEST_F(PawnRules, LeavingTheYardTakesAQuarterSecondToTheStartSquare) {
    Open2(GameMode::Classic);
    StartTurn(me());
    Roll(6);  // four candidates: the player taps one
    EXPECT_EQ(a->currentPosition, -1);
    a->button->invokeClick();
    EXPECT_TRUE(a->isOnBoard);
    EXPECT_EQ(a->currentPosition, 0);
    // The way out takes 0.25 s, so the square is still empty at 0.2 s and filled at 0.3 s.
    run(0.2f);
    EXPECT_TRUE(a->mPath[0]->Pawns.empty());
    run(0.1f);
    EXPECT_EQ(a->mPath[0]->Pawns, std::vector<LudoPawnController*>{a});
    EXPECT_EQ(a->position, a->PointOf(a->mPath[0]));
}

// A second tap while the pawn walks (or a tap on a pawn the roll cannot
// move) is ignored: the roll moves one pawn once and the turn passes once.
TEST_F(PawnRules, ASecondMoveOfOneRollIsIgnored) {
    Open2(GameMode::Classic);
    Place(a, 10);
    Place(b, 20);
    StartTurn(me());
    Roll(3);  // two candidates: the player taps one
    a->button->invokeClick();
    a->MakeMove();
    b->MakeMove();
    run(1.5f);
    EXPECT_EQ(a->currentPosition, 13);
    EXPECT_EQ(b->currentPosition, 20);
    EXPECT_EQ(a->mPath[13]->Pawns, std::vector<LudoPawnController*>{a});
    EXPECT_EQ(g->mCurrentPlayer, opposite()) << "the turn passed once, to the opponent";
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PawnRules, AMoveThatWouldLeaveThePathChangesNothingAndEndsTheTurn) {
    Open2(GameMode::Classic);
    Place(a, L - 2);
    StartTurn(me());
    // Called directly, because the move check would never offer this roll: L - 2 + 3 = L + 1 lies
    // beyond the path. The turn passes within the call, without any time running.
    a->MoveBySteps(3);
    EXPECT_TRUE(log.contains("MoveBySteps: "));
    EXPECT_EQ(a->currentPosition, L - 2);
    EXPECT_EQ(a->mPath[size_t(L - 2)]->Pawns, std::vector<LudoPawnController*>{a});
    EXPECT_EQ(g->mCurrentPlayer, opposite());
}

// ---------------------------------------------------------------- captures

TEST_F(PawnRules, ClassicCapturesALonePawnAndTheSeatRollsAgain) {
    Open2(GameMode::Classic);
    Place(a, 14);
    PlaceFoeAt(foe, a, 3);
    StartTurn(me());
    Roll(3);  // the only movable pawn moves by itself
    // Covers the three steps of 0.39 s from 14 to 17 and the handling of the landing.
    run(0.6f);
    EXPECT_EQ(foe->currentPosition, -1);
    EXPECT_FALSE(foe->isOnBoard);
    EXPECT_EQ(a->mPath[17]->Pawns, std::vector<LudoPawnController*>{a});
    EXPECT_EQ(foe->position, foe->initPosition);
    EXPECT_TRUE(logic->nextShotPossible);
    EXPECT_TRUE(me()->mDice->mButton->interactable) << "another roll";
    EXPECT_EQ(me()->mTimer->mAction, UpdatePlayerTimer::Roll);
    EXPECT_EQ(plays("capture"), 1);
    // Longer than the second after which a turn would pass, so this shows that the capture really
    // keeps the turn.
    run(1.5f);
    EXPECT_EQ(g->mCurrentPlayer, me());
}

TEST_F(PawnRules, ClassicLeavesTwoPawnsOfOneSeatAloneAndThePlayerPasses) {
    Open2(GameMode::Classic);
    Place(a, 14);
    PlaceFoeAt(foe, a, 3);
    PlaceFoeAt(foe2, a, 3);
    StartTurn(me());
    Roll(3);
    run(0.6f);
    // The arriving pawn shares the square with the pair: two pawns of one seat protect each other
    // in Classic although they form no joint.
    EXPECT_EQ(a->mPath[17]->Pawns.size(), 3u);
    EXPECT_TRUE(foe->isOnBoard);
    EXPECT_TRUE(foe2->isOnBoard);
    EXPECT_FALSE(me()->mDice->mButton->interactable);
    run(1.f);
    EXPECT_EQ(g->mCurrentPlayer, opposite()) << "no capture, no six: the turn passes 1 s after the move";
}

TEST_F(PawnRules, MasterCapturesEveryPawnOfAnotherSeatThatIsNotInAJoint) {
    Open2(GameMode::Master);
    Place(a, 10);
    ParkAtHome(me(), {1, 2, 3});
    PlaceFoeAt(foe, a, 2);
    PlaceFoeAt(foe2, a, 2);
    StartTurn(me());
    Roll(2);
    run(0.6f);
    // The same two single pawns would be spared in Classic. In Master only a joint protects, so
    // both go back to the yard.
    EXPECT_FALSE(foe->isOnBoard);
    EXPECT_FALSE(foe2->isOnBoard);
    EXPECT_EQ(a->mPath[12]->Pawns.size(), 1u);
    EXPECT_TRUE(logic->nextShotPossible);
    EXPECT_TRUE(me()->canEnterHome) << "the first capture opens the home stretch";
}

TEST_F(PawnRules, AJointGuardsItsSquareEvenFromAnotherJoint) {
    Open2(GameMode::Master);
    Place(a, 10);
    Place(b, 10);
    Join(a, b);
    ParkAtHome(me(), {2, 3});
    PlaceFoeAt(foe, a, 2);
    PlaceFoeAt(foe2, a, 2);
    Join(foe, foe2);
    StartTurn(me());
    Roll(4);
    // The roll of 4 takes the joint two squares on, right onto the opponent's joint at 12.
    run(0.6f);
    EXPECT_EQ(a->currentPosition, 12) << "a joint is not stopped by joints";
    EXPECT_TRUE(foe->isOnBoard);
    EXPECT_TRUE(foe2->isOnBoard);
    EXPECT_EQ(foe->pawnInJoint, foe2);
    // Two joints share the square. Without a capture there is no further roll, and the home
    // stretch stays closed.
    EXPECT_EQ(a->mPath[12]->Pawns.size(), 4u);
    EXPECT_FALSE(logic->nextShotPossible);
    EXPECT_FALSE(me()->canEnterHome);
}

TEST_F(PawnRules, NoCaptureOnASafeSquare) {
    Open2(GameMode::Classic);
    // Yellow's star is index 8 of its path; the opponent waits there.
    Place(a, 5);
    PlaceFoeAt(foe, a, 3);
    // Makes sure the board really marks this square as safe; otherwise the test would say nothing
    // about the rule.
    ASSERT_TRUE(a->mPath[8]->isProtectedPlace);
    StartTurn(me());
    Roll(3);
    run(0.6f);
    EXPECT_TRUE(foe->isOnBoard);
    EXPECT_EQ(a->mPath[8]->Pawns.size(), 2u);
    // Neither seat was sent away, so the two single pawns must be drawn at different points.
    EXPECT_NE(a->position, foe->position) << "side by side on the square";
    EXPECT_FALSE(logic->nextShotPossible);
}

TEST_F(PawnRules, TheFirstCaptureLiftsTheHomeLockForTheRestOfTheGame) {
    Open2(GameMode::Quick);
    ASSERT_TRUE(me()->mHomeLock->activeSelf());
    Place(a, 10);
    PlaceFoeAt(foe, a, 2);
    StartTurn(me());
    Roll(2);
    run(0.5f);
    EXPECT_TRUE(me()->canEnterHome);
    EXPECT_FALSE(me()->mHomeLock->activeSelf());
    // L - 9 + 3 = L - 6 enters the home stretch. The pawn that moves here is not the one that
    // captured, so the lock belongs to the seat.
    Place(b, L - 9);
    EXPECT_TRUE(b->CheckIfCanMove(3));
    EXPECT_FALSE(opposite()->canEnterHome) << "only the capturing seat";
}

// The player's captures reach the stored total "KilledPawn" when the turn is
// over, in the commit that moves the kept game past it; a table that goes
// while its game is kept (the app closed mid-turn) counts nothing, because
// that turn is played again when the game comes back.
TEST_F(PawnRules, EachCaptureByThePlayerAddsOneToTheStoredTotalWhenItsTurnIsKept) {
    Open2(GameMode::Classic);
    Place(a, 14);
    StartTurn(me());
    ASSERT_TRUE(SavedGame::Exists(eng.prefs())) << "the turn is kept";
    for (int n = 1; n <= 3; ++n) {
        PlaceFoeAt(foe, a, 1);
        Roll(1);
        run(0.3f);
        ASSERT_FALSE(foe->isOnBoard) << "capture " << n;
        EXPECT_EQ(eng.prefs().GetInt("KilledPawn", 0), 0) << "not while the turn is under way";
        run(0.3f);
    }
    EXPECT_EQ(LudoPawnController::killedpawn, 3);
    StartTurn(opposite());
    EXPECT_EQ(eng.prefs().GetInt("KilledPawn", 0), 3);
    EXPECT_EQ(SavedGame::Load(eng.prefs())->table.current, 1) << "in the save of the next turn";
    EXPECT_EQ(reported("first capture"), (std::vector<double>{100}));
    EXPECT_EQ(reported("captures"), (std::vector<double>{30}));

    // Another capture, and the table goes with its game kept.
    StartTurn(me());
    PlaceFoeAt(foe, a, 1);
    Roll(1);
    run(0.3f);
    ASSERT_FALSE(foe->isOnBoard);
    gui->destroy();
    run(0.1f);
    EXPECT_EQ(eng.prefs().GetInt("KilledPawn", 0), 3) << "the kept turn counts it when it is played again";
}

TEST_F(PawnRules, CapturesByAComputerSeatAreNotCounted) {
    Open2(GameMode::Classic);
    Place(foe, 10);
    // Puts the player's pawn on the square two ahead of the opponent's, translated into the
    // player's own index.
    Place(a, indexOn(me(), foe->mPath[12]));
    ParkAtHome(opposite(), {1, 2, 3});
    StartTurn(opposite());
    // The computer seat rolls by itself once its delay is over, so the face only has to be queued
    // here.
    GameDiceController::forcedRolls = {2};
    run(1.3f + 0.35f + 1.3f + 0.5f);
    EXPECT_FALSE(a->isOnBoard);
    EXPECT_EQ(eng.prefs().GetInt("KilledPawn", 0), 0);
    EXPECT_EQ(LudoPawnController::killedpawn, 0);
    EXPECT_TRUE(reported("captures").empty());
    // The capture is left out of the player's statistics but still opens the home stretch for the
    // seat that made it.
    EXPECT_TRUE(opposite()->canEnterHome);
}

// ---------------------------------------------------------------- joints

struct JoinCase {
    GameMode mode;
    int from;  // b walks 2 squares onto a, which stands at from + 2
    // Whether the two pawns should be joined after the landing.
    bool joint;
};
class Joining : public PawnRules, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(Joining, ASecondPawnOfTheSeatFormsAJointOnlyInMasterAndOnlyOffSafeSquares) {
    const JoinCase c = GetParam();
    Open2(c.mode);
    Place(a, c.from + 2);
    Place(b, c.from);
    ParkAtHome(me(), {2, 3});
    StartTurn(me());
    Roll(2);  // a could move too: the player taps b
    // The roll of 2 can move a as well, so nothing moves by itself and the tap decides that b
    // walks onto a.
    b->button->invokeClick();
    run(0.5f);
    ASSERT_EQ(b->currentPosition, c.from + 2);
    // Comparing with the expected bool checks both outcomes in one line: linked to each other in a
    // joint, not linked otherwise. Both directions are checked because each pawn holds its own
    // link.
    EXPECT_EQ(b->pawnInJoint == a, c.joint);
    EXPECT_EQ(a->pawnInJoint == b, c.joint);
    if (c.joint) {
        EXPECT_TRUE(b->mainInJoint) << "the arriving pawn is the main pawn";
        EXPECT_FALSE(a->mainInJoint);
    }
    // From 10 in Master both pawns end on one point at 12. In Classic, or on the star at 8, they
    // stand side by side.
    EXPECT_EQ(a->position == b->position, c.joint) << "singles line up, a joint stands on the point";
}
// Index 8 is the colour's star, a safe square.
INSTANTIATE_TEST_SUITE_P(Squares, Joining,
                         ::testing::Values(JoinCase{GameMode::Master, 10, true}, JoinCase{GameMode::Classic, 10, false},
                                           JoinCase{GameMode::Master, 6, false}));

TEST_F(PawnRules, APlayersJointDissolvesOnASafeSquareWithoutAnotherRollEvenAfterASix) {
    Open2(GameMode::Master);
    Place(a, 5);
    Place(b, 5);
    Join(b, a);
    ParkAtHome(me(), {2, 3});
    StartTurn(me());
    // Half of 6 is three steps, 5 + 3 = 8. A six normally brings another roll, so this face shows
    // that dissolving the joint overrules it.
    Roll(6);  // half of it: onto the star at index 8
    run(0.6f);
    ASSERT_EQ(a->currentPosition, 8);
    EXPECT_EQ(a->pawnInJoint, nullptr);
    EXPECT_EQ(b->pawnInJoint, nullptr);
    EXPECT_NE(a->position, b->position);
    EXPECT_FALSE(me()->mDice->mButton->interactable) << "no roll again";
    // The pause must hold until the turn passes; a running clock could otherwise roll or move in
    // the second in between.
    EXPECT_TRUE(me()->mTimer->mPaused) << "the clock does not act on this turn any more";
    EXPECT_EQ(g->mCurrentPlayer, me());
    run(1.f);
    EXPECT_EQ(g->mCurrentPlayer, opposite()) << "the turn passes a second later, as for a computer player";
}

TEST_F(PawnRules, AComputerJointDissolvingOnASafeSquarePassesTheTurnASecondLater) {
    Open2(GameMode::Master);
    Place(foe, 6);  // the star of every colour is index 8 of its path
    Place(foe2, 6);
    Join(foe, foe2);
    ParkAtHome(opposite(), {2, 3});
    StartTurn(opposite());
    // Half of 4 takes the joint from 6 to 8. The face is queued before time runs, because the
    // computer seat rolls on its own.
    GameDiceController::forcedRolls = {4};
    run(1.3f + 0.3f + 0.4f);  // thinking delay, roll, two steps
    ASSERT_EQ(foe->currentPosition, 8);
    EXPECT_EQ(foe->pawnInJoint, nullptr);
    EXPECT_EQ(foe2->pawnInJoint, nullptr);
    EXPECT_EQ(g->mCurrentPlayer, opposite());
    run(1.f);
    EXPECT_EQ(g->mCurrentPlayer, me());
}

// ---------------------------------------------------------------- home

TEST_F(PawnRules, ReachingHomeCountsThePawnAndGivesAnotherRoll) {
    Open2(GameMode::Classic);
    Place(a, L - 3);
    StartTurn(me());
    Roll(2);
    run(0.4f);
    // L - 3 + 2 = L - 1, the exact count that home asks for.
    EXPECT_EQ(a->currentPosition, L - 1);
    EXPECT_EQ(me()->finishedPawns, 1);
    EXPECT_TRUE(logic->nextShotPossible);
    EXPECT_TRUE(me()->mDice->mButton->interactable);
    EXPECT_EQ(plays("home"), 1);
    EXPECT_TRUE(a->atHomeEffect->activeSelf());
    // The effect is a short one: lit at the arrival and gone again two seconds after the roll at
    // the latest.
    run(1.6f);
    EXPECT_FALSE(a->atHomeEffect->activeSelf());
}

TEST_F(PawnRules, TheSecondPawnHomeInQuickFinishesTheSeatAtOnce) {
    Open2(GameMode::Quick);
    // Quick keeps the home stretch locked until a capture, so it is opened by hand for a test that
    // has none.
    me()->canEnterHome = true;
    Place(b, L - 1);
    // The pawn placed at home did not walk there, so its arrival is counted by hand. The next
    // arrival then makes two, which is enough in Quick.
    me()->finishedPawns = 1;
    Place(a, L - 3);
    StartTurn(me());
    Roll(2);
    run(0.4f);
    EXPECT_EQ(me()->finishedPawns, 2);
    EXPECT_TRUE(me()->isFinished);
    ASSERT_FALSE(gui->playersFinished.empty());
    EXPECT_EQ(gui->playersFinished.front(), me());
}

TEST_F(PawnRules, AJointArrivingHomeCountsBothPawns) {
    Open2(GameMode::Master);
    me()->canEnterHome = true;
    Place(a, L - 3);
    Place(b, L - 3);
    Join(a, b);
    ParkAtHome(me(), {2});
    // One pawn is already home. The joint makes two steps for the 4, from L - 3 to L - 1, and adds
    // both its pawns: 1 + 2 = 3. The fourth is still in the yard, so the seat is not finished.
    me()->finishedPawns = 1;
    StartTurn(me());
    Roll(4);
    run(0.5f);
    EXPECT_EQ(me()->finishedPawns, 3);
    EXPECT_FALSE(me()->isFinished);
    EXPECT_TRUE(me()->mDice->mButton->interactable) << "home gives another roll";
}

// With the home locked until a capture, pawns that all wait at the door of
// their home column could stop the game for good: the column opens for them.
TEST_F(PawnRules, AHomeColumnOpensForPawnsStuckAtItsDoor) {
    Open2(GameMode::Quick);
    // Every pawn of the seat on the last ring square: the column opens at the roll.
    for (int k = 0; k < 4; ++k) Place(pawn(me(), k), L - 7);
    StartTurn(me());
    // From L - 7 any roll leads into the locked stretch. Nobody is in the yard to come out and
    // capture, so waiting would not help, and the lock is lifted during this roll.
    Roll(3);
    EXPECT_TRUE(me()->canEnterHome);
    EXPECT_FALSE(me()->mHomeLock->activeSelf());

    // A seat with a pawn still in its yard may yet come out and capture: it stays locked.
    ASSERT_FALSE(opposite()->canEnterHome);
    for (int k = 1; k < 4; ++k) Place(pawn(opposite(), k), L - 8);
    // Called directly to test the rule without a roll. Pawn 0 is still in the yard, which is
    // enough to keep the column closed.
    logic->OpenHomeIfParked(opposite());
    EXPECT_FALSE(opposite()->canEnterHome);

    // Pawns near the door that cannot move three rolls in a row open it too.
    Place(pawn(opposite(), 0), L - 8);
    // Set by hand because HighlightPawnsToMove works on the current player's pawns; a normal turn
    // would let the computer seat roll and disturb the count.
    g->mCurrentPlayer = opposite();
    // L - 8 + 5 = L - 3 lies in the home stretch, so each call ends without a movable pawn. Three
    // such calls are not enough, and the fourth opens the column.
    for (int i = 0; i < 3; ++i) logic->HighlightPawnsToMove(5);  // 5 from L-8 runs into the locked column
    EXPECT_FALSE(opposite()->canEnterHome) << "three rolls without a move, not yet a fourth";
    logic->HighlightPawnsToMove(5);
    EXPECT_TRUE(opposite()->canEnterHome);
}

TEST_F(PawnRules, APawnLandingBesideItsOwnJointNeverJoinsAPawnAlreadyJoined) {
    Open2(GameMode::Master);
    auto* c = pawn(me(), 2);
    auto* d = pawn(me(), 3);
    Place(d, 10);  // a plain square
    Place(a, 10);
    Place(b, 10);
    Join(a, b);
    StartTurn(me());
    // The newcomer is put on the square by hand and MoveFinished is called as at the end of a
    // walk, so only the choice of partner is tested. The square then holds a single pawn and a
    // joint, and pairing with a joined pawn would break the links between a and b.
    c->isOnBoard = true;
    c->currentPosition = 10;
    c->MoveFinished();
    EXPECT_EQ(a->pawnInJoint, b);
    EXPECT_EQ(b->pawnInJoint, a);
    EXPECT_EQ(c->pawnInJoint, d) << "the newcomer pairs with the single pawn";
    EXPECT_EQ(d->pawnInJoint, c);
}
