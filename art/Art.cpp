// Catalogue names and colours, and the currency icons.
#include "art/Art.h"

#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {
// `cls` indexes both kClassNames and the colours in ClassColor.
struct DiceEntry {
    const char* name;
    int cls;
};
// An entry's position is its design number, so inserting or reordering entries renumbers the
// designs after them. Design 10 is Gold, of class 3, and the last, 20, is Galaxy, of class 7.
constexpr DiceEntry kDice[kDiceDesigns] = {
    {"Classic White", 0}, {"Ruby", 0},     {"Sapphire", 0},  {"Emerald", 0},   {"Amber", 0},   {"Violet", 0},
    {"Palladium", 1},     {"Frost", 1},    {"Silver", 2},    {"Moonstone", 2}, {"Gold", 3},    {"Sunburst", 3},
    {"Ruthenium", 4},     {"Obsidian", 4}, {"Iridium", 5},   {"Nebula", 5},    {"Platinum", 6}, {"Pearl", 6},
    {"Rhodium", 7},       {"Inferno", 7},  {"Galaxy", 7},
};
constexpr const char* kClassNames[kDiceClasses] = {"Classic", "Palladium", "Silver", "Gold",
                                                   "Ruthenium", "Iridium", "Platinum", "Rhodium"};
constexpr const char* kPawnNames[kPawnDesigns] = {"Classic", "Knight", "Crown", "Star", "Gem", "Rocket"};
}  // namespace

// Out-of-range numbers give an empty name, but DiceClass gives 0, which is also the real class of
// the first six designs; its result alone does not tell a bad number from a Classic die.
const char* DiceName(int d) { return d >= 0 && d < kDiceDesigns ? kDice[d].name : ""; }
int DiceClass(int d) { return d >= 0 && d < kDiceDesigns ? kDice[d].cls : 0; }
const char* DiceClassName(int c) { return c >= 0 && c < kDiceClasses ? kClassNames[c] : ""; }
const char* PawnName(int d) { return d >= 0 && d < kPawnDesigns ? kPawnNames[d] : ""; }

// The colours follow the order of kClassNames, so the two tables must change together. A class out
// of range, such as -1 or 8, gets the first colour.
engine::Color ClassColor(int cls) {
    static constexpr uint32_t k[kDiceClasses] = {0x6F8FB0, 0x2FB9A8, 0x9AA8BC, 0xF2B320,
                                                 0x8A5CE6, 0xE0489E, 0x3EC6F5, 0xFF5A2C};
    return rgb(cls >= 0 && cls < kDiceClasses ? k[cls] : k[0]);
}

engine::Color SeatColor(int color) {
    static constexpr uint32_t k[kSeatColors] = {0xFFC21A, 0x2D7CF0, 0xEE3B3B, 0x23B35A};
    return rgb(color >= 0 && color < kSeatColors ? k[color] : k[0]);
}

