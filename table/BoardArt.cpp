/*
 * Works out where things sit on the board and paints the board, its markers and the padlock. Most
 * of the geometry is written down for yellow, and turn() carries it to the other colours.
 * drawBoard uses the same functions that place squares and pawns, so a change to them moves both
 * picture and places. Pictures that come in sizes are cached by clamped size under cacheLock; the
 * board is painted on demand, the markers within the first call.
 */
#include "table/BoardArt.h"

#include <cmath>
#include <map>

#include "art/Art.h"
#include "art/ArtKit.h"

namespace BoardArt {
using namespace Art::kit;

namespace {

// Turns a grid point a quarter turn clockwise about the board's centre,
// `times` times: yellow's quarter of the board becomes blue's, red's, green's.
Vec2 turn(Vec2 g, int times) {
    // One step maps (x, y) to (15 - y, x): yellow's start centre (1.5, 6.5) becomes (8.5, 1.5), in
    // blue's start cell (8, 1). The double modulo makes -1 count as 3 turns.
    for (int i = 0; i < ((times % 4) + 4) % 4; ++i) g = {float(kGrid) - g.y, g.x};
    return g;
}
Cell turn(Cell c, int times) {
    // A cell is turned by its centre, since its corner would land next door: corner (1, 6) goes to
    // (9, 1), but the cell belongs at (8, 1).
    Vec2 g = turn(CellCentre(c), times);
    return {int(std::floor(g.x)), int(std::floor(g.y))};
}

// Yellow's quarter of the ring, from its start square to just before blue's.
constexpr Cell kQuarter[13] = {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 5}, {6, 4},
                               {6, 3}, {6, 2}, {6, 1}, {6, 0}, {7, 0}, {8, 0}};
// Top-left corners, listed rather than turned: turning (0, 0) gives (15, 0), the blue yard's outer
// corner, not its origin (9, 0).
constexpr Vec2 kYardOrigin[kColors] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}};

int wrapColor(int c) { return c >= 0 && c < kColors ? c : 0; }

}  // namespace

Cell RingCell(int i) {
    i = ((i % kRingSquares) + kRingSquares) % kRingSquares;
    // The remainder picks the square within a quarter, the quotient the number of turns: -1 wraps
    // to 51, so entry 12, (8, 0), is turned three times to (0, 6).
    return turn(kQuarter[i % 13], i / 13);
}

int StartIndex(int color) { return wrapColor(color) * 13; }

// Adding 52 keeps yellow from going negative: it gets 50, while blue gets 63 % 52 = 11.
// BoardLayout's paths take 51 ring squares from the start and so leave the ring on this one.
int HomeEntryIndex(int color) { return (StartIndex(color) + kRingSquares - 2) % kRingSquares; }

Cell HomeColumnCell(int color, int step) {
    step = std::clamp(step, 0, kHomeSteps - 1);
    return turn(Cell{1 + step, 7}, wrapColor(color));
}

engine::Vec2 YardSpot(int color, int k) {
    k = k >= 0 && k < 4 ? k : 0;
    const Vec2 o = kYardOrigin[wrapColor(color)];
    return {o.x + 2 + 2.f * (k % 2), o.y + 2 + 2.f * (k / 2)};
}

engine::Vec2 HomeSpot(int color) { return turn(Vec2{6.5f, 7.5f}, wrapColor(color)); }

const std::array<int, 8>& SafeRingIndices() {
    static const std::array<int, 8> k = {0, 13, 26, 39, 8, 21, 34, 47};
    return k;
}

// Unlike RingCell this does not wrap: 52 is not safe here though it names square 0 there, so pass
// an index from 0 to 51.
bool IsSafe(int i) {
    for (int s : SafeRingIndices())
        if (s == i) return true;
    return false;
}

bool IsStar(int i) { return IsSafe(i) && i % 13 == 8; }

