// Pawns: six designs in the four seat colours, and their catalogue icons.
#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// Canvas size and vertical centre line in pixels, y pointing down. The shapes below use fixed
// coordinates on this canvas, so changing a value here does not rescale them.
constexpr float W = 96, H = 128, CX = 48;

// One seat colour from lightest to darkest. `line` is the darkest and serves for the rim and fine
// features.
struct Tones {
    Color hi, light, mid, dark, deep, line;
};

Tones tones(int color) {
    const Color c = SeatColor(color);
    return {lighten(c, 0.75f), lighten(c, 0.38f), c, darken(c, 0.3f), darken(c, 0.5f), darken(c, 0.62f)};
}

// Side lighting of a round part spanning [x0, x1]: a bright band left of centre.
auto roundShade(const Tones& t, float x0, float x1, float y0 = 0, float y1 = H) {
    // Captures by value, so the shader stays valid after the Tones passed in are gone. The left
    // edge starts dark and the brightest band sits at 34 percent: for a foot spanning 18 to 78
    // that is x = 38.4.
    return [=](float x, float y) {
        float u = std::clamp((x - x0) / (x1 - x0), 0.f, 1.f);
        Color c = ramp({{0, t.dark}, {0.22f, t.light}, {0.34f, t.hi}, {0.48f, t.light}, {0.72f, t.mid}, {1, t.deep}}, u);
        // Darkens towards the lower end by up to 12 percent, on top of the sideways shading.
        float v = std::clamp((y - y0) / (y1 - y0), 0.f, 1.f);
        return darken(c, v * 0.12f);
    };
}

// A ball lit from the top left.
auto ballShade(const Tones& t, Vec2 c, float r) {
    return [=](float x, float y) {
        // Distance is measured from a light spot up and left of the centre. For a ball of radius
        // 20 at (48, 34) the spot is (41, 26) and the ramp is 34 pixels long. The far rim reaches
        // only about 0.9, so the deepest tone is approached but not reached.
        float d = std::hypot(x - (c.x - r * 0.35f), y - (c.y - r * 0.4f)) / (r * 1.7f);
        return ramp({{0, t.hi}, {0.18f, t.light}, {0.55f, t.mid}, {0.85f, t.dark}, {1, t.deep}}, d);
    };
}

// The round foot every design stands on: a short cylinder.
void drawBase(Picture& P, const Tones& t, float top, float rx, Color trim) {
    // The flattened ellipse suggests a view from slightly above. With top 98 and rx 30 the foot
    // ends near y = 117, leaving room for the rim on a canvas 128 high.
    const float ry = rx * 0.28f, bottom = top + 11;
    shadeShape(
        P,
        [&](Painter& m) {
            // The side wall is the union of the lower ellipse and a rectangle. They form one mask,
            // so the shading runs across both without a seam.
            m.fillEllipse({CX, bottom}, {rx, ry}, Paint(Color()));
            m.fillRect({CX - rx, top, rx * 2, bottom - top}, Paint(Color()));
        },
        roundShade(t, CX - rx, CX + rx, top, bottom + ry));
    Painter p(P);
    // Painted after the wall, so the upper disc hides the rectangle's straight top edge.
    p.fillEllipse({CX, top}, {rx, ry}, Paint::linear({CX - rx, top}, t.light, {CX + rx, top}, t.mid));
    p.fillEllipse({CX, top}, {rx * 0.8f, ry * 0.7f}, Paint(darken(t.mid, 0.12f).withAlpha(120)));
    // A trim colour with zero alpha means no ring.
    if (trim.a) {
        // Five points follow the front curve of the foot, lowest in the middle by ry, so the ring
        // seems to wrap around it.
        p.strokePolyline({{CX - rx + 1, top + 6}, {CX - rx * 0.5f, top + 6 + ry * 0.8f}, {CX, top + 6 + ry}, {CX + rx * 0.5f, top + 6 + ry * 0.8f}, {CX + rx - 1, top + 6}},
                         2.5f, Paint(trim));
    }
}

