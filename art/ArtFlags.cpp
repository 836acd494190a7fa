// Flags: a neutral globe and simplified, recognisable country flags.
#include <functional>
#include <map>

#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// Paints small country flags and a globe from code and hands each out by name as a finished
// picture. A catalogue pairs each name with a drawing function that works in fixed 120 by 80
// coordinates, helped by shared routines for stripes, crosses, stars and crescents. On the first
// request for a name, its function paints a scratch picture, which is then shaded like cloth,
// given rounded corners and outlined. The result goes into a cache whose slots match catalogue
// positions, so the order of the entries must stay fixed once the catalogue is built.
constexpr float W = 120, H = 80;

// Shares the height out by weight, so the weights are relative and must not sum to zero. Spain's
// 1, 2, 1 has a total of 4 and gives heights of 20, 40 and 20. An empty list paints nothing.
void hstripes(Painter& p, std::initializer_list<std::pair<uint32_t, float>> s) {
    float total = 0, y = 0;
    for (auto& e : s) total += e.second;
    for (auto& e : s) {
        const float h = H * e.second / total;
        // Each stripe is half a pixel too tall and the next one covers the excess. Without it,
        // edges that fall between pixels, as with 80 / 3 = 26.67, could show a thin seam. y still
        // advances by the exact height, so the extra never adds up.
        p.fillRect({0, y, W, h + 0.5f}, Paint(rgb(e.first)));
        y += h;
    }
}

// The same split by weight, along the width from left to right. Portugal's 2 and 3 give 120 * 2 /
// 5 = 48 and then 72, which is why its emblem is centred on x = 48.
void vstripes(Painter& p, std::initializer_list<std::pair<uint32_t, float>> s) {
    float total = 0, x = 0;
    for (auto& e : s) total += e.second;
    for (auto& e : s) {
        const float w = W * e.second / total;
        p.fillRect({x, 0, w + 0.5f, H}, Paint(rgb(e.first)));
        x += w;
    }
}

// Lays a cross over a plain field, with the upright at x = 44, left of the middle. A border of 0
// means no border, so a black one can't be asked for. With widths 18 and 9, a 4.5 pixel border
// shows on each side of the cross.
void nordic(Painter& p, uint32_t bg, uint32_t border, uint32_t cross, float bw = 18, float cw = 9) {
    p.fillRect({0, 0, W, H}, Paint(rgb(bg)));
    const float cx = 44, cy = H / 2;
    if (border) {
        p.fillRect({cx - bw / 2, 0, bw, H}, Paint(rgb(border)));
        p.fillRect({0, cy - bw / 2, W, bw}, Paint(rgb(border)));
    }
    // Both cross bars come after both border bars. Finishing one direction at a time would let the
    // second border cut through the first cross bar where they meet.
    p.fillRect({cx - cw / 2, 0, cw, H}, Paint(rgb(cross)));
    p.fillRect({0, cy - cw / 2, W, cw}, Paint(rgb(cross)));
}

// The inner radius follows from the outer one: 0.4 of it for five points, 0.45 for other counts,
// which makes the notches a little shallower.
void star(Painter& p, Vec2 c, float r, uint32_t col, int points = 5, float rot = 0) {
    p.fillStar(c, r, r * (points == 5 ? 0.4f : 0.45f), points, rot, Paint(rgb(col)));
}

// Nothing is cut out: a second disc in the background colour hides part of the first, so bg must
// match what lies underneath. On Turkey's flag the disc ends at x = 46 + 20 = 66 and the cover at
// 51 + 16 = 67, so the shape opens to the right.
void crescent(Painter& p, Vec2 c, float r, Vec2 cut, float rc, uint32_t col, uint32_t bg) {
    p.fillCircle(c, r, Paint(rgb(col)));
    p.fillCircle(c + cut, rc, Paint(rgb(bg)));
}

