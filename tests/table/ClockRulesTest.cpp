#include <gtest/gtest.h>

#include "RulesTable.h"

namespace {

using Clock = RulesTable;

}  // namespace

// The player does nothing: after 10 s the clock rolls; with two candidates
// the ring restarts full for the move, and 10 s later (plus 1 s) the clock
// moves the best-scoring pawn.
TEST_F(Clock, AnIdlePlayersClockRollsThenMovesThePawnWithTheBestScore) {
    Open(2);
    LudoPawnController* plain = pawn(me(), 0);
    LudoPawnController* toStar = pawn(me(), 1);
    Place(plain, 20);
    Place(toStar, 5);  // a roll of 3 brings it onto the star
    StartTurn(me());
    UpdatePlayerTimer* clock = me()->mTimer;
    EXPECT_TRUE(clock->activeSelf());
    EXPECT_EQ(clock->mAction, UpdatePlayerTimer::Roll);
    EXPECT_FLOAT_EQ(clock->mLoading->fillAmount, 1.f);
    EXPECT_FALSE(opposite()->mTimer->activeSelf());

    GameDiceController::forcedRolls = {3};
    run(5.f);
    EXPECT_NEAR(clock->mLoading->fillAmount, 0.5f, 0.01f);
    run(4.9f);
    EXPECT_FALSE(me()->mDice->mDiceAnim->activeSelf());
    run(0.5f);  // the ring has run out: the clock rolled
    EXPECT_EQ(logic->possiblePawns, 2);
    EXPECT_EQ(clock->mAction, UpdatePlayerTimer::AutoMovePawn);
    EXPECT_GT(clock->mLoading->fillAmount, 0.9f);
    EXPECT_EQ(gui->mCounter, 1);

    run(10.f);
    EXPECT_EQ(toStar->currentPosition, 5) << "the automatic move waits a second";
    run(1.2f);
    EXPECT_EQ(toStar->currentPosition, 8);
    EXPECT_EQ(plain->currentPosition, 20);
    EXPECT_EQ(gui->mCounter, 2);
}

// The clock has run out and will move in a second, but the player taps a
// pawn first: only that pawn moves.
TEST_F(Clock, ATapWhileTheClockIsAboutToMoveIsTheOnlyMove) {
    Open(2);
    LudoPawnController* plain = pawn(me(), 0);
    LudoPawnController* toStar = pawn(me(), 1);
    Place(plain, 20);
    Place(toStar, 5);
    StartTurn(me());
    Roll(3);
    ASSERT_EQ(me()->mTimer->mAction, UpdatePlayerTimer::AutoMovePawn);
    run(10.1f);  // the clock acts: the best pawn would move a second later
    plain->button->invokeClick();
    run(1.5f);
    EXPECT_EQ(plain->currentPosition, 23);
    EXPECT_EQ(toStar->currentPosition, 5);
}

TEST_F(Clock, AComputerSeatsRingRunsOutAndNothingHappens) {
    Open(2);
    g->botDelays = {100, 100};
    StartTurn(opposite());
    run(11.f);
    EXPECT_FLOAT_EQ(opposite()->mTimer->mLoading->fillAmount, 0.f);
    EXPECT_EQ(g->mCurrentPlayer, opposite());
    EXPECT_FALSE(opposite()->mDice->mDiceAnim->activeSelf());
    EXPECT_EQ(gui->mCounter, 0);
}

TEST_F(Clock, EachSeatWarnsOnceAQuarterBeforeTheEndAndNeverAgain) {
    Open(2);
    g->botDelays = {100, 100};
    StartTurn(me());
    run(7.4f);
    EXPECT_EQ(plays("tick"), 0);
    run(0.2f);
    EXPECT_EQ(plays("tick"), 1);
    me()->mTimer->RestartTimer(UpdatePlayerTimer::Roll);
    run(9.f);
    EXPECT_EQ(plays("tick"), 1) << "once per table";
    StartTurn(opposite());
    run(9.f);
    EXPECT_EQ(plays("tick"), 2) << "every seat has its own warning";
}

TEST_F(Clock, TheClockKeepsTheRingBetweenEmptyAndFull) {
    Open(2);
    StartTurn(me());
    me()->mTimer->Pause();
    EXPECT_TRUE(g->StopTimer);
    run(3.f);
    EXPECT_FLOAT_EQ(me()->mTimer->mLoading->fillAmount, 1.f) << "a paused clock stands still";
    me()->mTimer->RestartTimer(UpdatePlayerTimer::EndTurn);
    EXPECT_FALSE(g->StopTimer);
    run(9.95f);
    EXPECT_GT(me()->mTimer->fill(), 0.f);
    EXPECT_LT(me()->mTimer->fill(), 0.01f);
    run(0.2f);
    EXPECT_EQ(g->mCurrentPlayer, opposite()) << "the end-turn action passes the turn";
    EXPECT_FALSE(me()->mTimer->activeSelf());
    EXPECT_FLOAT_EQ(me()->mTimer->mLoading->fillAmount, 1.f) << "a hidden clock is full again";
}

// Four clock actions in a row turn automatic play on; the clock then acts
// after 5 % to 20 % of the turn; a touch turns it off at once.
TEST_F(Clock, FourClockActionsInARowSwitchOnAutomaticPlayUntilATouch) {
    Open(2);
    g->botDelays = {0.5f, 0.5f};
    // Nobody can ever move: every roll is a 1 with all pawns in the yard.
    for (int i = 0; i < 40; ++i) GameDiceController::forcedRolls.push_back(1);
    StartTurn(me());
    for (int turn = 1; turn <= 4; ++turn) {
        ASSERT_TRUE(eng.runUntil([&] { return g->mCurrentPlayer == opposite(); }, 15.f)) << turn;
        EXPECT_EQ(gui->mCounter, turn);
        EXPECT_EQ(gui->mAutoPlay, turn == 4);
        ASSERT_TRUE(eng.runUntil([&] { return g->mCurrentPlayer == me(); }, 5.f)) << turn;
    }
    EXPECT_TRUE(gui->autoPlay->activeSelf());

    // Automatic play: the clock acts once the ring is down to mAutoDelay.
    const float actAt = me()->mTimer->mAutoDelay;
    EXPECT_GE(actAt, 0.8f);
    EXPECT_LE(actAt, 0.95f);
    const double start = eng.time.time;
    ASSERT_TRUE(eng.runUntil([&] { return gui->mCounter == 5; }, 2.5f));
    EXPECT_NEAR(eng.time.time - start, (1.f - actAt) * 10.f, 0.05);
    EXPECT_TRUE(me()->mDice->mDiceAnim->activeSelf()) << "it rolled";

    eng.input.pointerDown({5, 5});
    eng.step(1.f / 60);
    eng.input.pointerUp({5, 5});
    eng.step(1.f / 60);
    EXPECT_FALSE(gui->mAutoPlay);
    EXPECT_EQ(gui->mCounter, 0);
    EXPECT_FALSE(gui->autoPlay->activeSelf());
}