// A flared cone from the neck (y0, half width w0) down to the base (y1, w1).
std::vector<Vec2> cone(float y0, float w0, float y1, float w1) {
    // The start point is added by hand because bezier leaves it out. The points must run from top
    // to bottom for mirrored to close the outline.
    std::vector<Vec2> left{{CX - w0, y0}};
    // The first control point lies straight below the start, so the neck begins vertical and the
    // flare comes near the foot.
    bezier(left, {CX - w0, y0}, {CX - w0, y0 + (y1 - y0) * 0.55f}, {CX - w1 * 0.6f, y1 - 6}, {CX - w1, y1}, 14);
    return mirrored(left, CX);
}

// Traces a thin strip down its outer edge and back up its inner one. It starts xoff left of the
// centre and drifts 11 pixels outward, widening from 2 to 4 pixels, while the white fades from
// alpha 170 to 20.
void bodyHighlight(Picture& P, float y0, float y1, float xoff) {
    Painter p(P);
    std::vector<Vec2> s{{CX - xoff, y0}};
    quad(s, {CX - xoff, y0}, {CX - xoff - 5, (y0 + y1) / 2}, {CX - xoff - 11, y1}, 8);
    s.push_back({CX - xoff - 7, y1});
    quad(s, {CX - xoff - 7, y1}, {CX - xoff - 2, (y0 + y1) / 2}, {CX - xoff + 2, y0}, 8);
    p.fillPolygon(s, Paint::linear({0, y0}, Color(255, 255, 255, 170), {0, y1}, Color(255, 255, 255, 20)));
}

// Expects the foot to be drawn already: the cone ends at y = 100, slightly below the foot's upper
// disc at 98, so it appears to stand on it.
void classicBody(Picture& P, const Tones& t, float neckY, float neckW) {
    shadeShape(P, [&](Painter& m) { m.fillPolygon(cone(neckY, neckW, 100, 27), Paint(Color())); }, roundShade(t, CX - 27, CX + 27));
    bodyHighlight(P, neckY + 6, 96, neckW - 3);
    Painter p(P);
    // The collar goes on last to cover the cone's flat upper end. It is 6 pixels wider than the
    // neck on either side.
    p.fillEllipse({CX, neckY + 1}, {neckW + 6, 5}, Paint::linear({CX - 16, 0}, t.light, {CX + 16, 0}, t.dark));
    p.fillEllipse({CX, neckY - 0.5f}, {neckW + 4, 3}, Paint(alpha(t.hi, 0.6f)));
}

void ball(Picture& P, const Tones& t, Vec2 c, float r) {
    shadeShape(P, [&](Painter& m) { m.fillCircle(c, r, Paint(Color())); }, ballShade(t, c, r));
    Painter p(P);
    // The gloss fades to zero alpha at its radius, so the small ellipse has no visible edge on the
    // long axis.
    p.fillEllipse(c - Vec2(r * 0.32f, r * 0.45f), {r * 0.38f, r * 0.24f}, Paint::radial(c - Vec2(r * 0.32f, r * 0.45f), r * 0.38f, Color(255, 255, 255, 230), Color(255, 255, 255, 0)));
}