// Works in any rectangle, so it serves both as a whole flag and as the corner of Australia's. X
// and Y turn fractions of the rectangle into positions.
void unionJack(Painter& p, Rect r) {
    auto X = [&](float fx) { return r.x + fx * r.w; };
    auto Y = [&](float fy) { return r.y + fy * r.h; };
    // Line widths are given for a height of 80 and scaled by this. In the 60 by 40 corner it is
    // 0.5, so the 16 wide diagonals become 8.
    const float s = r.h / 80;
    p.fillRect(r, Paint(rgb(0x012169)));
    // The order carries the design: white diagonals, thinner red ones on them, then the white
    // upright cross over both, and the red cross last. The red bars are 16 wide on 26 wide white
    // ones, which leaves 5 units of white on each side.
    p.line({X(0), Y(0)}, {X(1), Y(1)}, 16 * s, Paint(rgb(0xFFFFFF)));
    p.line({X(1), Y(0)}, {X(0), Y(1)}, 16 * s, Paint(rgb(0xFFFFFF)));
    p.line({X(0), Y(0)}, {X(1), Y(1)}, 5 * s, Paint(rgb(0xC8102E)));
    p.line({X(1), Y(0)}, {X(0), Y(1)}, 5 * s, Paint(rgb(0xC8102E)));
    p.fillRect({X(0.5f) - 13 * s, r.y, 26 * s, r.h}, Paint(rgb(0xFFFFFF)));
    p.fillRect({r.x, Y(0.5f) - 13 * s, r.w, 26 * s}, Paint(rgb(0xFFFFFF)));
    p.fillRect({X(0.5f) - 8 * s, r.y, 16 * s, r.h}, Paint(rgb(0xC8102E)));
    p.fillRect({r.x, Y(0.5f) - 8 * s, r.w, 16 * s}, Paint(rgb(0xC8102E)));
}

// The 25 points run clockwise from the top tip and mirror each other about x = 0, so a change on
// one side needs its twin on the other. The shape reaches 1 unit above c but only 0.62 below it:
// for Canada, with c.y = 38 and s = 24, that is from 14 to about 53.
std::vector<Vec2> mapleLeaf(Vec2 c, float s) {
    // a stylised eleven-point maple leaf, unit size 1 = s pixels
    static const float k[][2] = {{0, -1},      {0.16f, -0.7f}, {0.32f, -0.78f}, {0.26f, -0.36f}, {0.62f, -0.62f}, {0.56f, -0.44f},
                                 {0.86f, -0.4f}, {0.72f, -0.22f}, {0.8f, -0.14f}, {0.42f, 0.16f}, {0.46f, 0.34f},  {0.06f, 0.26f},
                                 {0.06f, 0.62f}, {-0.06f, 0.62f}, {-0.06f, 0.26f}, {-0.46f, 0.34f}, {-0.42f, 0.16f}, {-0.8f, -0.14f},
                                 {-0.72f, -0.22f}, {-0.86f, -0.4f}, {-0.56f, -0.44f}, {-0.62f, -0.62f}, {-0.26f, -0.36f}, {-0.32f, -0.78f},
                                 {-0.16f, -0.7f}};
    std::vector<Vec2> pts;
    for (auto& q : k) pts.push_back({c.x + q[0] * s, c.y + q[1] * s});
    return pts;
}

using Drawer = std::function<void(Painter&)>;