// The static cache outlives the call, and the drawing function is handed to it under key 0, its
// single slot. Shapes are painted back to front, so their order matters.
engine::PicturePtr CoinIcon() {
    static Cache<1> cache;
    return cache.get(0, [] {
        auto pic = make(128, 128, "coin");
        Picture& P = *pic;
        Painter p(P);
        const Vec2 c{64, 62};
        // edge (the coin's thickness), face, inner rim, embossed star
        p.fillEllipse({64, 68}, {52, 52}, Paint::linear({0, 20}, rgb(0xD98A06), {0, 120}, rgb(0x9A5A00)));
        // The face has the same radius as the edge ellipse but sits 6 pixels higher: it ends at y
        // = 114 and the edge at 120, which leaves a rim visible below.
        p.fillCircle(c, 52, Paint::linear({20, 10}, rgb(0xFFE680), {108, 114}, rgb(0xF0A410)));
        p.strokeCircle(c, 42, 3, Paint(rgb(0xC77F00, 200)));
        p.fillCircle(c, 40, Paint::linear({30, 24}, rgb(0xFFD23A), {98, 100}, rgb(0xFFB21A)));
        // A darker star, shifted right and down, goes first so that it shows past the bright one
        // as relief.
        p.fillStar(c + Vec2(1.5f, 2.5f), 27, 12, 5, 0, Paint(rgb(0xB86E00, 200)));
        p.fillStar(c, 27, 12, 5, 0, Paint::linear({40, 36}, rgb(0xFFF6C8), {88, 90}, rgb(0xFFC93A)));
        // gloss
        p.fillEllipse({50, 36}, {26, 12}, Paint::radial({50, 36}, 26, Color(255, 255, 255, 150), Color(255, 255, 255, 0)));
        p.fillCircle({88, 30}, 4, Paint(Color(255, 255, 255, 230)));
        p.line({82, 30}, {94, 30}, 2, Paint(Color(255, 255, 255, 200)));
        p.line({88, 24}, {88, 36}, 2, Paint(Color(255, 255, 255, 200)));
        // These work on the whole picture, so they follow all the painting; the shadow comes after
        // the outline so that it is cast by the outlined shape.
        outline(P, 3, rgb(0x7A4300, 230));
        shadow(P, 6, {0, 4}, Color(0, 0, 0, 70));
        return pic;
    });
}

engine::PicturePtr GemIcon() {
    static Cache<1> cache;
    return cache.get(0, [] {
        auto pic = make(128, 128, "gem");
        Picture& P = *pic;
        Painter p(P);
        // a brilliant-cut gem seen from the side: crown facets above the girdle, pavilion below
        const Vec2 tl{30, 34}, tr{98, 34}, l{12, 56}, r{116, 56}, bottom{64, 116};
        // Points mirror about x = 64 (50 and 78, 40 and 88). Neighbouring facets share these
        // corners, so moving one point reshapes every facet that uses it without opening a gap.
        const Vec2 t1{50, 34}, t2{78, 34}, g1{40, 56}, g2{64, 56}, g3{88, 56};
        auto poly = [&](std::vector<Vec2> pts, Color c) { p.fillPolygon(pts, Paint(c)); };
        // The full silhouette goes down first, as a base under the facets that then cover it: five
        // above y = 56 and four below.
        poly({tl, tr, r, bottom, l}, rgb(0x1FA0C8));
        poly({tl, t1, g1, l}, rgb(0x8FF0FF));
        poly({t1, t2, g2}, rgb(0xC8FBFF));
        poly({t1, g2, g1}, rgb(0x5FDCF5));
        poly({t2, g3, g2}, rgb(0x4FD0F0));
        poly({t2, tr, r, g3}, rgb(0x2BB6E0));
        poly({l, g1, bottom}, rgb(0x3FC4EC));
        poly({g1, g2, bottom}, rgb(0x7FE6FA));
        poly({g2, g3, bottom}, rgb(0x26A8D8));
        poly({g3, r, bottom}, rgb(0x137FB8));
        // The facet edges are drawn after all the fills, or the later facets would cover half of
        // each line's width.
        for (auto [a, b] : std::initializer_list<std::pair<Vec2, Vec2>>{
                 {tl, l}, {l, bottom}, {t1, g1}, {t2, g3}, {g1, bottom}, {g2, bottom}, {g3, bottom}, {l, r}, {t1, g2}, {t2, g2}})
            p.line(a, b, 1.5f, Paint(Color(255, 255, 255, 110)));
        p.fillStar({40, 44}, 10, 2.5f, 4, 0, Paint(Color(255, 255, 255, 240)));
        p.fillStar({92, 84}, 6, 1.5f, 4, 0, Paint(Color(255, 255, 255, 200)));
        outline(P, 3, rgb(0x0B4F7A, 230));
        shadow(P, 6, {0, 4}, Color(0, 0, 0, 70));
        return pic;
    });
}

}  // namespace Art