void knight(Picture& P, const Tones& t) {
    // a horse's head in profile, looking left, its neck rising from the base
    std::vector<Vec2> s{{22, 100}};
    // The outline climbs the chest, rounds the muzzle, rises over the forehead to the ear and
    // comes down the back of the neck. Each curve repeats the previous end as its first argument,
    // since bezier needs it but does not append it.
    bezier(s, {22, 100}, {22, 88}, {30, 82}, {30, 74});
    bezier(s, {30, 74}, {30, 70}, {26, 68}, {20, 67});
    bezier(s, {20, 67}, {14, 66}, {9, 63}, {7, 58});
    bezier(s, {7, 58}, {5, 52}, {8, 48}, {12, 45});
    bezier(s, {12, 45}, {18, 40}, {24, 28}, {31, 21});
    // Two straight edges meet here to give the ear a sharp tip.
    s.push_back({37, 4});
    bezier(s, {37, 4}, {42, 8}, {45, 13}, {47, 18});
    bezier(s, {47, 18}, {64, 19}, {77, 32}, {77, 54});
    bezier(s, {77, 54}, {77, 74}, {71, 86}, {74, 100});
    // The whole silhouette is shaded first, and the mane, face and band are painted over it.
    shadeShape(P, [&](Painter& m) { m.fillPolygon(s, Paint(Color())); }, roundShade(t, 6, 78, 10, 100));
    Painter p(P);
    // the mane along the back of the neck, with a notched edge
    std::vector<Vec2> mane{{46, 17}};
    // Follows the same curve as the back of the neck, so the mane ends flush with the silhouette.
    // Both must be changed together.
    bezier(mane, {46, 17}, {64, 18}, {77, 32}, {77, 54}, 10);
    bezier(mane, {77, 54}, {77, 74}, {71, 86}, {74, 99}, 8);
    const float notches[][2] = {{66, 96}, {62, 88}, {66, 80}, {63, 72}, {68, 64}, {64, 56}, {68, 48}, {62, 40}, {64, 32}, {56, 28}, {56, 21}};
    // The inner edge runs from bottom to top, continuing from where the outer curve ended.
    // Alternating x values such as 66, 62, 66 make the teeth.
    for (auto& n : notches) mane.push_back({n[0], n[1]});
    p.fillPolygon(mane, Paint::linear({58, 0}, t.dark, {78, 0}, t.deep));
    p.strokePolyline({{50, 24}, {60, 26}, {66, 36}}, 1.6f, Paint(alpha(t.light, 0.7f)));
    // face
    p.fillCircle({11, 52}, 1.8f, Paint(t.line));
    p.strokePolyline({{8, 59}, {13, 60.5f}, {18, 60}}, 1.6f, Paint(t.line));
    p.fillEllipse({30, 34}, {4.2f, 3.8f}, Paint(Color(255, 255, 255)));
    p.fillCircle({29.2f, 34.3f}, 2.5f, Paint(rgb(0x1B1B2A)));
    p.fillCircle({28.4f, 33.3f}, 0.9f, Paint(Color(255, 255, 255)));
    p.strokePolyline({{16, 44}, {22, 36}, {27, 28}}, 2, Paint(alpha(t.hi, 0.85f)), false, true);
    p.strokePolyline({{38, 10}, {41, 15}}, 1.5f, Paint(t.dark));
    // a gold band round the neck
    p.strokePolyline({{27, 84}, {40, 87}, {56, 87}, {73, 83}}, 3.5f, Paint(rgb(0xB07A00)));
    // A thinner bright line one pixel higher leaves the darker gold visible below it, which gives
    // the band thickness.
    p.strokePolyline({{27, 83}, {40, 86}, {56, 86}, {73, 82}}, 2, Paint(rgb(0xFFE27A)));
}