// Built once, on the first call, and constant afterwards, so callers may keep the reference. A
// vector keeps the written order, which FlagNames exposes and Flag uses to number its cache slots.
// Names should be unique, as a search stops at the first match.
const std::vector<std::pair<std::string, Drawer>>& catalogue() {
    static const std::vector<std::pair<std::string, Drawer>> k = {
        {"flag_DEFAULT", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint::linear({0, 0}, rgb(0xF4F8FF), {0, H}, rgb(0xD6E2F2)));
             const Vec2 c{60, 40};
             // The gradient's centre is up and to the left of the disc's, which makes the flat
             // circle look like a ball lit from that side.
             p.fillCircle(c, 28, Paint::radial({52, 32}, 36, rgb(0x7CC8FF), rgb(0x1A6AD0)));
             // continents
             p.fillPolygon({{42, 22}, {58, 18}, {62, 28}, {54, 34}, {56, 44}, {48, 50}, {44, 38}, {38, 32}}, Paint(rgb(0x4AC86A)));
             p.fillPolygon({{66, 40}, {78, 36}, {84, 46}, {76, 58}, {68, 54}}, Paint(rgb(0x4AC86A)));
             p.fillPolygon({{68, 20}, {80, 22}, {84, 30}, {74, 30}}, Paint(rgb(0x4AC86A)));
             p.strokeCircle(c, 28, 1.5f, Paint(Color(255, 255, 255, 140)));
             std::vector<Vec2> meridian;
             // 32 steps of 11.25 degrees make a full unit circle, and the next loop squeezes it to
             // 13 wide and 28 high, so it touches the globe's top and bottom like a tilted
             // meridian.
             for (int i = 0; i <= 32; ++i) meridian.push_back(polar({0, 0}, 1, i * 11.25f));
             for (auto& q : meridian) q = {c.x + q.x * 13, c.y + q.y * 28};
             p.strokePolyline(meridian, 1.2f, Paint(Color(255, 255, 255, 110)), true);
             for (float y : {-14.f, 0.f, 14.f}) {
                 // Half the width of the globe at this height, by Pythagoras, so the line ends on
                 // the rim: 28 at the middle and sqrt(784 - 196) = 24.2 at 14 above or below.
                 float hw = std::sqrt(28 * 28 - y * y);
                 p.line({c.x - hw, c.y + y}, {c.x + hw, c.y + y}, 1.2f, Paint(Color(255, 255, 255, 110)));
             }
             p.line({c.x, c.y - 28}, {c.x, c.y + 28}, 1.2f, Paint(Color(255, 255, 255, 110)));
             p.fillEllipse({50, 28}, {10, 6}, Paint(Color(255, 255, 255, 90)));
         }},
        {"flag_US", [](Painter& p) {
             // H is a float, so i * H / 13 keeps its fraction. Even rows are red, which puts red
             // at both the top and the bottom.
             for (int i = 0; i < 13; ++i) p.fillRect({0, i * H / 13, W, H / 13 + 0.5f}, Paint(rgb(i % 2 ? 0xFFFFFF : 0xB22234)));
             // Seven of the thirteen stripes high, so the lower edge falls on a stripe boundary.
             p.fillRect({0, 0, 50, H * 7 / 13}, Paint(rgb(0x3C3B6E)));
             // Simplified to 28 stars: rows of six and five take turns, and the short rows start 4
             // pixels further right so that their stars sit in the gaps.
             for (int j = 0; j < 5; ++j)
                 for (int i = 0; i < 6 - (j % 2); ++i) star(p, {5.f + i * 8 + (j % 2) * 4, 5.f + j * 8}, 2.6f, 0xFFFFFF);
         }},
        {"flag_GB", [](Painter& p) { unionJack(p, {0, 0, W, H}); }},
        {"flag_DE", [](Painter& p) { hstripes(p, {{0x000000, 1}, {0xDD0000, 1}, {0xFFCE00, 1}}); }},
        {"flag_FR", [](Painter& p) { vstripes(p, {{0x0055A4, 1}, {0xFFFFFF, 1}, {0xEF4135, 1}}); }},
        {"flag_IT", [](Painter& p) { vstripes(p, {{0x009246, 1}, {0xFFFFFF, 1}, {0xCE2B37, 1}}); }},
        {"flag_ES", [](Painter& p) {
             hstripes(p, {{0xAA151B, 1}, {0xF1BF00, 2}, {0xAA151B, 1}});
             p.fillRoundRect({26, 30, 14, 18}, 4, Paint(rgb(0xAA151B)));
             p.fillRect({28, 26, 10, 4}, Paint(rgb(0xC8A000)));
             p.strokeRoundRect({26, 30, 14, 18}, 4, 1.5f, Paint(rgb(0xC8A000)));
         }},
        {"flag_IN", [](Painter& p) {
             hstripes(p, {{0xFF9933, 1}, {0xFFFFFF, 1}, {0x138808, 1}});
             p.strokeCircle({60, 40}, 10, 2, Paint(rgb(0x000080)));
             // 24 spokes at 15 degree steps, as long as the ring's radius. The hub comes
             // afterwards and covers the crowded middle where they meet.
             for (int i = 0; i < 24; ++i) p.line({60, 40}, polar({60, 40}, 10, i * 15.f), 0.9f, Paint(rgb(0x000080)));
             p.fillCircle({60, 40}, 2.2f, Paint(rgb(0x000080)));
         }},
        {"flag_BR", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0x009C3B)));
             p.fillPolygon({{60, 8}, {110, 40}, {60, 72}, {10, 40}}, Paint(rgb(0xFFDF00)));
             p.fillCircle({60, 40}, 18, Paint(rgb(0x002776)));
             p.strokePolyline({{43, 36}, {52, 34}, {62, 34.5f}, {72, 37}, {77, 40}}, 3, Paint(rgb(0xFFFFFF)));
             // The first pair spells out its type, because the list's type can't be deduced from
             // bare braces alone; the other entries convert to it.
             for (auto [x, y] : {std::pair{52.f, 44.f}, {60.f, 48.f}, {68.f, 45.f}, {56.f, 52.f}, {64.f, 54.f}})
                 p.fillCircle({x, y}, 1.2f, Paint(rgb(0xFFFFFF)));
         }},
        {"flag_JP", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0xFFFFFF)));
             p.fillCircle({60, 40}, 24, Paint(rgb(0xBC002D)));
         }},
        {"flag_CA", [](Painter& p) {
             vstripes(p, {{0xD80621, 1}, {0xFFFFFF, 2}, {0xD80621, 1}});
             p.fillPolygon(mapleLeaf({60, 38}, 24), Paint(rgb(0xD80621)));
         }},
        {"flag_NL", [](Painter& p) { hstripes(p, {{0xAE1C28, 1}, {0xFFFFFF, 1}, {0x21468B, 1}}); }},
        {"flag_SE", [](Painter& p) { nordic(p, 0x006AA7, 0, 0xFECC00, 0, 13); }},
        {"flag_RU", [](Painter& p) { hstripes(p, {{0xFFFFFF, 1}, {0x0039A6, 1}, {0xD52B1E, 1}}); }},
        {"flag_CN", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0xDE2910)));
             star(p, {20, 20}, 12, 0xFFDE00);
             star(p, {40, 8}, 4, 0xFFDE00, 5, 20);
             star(p, {48, 16}, 4, 0xFFDE00, 5, 45);
             star(p, {48, 28}, 4, 0xFFDE00, 5, 0);
             star(p, {40, 36}, 4, 0xFFDE00, 5, 20);
         }},
        {"flag_KR", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0xFFFFFF)));
             const Vec2 c{60, 40};
             // Two half discs share a diameter tilted by 33 degrees. Red runs from 303 through the
             // top to 123, and blue fills the rest.
             p.fillArc(c, 18, 0, 270 + 33, 270 + 33 + 180, Paint(rgb(0xCD2E3A)));
             p.fillArc(c, 18, 0, 90 + 33, 90 + 33 + 180, Paint(rgb(0x0047A0)));
             // A small disc of half the radius sits on each half of the dividing line and bulges
             // into the other colour, which bends the straight edge into an S. Their centres are
             // 18 apart, equal to the two radii of 9, so they only touch and either can go first.
             p.fillCircle(polar(c, 9, 303), 9, Paint(rgb(0xCD2E3A)));
             p.fillCircle(polar(c, 9, 123), 9, Paint(rgb(0x0047A0)));
             for (int k = 0; k < 4; ++k) {
                 // The four groups of bars lie on the diagonals at 57, 147, 237 and 327 degrees,
                 // 32 pixels from the centre.
                 const float a = 57 + k * 90.f;
                 const Vec2 m = polar(c, 32, a);
                 // o steps 4 pixels along the radius and d is half a bar at right angles to it,
                 // giving three bars 14 long. At 2.4 thick they leave gaps of 1.6.
                 for (int b = -1; b <= 1; ++b) {
                     Vec2 o = polar({0, 0}, b * 4.f, a);
                     Vec2 d = polar({0, 0}, 7, a + 90);
                     p.line(m + o - d, m + o + d, 2.4f, Paint(rgb(0x000000)));
                 }
             }
         }},
        {"flag_MX", [](Painter& p) {
             vstripes(p, {{0x006847, 1}, {0xFFFFFF, 1}, {0xCE1126, 1}});
             p.fillEllipse({60, 42}, {9, 10}, Paint(rgb(0x8A5A2A)));
             p.fillEllipse({60, 50}, {12, 3}, Paint(rgb(0x3A8A3A)));
             p.fillCircle({60, 32}, 3.5f, Paint(rgb(0x6A4018)));
         }},
        {"flag_AR", [](Painter& p) {
             hstripes(p, {{0x74ACDF, 1}, {0xFFFFFF, 1}, {0x74ACDF, 1}});
             star(p, {60, 40}, 11, 0xF6B40E, 16, 0);
             // The star's notches reach in to 11 * 0.45 = 4.95, so this disc of radius 6 hides
             // them and only the ray tips remain visible.
             p.fillCircle({60, 40}, 6, Paint(rgb(0xF6B40E)));
             p.fillCircle({60, 40}, 4.5f, Paint(rgb(0xFCCB3A)));
         }},
        {"flag_TR", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0xE30A17)));
             crescent(p, {46, 40}, 20, {5, 0}, 16, 0xFFFFFF, 0xE30A17);
             star(p, {72, 40}, 9, 0xFFFFFF, 5, -90);
         }},
        {"flag_PT", [](Painter& p) {
             vstripes(p, {{0x006600, 2}, {0xFF0000, 3}});
             p.fillCircle({48, 40}, 15, Paint(rgb(0xFFCC00)));
             p.fillRoundRect({41, 31, 14, 18}, 5, Paint(rgb(0xFFFFFF)));
             p.strokeRoundRect({41, 31, 14, 18}, 5, 2.5f, Paint(rgb(0xFF0000)));
             p.fillRect({46, 36, 4, 8}, Paint(rgb(0x003399)));
         }},
        {"flag_PK", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0x01411C)));
             p.fillRect({0, 0, 30, H}, Paint(rgb(0xFFFFFF)));
             crescent(p, {76, 42}, 20, {6, -5}, 17, 0xFFFFFF, 0x01411C);
             star(p, {86, 30}, 7, 0xFFFFFF, 5, 30);
         }},
        {"flag_ID", [](Painter& p) { hstripes(p, {{0xCE1126, 1}, {0xFFFFFF, 1}}); }},
        {"flag_NG", [](Painter& p) { vstripes(p, {{0x008751, 1}, {0xFFFFFF, 1}, {0x008751, 1}}); }},
        {"flag_EG", [](Painter& p) {
             hstripes(p, {{0xCE1126, 1}, {0xFFFFFF, 1}, {0x000000, 1}});
             p.fillPolygon({{60, 30}, {68, 36}, {66, 48}, {54, 48}, {52, 36}}, Paint(rgb(0xC09300)));
         }},
        {"flag_SA", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0x006C35)));
             p.strokePolyline({{28, 34}, {36, 26}, {44, 34}, {52, 24}, {60, 34}, {68, 26}, {76, 34}, {84, 26}, {92, 34}}, 3, Paint(rgb(0xFFFFFF)));
             p.line({30, 50}, {88, 50}, 3, Paint(rgb(0xFFFFFF)));
             p.line({84, 46}, {84, 54}, 3, Paint(rgb(0xFFFFFF)));
         }},
        {"flag_AU", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0x00008B)));
             // Painted after the blue field, in the top left quarter; the stars are placed around
             // it.
             unionJack(p, {0, 0, 60, 40});
             star(p, {30, 60}, 10, 0xFFFFFF, 7);
             star(p, {90, 64}, 5, 0xFFFFFF, 7);
             star(p, {76, 38}, 5, 0xFFFFFF, 7);
             star(p, {90, 16}, 5, 0xFFFFFF, 7);
             star(p, {102, 32}, 5, 0xFFFFFF, 7);
             star(p, {96, 44}, 3, 0xFFFFFF, 5);
         }},
        {"flag_CH", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0xDA291C)));
             p.fillRect({53, 16, 14, 48}, Paint(rgb(0xFFFFFF)));
             p.fillRect({36, 33, 48, 14}, Paint(rgb(0xFFFFFF)));
         }},
        {"flag_PL", [](Painter& p) { hstripes(p, {{0xFFFFFF, 1}, {0xDC143C, 1}}); }},
        {"flag_UA", [](Painter& p) { hstripes(p, {{0x0057B7, 1}, {0xFFD700, 1}}); }},
        {"flag_GR", [](Painter& p) {
             for (int i = 0; i < 9; ++i) p.fillRect({0, i * H / 9, W, H / 9 + 0.5f}, Paint(rgb(i % 2 ? 0xFFFFFF : 0x0D5EAF)));
             // Five stripes of 80 / 9 are 44.4 high, so the square ends on a stripe edge. The
             // white arms are one stripe thick and start two stripes in.
             p.fillRect({0, 0, 44.4f, 44.4f}, Paint(rgb(0x0D5EAF)));
             p.fillRect({17.7f, 0, 8.9f, 44.4f}, Paint(rgb(0xFFFFFF)));
             p.fillRect({0, 17.7f, 44.4f, 8.9f}, Paint(rgb(0xFFFFFF)));
         }},
        {"flag_NO", [](Painter& p) { nordic(p, 0xBA0C2F, 0xFFFFFF, 0x00205B, 18, 9); }},
        {"flag_DK", [](Painter& p) { nordic(p, 0xC8102E, 0, 0xFFFFFF, 0, 12); }},
        {"flag_FI", [](Painter& p) { nordic(p, 0xFFFFFF, 0, 0x002F6C, 0, 16); }},
        {"flag_BE", [](Painter& p) { vstripes(p, {{0x000000, 1}, {0xFDDA24, 1}, {0xEF3340, 1}}); }},
        {"flag_AT", [](Painter& p) { hstripes(p, {{0xED2939, 1}, {0xFFFFFF, 1}, {0xED2939, 1}}); }},
        {"flag_IE", [](Painter& p) { vstripes(p, {{0x169B62, 1}, {0xFFFFFF, 1}, {0xFF883E, 1}}); }},
        {"flag_ZA", [](Painter& p) {
             hstripes(p, {{0xE03C31, 1}, {0x001489, 1}});
             // The layers go from the outside in, each leaving a rim of the one before. Along the
             // arm, white spans 32 to 48 and green 34 to 46, so 2 pixels of white show above and
             // below.
             p.fillPolygon({{0, 0}, {14, 0}, {62, 32}, {W, 32}, {W, 48}, {62, 48}, {14, 80}, {0, 80}}, Paint(rgb(0xFFFFFF)));
             p.fillPolygon({{0, 6}, {6, 0}, {56, 34}, {W, 34}, {W, 46}, {56, 46}, {6, 80}, {0, 74}}, Paint(rgb(0x007749)));
             p.fillPolygon({{0, 14}, {38, 40}, {0, 66}}, Paint(rgb(0xFFB612)));
             p.fillPolygon({{0, 20}, {30, 40}, {0, 60}}, Paint(rgb(0x000000)));
         }},
        {"flag_PH", [](Painter& p) {
             hstripes(p, {{0x0038A8, 1}, {0xCE1126, 1}});
             p.fillPolygon({{0, 0}, {68, 40}, {0, 80}}, Paint(rgb(0xFFFFFF)));
             star(p, {22, 40}, 9, 0xFCD116, 8);
             p.fillCircle({22, 40}, 5, Paint(rgb(0xFCD116)));
             star(p, {7, 10}, 3.5f, 0xFCD116);
             star(p, {7, 70}, 3.5f, 0xFCD116);
             star(p, {56, 40}, 3.5f, 0xFCD116);
         }},
        {"flag_TH", [](Painter& p) { hstripes(p, {{0xA51931, 1}, {0xF4F5F8, 1}, {0x2D2A4A, 2}, {0xF4F5F8, 1}, {0xA51931, 1}}); }},
        {"flag_VN", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0xDA251D)));
             star(p, {60, 41}, 22, 0xFFFF00);
         }},
        {"flag_BD", [](Painter& p) {
             p.fillRect({0, 0, W, H}, Paint(rgb(0x006A4E)));
             p.fillCircle({54, 40}, 22, Paint(rgb(0xF42A41)));
         }},
        {"flag_CO", [](Painter& p) { hstripes(p, {{0xFCD116, 2}, {0x003893, 1}, {0xCE1126, 1}}); }},
    };
    return k;
}

