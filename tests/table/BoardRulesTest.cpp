/*
 * Checks the board's geometry and how pawns stand on it: colour paths, safe squares, rotation,
 * seat colours, scaling and shared squares. Expected positions come from BoardArt's drawn cells,
 * which ties the playing squares to the picture. Tests of the layout alone make a BoardLayout in
 * the fixture's scene, while those with players call Open first and then reach seats, pawns and
 * board through the fixture. Where a change takes effect during updates, run must come between the
 * change and the check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "RulesTable.h"
#include "table/BoardArt.h"
#include "table/BoardScaller.h"

namespace {

using Board = RulesTable;

// Squares are placed relative to the board's centre, while ToPixels counts from a corner, so half
// of kSize comes off both axes.
engine::Vec2 cellPoint(BoardArt::Cell c) {
    return BoardArt::ToPixels(BoardArt::CellCentre(c), BoardLayout::kSize) -
           engine::Vec2(BoardLayout::kSize / 2, BoardLayout::kSize / 2);
}

}  // namespace

TEST_F(Board, PathsStartAtTheColourStartShareTheRingAndEndInAPrivateHomeStretch) {
    BoardLayout* b = scene->make<BoardLayout>();
    for (int c = 0; c < 4; ++c) {
        const auto& path = b->PathOf(ColorNames(c));
        // Indexes 0 to 50 are ring squares and 51 to 56 the six private ones. The ring has 52
        // squares, so a path leaves out the one just behind its own start.
        ASSERT_EQ(path.size(), 57u);
        EXPECT_EQ(path[0], b->ring[size_t(BoardArt::StartIndex(c))]);
        // Squares stand exactly on the drawn cells.
        EXPECT_EQ(path[0]->position, cellPoint(BoardArt::RingCell(BoardArt::StartIndex(c))));
        EXPECT_EQ(path[50]->position, cellPoint(BoardArt::RingCell(BoardArt::HomeEntryIndex(c))));
        EXPECT_EQ(path[51]->position, cellPoint(BoardArt::HomeColumnCell(c, 0)));
        EXPECT_EQ(std::set(path.begin(), path.end()).size(), 57u) << "a path visits a square twice";
        for (int o = 0; o < 4; ++o) {
            if (o == c) continue;
            const auto& other = b->PathOf(ColorNames(o));
            for (int i = 51; i < 57; ++i)
                EXPECT_EQ(std::count(other.begin(), other.end(), path[size_t(i)]), 0) << "colour " << c << " index " << i;
        }
    }
    // Ring squares are one object in every path: blue's start is yellow's 13th square.
    EXPECT_EQ(b->PathOf(ColorNames::blue)[0], b->PathOf(ColorNames::yellow)[13]);
    // Green starts 39 squares after yellow, so its index 11 is ring square 39 + 11 = 50, yellow's
    // last before the home stretch.
    EXPECT_EQ(b->PathOf(ColorNames::green)[11], b->PathOf(ColorNames::yellow)[50]);
}

TEST_F(Board, OnlyTheFourStartsAndTheFourStarsAreSafe) {
    BoardLayout* b = scene->make<BoardLayout>();
    std::set<int> safe;
    for (int i = 0; i < 52; ++i)
        if (b->ring[size_t(i)]->isProtectedPlace) safe.insert(i);
    // Each star lies 8 squares after a start, as in 13 + 8 = 21. Comparing whole sets catches
    // extra protected squares as well as missing ones.
    EXPECT_EQ(safe, (std::set<int>{0, 13, 26, 39, 8, 21, 34, 47}));
    for (int c = 0; c < 4; ++c)
        for (auto* sq : b->homeStretch[size_t(c)]) EXPECT_FALSE(sq->isProtectedPlace);
}

TEST_F(Board, RotationDealsSeatColoursAndTurnsTheBoard) {
    struct Case {
        int r;
        std::array<ColorNames, 4> colours;
        float angle;
    };
    using C = ColorNames;
    // Seat s gets the colour that seat (s - r) mod 4 has at r = 0: for r = 1 and s = 0 that is
    // seat 3's green. Each step of r adds 90 degrees.
    const Case cases[] = {
        {0, {C::yellow, C::blue, C::red, C::green}, 0},
        {1, {C::green, C::yellow, C::blue, C::red}, 90},
        {2, {C::red, C::green, C::yellow, C::blue}, 180},
        {3, {C::blue, C::red, C::green, C::yellow}, 270},
    };
    for (const Case& c : cases) {
        for (int s = 0; s < 4; ++s) EXPECT_EQ(BoardLayout::SeatColor(c.r, s), c.colours[size_t(s)]) << "r " << c.r;
        BoardLayout* b = scene->make<BoardLayout>();
        b->rotation = 0;
        b->ApplyRotation(c.r);
        EXPECT_FLOAT_EQ(b->rotation, c.angle);
    }
    // Rotation 0 keeps whatever angle the board has.
    BoardLayout* b = scene->make<BoardLayout>();
    // The starting angle must not be 0 here, or a reset to 0 would look the same as leaving it
    // alone.
    b->rotation = 180;
    b->ApplyRotation(0);
    EXPECT_FLOAT_EQ(b->rotation, 180);
}

TEST_F(Board, TwoPlayersSitOppositeAndTakeTheirSeatColours) {
    Open(2, GameMode::Classic, 1);
    EXPECT_EQ(me()->mColor, ColorNames::green);
    EXPECT_EQ(opposite()->mId, "_BOT_1");
    EXPECT_EQ(opposite()->mColor, ColorNames::blue);
    EXPECT_TRUE(seats[1]->mId.empty());
    EXPECT_TRUE(seats[3]->mId.empty());
    // The pawns follow their colour's path and wait on their colour's yard spots.
    EXPECT_EQ(pawn(opposite(), 0)->mPath, board->PathOf(ColorNames::blue));
    EXPECT_EQ(pawn(opposite(), 2)->initPosition, board->YardSpot(ColorNames::blue, 2));
    EXPECT_EQ(BoardLayout::SeatPlaceOf(1, 3), 1);
    EXPECT_EQ(BoardLayout::SeatPlaceOf(3, 4), 3);
}

TEST_F(Board, TheLocalPlayersColourSitsInTheLocalPlayersCorner) {
    // Seat 0 is the bottom-left corner of the screen, whatever the rotation.
    for (int r = 0; r < 4; ++r) {
        BoardLayout* b = scene->make<BoardLayout>();
        b->ApplyRotation(r);
        ColorNames mine = BoardLayout::SeatColor(r, 0);
        // YardSpot is local to the grid, so the board's turn only shows after the grid's world
        // transform. Screen y grows downwards, so a larger y is lower.
        engine::Vec2 yard = b->grid->worldTransform().apply(b->YardSpot(mine, 0));
        engine::Vec2 centre = b->worldPosition();
        EXPECT_LT(yard.x, centre.x) << "r " << r;
        EXPECT_GT(yard.y, centre.y) << "r " << r;
    }
}

TEST_F(Board, PawnsStayUprightWhenTheBoardTurns) {
    Open(4, GameMode::Classic, 2);
    auto upright = [&](const char* when) {
        for (auto* seat : seats)
            for (auto* p : seat->mPawns) {
                // std::fmod keeps the sign of its input, so 360 is added and the remainder taken
                // again: -12 becomes 348. The smaller of r and 360 - r is the distance from
                // upright, 12 here, so an angle just under 360 counts as nearly 0.
                const float r = std::fmod(std::fmod(p->worldRotation(), 360.f) + 360.f, 360.f);
                EXPECT_NEAR(std::min(r, 360.f - r), 0.f, 1e-3) << when;
            }
    };
    board->ApplyRotation(1);
    run(0.05f);
    upright("turned once");
    // Turned again and again, and back: the pawns follow every turn, not
    // only the first.
    for (int r : {2, 3, 1}) {
        board->ApplyRotation(r);
        run(0.05f);
        upright(("turned to " + std::to_string(r)).c_str());
    }
    // Mid-turn, by a part of a quarter, and then the pawns' own layer turned.
    board->grid->rotation += 37.5f;
    run(0.05f);
    upright("part of a turn");
    // The grid keeps its 37.5 degrees, so the pawns have to cancel both turns together, not just
    // the latest one.
    board->pawnsLayer->rotation = -12;
    run(0.05f);
    upright("the pawns' layer turned");
}

TEST_F(Board, BoardScallerFitsNarrowScreens) {
    EXPECT_FLOAT_EQ(BoardScaller::ScaleFor(1200), 1.f);
    EXPECT_FLOAT_EQ(BoardScaller::ScaleFor(600), 0.75f);
    eng.device.screenWidth = 600;
    BoardLayout* b = scene->make<BoardLayout>();
    b->setActive(false);
    b->setActive(true);  // shown
    EXPECT_FLOAT_EQ(b->scale.x, 0.75f);
    EXPECT_FLOAT_EQ(b->scale.y, 0.75f);
}

// Three pawns on one square, one of them the current seat's: that one is
// drawn last and rightmost, the others in reverse arrival order; all shrink.
TEST_F(Board, PawnsSharingASquareLineUpWithTheCurrentSeatOnTop) {
    Open(4);
    LudoPathObjectController* sq = ring(5);
    LudoPawnController* mine = pawn(me(), 0);
    LudoPawnController* first = pawn(seats[1], 0);
    LudoPawnController* second = pawn(seats[3], 0);
    // Arrival order is first, mine, second. With mine in the middle, its place at the end of the
    // line can't come from arrival.
    Place(first, indexOn(seats[1], sq));
    Place(mine, indexOn(me(), sq));
    Place(second, indexOn(seats[3], sq));
    g->mCurrentPlayer = me();

    mine->RepositionPawns(3, mine->currentPosition);

    engine::Vec2 at = mine->PointOf(sq);
    EXPECT_NEAR(second->position.x, at.x - 20.f / 3.f, 1e-3);
    EXPECT_NEAR(first->position.x, at.x, 1e-3);
    EXPECT_NEAR(mine->position.x, at.x + 20.f / 3.f, 1e-3);
    for (auto* p : {first, second, mine}) {
        EXPECT_NEAR(p->position.y, at.y, 1e-3);
        EXPECT_NEAR(p->scale.x, 0.9f, 1e-5);
        EXPECT_NEAR(p->scale.y, 0.9f, 1e-5);
    }
    auto* layer = board->pawnsLayer;
    EXPECT_EQ(layer->child(layer->childCount() - 1), mine);
    EXPECT_EQ(layer->child(layer->childCount() - 2), first);
}

TEST_F(Board, APawnLeavingASquareGivesTheOneLeftItsPointAndFullSize) {
    Open(2);
    LudoPawnController* a = pawn(me(), 0);
    LudoPawnController* b = pawn(opposite(), 0);
    LudoPathObjectController* sq = ring(20);
    Place(b, indexOn(opposite(), sq));
    Place(a, indexOn(me(), sq));
    a->RepositionPawns(2, a->currentPosition);
    // Proves that b stands off its point while sharing; otherwise the checks after the move could
    // pass with nothing having put it back.
    ASSERT_NE(b->position, b->PointOf(sq));

    // No time runs between this call and the checks, so the move must settle the square's list and
    // b's place and size itself.
    a->MoveBySteps(2);

    EXPECT_EQ(sq->Pawns, std::vector<LudoPawnController*>{b});
    EXPECT_NEAR(b->position.x, b->PointOf(sq).x, 1e-3);
    EXPECT_NEAR(b->position.y, b->PointOf(sq).y, 1e-3);
    EXPECT_FLOAT_EQ(b->scale.x, 1.f);
}

TEST_F(Board, SquaresHideTheirMarkersWhenTheTableOpens) {
    BoardLayout* b = scene->make<BoardLayout>();
    EXPECT_TRUE(b->ring[3]->marker->activeSelf());
    run(0.02f);
    EXPECT_FALSE(b->ring[3]->marker->activeSelf());
}

TEST_F(Board, RemovePawnTakesTheFirstOccurrenceAndIgnoresStrangers) {
    LudoPathObjectController sq;
    LudoPawnController a, b;
    sq.AddPawn(&a);
    sq.AddPawn(&b);
    // A square's list may hold the same pawn twice. Removing a from a, b, a must leave b, a;
    // dropping the last occurrence would leave a, b.
    sq.AddPawn(&a);
    sq.RemovePawn(&a);
    EXPECT_EQ(sq.Pawns, (std::vector<LudoPawnController*>{&b, &a}));
    LudoPawnController c;
    sq.RemovePawn(&c);
    EXPECT_EQ(sq.Pawns.size(), 2u);
}
