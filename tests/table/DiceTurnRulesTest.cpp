/*
 * Drives a table through single turns and checks what a roll leads to: the dice animation, which
 * pawns become movable, and when the turn passes. A test opens the table, places pawns if it needs
 * them, starts a turn and forces a face, then steps the engine's time and looks at the dice, clock
 * and logic state. Delays are bracketed by a check shortly before and one shortly after the
 * expected moment. The order matters: pawns have to stand in place before the roll, because the
 * candidates are worked out from their positions.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "RulesTable.h"
#include "services/Analytics.h"

namespace {

// Adds a count of the pawns a seat could tap right now.
class DiceTurn : public RulesTable {
protected:
    int highlighted(PlayerController* seat) {
        int n = 0;
        // A pawn counts only when it both shows its highlight and accepts a tap, so one left in a
        // half-cleared state is not counted. The bool adds 0 or 1.
        for (auto* p : seat->mPawns) n += p->highlight->activeSelf() && p->button->interactable;
        return n;
    }
};

}  // namespace

TEST_F(DiceTurn, TheRollPulsesThroughEveryFaceAndSettlesAfterAThirdOfASecond) {
    Open(2);
    StartTurn(me());
    GameDiceController* dice = me()->mDice;
    ASSERT_EQ(dice->mSides.size(), 6u);
    // The face has to be queued before RollDice, which takes its result at once: mSteps is already
    // 2 while the animation still runs.
    GameDiceController::forcedRolls = {2};
    dice->RollDice(0);
    EXPECT_FALSE(dice->mDiceValue->activeSelf());
    EXPECT_TRUE(dice->mDiceAnim->activeSelf());
    EXPECT_FALSE(dice->mButton->interactable);
    EXPECT_EQ(dice->mSteps, 2);

    // The first pulse is set by RollDice itself, before any time passes, so it is read ahead of
    // the loop.
    std::vector<float> pulses{dice->mDiceAnim->scale.x};
    float t = 0;
    // The limit of one second ends the loop if the animation never stops; the pulse count and the
    // time check then fail instead of the test hanging.
    while (dice->mDiceAnim->activeSelf() && t < 1) {
        eng.step(1.f / 100);
        t += 1.f / 100;
        // Steps of 0.01 s are shorter than a pulse of about 0.05 s, so repeated readings of one
        // scale are dropped and each pulse is kept once.
        if (dice->mDiceAnim->activeSelf() && dice->mDiceAnim->scale.x != pulses.back())
            pulses.push_back(dice->mDiceAnim->scale.x);
    }
    // The scales are 1 + 0.8 / k with k running 6, 1, 2, 3, 4, 5: the sixth face comes first, then
    // the others in order.
    const std::vector<float> expected{1 + 0.8f / 6, 1.8f, 1.4f, 1 + 0.8f / 3, 1.2f, 1.16f};
    ASSERT_EQ(pulses.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(pulses[i], expected[i], 1e-4) << i;
    EXPECT_NEAR(t, 0.3f, 0.025f);
    EXPECT_TRUE(dice->mDiceValue->activeSelf());
    // Sides are indexed from 0, so face 2 is side 1.
    EXPECT_EQ(dice->mDiceValue->picture, dice->mSides[1].mValueSprite.get());
    EXPECT_EQ(plays("dice_roll"), 1);
}

TEST_F(DiceTurn, TheLocalPlayersTurnOpensTheirDiceWithHintSoundAndVibration) {
    Open(2);
    // The setting has to be stored before the turn starts, since the vibration is checked right
    // after StartTurn.
    eng.prefs().SetInt("VIBRATION", 1);
    StartTurn(me());
    GameDiceController* dice = me()->mDice;
    EXPECT_TRUE(dice->mButton->interactable);
    EXPECT_TRUE(dice->mHintPointer->activeSelf());
    EXPECT_FALSE(dice->mNotInteractable->activeSelf());
    EXPECT_EQ(eng.device.vibrations(), 1);
    EXPECT_EQ(plays("turn"), 1);
    EXPECT_TRUE(opposite()->mDice->mNotInteractable->activeSelf());
    EXPECT_FALSE(opposite()->mDice->mButton->interactable);

    dice->mButton->invokeClick();  // the tap rolls
    EXPECT_TRUE(dice->mDiceAnim->activeSelf());
    EXPECT_FALSE(dice->mHintPointer->activeSelf());
}

TEST_F(DiceTurn, ASixWithEveryPawnInTheYardWaitsForATap) {
    Open(2);
    StartTurn(me());
    Roll(6);
    EXPECT_EQ(highlighted(me()), 4);
    EXPECT_EQ(logic->possiblePawns, 4);
    // Five seconds is well inside the ten-second turn, so the clock cannot be what moves a pawn
    // here.
    run(5.f);
    for (auto* p : me()->mPawns) EXPECT_FALSE(p->isOnBoard) << "four candidates: nothing moves by itself";
    pawn(me(), 2)->button->invokeClick();
    EXPECT_EQ(highlighted(me()), 0) << "a move clears every highlight";
    EXPECT_TRUE(pawn(me(), 2)->isOnBoard);
    EXPECT_TRUE(g->DiceShot);
}

TEST_F(DiceTurn, AOneCandidateRollMovesByItself) {
    Open(2);
    // The other three pawns are in the yard and a 4 does not free them, which leaves one
    // candidate: 20 + 4 = 24.
    Place(pawn(me(), 1), 20);
    StartTurn(me());
    Roll(4);
    EXPECT_EQ(pawn(me(), 1)->currentPosition, 24);
    EXPECT_TRUE(g->DiceShot);
}

TEST_F(DiceTurn, NoMovablePawnPausesTheClockAndPassesTheTurnASecondLater) {
    Open(2);
    StartTurn(me());
    Roll(2);
    EXPECT_FALSE(logic->movePossible);
    EXPECT_TRUE(me()->mTimer->mPaused);
    EXPECT_TRUE(g->StopTimer);
    // The pass is due after 1 s: at 0.6 s the seat still has the turn, at 1.1 s it has lost it.
    run(0.6f);
    EXPECT_EQ(g->mCurrentPlayer, me());
    run(0.5f);
    EXPECT_EQ(g->mCurrentPlayer, opposite());
}

TEST_F(DiceTurn, ThreeSixesInARowEndTheTurnWithoutAMove) {
    Open(2);
    StartTurn(me());
    Roll(6);
    pawn(me(), 0)->button->invokeClick();
    // Longer than the quarter second a pawn needs to leave the yard, so the dice are open again
    // for the next roll.
    run(0.3f);
    Roll(6);
    pawn(me(), 1)->button->invokeClick();
    run(0.3f);
    ASSERT_TRUE(me()->mDice->mButton->interactable);
    gui->mAutoPlay = true;  // a clock that would act within half a second
    Roll(6);
    EXPECT_EQ(logic->SixStepsCount, 3);
    EXPECT_FALSE(logic->nextShotPossible);
    EXPECT_EQ(highlighted(me()), 0);
    EXPECT_TRUE(me()->mTimer->mPaused) << "the clock cannot act on the third six";
    // Nothing of the second six stays movable.
    EXPECT_TRUE(logic->botPawns.empty());
    EXPECT_EQ(logic->lastPawn, nullptr);
    EXPECT_FALSE(logic->movePossible);
    EXPECT_EQ(logic->possiblePawns, 0);
    EXPECT_FALSE(logic->possible);
    // The third six would have let this pawn out of the yard; it has to stay there.
    EXPECT_EQ(pawn(me(), 2)->currentPosition, -1);
    run(0.6f);
    EXPECT_EQ(g->mCurrentPlayer, me());
    run(0.5f);
    EXPECT_EQ(g->mCurrentPlayer, opposite());
    EXPECT_EQ(reported("sixes"), (std::vector<double>{50, 100, 100})) << "the third six reports 150, sent as 100";
    // Leaves time for a late move left over from the second six to show itself; both pawns must
    // still be on their start squares.
    run(3.f);
    EXPECT_EQ(pawn(me(), 0)->currentPosition, 0);
    EXPECT_EQ(pawn(me(), 1)->currentPosition, 0);
    EXPECT_EQ(log.errors(), 0);

    StartTurn(me());
    EXPECT_EQ(logic->SixStepsCount, 0) << "the run starts again in the next turn";
}

TEST_F(DiceTurn, AnythingButASixBreaksTheRun) {
    Open(2);
    Place(pawn(me(), 0), 20);
    StartTurn(me());
    Roll(6);
    // The six also frees the three yard pawns, so there are four candidates and the move needs a
    // tap.
    pawn(me(), 0)->button->invokeClick();
    run(1.f);
    EXPECT_EQ(logic->SixStepsCount, 1);
    Roll(3);
    EXPECT_EQ(logic->SixStepsCount, 0);
    EXPECT_FALSE(logic->nextShotPossible);
}

TEST_F(DiceTurn, ARollThatFindsNoFaceIsLoggedAndTheTurnEndsASecondLater) {
    Open(2);
    StartTurn(me());
    // The dice have six sides, so 7 matches none of them and no pawn can be offered.
    GameDiceController::forcedRolls = {7};
    me()->mDice->RollDice(0);
    EXPECT_TRUE(log.contains("RollDice: "));
    run(0.9f);
    EXPECT_EQ(g->mCurrentPlayer, me());
    run(0.2f);
    EXPECT_EQ(g->mCurrentPlayer, opposite());
}

TEST_F(DiceTurn, TheTableLogicRegistersItselfAnnouncesTheMatchAndRefusesCheckShot) {
    Open(2);
    // Drops what opening the table has recorded, so that the count below covers only the start of
    // the table logic.
    Analytics::clearRecorded();
    run(0.02f);  // the table logic starts
    int starts = 0;
    for (auto& r : Analytics::recorded()) starts += r.name == Analytics::kLevelStart && r.parameter == "MatchStart" && r.value == 1;
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(LudoGameController::Instance, logic);
    EXPECT_EQ(g->miniGame, logic);
    EXPECT_THROW(g->miniGame->CheckShot(), std::logic_error);
}

TEST_F(DiceTurn, AnotherPersonsTurnClearsEveryHighlight) {
    Open(2);
    StartTurn(me());
    Roll(6);
    ASSERT_EQ(highlighted(me()), 4);
    // The player is switched by hand and setOpponentTurn is called directly, so the clearing
    // checked below comes from that call and not from the usual passing of the turn.
    g->mCurrentPlayer = opposite();
    logic->setOpponentTurn();
    EXPECT_EQ(highlighted(me()), 0);
    EXPECT_EQ(logic->SixStepsCount, 0);
    EXPECT_FALSE(g->DiceShot);
}