void crown(Picture& P, Vec2 c, float w) {
    // a gold crown with three points and gems
    std::vector<Vec2> s = {{c.x - w, c.y + 8}, {c.x - w - 2, c.y - 10}, {c.x - w * 0.5f, c.y - 2}, {c.x, c.y - 16},
                           {c.x + w * 0.5f, c.y - 2}, {c.x + w + 2, c.y - 10}, {c.x + w, c.y + 8}};
    Painter p(P);
    // The same outline enlarged by 8 percent around c and painted first, so a dark edge shows
    // around the gold.
    p.fillPolygon(moved(s, {0, 0}, 1.08f, c), Paint(rgb(0x8A5A00)));
    p.fillPolygon(s, Paint::linear({c.x - w, 0}, rgb(0xFFF0A0), {c.x + w, 0}, rgb(0xE59A00)));
    p.fillRoundRect({c.x - w - 1, c.y + 2, 2 * w + 2, 8}, 3, Paint::linear({0, c.y + 2}, rgb(0xFFE27A), {0, c.y + 10}, rgb(0xC07800)));
    for (Vec2 tip : {Vec2{c.x - w - 2, c.y - 10}, Vec2{c.x, c.y - 16}, Vec2{c.x + w + 2, c.y - 10}})
        p.fillCircle(tip, 3, Paint::radial(tip - Vec2(1, 1), 3.5f, rgb(0xFFFFFF), rgb(0xFFD23A)));
    p.fillCircle({c.x, c.y + 6}, 3, Paint::radial({c.x - 1, c.y + 5}, 3, rgb(0xFF9AA8), rgb(0xD0102E)));
    p.fillCircle({c.x - w * 0.6f, c.y + 6}, 2.2f, Paint(rgb(0x2AC4FF)));
    p.fillCircle({c.x + w * 0.6f, c.y + 6}, 2.2f, Paint(rgb(0x2AC4FF)));
}

void starHead(Picture& P, const Tones& t, Vec2 c, float r) {
    std::vector<Vec2> pts;
    // Even points lie on the full radius and odd ones at half of it, every 36 degrees starting
    // straight up, which makes five arms.
    for (int i = 0; i < 10; ++i) pts.push_back(polar(c, i % 2 ? r * 0.5f : r, i * 36.f));
    // The added circle is slightly larger than the inner radius, so it rounds off the notches
    // between the arms.
    shadeShape(P, [&](Painter& m) { m.fillPolygon(pts, Paint(Color())); m.fillCircle(c, r * 0.52f, Paint(Color())); },
               ballShade(t, c, r * 0.9f));
    Painter p(P);
    // bevel: light facets on the upper-left half of each arm
    for (int i = 0; i < 5; ++i) {
        // The facet joins the centre, the tip and the notch 36 degrees before it, which lights the
        // anticlockwise half of the arm.
        Vec2 tip = polar(c, r, i * 72.f), l = polar(c, r * 0.5f, i * 72.f - 36);
        // The arm pointing up and the one to its upper left face the light and get the stronger
        // white.
        p.fillPolygon({c, tip, l}, Paint(Color(255, 255, 255, i == 0 || i == 4 ? 90 : 40)));
    }
    p.fillStar(c - Vec2(r * 0.3f, r * 0.3f), r * 0.28f, r * 0.07f, 4, 0, Paint(Color(255, 255, 255, 240)));
}

void gemHead(Picture& P, const Tones& t, Vec2 c, float r) {
    // a cut gem: flat table on top, crown facets, pointed pavilion
    const Vec2 tl{c.x - r * 0.5f, c.y - r * 0.75f}, tr{c.x + r * 0.5f, c.y - r * 0.75f};
    // The widest points sit at the girdle, a fifth of r above the centre, and b is the lower
    // point. With r = 24 at y = 38 that point reaches y = 62 and overlaps the collar drawn
    // earlier.
    const Vec2 l{c.x - r, c.y - r * 0.2f}, rr{c.x + r, c.y - r * 0.2f}, b{c.x, c.y + r};
    const Vec2 m1{c.x - r * 0.35f, c.y - r * 0.2f}, m2{c.x + r * 0.35f, c.y - r * 0.2f};
    Painter p(P);
    // The full silhouette goes down first, so fine gaps between neighbouring facets show the
    // middle tone and not what lies behind.
    p.fillPolygon({tl, tr, rr, b, l}, Paint(t.mid));
    p.fillPolygon({tl, m1, l}, Paint(t.light));
    p.fillPolygon({tl, tr, m2, m1}, Paint(t.hi));
    p.fillPolygon({tr, rr, m2}, Paint(t.mid));
    p.fillPolygon({l, m1, b}, Paint(t.light));
    p.fillPolygon({m1, m2, b}, Paint(lighten(t.mid, 0.15f)));
    p.fillPolygon({m2, rr, b}, Paint(t.dark));
    for (auto [a, e] : {std::pair{l, rr}, {m1, b}, {m2, b}, {tl, m1}, {tr, m2}})
        p.line(a, e, 1.2f, Paint(Color(255, 255, 255, 120)));
    p.fillStar(tl + Vec2(4, 4), 6, 1.4f, 4, 0, Paint(Color(255, 255, 255, 250)));
}

