/*
 * Tests the generated game pictures and the geometry of the board they are used with. A table of
 * picture families lets the same checks run over each id of a family: size, caching, distinct
 * content, and repainting after the pixels are let go. Pictures are shared through a cache, so one
 * test can meet a picture another has painted or released; the hash checks call ensure() first,
 * because a picture may hold no pixels until then. The board tests check the layout in cell
 * coordinates, then sample the painted board at those same cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "art/Art.h"
#include "table/BoardArt.h"
#include "ui/Theme.h"

namespace {

using engine::Color;
using engine::Picture;
using engine::PicturePtr;

// One picture family: how many ids it has, how to draw id i, its size.
struct Family {
    const char* name;
    // Ids run from 0 to count - 1. For a family with two parameters this is the product of both
    // ranges.
    int count;
    // Takes the flat id and splits it into the real arguments, so that one loop can serve families
    // with one or two parameters.
    std::function<PicturePtr(int)> draw;
    int w, h;
};

// The flat id is split by division and remainder. For DiceFace, id 13 gives design 13 / 6 = 2 and
// face 13 % 6 + 1 = 2; the + 1 is there because faces count from 1, while roll frames, seat
// colours and chest frames count from 0. A new family needs a count that matches its split, or ids
// would repeat and the distinctness check would fail.
const std::vector<Family>& families() {
    static const std::vector<Family> k = {
        {"DiceFace", Art::kDiceDesigns * 6, [](int i) { return Art::DiceFace(i / 6, i % 6 + 1); }, 160, 160},
        {"DiceRollFrame", Art::kDiceDesigns * Art::kDiceRollFrames,
         [](int i) { return Art::DiceRollFrame(i / Art::kDiceRollFrames, i % Art::kDiceRollFrames); }, 160, 160},
        {"DiceIcon", Art::kDiceDesigns, [](int i) { return Art::DiceIcon(i); }, 160, 160},
        {"Pawn", Art::kPawnDesigns * Art::kSeatColors, [](int i) { return Art::Pawn(i / Art::kSeatColors, i % Art::kSeatColors); }, 96, 128},
        {"PawnIcon", Art::kPawnDesigns, [](int i) { return Art::PawnIcon(i); }, 128, 128},
        {"Avatar", Art::kAvatars, [](int i) { return Art::Avatar(i); }, 256, 256},
        {"BotAvatar", Art::kBotAvatars, [](int i) { return Art::BotAvatar(i); }, 256, 256},
        {"Frame", Art::kFrames, [](int i) { return Art::Frame(i); }, 300, 300},
        {"ChestIcon", Art::kChestKinds, [](int i) { return Art::ChestIcon(i); }, 256, 256},
        {"ChestFrame", Art::kChestKinds * Art::kChestFrames,
         [](int i) { return Art::ChestFrame(i / Art::kChestFrames, i % Art::kChestFrames); }, 256, 256},
        {"TierEmblem", Art::kTiers, [](int i) { return Art::TierEmblem(i); }, 256, 256},
        {"Emoji", Art::kEmojis, [](int i) { return Art::Emoji(i); }, 128, 128},
        {"Flag", int(Art::FlagNames().size()), [](int i) { return Art::Flag(Art::FlagNames()[size_t(i)]); }, 120, 80},
        {"Currency", 2, [](int i) { return i ? Art::GemIcon() : Art::CoinIcon(); }, 128, 128},
    };
    return k;
}

// Hashes the raw pixel bytes only, not the width or height. Two released pictures would hash
// alike, as both are empty, so the pixels must be present. The standard does not promise equal
// std::hash values between runs, so these are compared within one run and not stored.
size_t pixelHash(const Picture& p) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size()));
}

// Starts at byte 3 and steps by 4 to visit only the alpha byte of each pixel. A pixel counts as
// opaque above half strength, which leaves out faint edges and shadows.
int opaqueCount(const Picture& p) {
    int n = 0;
    for (size_t i = 3; i < p.pixels.size(); i += 4) n += p.pixels[i] > 128;
    return n;
}

TEST(ArtPictures, EveryIdDrawsAPictureOfItsSizeOnceAndDistinctFromItsSiblings) {
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        std::set<size_t> hashes;
        for (int i = 0; i < f.count; ++i) {
            PicturePtr p = f.draw(i);
            ASSERT_TRUE(p) << "id " << i;
            p->ensure();  // some are painted only when first shown
            EXPECT_EQ(p->width, f.w) << "id " << i;
            EXPECT_EQ(p->height, f.h) << "id " << i;
            // Four bytes for each pixel. This is an ASSERT because the counts and hashes below
            // mean nothing on a buffer of the wrong size.
            ASSERT_EQ(p->pixels.size(), size_t(f.w) * f.h * 4);
            // At least a tenth of the area must be covered: more than 2560 opaque pixels for a
            // 160x160 picture.
            EXPECT_GT(opaqueCount(*p), f.w * f.h / 10) << "id " << i << " is (nearly) empty";
            // Compares pointers, not pixels: the second request must hand back the very same
            // object.
            EXPECT_EQ(f.draw(i), p) << "id " << i << " is drawn again instead of cached";
            hashes.insert(pixelHash(*p));
        }
        // The set drops equal hashes, so its size reaches the count only when all siblings differ.
        EXPECT_EQ(hashes.size(), size_t(f.count)) << "two ids share one picture";
    }
}

// Pictures that are only shown let go of their pixels once the renderer holds
// its copy; when they are needed again they paint the very same pixels. The
// icons of hidden lists (emojis, pawn icons, glyphs) are among them, and a
// pawn icon leaves the pawns it is made of as it found them.
TEST(ArtPictures, PicturesThatLetGoOfTheirPixelsPaintTheSameAgain) {
    // Runs one cycle of paint, release and repaint. It returns false when the picture declines to
    // release, and then the checks after that are skipped; the caller decides whether that is
    // acceptable. Either way the picture is painted when it returns.
    auto again = [](const PicturePtr& p) {
        p->ensure();
        const size_t before = pixelHash(*p);
        // The version must survive the cycle, since a changed number would mark the repainted
        // picture as a different one.
        const uint32_t version = p->version;
        if (!p->release()) return false;
        EXPECT_FALSE(p->painted());
        EXPECT_TRUE(p->pixels.empty());
        p->ensure();
        EXPECT_EQ(pixelHash(*p), before);
        EXPECT_EQ(p->version, version) << "painted again, it is the same picture";
        return true;
    };
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        for (int i = 0; i < f.count; ++i) {
            // Other families may keep their pixels, so the result is required only for emojis and
            // pawn icons. The repaint checks inside the helper still apply to whichever pictures
            // do release.
            const bool released = again(f.draw(i));
            if (std::string_view(f.name) == "Emoji" || std::string_view(f.name) == "PawnIcon")
                { EXPECT_TRUE(released) << "id " << i << " keeps its pixels"; }
        }
    }
    // Two pawns of the icon's own design are put in opposite states, one painted and one released,
    // to see that painting the icon changes neither.
    const PicturePtr back = Art::Pawn(2, 1), front = Art::Pawn(2, 2);
    back->ensure();  // shown: it stays painted
    front->ensure();
    front->release();  // let go: it is not painted for the icon's sake
    const PicturePtr icon = Art::PawnIcon(2);
    icon->ensure();
    // The loop above left this cached icon painted, so the first ensure() has nothing to do.
    // Releasing it makes the next ensure() really paint, now with one pawn released.
    icon->release();
    icon->ensure();
    EXPECT_TRUE(back->painted());
    EXPECT_FALSE(front->painted());
    for (Theme::Glyph g : {Theme::Glyph::Close, Theme::Glyph::Settings, Theme::Glyph::Back}) {
        const PicturePtr p = Theme::glyph(g, 40, Color(255, 255, 255));
        EXPECT_TRUE(again(p)) << "glyph " << int(g);
        // The helper has just repainted the glyph, so there are pixels to count here.
        EXPECT_GT(opaqueCount(*p), 40) << "glyph " << int(g);
    }
}

// A tumbling die is painted from flat faces that are kept for the last few
// designs only: rolling every design leaves a bounded number of them, and a
// roll frame painted again after many others is the same.
TEST(ArtPictures, RollFramesOfEveryDesignKeepABoundedNumberOfFaces) {
    // Asks the picture registry how many pictures are held under the name "dice_tex". A name that
    // is not listed counts as zero.
    auto facesHeld = [] {
        for (const Picture::Owner& o : Picture::owners())
            if (o.name == "dice_tex") return o.pictures;
        return 0;
    };
    // Because of the cache, this is the same object the loop reaches at design 5, frame 2, and so
    // it is released there too.
    const PicturePtr frame = Art::DiceRollFrame(5, 2);
    frame->ensure();
    const size_t first = pixelHash(*frame);
    for (int d = 0; d < Art::kDiceDesigns; ++d)
        for (int f = 0; f < Art::kDiceRollFrames; ++f) {
            const PicturePtr p = Art::DiceRollFrame(d, f);
            p->ensure();
            p->release();
        }
    // Room for four designs of six faces, 24 in all. Keeping the faces of all 21 designs would
    // take 126.
    EXPECT_LE(facesHeld(), 4 * 6);
    ASSERT_FALSE(frame->painted());  // let go with the others
    frame->ensure();
    // Fifteen more designs were rolled after design 5, so this shows that the repaint does not
    // depend on what was drawn in between.
    EXPECT_EQ(pixelHash(*frame), first);
}

// Each argument falls back by itself: a bad design becomes design 0 with the face kept, and a bad
// face becomes the first face with the design kept. The pointers are compared, so a fallback must
// return the cached picture and not a copy.
TEST(ArtPictures, OutOfRangeIdsFallBackToTheFirstDesign) {
    EXPECT_EQ(Art::DiceFace(-1, 3), Art::DiceFace(0, 3));
    EXPECT_EQ(Art::DiceFace(Art::kDiceDesigns, 2), Art::DiceFace(0, 2));
    EXPECT_EQ(Art::DiceFace(4, 0), Art::DiceFace(4, 1));
    // Face 7 gives face 1, not 6: the value is not clamped to the nearest valid one.
    EXPECT_EQ(Art::DiceFace(4, 7), Art::DiceFace(4, 1));
    EXPECT_EQ(Art::DiceRollFrame(99, 1), Art::DiceRollFrame(0, 1));
    EXPECT_EQ(Art::DiceRollFrame(3, Art::kDiceRollFrames), Art::DiceRollFrame(3, 0));
    EXPECT_EQ(Art::DiceIcon(-5), Art::DiceIcon(0));
    EXPECT_EQ(Art::Pawn(Art::kPawnDesigns, 2), Art::Pawn(0, 2));
    EXPECT_EQ(Art::Pawn(3, 4), Art::Pawn(3, 0));
    EXPECT_EQ(Art::Pawn(3, -1), Art::Pawn(3, 0));
    EXPECT_EQ(Art::PawnIcon(-1), Art::PawnIcon(0));
    EXPECT_EQ(Art::Avatar(Art::kAvatars), Art::Avatar(0));
    EXPECT_EQ(Art::BotAvatar(-1), Art::BotAvatar(0));
    EXPECT_EQ(Art::Frame(1000), Art::Frame(0));
    EXPECT_EQ(Art::ChestIcon(Art::kChestKinds), Art::ChestIcon(0));
    EXPECT_EQ(Art::ChestFrame(-1, 2), Art::ChestFrame(0, 2));
    EXPECT_EQ(Art::ChestFrame(2, Art::kChestFrames), Art::ChestFrame(2, 0));
    EXPECT_EQ(Art::TierEmblem(Art::kTiers), Art::TierEmblem(0));
    EXPECT_EQ(Art::Emoji(-1), Art::Emoji(0));
    // flags are looked up by name: an unknown one has no picture
    EXPECT_EQ(Art::Flag("flag_XX"), nullptr);
    EXPECT_EQ(Art::Flag(""), nullptr);
    EXPECT_STREQ(Art::DiceName(-1), "");
    EXPECT_STREQ(Art::DiceName(Art::kDiceDesigns), "");
    // Falls back to class 0, which is also the class of design 0.
    EXPECT_EQ(Art::DiceClass(Art::kDiceDesigns), 0);
    EXPECT_STREQ(Art::PawnName(Art::kPawnDesigns), "");
    EXPECT_STREQ(Art::DiceClassName(Art::kDiceClasses), "");
}

TEST(ArtCatalogue, DiceDesignsAreGroupedByRarityClassAndNamed) {
    std::set<std::string> names;
    int counts[Art::kDiceClasses] = {};
    for (int d = 0; d < Art::kDiceDesigns; ++d) {
        const int cls = Art::DiceClass(d);
        // These two are ASSERTs because cls indexes the counts array below.
        ASSERT_GE(cls, 0);
        ASSERT_LT(cls, Art::kDiceClasses);
        if (d > 0) {
            // Classes may only stay level or rise from one design to the next. Together with the
            // counts below this fixes the ranges: designs 0 to 5 are class 0, 6 and 7 are class 1,
            // and so on up to 18 to 20 in class 7.
            EXPECT_GE(cls, Art::DiceClass(d - 1)) << "design " << d << " breaks the class order";
        }
        ++counts[cls];
        names.insert(Art::DiceName(d));
    }
    EXPECT_EQ(names.size(), size_t(Art::kDiceDesigns));
    EXPECT_EQ(names.count(""), 0u);
    // The counts add up to 21, the number of designs. Adding a design means changing its class's
    // entry here.
    const int expected[Art::kDiceClasses] = {6, 2, 2, 2, 2, 2, 2, 3};
    for (int c = 0; c < Art::kDiceClasses; ++c) EXPECT_EQ(counts[c], expected[c]) << Art::DiceClassName(c);
    EXPECT_STREQ(Art::DiceName(0), "Classic White");
    EXPECT_STREQ(Art::DiceName(20), "Galaxy");
    EXPECT_STREQ(Art::DiceClassName(7), "Rhodium");

    std::set<std::string> pawns;
    for (int p = 0; p < Art::kPawnDesigns; ++p) pawns.insert(Art::PawnName(p));
    // Compared as sets, so the order of the pawn designs is not checked here.
    EXPECT_EQ(pawns, (std::set<std::string>{"Classic", "Knight", "Crown", "Star", "Gem", "Rocket"}));
}

TEST(ArtCatalogue, FlagsIncludeTheNeutralFlagAndTheMainCountries) {
    const auto& names = Art::FlagNames();
    // Calling front() on an empty list is undefined, so the test stops here if there are no flags.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "flag_DEFAULT");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "a flag is listed twice";
    // Only these must be present; the list may hold more.
    for (const char* n : {"flag_US", "flag_GB", "flag_DE", "flag_FR", "flag_IT", "flag_ES", "flag_IN", "flag_BR", "flag_JP",
                          "flag_CA", "flag_NL", "flag_SE"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

// Counts the dark blobs on a face: the pips.
int countPips(const Picture& p) {
    const int w = p.width, h = p.height;
    auto dark = [&](int x, int y) {
        const uint8_t* q = p.at(x, y);
        // The weighted sum is the usual brightness of an RGB colour. The alpha test keeps
        // transparent pixels outside the die, which may be stored as black, from counting as dark.
        return q[3] > 200 && 0.299f * q[0] + 0.587f * q[1] + 0.114f * q[2] < 165;  // the body is near white
    };
    std::vector<char> seen(size_t(w) * h, 0);
    int blobs = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A dark pixel not yet seen belongs to a new blob. The fill below marks the rest of
            // that blob, so it is counted once.
            if (seen[size_t(y) * w + x] || !dark(x, y)) continue;
            ++blobs;
            std::vector<std::pair<int, int>> stack{{x, y}};
            // Pixels are marked when pushed, not when popped, so none enters the stack twice.
            seen[size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                // Only neighbours sharing an edge are joined. Dark areas that touch just at a
                // corner count as two.
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx] || !dark(nx, ny)) continue;
                    seen[size_t(ny) * w + nx] = 1;
                    stack.push_back({nx, ny});
                }
            }
        }
    return blobs;
}

TEST(ArtPictures, ClassicDieFacesShowTheirNumberOfPips) {
    for (int v = 1; v <= 6; ++v) EXPECT_EQ(countPips(*Art::DiceFace(0, v)), v) << "face " << v;
}

TEST(ArtPictures, FramesKeepTheirCentreClearAndCoverTheAvatarsCorners) {
    // An avatar drawn centred at 232x232 under a frame: its opaque pixels that
    // fall outside the opening must all be under the ring.
    const PicturePtr avatar = Art::Avatar(0);
    // The frame is 300 wide and its centre is at 150. The avatar's 232 pixels therefore start at
    // (300 - 232) / 2 = 34 and end before 266.
    for (int f = 0; f < Art::kFrames; ++f) {
        SCOPED_TRACE(f);
        const Picture& fr = *Art::Frame(f);
        EXPECT_EQ(fr.at(150, 150)[3], 0);
        // Ninety pixels left of the centre, and below it ninety down, must still be fully
        // transparent.
        EXPECT_EQ(fr.at(150 - 90, 150)[3], 0);
        EXPECT_EQ(fr.at(150, 150 + 90)[3], 0);
        int uncovered = 0;
        for (int y = 34; y < 266; ++y)
            for (int x = 34; x < 266; ++x) {
                // Maps a frame pixel back to the 256-pixel avatar: x = 34 gives 0 and x = 265
                // gives 231 * 256 / 232 = 254, so the index stays inside the picture.
                const int ax = (x - 34) * 256 / 232, ay = (y - 34) * 256 / 232;
                if (avatar->at(ax, ay)[3] < 128) continue;
                // Pixels within 112 of the centre are meant to show through the opening. The half
                // added to each coordinate measures from the middle of the pixel.
                if (std::hypot(x + 0.5f - 150, y + 0.5f - 150) < 112) continue;
                // Outside the opening the ring must be nearly solid; an alpha below 200 would let
                // the avatar's corner show.
                uncovered += fr.at(x, y)[3] < 200;
            }
        EXPECT_EQ(uncovered, 0);
    }
}

TEST(ArtPictures, PortraitsHaveRoundedTransparentCorners) {
    for (int i = 0; i < Art::kAvatars; ++i) {
        EXPECT_EQ(Art::Avatar(i)->at(1, 1)[3], 0) << i;
        // The opposite corner from the line above: 254 is 255 - 1.
        EXPECT_EQ(Art::BotAvatar(i)->at(254, 254)[3], 0) << i;
        // The middle of the top edge must be solid, so the corners are cut without shrinking the
        // whole portrait.
        EXPECT_EQ(Art::Avatar(i)->at(128, 8)[3], 255) << i;
    }
}

// ---- the board --------------------------------------------------------------

using BoardArt::Cell;

// A diagonal step counts as 1. The ring needs this where it turns at the centre, as from (5, 6) to
// (6, 5), because (6, 6) belongs to the centre.
int chebyshev(Cell a, Cell b) { return std::max(std::abs(a.col - b.col), std::abs(a.row - b.row)); }
// The four 6x6 corners of the 15x15 board: both column and row must lie outside the middle band 6
// to 8.
bool inYard(Cell c) { return (c.col < 6 || c.col > 8) && (c.row < 6 || c.row > 8); }
bool inCentre(Cell c) { return c.col >= 6 && c.col <= 8 && c.row >= 6 && c.row <= 8; }
// Takes a point in board squares, not pixels. Colours go clockwise from the top left: 0 at (0, 0),
// 1 at (9, 0), 2 at (9, 9) and 3 at (0, 9). A point exactly on the yard's edge is outside.
bool inYardOf(int color, engine::Vec2 g) {
    const float x0 = (color == 1 || color == 2) ? 9 : 0, y0 = color >= 2 ? 9 : 0;
    return g.x > x0 && g.x < x0 + 6 && g.y > y0 && g.y < y0 + 6;
}

TEST(BoardLayout, TheRingIsAClosedPathOf52DistinctSquaresOnTheCross) {
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < BoardArt::kRingSquares; ++i) {
        // At i = 51 this asks for square 52, which wraps to square 0, so the same loop also proves
        // that the path closes.
        const Cell c = BoardArt::RingCell(i), next = BoardArt::RingCell(i + 1);
        EXPECT_GE(c.col, 0);
        EXPECT_LT(c.col, 15);
        EXPECT_GE(c.row, 0);
        EXPECT_LT(c.row, 15);
        EXPECT_FALSE(inYard(c)) << i;
        EXPECT_FALSE(inCentre(c)) << i;
        EXPECT_EQ(chebyshev(c, next), 1) << "squares " << i << " and " << i + 1 << " do not touch";
        cells.insert({c.col, c.row});
    }
    EXPECT_EQ(cells.size(), 52u);
    EXPECT_EQ(BoardArt::RingCell(52), BoardArt::RingCell(0));
    // Negative indices must wrap too; a plain % in C++ would leave -1 as it is.
    EXPECT_EQ(BoardArt::RingCell(-1), BoardArt::RingCell(51));
    EXPECT_EQ(BoardArt::RingCell(0), (Cell{1, 6}));
}

TEST(BoardLayout, TheRingRunsClockwise) {
    // the signed area of the path's cell centres, y down: clockwise on screen is positive
    double area = 0;
    for (int i = 0; i < 52; ++i) {
        const auto a = BoardArt::CellCentre(BoardArt::RingCell(i)), b = BoardArt::CellCentre(BoardArt::RingCell(i + 1));
        // One term of the shoelace formula. The sum is twice the enclosed area, and its sign gives
        // the direction: the unit square walked right, down, left and up gives +2 with y pointing
        // down.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    EXPECT_GT(area, 0);
}

TEST(BoardLayout, StartsSafeSquaresAndHomeColumnsFitTogether) {
    const int starts[4] = {0, 13, 26, 39};
    std::set<std::pair<int, int>> ring, home;
    for (int i = 0; i < 52; ++i) ring.insert({BoardArt::RingCell(i).col, BoardArt::RingCell(i).row});
    for (int color = 0; color < 4; ++color) {
        SCOPED_TRACE(color);
        EXPECT_EQ(BoardArt::StartIndex(color), starts[color]);
        // the start square sits against the colour's own yard
        const Cell s = BoardArt::RingCell(BoardArt::StartIndex(color));
        bool touches = false;
        // Looks at the start square and its eight neighbours. The 0.5 samples the middle of each
        // cell, away from the yard's edge: for colour 0 the start is (1, 6), and (1.5, 5.5) above
        // it is in the yard.
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) touches |= inYardOf(color, {s.col + dc + 0.5f, s.row + dr + 0.5f});
        EXPECT_TRUE(touches);
        // the home column leaves the ring at the entry square and ends at the centre
        Cell prev = BoardArt::RingCell(BoardArt::HomeEntryIndex(color));
        // A pawn turns off two squares before its own start: colour 1 starts at 13 and enters at
        // 11. The remainder handles colour 0, whose entry is 50.
        EXPECT_EQ((BoardArt::HomeEntryIndex(color) + 2) % 52, BoardArt::StartIndex(color));
        for (int step = 0; step < BoardArt::kHomeSteps; ++step) {
            const Cell c = BoardArt::HomeColumnCell(color, step);
            // Column and row differences are added here, so a diagonal step would give 2 and fail.
            // At step 0 the previous cell is the entry square on the ring.
            EXPECT_EQ(std::abs(c.col - prev.col) + std::abs(c.row - prev.row), 1) << "step " << step;
            EXPECT_FALSE(ring.count({c.col, c.row})) << "step " << step;
            EXPECT_FALSE(inCentre(c));
            home.insert({c.col, c.row});
            prev = c;
        }
        bool reachesCentre = false;
        for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) reachesCentre |= inCentre({prev.col + dc, prev.row + dr});
        EXPECT_TRUE(reachesCentre);
        // finished pawns stand in the centre, on the side of their home column
        const auto g = BoardArt::HomeSpot(color);
        // Dropping the fraction gives the cell that holds the spot.
        EXPECT_TRUE(inCentre({int(g.x), int(g.y)}));
        const auto end = BoardArt::CellCentre(prev);
        for (int other = 0; other < 4; ++other)
            if (other != color) {
                const auto o = BoardArt::CellCentre(BoardArt::HomeColumnCell(other, 4));
                // The spot must be closer to the end of its own column than to the end of each
                // other column, or a finished pawn would seem to belong to another colour.
                EXPECT_LT(std::hypot(g.x - end.x, g.y - end.y), std::hypot(g.x - o.x, g.y - o.y));
            }
        // four yard spots inside the yard, well apart
        for (int k = 0; k < 4; ++k) {
            const auto a = BoardArt::YardSpot(color, k);
            EXPECT_TRUE(inYardOf(color, a)) << "spot " << k;
            // Compares only with earlier spots, so each pair is measured once.
            for (int j = 0; j < k; ++j) {
                const auto b = BoardArt::YardSpot(color, j);
                EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), 1.5f);
            }
        }
        // Spot 0 is left of spot 1 and above spot 2. The painted-board test relies on this left
        // and right order.
        EXPECT_LT(BoardArt::YardSpot(color, 0).x, BoardArt::YardSpot(color, 1).x);
        EXPECT_LT(BoardArt::YardSpot(color, 0).y, BoardArt::YardSpot(color, 2).y);
    }
    // Four columns of five cells with none shared; an overlap between colours would make the set
    // smaller.
    EXPECT_EQ(home.size(), 20u);

    const auto& safe = BoardArt::SafeRingIndices();
    EXPECT_EQ(std::set<int>(safe.begin(), safe.end()).size(), 8u);
    for (int color = 0; color < 4; ++color) {
        const int s = BoardArt::StartIndex(color);
        EXPECT_TRUE(BoardArt::IsSafe(s));
        EXPECT_FALSE(BoardArt::IsStar(s));
        // The stars lie eight squares after the starts, at 8, 21, 34 and 47. With starts 0, 13, 26
        // and 39 they make up the eight safe squares.
        EXPECT_TRUE(BoardArt::IsSafe(s + 8));
        EXPECT_TRUE(BoardArt::IsStar(s + 8));
    }
    // Squares 1 and 9 come right after a start and a star, so an index that is off by one would
    // show here.
    EXPECT_FALSE(BoardArt::IsSafe(1));
    EXPECT_FALSE(BoardArt::IsSafe(9));
}

// The colour a board square is painted in, sampled near its top-left corner
// (away from the star or arrow in its middle).
Color squareColor(const Picture& board, Cell c) {
    const float cell = board.width / 15.f;
    // On a 720 board a cell is 48 pixels, so cell (1, 6) is sampled at (57, 297).
    const uint8_t* q = board.at(int((c.col + 0.2f) * cell), int((c.row + 0.2f) * cell));
    return Color(q[0], q[1], q[2], q[3]);
}

// Returns the seat whose colour is nearest by straight distance in RGB. It names a seat for any
// input, even white, so it says which seat a coloured square belongs to, not whether the square is
// coloured.
int nearestSeat(Color c) {
    int best = -1;
    float bestD = 1e9f;
    for (int s = 0; s < 4; ++s) {
        const Color k = Art::SeatColor(s);
        const float d = std::hypot(float(c.r - k.r), float(c.g - k.g), float(c.b - k.b));
        if (d < bestD) bestD = d, best = s;
    }
    return best;
}

bool nearlyWhite(Color c) { return c.r > 215 && c.g > 215 && c.b > 215; }

TEST(BoardPicture, SquaresArePaintedWhereTheLayoutPutsThem) {
    const PicturePtr board = BoardArt::Board(720);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->width, 720);
    EXPECT_EQ(board->height, 720);
    EXPECT_EQ(BoardArt::Board(720), board);
    // The cache is kept by size: the same size gives the same object, another size a separate one.
    EXPECT_NE(BoardArt::Board(480), board);
    EXPECT_EQ(BoardArt::Board(480)->width, 480);
    for (int i = 0; i < 52; ++i) {
        const Color c = squareColor(*board, BoardArt::RingCell(i));
        // Start squares are 13 apart, so i / 13 is the seat: square 26 belongs to seat 2.
        if (i % 13 == 0) {
            EXPECT_EQ(nearestSeat(c), i / 13) << "start square " << i;
        } else {
            EXPECT_TRUE(nearlyWhite(c)) << "ring square " << i;
        }
    }
    const float cell = 720 / 15.f;
    for (int color = 0; color < 4; ++color) {
        for (int s = 0; s < 5; ++s)
            EXPECT_EQ(nearestSeat(squareColor(*board, BoardArt::HomeColumnCell(color, s))), color) << "home " << color << "/" << s;
        for (int k = 0; k < 4; ++k) {
            const auto g = BoardArt::ToPixels(BoardArt::YardSpot(color, k), 720);
            const uint8_t* q = board->at(int(g.x), int(g.y));
            EXPECT_EQ(nearestSeat(Color(q[0], q[1], q[2])), color) << "yard spot " << color << "/" << k;
            // between the spots the yard's panel is white
            const uint8_t* between = board->at(int(g.x + (k % 2 ? -1 : 1) * cell), int(g.y));
            EXPECT_TRUE(nearlyWhite(Color(between[0], between[1], between[2])));
        }
        const auto h = BoardArt::ToPixels(BoardArt::HomeSpot(color), 720);
        const uint8_t* q = board->at(int(h.x), int(h.y));
        EXPECT_EQ(nearestSeat(Color(q[0], q[1], q[2])), color) << "home triangle " << color;
    }
}

TEST(BoardPicture, MarkersComeInTheAskedSize) {
    for (int s : {48, 96}) {
        EXPECT_EQ(BoardArt::SquareMarker(s)->width, s);
        EXPECT_EQ(BoardArt::PawnGlow(s)->height, s);
        EXPECT_EQ(BoardArt::SquareMarker(s), BoardArt::SquareMarker(s));
        EXPECT_GT(opaqueCount(*BoardArt::PawnGlow(s)), 0);
    }
    // 150 pixels is ten for each of the 15 squares.
    EXPECT_EQ(BoardArt::Board(-3)->width, 150);  // clamped, not a crash
}

}  // namespace
