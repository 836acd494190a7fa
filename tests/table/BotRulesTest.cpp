/*
 * Tests how a computer seat times its turn and picks a pawn. The TEST_F cases open a table, set
 * pawns and forced rolls, start the opposite seat's turn and let simulated time run before they
 * look at the pawns. The parameterized suite skips the turn and asks one pawn for its score
 * directly. The last tests then show those scores deciding a real turn, with ties going to the
 * earlier pawn.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RulesTable.h"

namespace {

// Home is the last index, L - 1, so a pawn at L - 4 needs exactly a 3.
constexpr int L = BoardLayout::kPathLength;

using Bot = RulesTable;

}  // namespace

TEST_F(Bot, DelaysAreReadFromTheSecondEntryOnAndWrapAround) {
    Open(2);
    g->botDelays.assign(100, 1.3f);
    struct Case {
        int counter;
        size_t entry;
    };
    // The counter goes up before it is used and wraps at the list's size: 98 becomes 99 and reads
    // entry 99, while 99 becomes 100 and reads entry 0.
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{97, 98}, Case{98, 99}, Case{99, 0}, Case{100, 1}}) {
        g->botDelays[c.entry] = 7.f;
        logic->botCounter = c.counter;
        EXPECT_FLOAT_EQ(logic->NextBotDelay(), 7.f) << "counter " << c.counter;
        // Puts the common value back so that the next case has a single marked entry to find.
        g->botDelays[c.entry] = 1.3f;
    }
}

// The first computer roll waits botDelays[1], the move that follows
// botDelays[2], the next roll botDelays[3]: one counter for everything.
TEST_F(Bot, AComputerTurnThinksBeforeEachRollAndEachChosenMove) {
    Open(2);
    g->botDelays = {9.f, 1.f, 2.f, 3.f};
    GameDiceController::forcedRolls = {6, 1};
    StartTurn(opposite());
    // The counter moves when the delay is drawn, at the start of the turn, not when the dice rolls
    // a second later.
    EXPECT_EQ(logic->botCounter, 1);
    run(0.95f);
    EXPECT_FALSE(opposite()->mDice->mDiceAnim->activeSelf());
    run(0.1f);
    EXPECT_TRUE(opposite()->mDice->mDiceAnim->activeSelf()) << "rolled after botDelays[1]";
    run(0.3f);
    // All four in the yard score alike: the first of them moves, after botDelays[2].
    EXPECT_EQ(logic->possiblePawns, 4);
    for (auto* p : opposite()->mPawns) EXPECT_FALSE(p->highlight->activeSelf()) << "never highlighted";
    // The two seconds count from the end of the dice animation, so at about 3.15 s into the turn
    // the pawn is still in the yard.
    run(1.8f);
    EXPECT_FALSE(pawn(opposite(), 0)->isOnBoard);
    run(0.3f);
    EXPECT_TRUE(pawn(opposite(), 0)->isOnBoard);
    EXPECT_EQ(logic->botCounter, 2);
    for (int k = 1; k < 4; ++k) EXPECT_FALSE(pawn(opposite(), k)->isOnBoard);
    // A six: the dice opens again and the next roll waits botDelays[3].
    run(0.3f);
    EXPECT_EQ(logic->botCounter, 3);
    run(2.5f);
    EXPECT_FALSE(opposite()->mDice->mDiceAnim->activeSelf());
    run(0.3f);
    EXPECT_TRUE(opposite()->mDice->mDiceAnim->activeSelf());
}

TEST_F(Bot, ABotTurnWithoutDelaysLogsAndSchedulesNoRoll) {
    Open(2);
    g->botDelays.clear();
    StartTurn(opposite());
    EXPECT_TRUE(log.contains("BotTurn: "));
    // The counter advances even though there is no entry to read.
    EXPECT_EQ(logic->botCounter, 1);
    run(3.f);
    EXPECT_FALSE(opposite()->mDice->mDiceAnim->activeSelf());
}

// One pawn of the local player's seat, scored for a roll; the first rule
// that applies gives the score.
struct ScoreCase {
    const char* what;
    GameMode mode;
    std::function<void(RulesTable&, LudoPawnController*)> setup;
    // The full roll, also for a joint, which moves half of it.
    int steps;
    int score;
};

class MoveScore : public RulesTable, public ::testing::WithParamInterface<ScoreCase> {};

namespace {
// A pawn of seat `seat` on the square that `p` reaches with n.
void standAhead(RulesTable& t, PlayerController* seat, int k, LudoPawnController* p, int n) {
    // Each seat numbers the ring from its own start, so the square is translated into an index on
    // `seat`'s path. Place `p` first, since its current position is read here.
    t.Place(t.pawn(seat, k), t.indexOn(seat, p->mPath[size_t(p->currentPosition + n)]));
}
}  // namespace

TEST_P(MoveScore, FirstMatchingRuleGivesTheScore) {
    const ScoreCase& c = GetParam();
    Open(2, c.mode);
    LudoPawnController* p = pawn(me(), 0);
    c.setup(*this, p);
    EXPECT_EQ(p->GetMoveScore(c.steps), c.score) << c.what;
}

// The order of the rules shows where two could apply. From 8 a roll of 5 ends on another safe
// square, yet leaving the first one decides and gives -100. A roll of 3 from L - 2 would end at L
// + 1, past home, and scores 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, MoveScore,
    ::testing::Values(
        ScoreCase{"yard, six", GameMode::Classic, [](RulesTable&, LudoPawnController*) {}, 6, 300},
        ScoreCase{"yard, no six", GameMode::Classic, [](RulesTable&, LudoPawnController*) {}, 3, 0},
        ScoreCase{"quick after a capture", GameMode::Quick,
                  [](RulesTable& t, LudoPawnController* p) {
                      auto& m = t;
                      m.Place(p, 20);
                      // The open home makes the difference: 20 to 23 is a plain move, worth 0 in
                      // the Classic case below.
                      m.OpenHome(m.me());
                  },
                  3, 500},
        ScoreCase{"reaches home", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) { t.Place(p, L - 4); }, 3, 1000},
        ScoreCase{"a joint reaches home with half the roll", GameMode::Master,
                  [](RulesTable& t, LudoPawnController* p) {
                      auto& m = t;
                      // Half of 4 is 2, which takes the joint from L - 3 to L - 1. The full roll
                      // would overshoot.
                      m.Place(p, L - 3);
                      m.Place(m.pawn(m.me(), 1), L - 3);
                      m.Join(p, m.pawn(m.me(), 1));
                  },
                  4, 1000},
        ScoreCase{"onto a safe square", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) { t.Place(p, 5); }, 3, 400},
        ScoreCase{"joins its own pawn", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) {
                      auto& m = t;
                      m.Place(p, 20);
                      standAhead(t, m.me(), 1, p, 3);
                  },
                  3, 700},
        ScoreCase{"own pawn beats a capture on the same square", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) {
                      auto& m = t;
                      m.Place(p, 20);
                      standAhead(t, m.opposite(), 0, p, 3);
                      // Both pawns now stand on index 23, so joining (700) and capturing (500)
                      // compete for the same move.
                      standAhead(t, m.me(), 1, p, 3);
                  },
                  3, 700},
        ScoreCase{"captures", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) {
                      auto& m = t;
                      m.Place(p, 20);
                      standAhead(t, m.opposite(), 0, p, 3);
                  },
                  3, 500},
        ScoreCase{"leaves a safe square", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) { t.Place(p, 8); }, 2, -100},
        ScoreCase{"safe to safe skips the safe bonus", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) { t.Place(p, 8); }, 5, -100},
        ScoreCase{"plain move", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) { t.Place(p, 20); }, 3, 0},
        ScoreCase{"beyond the path", GameMode::Classic,
                  [](RulesTable& t, LudoPawnController* p) { t.Place(p, L - 2); }, 3, 0}));

TEST_F(Bot, ASixWithOnePlainBoardPawnBringsTheFirstYardPawnOut) {
    Open(2);
    Place(pawn(opposite(), 2), 16);  // a six takes it to a plain square
    GameDiceController::forcedRolls = {6};
    StartTurn(opposite());
    // Covers the delay before the roll, the dice animation and the delay before the move, plus a
    // small margin. It ends before another 1.3 s delay could bring a second roll.
    run(1.3f + 0.35f + 1.3f + 0.1f);
    EXPECT_TRUE(pawn(opposite(), 0)->isOnBoard);
    // Moving from 16 to 22 scores 0 against 300 for leaving the yard. Pawns 0, 1 and 3 tie at 300,
    // and the first one goes.
    EXPECT_EQ(pawn(opposite(), 2)->currentPosition, 16);
    EXPECT_FALSE(pawn(opposite(), 1)->isOnBoard);
}

TEST_F(Bot, EqualScoresGoToTheFirstPawnInSeatOrder) {
    Open(2);
    Place(pawn(opposite(), 1), 30);
    // Both moves, 30 to 33 and 20 to 23, are plain and score 0, and a 3 brings nothing out of the
    // yard.
    Place(pawn(opposite(), 3), 20);
    GameDiceController::forcedRolls = {3};
    StartTurn(opposite());
    run(1.3f + 0.35f + 1.3f + 0.1f);
    EXPECT_EQ(pawn(opposite(), 1)->currentPosition, 33);
    EXPECT_EQ(pawn(opposite(), 3)->currentPosition, 20);
}

TEST_F(Bot, ReachingHomeBeatsACapture) {
    Open(2);
    // The hunter has the lower pawn number, so a tie would go to it. The runner can win the choice
    // just by its higher score, 1000 against 500.
    LudoPawnController* hunter = pawn(opposite(), 0);
    LudoPawnController* runner = pawn(opposite(), 1);
    Place(hunter, 20);
    Place(pawn(me(), 0), indexOn(me(), hunter->mPath[23]));
    Place(runner, L - 4);
    GameDiceController::forcedRolls = {3};
    StartTurn(opposite());
    run(1.3f + 0.35f + 1.3f + 0.5f);
    EXPECT_EQ(runner->currentPosition, L - 1);
    EXPECT_EQ(hunter->currentPosition, 20);
    EXPECT_TRUE(pawn(me(), 0)->isOnBoard);
}