void rocket(Picture& P, const Tones& t) {
    Painter p(P);
    // fins behind the hull
    const Color fin = t.dark;
    // The fins reach in to x = 34 and 62, inside the hull's widest span of 30 to 66. Painting them
    // first lets the hull cover their roots.
    p.fillPolygon({{34, 62}, {16, 88}, {18, 100}, {34, 90}}, Paint::linear({16, 0}, t.mid, {34, 0}, fin));
    p.fillPolygon({{62, 62}, {80, 88}, {78, 100}, {62, 90}}, Paint::linear({62, 0}, fin, {80, 0}, t.deep));
    // the hull: a tall rounded capsule with a pointed nose
    std::vector<Vec2> left{{CX, 6}};
    // Only the left side is given, from the nose tip down, and mirrored supplies the right one
    // around CX.
    bezier(left, {CX, 6}, {36, 14}, {30, 30}, {30, 48});
    bezier(left, {30, 48}, {30, 70}, {32, 86}, {36, 98});
    std::vector<Vec2> hull = mirrored(left, CX);
    shadeShape(P, [&](Painter& m) { m.fillPolygon(hull, Paint(Color())); }, [&](float x, float y) {
        // coloured hull, white nose cone
        Tones w{rgb(0xFFFFFF), rgb(0xFFFFFF), rgb(0xE8ECF4), rgb(0xB4BCCB), rgb(0x8D96A8), rgb(0x4A5266)};
        // Both shaders use the same span, so the bright band continues straight from the white
        // nose into the coloured hull.
        return y < 30 ? roundShade(w, 30, 66)(x, y) : roundShade(t, 30, 66)(x, y);
    });
    // Covers the hard colour change at y = 30.
    p.fillRect({30, 29, 36, 3}, Paint(t.dark));
    // porthole
    p.fillCircle({CX, 50}, 10, Paint::linear({38, 40}, rgb(0xD8DEE8), {58, 60}, rgb(0x7C8598)));
    p.fillCircle({CX, 50}, 7, Paint::radial({CX - 2, 47}, 9, rgb(0x9FE8FF), rgb(0x1B6FC0)));
    p.fillEllipse({CX - 2.5f, 47}, {3, 2}, Paint(Color(255, 255, 255, 220)));
    // a stripe and the centre fin
    p.fillRect({30.5f, 72, 35, 6}, Paint::linear({30, 0}, rgb(0xFFFFFF), {66, 0}, rgb(0xB4BCCB)));
    p.fillPolygon({{45, 78}, {51, 78}, {52, 100}, {44, 100}}, Paint::linear({44, 0}, t.mid, {52, 0}, t.deep));
    bodyHighlight(P, 18, 90, 11);
}