namespace {

// Paints back to front, so the order of the blocks matters: tiles, yards, centre, outlines, then
// the corner clip and the rim. Sizes derive from k, one grid unit in pixels: 48 for a 720 board.
void drawBoard(Picture& P) {
    const float S = float(P.width), k = S / kGrid;
    Painter p(P);
    auto px = [&](Vec2 g) { return g * k; };
    auto cellRect = [&](Cell c, float inset) {
        return Rect{c.col * k + inset, c.row * k + inset, k - 2 * inset, k - 2 * inset};
    };
    // Each tile is inset by this much, so the grout between neighbours is twice as wide: 3.36
    // pixels at k = 48. The floor of 1 keeps it visible on small boards.
    const float gap = std::max(1.f, k * 0.035f);
    // grout between the squares
    p.fillRect({0, 0, S, S}, Paint(rgb(0xC9D2E2)));

    auto tile = [&](Cell c, Color top, Color bottom) {
        Rect r = cellRect(c, gap);
        p.fillRoundRect(r, k * 0.14f, Paint::linear({0, r.y}, top, {0, r.y + r.h}, bottom));
        p.strokeRoundRect({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, k * 0.12f, std::max(1.f, k * 0.03f),
                          Paint::linear({0, r.y}, Color(255, 255, 255, 150), {0, r.y + r.h * 0.6f}, Color(255, 255, 255, 0)));
    };
    auto star = [&](Vec2 c, float r, Color fill, Color edge) {
        p.fillStar(c + Vec2(0, r * 0.08f), r * 1.12f, r * 0.52f, 5, 0, Paint(edge));
        p.fillStar(c, r, r * 0.45f, 5, 0, Paint::linear(c - Vec2(0, r), lighten(fill, 0.25f), c + Vec2(0, r), fill));
    };
    auto arrow = [&](Cell c, int color, Color col) {
        // points from the ring's entry square into the home column
        Vec2 cc = px(CellCentre(c));
        std::vector<Vec2> a = {{-0.3f, -0.16f}, {0.05f, -0.16f}, {0.05f, -0.32f}, {0.36f, 0}, {0.05f, 0.32f}, {0.05f, 0.16f}, {-0.3f, 0.16f}};
        // turn() works about the board's centre, so the arrow is moved there, turned and moved
        // back. Blue's tip (0.36, 0) becomes (0, 0.36) and points down its column.
        for (auto& q : a) q = cc + turn(q + Vec2(7.5f, 7.5f), color) * k - Vec2(7.5f, 7.5f) * k;
        p.fillPolygon(moved(a, {0, k * 0.04f}), Paint(darken(col, 0.35f).withAlpha(120)));
        p.fillPolygon(a, Paint(col));
    };

    // ring squares, with the starts in their colours and the stars marked
    for (int i = 0; i < kRingSquares; ++i) {
        const Cell c = RingCell(i);
        const int color = i / 13;
        if (i % 13 == 0) {
            const Color sc = Art::SeatColor(color);
            tile(c, lighten(sc, 0.2f), darken(sc, 0.08f));
            star(px(CellCentre(c)), k * 0.33f, Color(255, 255, 255), darken(sc, 0.3f));
        } else {
            tile(c, rgb(0xFFFFFF), rgb(0xEEF1F7));
            if (IsStar(i)) star(px(CellCentre(c)), k * 0.34f, rgb(0xB3BDD0), rgb(0x8995AD));
        }
    }
    for (int color = 0; color < kColors; ++color) {
        const Color sc = Art::SeatColor(color);
        for (int s = 0; s < kHomeSteps; ++s) tile(HomeColumnCell(color, s), lighten(sc, 0.22f), darken(sc, 0.06f));
        // Needs the ring loop above to have run, since its white tile would cover the arrow.
        arrow(RingCell(HomeEntryIndex(color)), color, sc);
    }

    // yards
    for (int color = 0; color < kColors; ++color) {
        const Color sc = Art::SeatColor(color);
        const Vec2 o = px(kYardOrigin[color]);
        const Rect yard{o.x, o.y, 6 * k, 6 * k};
        p.fillRect(yard, Paint::linear({o.x, o.y}, lighten(sc, 0.12f), {o.x + 6 * k, o.y + 6 * k}, darken(sc, 0.12f)));
        // a faint diamond pattern on the yard's colour
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i)
                if ((i + j) % 2 == 0) p.fillRect({o.x + i * k, o.y + j * k, k, k}, Paint(Color(255, 255, 255, 16)));
        const Rect panel{o.x + 0.8f * k, o.y + 0.8f * k, 4.4f * k, 4.4f * k};
        p.fillRoundRect({panel.x, panel.y + k * 0.08f, panel.w, panel.h}, k * 0.55f, Paint(darken(sc, 0.35f).withAlpha(150)));
        p.fillRoundRect(panel, k * 0.55f, Paint::linear({0, panel.y}, rgb(0xFFFFFF), {0, panel.y + panel.h}, rgb(0xEDEFF5)));
        p.strokeRoundRect(panel, k * 0.55f, k * 0.06f, Paint(darken(sc, 0.15f)));
        for (int s = 0; s < 4; ++s) {
            const Vec2 c = px(YardSpot(color, s));
            const float r = k * 0.72f;
            p.fillCircle(c + Vec2(0, k * 0.06f), r, Paint(darken(sc, 0.4f).withAlpha(110)));
            p.fillCircle(c, r, Paint::radial(c - Vec2(r * 0.3f, r * 0.35f), r * 1.4f, lighten(sc, 0.35f), darken(sc, 0.1f)));
            p.fillCircle(c, r * 0.62f, Paint::radial(c + Vec2(0, r * 0.2f), r * 0.7f, darken(sc, 0.18f), darken(sc, 0.05f)));
            p.strokeCircle(c, r * 0.62f, k * 0.05f, Paint(Color(255, 255, 255, 170)));
        }
    }

    // the home triangles in the centre
    const Vec2 mid = px({7.5f, 7.5f});
    for (int color = 0; color < kColors; ++color) {
        const Color sc = Art::SeatColor(color);
        // Yellow's triangle has its base on the left of the centre square, from (6, 9) to (6, 6);
        // one turn gives (6, 6) to (9, 6), blue's on top.
        std::vector<Vec2> tri = {px(turn(Vec2{6, 9}, color)), px(turn(Vec2{6, 6}, color)), mid};
        const Vec2 outer = px(turn(Vec2{6, 7.5f}, color));
        p.fillPolygon(tri, Paint::linear(outer, lighten(sc, 0.18f), mid, darken(sc, 0.12f)));
    }
    // In a loop of its own, or the next triangle would paint over half of a line.
    for (int color = 0; color < kColors; ++color)
        p.line(px(turn(Vec2{6, 6}, color)), mid, std::max(1.5f, k * 0.06f), Paint(Color(255, 255, 255, 220)));
    p.strokeRoundRect({6 * k, 6 * k, 3 * k, 3 * k}, 1, std::max(1.5f, k * 0.05f), Paint(rgb(0xFFFFFF)));
    p.fillCircle(mid, k * 0.46f, Paint(Color(0, 0, 0, 50)));
    p.fillCircle(mid, k * 0.42f, Paint::radial(mid - Vec2(k * 0.1f, k * 0.12f), k * 0.5f, rgb(0xFFFFFF), rgb(0xE2E6EE)));
    star(mid, k * 0.28f, rgb(0xFFC21A), rgb(0xC98A00));

    // lines that frame the yards and the cross
    for (int color = 0; color < kColors; ++color) {
        const Vec2 o = px(kYardOrigin[color]);
        p.strokeRoundRect({o.x, o.y, 6 * k, 6 * k}, 0, std::max(1.5f, k * 0.05f), Paint(darken(Art::SeatColor(color), 0.3f)));
    }
    // rounded outer corners and a dark rim
    Picture round = maskOf(P.width, P.height, [&](Painter& m) { m.fillRoundRect({0, 0, S, S}, k * 0.5f, Paint(Color())); });
    clipTo(P, round);
    // Drawn after the clip, which would otherwise cut into it at the corners. Its middle lies 0.05
    // k in and it is 0.1 k wide, so it reaches just to the picture's edge.
    p.strokeRoundRect({k * 0.05f, k * 0.05f, S - k * 0.1f, S - k * 0.1f}, k * 0.46f, k * 0.1f, Paint(rgb(0x26304A)));
}

}  // namespace

