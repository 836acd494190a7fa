/*
 * Checks the table rules on the bare model, without a scene or screen: which pawns a roll may
 * move, what a landing does, how turns pass, how the computer scores a move, and how a game is
 * saved and read back. Most tests write pawns straight into the model's seats and then call Roll,
 * which sets the candidates of the current seat, and Move, which takes one of them and says what
 * follows. Passing the turn is a separate step, left to the caller when the answer is anything but
 * another roll. The saving and whole-game tests start from a seeded new game instead and play it
 * with the model's own dice and choices.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "table/RuleSets.h"
#include "table/TableModel.h"

namespace {

// Path indices run from -1 in the yard along the ring, 0 to 50, into the home column from 51, and
// end at L - 1, which is home. Cases near the end count back from L: L - 7 is the last ring
// square, the door of the column.
constexpr int L = TableModel::kPathLength;
using Next = TableModel::Next;

// A two-seat table: seat 0 yellow (the local player), seat 1 red opposite.
struct Table {
    TableModel m;
    // The fixed seed makes each table start alike. Seat 0 has the first turn, which the tests that
    // roll for it without setting `current` rely on.
    explicit Table(GameMode mode, int players = 2) : m(TableModel::NewGame(mode, players, 1)) {}

    TableModel::Pawn& pawn(int seat, int k) { return m.seats[size_t(seat)].pawns[size_t(k)]; }
    // Stands a pawn on a path index, arriving now.
    void put(int seat, int k, int pos) {
        // Only the position and the arrival number are written. Partner, finishedPawns and
        // captures stay as they were, so a test that stands a pawn at home sets the finished count
        // itself where it matters.
        pawn(seat, k).pos = pos;
        // The counter rises with each call, so the order of the put calls decides which pawn came
        // to a shared square first.
        pawn(seat, k).arrival = ++m.arrivals;
    }
    // Stands a pawn of `seat` on the ring square that seat 0 reaches at index i.
    void putOnMine(int seat, int k, int i) {
        const int square = TableModel::SquareOf(m.seats[0].color, i);
        const int c = m.seats[size_t(seat)].color;
        // Colour c starts 13 * c squares round the ring. The difference can be negative and %
        // keeps the sign, hence the added 52: square 15 seen from colour 2 is 15 - 26 = -11, so
        // index 41. The square just before a seat's own start would give 51, which is already its
        // home column, so it must not be asked for.
        put(seat, k, ((square - 13 * c) % 52 + 52) % 52);
    }
    // A joint needs both links and exactly one main pawn. The positions are not touched: put both
    // pawns on the same index before or after joining them.
    void join(int seat, int main, int other) {
        pawn(seat, main).partner = other;
        pawn(seat, main).main = true;
        pawn(seat, other).partner = main;
        pawn(seat, other).main = false;
    }
    void home(int seat, std::initializer_list<int> ks) {
        for (int k : ks) put(seat, k, L - 1);
    }
    // The current seat rolls `value` and moves pawn k.
    TableModel::Landing play(int value, int k) {
        m.Roll(value);
        return m.Move(k);
    }
};

}  // namespace

TEST(TableModelBoard, RingSquaresAreSharedAndHomeColumnsAreNot) {
    // One set serves the four colours, so an insert fails if a column square repeats within a
    // colour or between two of them.
    std::set<int> columns;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(TableModel::SquareOf(c, 0), 13 * c);
        EXPECT_TRUE(TableModel::IsSafeSquare(TableModel::SquareOf(c, 0))) << "start squares are safe";
        EXPECT_TRUE(TableModel::IsSafeSquare(TableModel::SquareOf(c, 8))) << "stars are safe";
        EXPECT_EQ(TableModel::SquareOf(c, 50), (13 * c + 50) % 52) << "the last ring square";
        for (int i = 51; i < L; ++i) EXPECT_TRUE(columns.insert(TableModel::SquareOf(c, i)).second);
        EXPECT_EQ(TableModel::SquareOf(c, -1), -1);
        EXPECT_EQ(TableModel::SquareOf(c, L), -1);
    }
    // Column squares are numbered from kRing upwards and so can never equal a ring square, which
    // keeps pawns of different colours from meeting there.
    for (int s : columns) EXPECT_GE(s, TableModel::kRing);
    // 13 + 39 = 52 wraps round to 0.
    EXPECT_EQ(TableModel::SquareOf(1, 39), TableModel::SquareOf(0, 0)) << "blue passes yellow's start";
}

// The numbers sit on both sides of each limit: L - 3 plus 2 is exactly home and plus 3 is too far;
// L - 9 plus 2 stops at the door, while plus 3 is the first column square, closed in Quick and
// Master until canEnterHome is set.
TEST(TableModelMoves, WhichPawnsARollCanMove) {
    struct Case {
        const char* what;
        GameMode mode;
        int pos;
        int roll;
        bool can;
    } cases[] = {
        {"the yard needs a six", GameMode::Classic, -1, 5, false},
        {"a six leaves the yard", GameMode::Classic, -1, 6, true},
        {"home by the exact count", GameMode::Classic, L - 3, 2, true},
        {"past home", GameMode::Classic, L - 3, 3, false},
        {"home pawns never move", GameMode::Classic, L - 1, 1, false},
        {"up to the door of the column", GameMode::Quick, L - 9, 2, true},
        {"the column is locked before a capture", GameMode::Quick, L - 9, 3, false},
        {"Master locks it too", GameMode::Master, L - 9, 3, false},
        {"Classic never locks it", GameMode::Classic, L - 9, 3, true},
    };
    for (const Case& c : cases) {
        Table t(c.mode);
        t.put(0, 0, c.pos);
        EXPECT_EQ(t.m.CanMove(0, 0, c.roll), c.can) << c.what;
    }
    Table t(GameMode::Quick);
    t.put(0, 0, L - 9);
    // The same step from L - 9 by 3 was refused in the case list; the flag is the only difference.
    t.m.seats[0].canEnterHome = true;
    EXPECT_TRUE(t.m.CanMove(0, 0, 3)) << "open after a capture";
}

TEST(TableModelMoves, JointsBlockSinglePawnsAndMoveByHalfOnEvenRolls) {
    Table t(GameMode::Master);
    // The single pawn on 10 faces its own joint on 13: a 3 would land on it, a 4 steps over it to
    // 14. Another seat's joint is stricter and stops both the landing and the passing.
    t.put(0, 0, 10);
    t.put(0, 1, 13);
    t.put(0, 2, 13);
    t.join(0, 1, 2);
    EXPECT_FALSE(t.m.CanMove(0, 0, 3)) << "not even onto its own joint";
    EXPECT_TRUE(t.m.CanMove(0, 0, 4)) << "past its own joint";
    t.putOnMine(1, 0, 15);
    t.putOnMine(1, 1, 15);
    t.join(1, 0, 1);
    EXPECT_FALSE(t.m.CanMove(0, 0, 5)) << "onto another seat's joint";
    EXPECT_FALSE(t.m.CanMove(0, 0, 6)) << "past another seat's joint";

    for (int odd : {1, 3, 5}) EXPECT_FALSE(t.m.CanMove(0, 1, odd)) << odd;
    // A joint moves half the roll, so from 13 a 4 leads to 15 and a 6 to 16. An odd roll has no
    // half and leaves it where it is.
    EXPECT_EQ(t.m.Target(0, 1, 4), 15) << "half the roll, onto another seat's joint";
    EXPECT_EQ(t.m.Target(0, 1, 6), 16) << "and past it";
}

// A joint shares its square with a lone pawn of its colour: it still blocks
// and protects, whichever came first.
TEST(TableModelMoves, AJointBlocksAndProtectsWhateverElseStandsOnItsSquare) {
    // Both orders are tried because the lone pawn and the joint share one square: a rule that
    // looked only at the first or the last arrival would pass one order and fail the other.
    for (bool jointFirst : {true, false}) {
        Table t(GameMode::Master);
        t.put(0, 0, 10);
        if (!jointFirst) t.putOnMine(1, 2, 14);
        t.putOnMine(1, 0, 14);
        t.putOnMine(1, 1, 14);
        t.join(1, 0, 1);
        if (jointFirst) t.putOnMine(1, 2, 14);
        const char* order = jointFirst ? "joint first" : "lone pawn first";
        EXPECT_FALSE(t.m.CanMove(0, 0, 4)) << order << ": lands on it";
        EXPECT_FALSE(t.m.CanMove(0, 0, 6)) << order << ": passes it";

        // A joint may land there, and captures nobody on a guarded square.
        t.put(0, 1, 12);
        t.put(0, 2, 12);
        t.join(0, 1, 2);
        // Pawn 2 is not the main pawn of the joint, yet naming it moves both: half of 4 takes them
        // from 12 to 14.
        const auto land = t.play(4, 2);
        EXPECT_TRUE(land.captured.empty()) << order;
        for (int k = 0; k < 3; ++k) EXPECT_GE(t.pawn(1, k).pos, 0) << order << " pawn " << k;
        EXPECT_EQ(land.next, Next::PassTurn) << "no capture, no six: the turn passes";
    }
}

// The pawn goes from 14 to 17, a square that is not safe, so captures are possible there. The mode
// and what already stands on 17 decide the outcome, and only a capture earns another roll here.
TEST(TableModelLanding, CapturesJoinsAndWhatFollows) {
    struct Case {
        const char* what;
        GameMode mode;
        int foes;  // opponent pawns on the target
        bool ownThere;
        int captured;
        bool joined;
        Next next;
    } cases[] = {
        {"a lone foe is captured", GameMode::Classic, 1, false, 1, false, Next::RollAgain},
        {"two of one seat are safe", GameMode::Classic, 2, false, 0, false, Next::PassTurn},
        {"Quick keeps two safe too", GameMode::Quick, 2, false, 0, false, Next::PassTurn},
        {"Master captures every foe", GameMode::Master, 2, false, 2, false, Next::RollAgain},
        {"a plain square", GameMode::Classic, 0, false, 0, false, Next::PassTurn},
        {"Classic never joins", GameMode::Classic, 0, true, 0, false, Next::PassTurn},
        {"Master joins its own pawn", GameMode::Master, 0, true, 0, true, Next::PassTurn},
    };
    for (const Case& c : cases) {
        Table t(c.mode);
        t.put(0, 0, 14);
        for (int f = 0; f < c.foes; ++f) t.putOnMine(1, f, 17);
        if (c.ownThere) t.put(0, 1, 17);
        const auto land = t.play(3, 0);
        EXPECT_EQ(int(land.captured.size()), c.captured) << c.what;
        EXPECT_EQ(land.joined.pawn >= 0, c.joined) << c.what;
        EXPECT_EQ(land.next, c.next) << c.what;
        if (c.captured) {
            EXPECT_EQ(t.pawn(1, 0).pos, -1) << c.what;
            EXPECT_EQ(t.m.seats[0].captures, c.captured) << c.what;
        }
        // The pawn that arrives becomes the main one; the pawn that stood there becomes its
        // partner.
        if (c.joined) { EXPECT_TRUE(t.pawn(0, 1).partner == 0 && t.pawn(0, 0).main) << c.what; }
    }
}

// Run once for each seat, since the outcome must not depend on who is the local player.
TEST(TableModelLanding, SafeSquaresNeitherCaptureNorKeepJoints) {
    for (bool local : {true, false}) {
        Table t(GameMode::Master);
        t.m.current = local ? 0 : 1;
        const int s = t.m.current, foe = 1 - s;
        t.put(s, 0, 4);
        t.put(s, 1, 4);
        t.join(s, 0, 1);
        // A lone foe on the star four squares on.
        const int star = TableModel::SquareOf(t.m.seats[size_t(s)].color, 8);
        // The same conversion as putOnMine, written out because the moving seat may be either one.
        // With colours 0 and 2, star 8 is index 34 for the foe: 8 - 26 + 52.
        t.put(foe, 0, ((star - 13 * t.m.seats[size_t(foe)].color) % 52 + 52) % 52);
        // The roll is halved for the joint, so 8 carries it the four squares from index 4 to the
        // star on 8.
        const auto land = t.play(8, 1);
        EXPECT_TRUE(land.captured.empty());
        EXPECT_TRUE(land.dissolved);
        EXPECT_FALSE(t.m.InJoint(s, 0));
        // Even after a six the turn passes, for the local player as for the computer.
        EXPECT_EQ(land.next, Next::PassTurn) << (local ? "local" : "computer");
    }
}

TEST(TableModelLanding, PawnsAtHomeNeverFormOrCountAsAJoint) {
    Table t(GameMode::Master);
    t.m.seats[0].canEnterHome = true;
    t.put(0, 0, L - 1);
    // Standing a pawn at home does not count it as finished, so the count is set by hand; the
    // total of 4 checked at the end depends on it.
    t.m.seats[0].finishedPawns = 1;
    t.put(0, 1, L - 3);
    auto land = t.play(2, 1);
    EXPECT_TRUE(land.home);
    EXPECT_EQ(land.joined.pawn, -1);
    EXPECT_FALSE(t.m.InJoint(0, 1));
    EXPECT_EQ(land.next, Next::RollAgain);
    // The third pawn still reaches home by the exact count.
    t.put(0, 2, L - 4);
    EXPECT_TRUE(t.m.CanMove(0, 2, 3));
    // A joint that arrives home comes apart into two finished pawns.
    t.put(0, 2, L - 3);
    t.put(0, 3, L - 3);
    t.join(0, 2, 3);
    // Half of 4 takes both pawns from L - 3 to L - 1. With the one set by hand and the one played
    // home before, that makes four finished pawns. No turn was passed in between, as reaching home
    // gave another roll.
    land = t.play(4, 3);
    EXPECT_FALSE(t.m.InJoint(0, 2));
    EXPECT_EQ(land.next, Next::SeatFinished);
    EXPECT_EQ(t.m.seats[0].finishedPawns, 4);
    EXPECT_TRUE(t.m.over) << "two seats: the first to finish ends the game";
    // The seat still playing when the game ends is put last.
    EXPECT_EQ(t.m.FinalOrder(), (std::vector<int>{0, 1}));
}

TEST(TableModelTurns, SixesAndTheThirdSix) {
    Table t(GameMode::Classic);
    t.put(0, 0, 10);
    t.m.Roll(6);
    // The pawn on 10 can go to 16, and the three in the yard can leave it on a six.
    EXPECT_EQ(t.m.candidates, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(t.m.nextShot);
    t.m.Roll(6);
    // Rolls follow each other without a move here: Roll counts the sixes by itself. The third one
    // must also clear the candidates of the second, or Move would still accept a pawn.
    const auto out = t.m.Roll(6);
    EXPECT_TRUE(out.thirdSix);
    EXPECT_TRUE(t.m.candidates.empty()) << "the previous roll's candidates are gone";
    EXPECT_FALSE(t.m.nextShot);
    EXPECT_THROW(t.m.Move(0), std::invalid_argument);
    t.m.PassTurn();
    EXPECT_EQ(t.m.current, 1);
    EXPECT_EQ(t.m.sixes, 0);
    t.m.Roll(6);
    t.m.Roll(3);
    EXPECT_EQ(t.m.sixes, 0) << "a 6 then a 3 starts the run again";
}

TEST(TableModelTurns, FinishedSeatsAreSkippedAndPlacedOnce) {
    // With four seats the game outlasts the first finishers, which the two-seat tables cannot
    // show.
    Table t(GameMode::Classic, 4);
    EXPECT_TRUE(t.m.PlaceSeat(1));
    EXPECT_FALSE(t.m.PlaceSeat(1)) << "one place per seat";
    EXPECT_EQ(t.m.NextSeat(0), 2);
    EXPECT_EQ(t.m.NextSeat(3), 0);
    EXPECT_FALSE(t.m.over);
    t.m.PlaceSeat(0);
    EXPECT_FALSE(t.m.over) << "two computer seats play on";
    t.m.PlaceSeat(3);
    EXPECT_TRUE(t.m.over);
    // Places follow the order of the PlaceSeat calls, not the seat numbers; seat 2, never placed,
    // comes last.
    EXPECT_EQ(t.m.FinalOrder(), (std::vector<int>{1, 0, 3, 2}));
}

TEST(TableModelTurns, StuckPawnsAtTheDoorOpenTheirHomeColumn) {
    Table t(GameMode::Quick);
    for (int k = 0; k < 4; ++k) t.put(0, k, L - 7);
    // With the four pawns at the door, the column opens on the first roll, and the candidates of
    // that same roll already count it as open: L - 7 plus 3 is inside.
    EXPECT_TRUE(t.m.Roll(3).homeOpened);
    EXPECT_EQ(t.m.candidates.size(), 4u);
}

// Master, home columns locked: each seat has a joint and a lone pawn at its
// door and a last pawn right behind the other seat's joint, which it can
// neither land on nor pass. Neither seat could ever move again (a seeded
// three-seat game reached this after one seat had finished). A pawn walled
// in by a joint that waits at its own door counts as parked: after three
// rolls without a move the column opens. A wall that can still move away
// does not count.
TEST(TableModelTurns, PawnsWalledInByAJointWaitingAtItsDoorAreParked) {
    // With the door cases and colours 0 and 2, seat 1's joint on its index L - 7 stands on square
    // 24 and seat 0's last pawn on 23: a 1 would land on the joint and a higher roll would pass
    // it.
    struct Case {
        const char* what;
        int wallAt;          // seat 1's joint, as a path index of seat 1
        bool wallsHomeOpen;  // seat 1 may walk its joint into its column
        bool opens;
    } cases[] = {
        {"the joint waits at its locked door", L - 7, false, true},
        {"the joint may walk on into its column", L - 7, true, false},
        {"the joint stands mid-ring and may move on", 30, false, false},
    };
    for (const Case& c : cases) {
        Table t(GameMode::Master);
        // Seat 0: a joint and a lone pawn at its door.
        for (int k = 0; k < 3; ++k) t.put(0, k, L - 7);
        t.join(0, 0, 1);
        // Seat 1's joint, and seat 0's last pawn on the square just behind it.
        t.put(1, 0, c.wallAt);
        t.put(1, 1, c.wallAt);
        t.join(1, 0, 1);
        // Seat 1's two other pawns stand away from that wall, so they play no part in what blocks
        // seat 0.
        t.put(1, 2, 20);
        t.put(1, 3, 21);
        t.m.seats[1].canEnterHome = c.wallsHomeOpen;
        const int wall = TableModel::SquareOf(t.m.seats[1].color, c.wallAt);
        t.put(0, 3, ((wall - 1 - 13 * t.m.seats[0].color) % 52 + 52) % 52);
        // Makes sure of the setup before the rolls: if one face allowed a move, the count of rolls
        // without one would mean nothing.
        for (int face = 1; face <= 6; ++face)
            for (int k = 0; k < 4; ++k) ASSERT_FALSE(t.m.CanMove(0, k, face)) << c.what << ": face " << face;

        for (int roll = 1; roll <= 3; ++roll) {
            EXPECT_FALSE(t.m.Roll(roll).homeOpened) << c.what << ": roll " << roll;
            EXPECT_TRUE(t.m.candidates.empty());
        }
        // At the door a 2 moves the joint by one and the lone pawn by two, so 0, 1 and 2 become
        // candidates, while pawn 3 is still held by the wall.
        EXPECT_EQ(t.m.Roll(2).homeOpened, c.opens) << c.what << ": the fourth roll";
        EXPECT_EQ(t.m.seats[0].canEnterHome, c.opens) << c.what;
        if (c.opens) { EXPECT_EQ(t.m.candidates, (std::vector<int>{0, 1, 2})) << "the door pawns walk in"; }
    }
}

// The first reason that applies gives the whole score, not a sum: with an own pawn and a foe both
// on 12 the result is 700, not 1200. Leaving a star costs 100 when nothing else speaks for the
// move.
TEST(TableModelScore, TheComputerPlayersPreferences) {
    struct Case {
        const char* what;
        int pos;
        int roll;
        int foeAt;   // seat 0 path index of a lone foe, -1 none
        int ownAt;   // path index of another own pawn, -1 none
        int score;
    } cases[] = {
        {"out of the yard", -1, 6, -1, -1, 300},
        {"yard without a six", -1, 3, -1, -1, 0},
        {"home", L - 4, 3, -1, -1, 1000},
        {"onto a star", 5, 3, -1, -1, 400},
        {"onto its own pawn", 10, 2, -1, 12, 700},
        {"onto a foe", 10, 2, 12, -1, 500},
        {"own and foe: own first", 10, 2, 12, 12, 700},
        {"off a star", 8, 2, -1, -1, -100},
        {"plain", 10, 2, -1, -1, 0},
    };
    for (const Case& c : cases) {
        Table t(GameMode::Classic);
        t.put(0, 0, c.pos);
        if (c.foeAt >= 0) t.putOnMine(1, 0, c.foeAt);
        if (c.ownAt >= 0) t.put(0, 1, c.ownAt);
        EXPECT_EQ(t.m.MoveScore(0, 0, c.roll), c.score) << c.what;
    }
    Table q(GameMode::Quick);
    q.put(0, 0, 10);
    q.m.seats[0].canEnterHome = true;
    // The same step from 10 to 12 is worth 0 in the Classic case list.
    EXPECT_EQ(q.m.MoveScore(0, 0, 2), 500) << "Quick after a capture";
}

TEST(TableModelScore, TheChoiceLooksAheadOnACopy) {
    Table t(GameMode::Classic);
    t.put(0, 0, 10);
    t.put(0, 1, 20);
    t.putOnMine(1, 0, 23);
    t.m.Roll(3);
    // Pawn 1 goes from 20 to 23 and takes the foe; pawn 0 would only reach 13, and the yard pawns
    // need a six.
    EXPECT_EQ(t.m.Choice(), 1) << "the capture";
    // The whole state is compared as JSON, so a change in any saved field would show, not just one
    // in the positions.
    const nlohmann::ordered_json before = t.m.ToJson();
    TableModel ahead = t.m;
    ahead.Move(ahead.Choice());
    EXPECT_EQ(ahead.seats[1].pawns[0].pos, -1) << "captured on the copy";
    EXPECT_EQ(ahead.seats[0].pawns[1].pos, 23);
    EXPECT_EQ(t.m.ToJson(), before) << "trying a move on a copy leaves the game alone";
}

TEST(TableModelSaving, TheStateRoundTripsExactlyAndBadStatesAreRefused) {
    TableModel m = TableModel::NewGame(GameMode::Master, 4, 77);
    // Plays as a caller must: the seat keeps the turn only on RollAgain, and a roll without
    // candidates goes straight to PassTurn.
    for (int i = 0; i < 300 && !m.over; ++i) {  // somewhere in the middle of a game
        m.Roll(m.DrawRoll());
        if (!m.candidates.empty()) {
            if (m.Move(m.Choice()).next != Next::RollAgain) m.PassTurn();
        } else {
            m.PassTurn();
        }
    }
    const auto j = m.ToJson();
    TableModel back = TableModel::FromJson(nlohmann::ordered_json::parse(j.dump()));
    EXPECT_EQ(back.ToJson(), j);
    // Draws from a temporary copy of m, because drawing advances the dice and m must still equal j
    // in the checks below.
    EXPECT_EQ(back.DrawRoll(), TableModel(m).DrawRoll()) << "the dice go on alike";

    // Each entry damages one thing in a good state and names a word the error must contain, so a
    // refusal for some other reason does not pass. Erasing index 1 three times leaves one seat of
    // four, as the later ones move up.
    struct Bad {
        const char* what;
        std::function<void(nlohmann::ordered_json&)> spoil;
        const char* says;
    } bad[] = {
        {"not an object", [](auto& x) { x = 3; }, "not an object"},
        {"mode out of range", [](auto& x) { x["mode"] = 7; }, "mode"},
        {"a missing field", [](auto& x) { x.erase("dice"); }, "\"dice\""},
        {"a pawn past home", [](auto& x) { x["seats"][0]["pawns"][1]["pos"] = 57; }, "pos"},
        {"a text for a number", [](auto& x) { x["roll"] = "6"; }, "roll"},
        {"a one-sided joint", [](auto& x) { x["seats"][1]["pawns"][0]["partner"] = 3; }, "joint"},
        {"one seat", [](auto& x) { x["seats"].erase(1); x["seats"].erase(1); x["seats"].erase(1); }, "seats"},
        {"a colour twice", [](auto& x) { x["seats"][1]["color"] = x["seats"][0]["color"]; }, "colour"},
        {"a current seat that is not there", [](auto& x) { x["current"] = 4; }, "current"},
    };
    for (const Bad& b : bad) {
        auto spoilt = j;
        b.spoil(spoilt);
        TableModel kept = m;
        try {
            // The assignment happens only if FromJson returns. When it throws, `kept` must still
            // hold the state it had before.
            kept = TableModel::FromJson(spoilt);
            ADD_FAILURE() << b.what << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << b.what << ": " << e.what();
        }
        EXPECT_EQ(kept.ToJson(), j) << b.what << ": nothing is half-applied";
    }
}

TEST(TableModelGames, EveryModeAndSizeEnds) {
    for (GameMode mode : kRuleSetModes)
        for (int players = 2; players <= 4; ++players)
            for (uint64_t seed = 1; seed <= 100; ++seed) {
                TableModel m = TableModel::NewGame(mode, players, seed);
                const ModelGameResult r = PlayModelGame(m);
                ASSERT_TRUE(r.ended) << int(mode) << " " << players << " " << seed;
                EXPECT_EQ(std::set<std::string>(r.order.begin(), r.order.end()).size(), size_t(players));
                int sum = 0;
                for (int f : r.faces) sum += f;
                // `faces` holds how often each face came up, so its sum is the number of rolls.
                EXPECT_EQ(sum, r.rolls);
            }
}

// Any value in any place: the reader either takes a state that writes back
// the same, or refuses it with its own error.
TEST(TableModelSaving, AnySpoiltValueIsTakenWholeOrRefused) {
    TableModel m = TableModel::NewGame(GameMode::Master, 3, 5);
    for (int i = 0; i < 120; ++i) {
        m.Roll(m.DrawRoll());
        // The empty check must stand first: it keeps Move from being called when the roll moves
        // nothing.
        if (m.candidates.empty() || m.Move(m.Choice()).next != Next::RollAgain) m.PassTurn();
    }
    const nlohmann::ordered_json good = m.ToJson();
    // The large numbers would turn into harmless ones if cut to 32 bits: 2^32 becomes 0 and 2^64 -
    // 1 becomes -1. A reader has to check the range before it narrows the value.
    const std::vector<nlohmann::ordered_json> values = {
        nullptr, true, -1, 0, 1, 3, 57, 4294967296ull, 18446744073709551615ull, -9223372036854775807ll - 1,
        2.5, "x", nlohmann::ordered_json::array(), nlohmann::ordered_json::object()};
    // Every place in the state, as a JSON pointer.
    std::vector<nlohmann::ordered_json::json_pointer> places;
    const nlohmann::ordered_json flat = good.flatten();
    for (auto it = flat.begin(); it != flat.end(); ++it) places.emplace_back(it.key());
    int refused = 0, taken = 0;
    for (const auto& at : places)
        for (const auto& v : values) {
            nlohmann::ordered_json spoilt = good;
            spoilt[at] = v;
            try {
                const TableModel back = TableModel::FromJson(spoilt);
                // What was taken is compared with its own second reading, so an accepted state
                // must save and load without change.
                EXPECT_EQ(TableModel::FromJson(back.ToJson()).ToJson(), back.ToJson()) << at.to_string();
                ++taken;
            } catch (const std::invalid_argument&) {
                ++refused;
            }
        }
    // There are 14 values for each place, and on average more than 8 must be refused. The second
    // check guards against a reader that refuses everything.
    EXPECT_GT(refused, int(places.size()) * 8);
    EXPECT_GT(taken, 0);
}