// Paints one figure from the foot upwards, so each part overlaps the one below. It works on a
// separate picture so that the rim follows the figure alone and not the ground shadow.
PicturePtr drawPawn(int design, int color) {
    auto pic = make(int(W), int(H), std::string("pawn_") + std::to_string(design) + "_" + std::to_string(color));
    Picture body{int(W), int(H)};
    const Tones t = tones(color);
    const Color gold = rgb(0xFFD54A);
    switch (design) {
        // Unknown designs share the classic figure.
        default:
        case 0:  // the classic: a ball on a flared cone
            drawBase(body, t, 98, 30, Color(0, 0, 0, 0));
            classicBody(body, t, 52, 10);
            ball(body, t, {CX, 34}, 20);
            break;
        case 1:
            drawBase(body, t, 98, 31, gold);
            knight(body, t);
            break;
        case 2:
            drawBase(body, t, 98, 30, gold);
            classicBody(body, t, 56, 10);
            // The ball is smaller and lower than the classic one to leave room for the crown,
            // whose middle tip reaches y = 6.
            ball(body, t, {CX, 40}, 18);
            crown(body, {CX, 22}, 15);
            break;
        case 3:
            drawBase(body, t, 98, 30, Color(255, 255, 255, 200));
            classicBody(body, t, 58, 9);
            starHead(body, t, {CX, 34}, 27);
            break;
        case 4:
            drawBase(body, t, 98, 30, rgb(0xDDE6F2));
            classicBody(body, t, 58, 9);
            gemHead(body, t, {CX, 38}, 24);
            break;
        case 5:
            drawBase(body, t, 98, 30, Color(0, 0, 0, 0));
            rocket(body, t);
            break;
    }
    // Has to come after the last part is drawn, as it follows the finished silhouette; run
    // earlier, it would leave later parts without a rim.
    outline(body, 3, alpha(t.line, 0.95f));
    Picture& P = *pic;
    // The ground shadow goes onto the empty result before the figure is laid over it, so it shows
    // only around the foot.
    Painter(P).fillEllipse({CX, 114}, {36, 9}, Paint::radial({CX, 114}, 36, Color(0, 0, 0, 110), Color(0, 0, 0, 0)));
    over(P, body);
    return pic;
}

}  // namespace

// Out-of-range arguments fall back to 0, which keeps the slot index inside the array. Slots are
// grouped by design: with four seat colours, design 2 in colour 1 uses slot 9.
engine::PicturePtr Pawn(int design, int color) {
    if (design < 0 || design >= kPawnDesigns) design = 0;
    if (color < 0 || color >= kSeatColors) color = 0;
    static Cache<size_t(kPawnDesigns) * kSeatColors> cache;
    return cache.get(size_t(design) * kSeatColors + size_t(color), [&] {
        // The slot holds a lazy picture, so asking for a pawn costs little and drawPawn runs when
        // the pixels are first needed. Design and colour are captured by value because the painter
        // runs after this call has returned.
        return lazy(int(W), int(H), std::string("pawn_") + std::to_string(design) + "_" + std::to_string(color),
                    [design, color] { return drawPawn(design, color); });
    });
}

engine::PicturePtr PawnIcon(int design) {
    if (design < 0 || design >= kPawnDesigns) design = 0;
    static Cache<kPawnDesigns> cache;
    // Painted when first shown, like the pawns it is made of, which need not
    // keep their pixels for it.
    return cache.get(size_t(design), [&] {
        return lazy(128, 128, std::string("pawn_icon_") + std::to_string(design), [design] {
            auto pic = make(128, 128, std::string("pawn_icon_") + std::to_string(design));
            Picture& P = *pic;
            Painter p(P);
            const Vec2 c{64, 64};
            p.fillCircle(c, 60, Paint::radial({64, 50}, 70, rgb(0xFFFFFF), rgb(0xC9D6EA)));
            p.strokeCircle(c, 59, 3, Paint::linear({0, 4}, rgb(0xFFFFFF), {0, 124}, rgb(0x9DAFCB)));
            // the design in two colours, one behind the other
            const PicturePtr back = Pawn(design, 1), front = Pawn(design, 2);
            // Must be asked before the blits, which need the pixels and so cause them to be
            // painted.
            const bool backHeld = back->painted(), frontHeld = front->painted();
            // Both target rectangles keep the pawn's 3:4 proportions. The rear figure is smaller
            // and higher, and the front one overlaps it.
            p.blit(*back, {14, 10, 66, 88}, Color(255, 255, 255), 1);
            p.blit(*front, {42, 26, 72, 96});
            // Gives back only pixels that were painted for this icon; a pawn already in use
            // elsewhere keeps its own.
            if (!backHeld) back->release();
            if (!frontHeld) front->release();
            return pic;
        });
    });
}

}  // namespace Art