engine::PicturePtr Board(int sizePx) {
    sizePx = std::clamp(sizePx, 150, 2048);
    static std::map<int, PicturePtr> cache;
    std::lock_guard lk(cacheLock());
    // A new size yields an empty slot. The stored paintDense calls Board again, so 720 at density
    // 2 gets an entry of its own for 1440.
    auto& slot = cache[sizePx];
    if (!slot) {
        // Painted when the table first shows it, and again after the table
        // has been away long enough for its pixels to be let go.
        slot = engine::Picture::later(sizePx, sizePx, "board", [](engine::Picture& out) { drawBoard(out); });
        // On a denser screen: the board of as many more pixels.
        slot->paintDense = [sizePx](float density) { return Board(int(std::lround(sizePx * density))); };
    }
    return slot;
}

engine::PicturePtr SquareMarker(int sizePx) {
    sizePx = std::clamp(sizePx, 8, 512);
    static std::map<int, PicturePtr> cache;
    std::lock_guard lk(cacheLock());
    auto& slot = cache[sizePx];
    if (!slot) {
        slot = make(sizePx, sizePx, "square_marker");
        Picture& P = *slot;
        const float s = float(sizePx);
        Picture ring(sizePx, sizePx);
        Painter(ring).strokeRoundRect({s * 0.14f, s * 0.14f, s * 0.72f, s * 0.72f}, s * 0.14f, s * 0.08f, Paint(Color(255, 255, 255)));
        Painter p(P);
        p.fillRoundRect({s * 0.12f, s * 0.12f, s * 0.76f, s * 0.76f}, s * 0.16f, Paint(Color(255, 255, 255, 70)));
        over(P, ring);
        glow(P, std::max(2, sizePx / 10), Color(255, 255, 255), 0.9f);
    }
    return slot;
}