// Turns a drawer's flat artwork into the finished picture. The drawer paints on a scratch picture,
// so shading and clipping are done before anything reaches the result.
PicturePtr drawFlag(const std::string& name, const Drawer& draw) {
    auto pic = make(int(W), int(H), name);
    Picture& P = *pic;
    Picture flat{int(W), int(H)};
    {
        // The inner block ends this painter's life before the loop below edits the pixels
        // directly.
        Painter p(flat);
        draw(p);
    }
    // a gentle wave of light across the cloth, and a gloss on top
    for (int y = 0; y < int(H); ++y)
        for (int x = 0; x < int(W); ++x) {
            uint8_t* d = flat.at(x, y);
            // Brightness swings by up to 6 percent, with 1.3 waves across the width, about 92
            // pixels each. Adding 0.4 of y slants the folds.
            const float wave = 0.06f * std::sin((x + y * 0.4f) / W * 2 * kPi * 1.3f);
            // The gloss is 8 percent in the top row and fades evenly to nothing at row 36; row 18
            // gets 4 percent.
            const float top = y < H * 0.45f ? 0.08f * (1 - y / (H * 0.45f)) : 0;
            const float k = 1 + wave;
            // Only the first three bytes change, so the fourth, the alpha, stays as painted.
            for (int c = 0; c < 3; ++c) {
                float v = d[c] * k;
                // Moves the value part of the way to white. At a wave peak in row 18, 200 becomes
                // 212, then 212 + 43 * 0.04 = 213.7, stored as 213.
                v = v + (255 - v) * top;
                // The clamp is needed because a bright channel can overshoot: 255 * 1.06 is about
                // 270, which doesn't fit in a byte.
                d[c] = uint8_t(std::clamp(v, 0.f, 255.f));
            }
        }
    Picture round = maskOf(int(W), int(H), [](Painter& m) { m.fillRoundRect({1, 1, W - 2, H - 2}, 8, Paint(Color())); });
    clipTo(flat, round);
    over(P, flat);
    // Drawn after the clip so that the line is not cut by it. The path lies half a pixel inside
    // the mask's edge, hence a radius of 7.5 against 8.
    Painter(P).strokeRoundRect({1.5f, 1.5f, W - 3, H - 3}, 7.5f, 1.5f, Paint(Color(0, 0, 0, 60)));
    return pic;
}

}  // namespace

// Copies the names out of the catalogue once, in its order; later calls return the same list.
const std::vector<std::string>& FlagNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& e : catalogue()) v.push_back(e.first);
        return v;
    }();
    return names;
}

// Returns null for an unknown name, so callers have to check. The search needs no lock because the
// catalogue is constant once built.
engine::PicturePtr Flag(const std::string& name) {
    const auto& k = catalogue();
    for (size_t i = 0; i < k.size(); ++i) {
        if (k[i].first != name) continue;
        // Created on the first match with one empty slot per entry, and never resized.
        static std::vector<PicturePtr> cache(k.size());
        // Guards both the test and the filling of the slot, so two threads can't draw the same
        // flag twice. Drawing happens with the lock held, so others who need it wait.
        std::lock_guard lk(cacheLock());
        if (!cache[i]) cache[i] = drawFlag(name, k[i].second);
        return cache[i];
    }
    return nullptr;
}

}  // namespace Art