engine::PicturePtr PawnGlow(int sizePx) {
    sizePx = std::clamp(sizePx, 8, 512);
    static std::map<int, PicturePtr> cache;
    std::lock_guard lk(cacheLock());
    auto& slot = cache[sizePx];
    if (!slot) {
        slot = make(sizePx, sizePx, "pawn_glow");
        Picture& P = *slot;
        const float s = float(sizePx), r = s / 2;
        Painter p(P);
        const Vec2 c{r, r};
        p.fillCircle(c, r * 0.98f, Paint::radial(c, r * 0.98f, Color(255, 255, 255, 40), Color(255, 255, 255, 0)));
        // The fade is measured from the centre, so at the band's inner edge, 0.6 r, alpha is
        // already down to about 78 from 200.
        p.fillArc(c, r * 0.98f, r * 0.6f, 0, 360, Paint::radial(c, r * 0.98f, Color(255, 255, 255, 200), Color(255, 255, 255, 0)));
        p.strokeCircle(c, r * 0.66f, std::max(1.5f, s * 0.045f), Paint(Color(255, 255, 255, 240)));
    }
    return slot;
}

engine::PicturePtr MoveRing(int sizePx) {
    sizePx = std::clamp(sizePx, 8, 512);
    static std::map<int, PicturePtr> cache;
    std::lock_guard lk(cacheLock());
    auto& slot = cache[sizePx];
    if (!slot) {
        slot = make(sizePx, sizePx, "move_ring");
        Picture& P = *slot;
        const float s = float(sizePx), r = s / 2;
        Painter p(P);
        const Vec2 c{r, r};
        const float w = std::max(2.f, s * 0.1f);
        // A soft light halo inside, then dark, white and dark bands.
        p.fillCircle(c, r * 0.8f, Paint::radial(c, r * 0.8f, Color(255, 255, 255, 110), Color(255, 255, 255, 0)));
        // The dark stroke is wider and goes first; the white one on the same circle leaves it
        // showing on both sides. At 100 pixels dark covers radii 31.5 to 50 and white 36 to 46.
        p.strokeCircle(c, r - w * 0.9f, w * 1.9f, Paint(Color(20, 20, 30, 200)));
        p.strokeCircle(c, r - w * 0.9f, w, Paint(Color(255, 255, 255, 255)));
    }
    return slot;
}

engine::PicturePtr HomeLock() {
    static engine::PicturePtr pic;
    if (pic) return pic;
    pic = std::make_shared<engine::Picture>(64, 64, "padlock");
    Painter p(*pic);
    p.fillCircle({32, 32}, 31, Color(30, 34, 70, 220));
    // The shackle's half ring has radii 13 and 8 about x = 32, so the legs below continue it at 19
    // to 24 and 40 to 45. The body is painted later and hides their lower ends.
    p.fillArc({32, 27}, 13, 8, -90, 90, Color(235, 235, 245));
    p.fillRect({19, 27, 5, 6}, Color(235, 235, 245));
    p.fillRect({40, 27, 5, 6}, Color(235, 235, 245));
    p.fillRoundRect({15, 30, 34, 24}, 5, Paint::linear({0, 30}, Color(255, 210, 70), {0, 54}, Color(220, 150, 20)));
    p.fillCircle({32, 40}, 4, Color(90, 60, 10));
    p.fillRect({30.5f, 40, 3, 8}, Color(90, 60, 10));
    pic->touch();
    return pic;
}

}  // namespace BoardArt
