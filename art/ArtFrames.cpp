// Avatar frames: ornate rings with a clear opening for the portrait.
#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// Draws the avatar frames as square 300 by 300 pictures, each a shaded metal ring with its own
// ornaments. A frame is picked by number, and its picture is set up through a cache with the
// drawing wrapped in a function. Drawing starts with the ring in most designs, adds rim lines,
// gems, leaves or a crown on top, then casts a shadow and finally clears the middle for the
// portrait. Helpers paint straight onto the shared picture, so the order of calls decides what
// covers what. Angles are in degrees, with 0 at the top and 180 at the bottom.
constexpr float S = 300;
constexpr Vec2 C{150, 150};
constexpr float kOpening = 112;  // the portrait shows through inside this radius

// Three tones of one material as 0xRRGGBB values. Ring shading blends through all three, while
// rims and gem settings run from light to dark.
struct Metal {
    uint32_t dark, mid, light;
};
constexpr Metal kBronze{0x6E3E18, 0xC8844A, 0xFFD6A8};
constexpr Metal kSilver{0x6E7888, 0xC4CCD8, 0xFFFFFF};
constexpr Metal kGold{0x8A5A08, 0xF0B22A, 0xFFF4B0};
constexpr Metal kEmerald{0x055A30, 0x18B866, 0xB0FFD6};
constexpr Metal kRuby{0x6A0818, 0xDA223A, 0xFFB8C4};
constexpr Metal kSapphire{0x0A2478, 0x2A68EE, 0xB8D4FF};
constexpr Metal kAmethyst{0x34085E, 0x9438E6, 0xF2C8FF};

// A ring band lit from the top left: bright where it faces the light, a
// rounded profile across its width.
void band(Picture& P, float rin, float rout, Metal m) {
    const Color d = rgb(m.dark), md = rgb(m.mid), l = rgb(m.light);
    shadeShape(P, [&](Painter& q) { q.fillArc(C, rout, rin, 0, 360, Paint(Color())); }, [&](float x, float y) {
        const float dx = x - C.x, dy = y - C.y, r = std::hypot(dx, dy);
        // 0 at the inner edge and 1 at the outer one; the clamp holds it there for edge pixels
        // that lie slightly outside.
        const float u = std::clamp((r - rin) / (rout - rin), 0.f, 1.f);
        const float facing = 0.5f + 0.5f * (-dx * 0.7071f - dy * 0.7071f) / std::max(r, 1.f);  // 1 towards top-left
        // Facing is squeezed into 0.1 to 0.95, so neither the purest dark nor the purest light is
        // reached here. A spot square to the light has 0.5 and lands at 0.525, just past the mid
        // tone.
        Color base = ramp({{0, d}, {0.45f, md}, {1, l}}, facing * 0.85f + 0.1f);
        const float profile = std::sin(u * kPi);  // rounded across the band
        // The two branches meet at profile 0.5, where both give exactly base, so no line shows
        // between them. The middle of the ring gains up to 35 percent light, and the edges fall to
        // 40 percent base over dark. On a ring from 112 to 146, the dark edges are about 5.7
        // pixels wide.
        Color c = profile > 0.5f ? blend(base, l, (profile - 0.5f) * 0.7f) : blend(d, base, 0.4f + profile * 1.2f);
        // a second, softer sheen on the far side
        const float back = std::max(0.f, (dx * 0.7071f + dy * 0.7071f) / std::max(r, 1.f));
        // Squaring keeps this sheen close to the bottom right, and profile fades it out at the
        // ring's edges. It adds at most 25 percent light.
        return blend(c, l, back * back * 0.25f * profile);
    });
    Painter p(P);
    // The dark outlines come after the shading and sit just inside each edge, which separates the
    // ring from the portrait and the background.
    p.strokeCircle(C, rin + 1, 2.5f, Paint(alpha(darken(d, 0.3f), 0.9f)));
    p.strokeCircle(C, rout - 1, 2, Paint(alpha(darken(d, 0.2f), 0.8f)));
}

// The gradient runs from top left to bottom right, to agree with the light on the ring.
void rimLine(Picture& P, float r, float w, Metal m) {
    Painter(P).strokeCircle(C, r, w, Paint::linear({40, 40}, rgb(m.light), {260, 260}, rgb(m.dark)));
}

// The setting adds 4 pixels around the stone, so the whole piece has a radius of r + 4, plus a
// shadow 2 pixels lower. Allow for that when placing one: r = 11 at radius 130 covers 115 to 145.
void gem(Picture& P, Vec2 c, float r, uint32_t colour, Metal setting = kGold) {
    Painter p(P);
    const Color g = rgb(colour);
    p.fillCircle(c + Vec2(0, 2), r + 4, Paint(Color(0, 0, 0, 70)));
    p.fillCircle(c, r + 4, Paint::linear(c - Vec2(r, r), rgb(setting.light), c + Vec2(r, r), rgb(setting.dark)));
    // The bright spot is low and to the right, opposite the highlight painted last, as if light
    // entered at the top left and glowed through the stone.
    p.fillCircle(c, r, Paint::radial(c + Vec2(r * 0.2f, r * 0.3f), r * 1.3f, lighten(g, 0.35f), darken(g, 0.35f)));
    // facets
    for (int i = 0; i < 8; ++i) p.line(c, polar(c, r, i * 45.f + 22.5f), 1, Paint(Color(255, 255, 255, 60)));
    // Covers the inner ends of the facet lines, so they seem to start at the edge of a flat top.
    p.fillCircle(c, r * 0.45f, Paint(alpha(lighten(g, 0.25f), 0.8f)));
    p.fillEllipse(c - Vec2(r * 0.35f, r * 0.4f), {r * 0.35f, r * 0.22f}, Paint(Color(255, 255, 255, 220)));
}

void pearl(Picture& P, Vec2 c, float r) {
    Painter p(P);
    p.fillCircle(c + Vec2(0, 1.5f), r, Paint(Color(0, 0, 0, 60)));
    p.fillCircle(c, r, Paint::radial(c - Vec2(r * 0.35f, r * 0.35f), r * 1.6f, rgb(0xFFFFFF), rgb(0xC8C4D8)));
    p.fillCircle(c - Vec2(r * 0.3f, r * 0.35f), r * 0.3f, Paint(Color(255, 255, 255, 240)));
}

// Builds a closed outline: one curve from base to tip along one side, then its mirror image back.
// wid is how far the control points are moved out, not the finished width; the curve reaches only
// about 0.55 of it on each side.
std::vector<Vec2> leaf(Vec2 base, float len, float wid, float deg) {
    std::vector<Vec2> pts{base};
    Vec2 tip = polar(base, len, deg);
    Vec2 side = polar({0, 0}, wid, deg + 90);
    bezier(pts, base, base + side + (tip - base) * 0.3f, tip + side * 0.4f - (tip - base) * 0.1f, tip, 8);
    bezier(pts, tip, tip - side * 0.4f - (tip - base) * 0.1f, base - side + (tip - base) * 0.3f, base, 8);
    return pts;
}

// y is a reference height, not the top: the middle spike rises to y - 6 and the band ends at y +
// 34. w is half the width at the base.
void crownOnTop(Picture& P, float y, float w, Metal m) {
    const float x = C.x;
    std::vector<Vec2> s = {{x - w, y + 28}, {x - w - 6, y + 2}, {x - w * 0.5f, y + 16}, {x, y - 6},
                           {x + w * 0.5f, y + 16}, {x + w + 6, y + 2}, {x + w, y + 28}};
    Painter p(P);
    p.fillPolygon(moved(s, {0, 3}), Paint(Color(0, 0, 0, 80)));
    p.fillPolygon(s, Paint::linear({x - w, y}, rgb(m.light), {x + w, y + 28}, rgb(m.dark)));
    // Overlaps the lower edge of the spikes, which end at y + 28, and so joins them to the band.
    p.fillRoundRect({x - w - 2, y + 22, 2 * w + 4, 12}, 5, Paint::linear({0, y + 22}, rgb(m.light), {0, y + 34}, rgb(m.dark)));
    // These repeat the three spike tips of the outline above, so the two lists must change
    // together.
    for (Vec2 t : {Vec2{x - w - 6, y + 2}, Vec2{x, y - 6}, Vec2{x + w + 6, y + 2}})
        p.fillCircle(t, 5, Paint::radial(t - Vec2(1.5f, 1.5f), 6, rgb(0xFFFFFF), rgb(m.mid)));
    gem(P, {x, y + 18}, 6, 0xE8203A, m);
}

// side is -1 for left and 1 for right. It multiplies both the root's angle and the feathers'
// angles, which makes the wings exact mirror images.
void wing(Picture& P, int side, Metal m) {
    // feathers fanning out from the ring's shoulder into the picture's top corner
    Painter p(P);
    const Vec2 root = polar(C, 124, side * 45.f);
    for (int i = 0; i < 6; ++i) {
        // The six feathers go from -4 to 81 degrees in steps of 17 while shrinking from 60 to 42.5
        // pixels. Each one's shadow falls on the feathers painted before it.
        const float deg = side * (-4.f + i * 17);
        const float len = 60 - i * 3.5f;
        auto f = leaf(root, len, 11 - i * 0.6f, deg);
        p.fillPolygon(moved(f, {0, 3}), Paint(Color(0, 0, 0, 60)));
        p.fillPolygon(f, Paint::linear(root, rgb(m.mid), polar(root, len, deg), rgb(0xFFFFFF)));
        p.line(root, polar(root, len * 0.85f, deg), 1.5f, Paint(alpha(rgb(m.dark), 0.45f)));
    }
}

// Draws 18 tongues around the ring, rooted 6 pixels inside rBase. The ring has to be painted
// afterwards to hide those roots.
void flames(Picture& P, float rBase) {
    Painter p(P);
    for (int i = 0; i < 18; ++i) {
        // Odd tongues are shifted by 4 degrees, so the gaps alternate between 24 and 16 and look
        // less regular. The sine term below peaks at 45 degrees and its quarter turns, adding up
        // to 30 pixels there and nothing straight up or sideways.
        const float a = i * 20.f + (i % 2) * 4;
        // longer towards the picture's corners, where there is room for them
        const float len = 6 + 8 * hash01(i, 1, 5) + 30 * std::fabs(std::sin(2 * a * kPi / 180));
        const Vec2 b0 = polar(C, rBase - 6, a - 9), b1 = polar(C, rBase - 6, a + 9), tip = polar(C, rBase + len, a + 6);
        std::vector<Vec2> f{b0};
        quad(f, b0, polar(C, rBase + len * 0.5f, a - 6), tip, 8);
        quad(f, tip, polar(C, rBase + len * 0.3f, a + 10), b1, 8);
        p.fillPolygon(f, Paint::radial(polar(C, rBase, a), len + 8, rgb(0xFFF0A0), rgb(0xFF5A1A)));
    }
}

void sparkle(Picture& P, Vec2 c, float r) {
    Painter p(P);
    p.fillStar(c, r, r * 0.22f, 4, 0, Paint(Color(255, 255, 255, 240)));
    p.fillCircle(c, r * 0.3f, Paint(Color(255, 255, 255, 255)));
}

// Paints one complete frame; a number without a case gets the bronze one.
PicturePtr drawFrame(int index) {
    auto pic = make(int(S), int(S), "frame_" + std::to_string(index));
    Picture& P = *pic;
    Painter p(P);
    switch (index) {
        default:
        case 0:  // bronze with studs
            band(P, kOpening, 146, kBronze);
            for (int i = 0; i < 12; ++i) {
                // 129 is halfway between the ring's edges at 112 and 146, so the studs sit on its
                // crest. Other designs use the same radius.
                Vec2 s = polar(C, 129, i * 30.f);
                p.fillCircle(s, 5, Paint::radial(s - Vec2(1.5f, 1.5f), 6, rgb(0xFFE8C8), rgb(0x8A5424)));
            }
            break;
        case 1:  // silver strung with pearls
            band(P, kOpening, 146, kSilver);
            for (int i = 0; i < 28; ++i) pearl(P, polar(C, 129, i * 360.f / 28), 6.5f);
            break;
        case 2:  // gold with four gems
            band(P, kOpening, 147, kGold);
            rimLine(P, 121, 2, kGold);
            rimLine(P, 138, 2, kGold);
            // The offset of 5 degrees places the ticks evenly about each gem, and they stay
            // between the rim lines at 121 and 138. The gems follow and cover the nearest ones.
            for (int i = 0; i < 36; ++i) p.line(polar(C, 123, i * 10.f + 5), polar(C, 136, i * 10.f + 5), 2, Paint(alpha(rgb(kGold.dark), 0.5f)));
            for (int i = 0; i < 4; ++i) gem(P, polar(C, 130, i * 90.f), 11, i % 2 ? 0x2A8CFF : 0xE8203A);
            break;
        case 3:  // emerald, with golden leaves
            band(P, kOpening, 146, kEmerald);
            rimLine(P, 114, 3, kGold);
            rimLine(P, 144, 3, kGold);
            for (int i = 0; i < 16; ++i) {
                const float a = i * 22.5f;
                auto l = leaf(polar(C, 122, a), 18, 6, a + 60);
                p.fillPolygon(l, Paint::linear(polar(C, 122, a), rgb(0xFFF0A0), polar(C, 140, a + 30), rgb(0xC08A10)));
            }
            gem(P, polar(C, 130, 0), 12, 0x1FD07A);
            break;
        case 4:  // ruby with hearts
            band(P, kOpening, 146, kRuby);
            rimLine(P, 115, 3, kGold);
            rimLine(P, 143, 3, kGold);
            for (int i = 0; i < 8; ++i) {
                // Offset by half a step, which leaves the top free for the large heart.
                const Vec2 h = polar(C, 129, i * 45.f + 22.5f);
                p.fillPolygon(heartPts(h, 15), Paint::radial(h - Vec2(3, 3), 12, rgb(0xFFD0D8), rgb(0xFF4A6A)));
            }
            p.fillPolygon(heartPts(polar(C, 128, 0) + Vec2(0, 2), 34), Paint(Color(0, 0, 0, 70)));
            p.fillPolygon(heartPts(polar(C, 128, 0), 34), Paint::radial(polar(C, 128, 0) - Vec2(8, 8), 28, rgb(0xFFB0C0), rgb(0xD81A3A)));
            sparkle(P, polar(C, 128, 0) - Vec2(7, 6), 7);
            break;
        case 5:  // sapphire with stars
            band(P, kOpening, 146, kSapphire);
            rimLine(P, 115, 3, kSilver);
            rimLine(P, 143, 3, kSilver);
            for (int i = 0; i < 10; ++i) {
                const Vec2 s = polar(C, 129, i * 36.f);
                // The star at the top is larger, and each is turned by its own angle so that it
                // points outwards.
                p.fillStar(s, i == 0 ? 18.f : 10.f, i == 0 ? 8.f : 4.5f, 5, i * 36.f, Paint::radial(s, 16, rgb(0xFFFFFF), rgb(0xFFD23A)));
            }
            sparkle(P, polar(C, 150, 300), 10);
            sparkle(P, polar(C, 148, 120), 8);
            break;
        case 6: {  // a laurel wreath on gold
            band(P, kOpening, 146, kGold);
            for (int side : {-1, 1})
                for (int i = 0; i < 11; ++i) {
                    // Both branches start 18 degrees from the bottom and end at 18 + 10 * 14.5 =
                    // 163, leaving 36 degrees for the ribbon and 34 open at the top.
                    const float a = 180 + side * (18 + i * 14.5f);
                    for (int k : {-1, 1}) {
                        const Vec2 b = polar(C, 132, a);
                        auto l = leaf(b, 26, 7, a + k * 40 - side * 35);
                        p.fillPolygon(moved(l, {0, 2}), Paint(Color(0, 0, 0, 60)));
                        p.fillPolygon(l, Paint::linear(b, rgb(0x9AF07A), polar(b, 26, a), rgb(0x1F8A3A)));
                    }
                }
            // ribbon at the bottom
            p.fillPolygon({{118, 272}, {100, 298}, {112, 292}, {122, 300}, {136, 278}}, Paint(rgb(0xB81E2A)));
            p.fillPolygon({{182, 272}, {200, 298}, {188, 292}, {178, 300}, {164, 278}}, Paint(rgb(0xB81E2A)));
            // Painted over the upper ends of both tails, so they appear to hang from behind it.
            p.fillRoundRect({114, 262, 72, 22}, 8, Paint::linear({0, 262}, rgb(0xFF5A5A), {0, 284}, rgb(0xC8202E)));
            gem(P, {150, 273}, 7, 0xFFD23A, kGold);
            break;
        }
        case 7:  // royal: gold and gems under a crown
            band(P, kOpening, 146, kGold);
            rimLine(P, 118, 3, kSilver);
            // Position 0 is skipped because the crown goes there. The colours repeat every three
            // gems, which puts red at the right, the bottom and the left.
            for (int i = 0; i < 12; ++i)
                if (i != 0) gem(P, polar(C, 131, i * 30.f), 7.5f, i % 3 == 0 ? 0xE8203A : i % 3 == 1 ? 0x2A8CFF : 0x1FD07A);
            crownOnTop(P, 8, 40, kGold);
            break;
        case 8:  // silver wings
            band(P, kOpening, 146, kSilver);
            rimLine(P, 116, 3, kGold);
            rimLine(P, 143, 3, kGold);
            wing(P, -1, kSilver);
            wing(P, 1, kSilver);
            // Same radius and angles as the wing roots, so these gems hide the point where the
            // feathers meet. They must come after the wings.
            gem(P, polar(C, 124, -45), 9, 0x38C8FF, kSilver);
            gem(P, polar(C, 124, 45), 9, 0x38C8FF, kSilver);
            gem(P, polar(C, 128, 0), 12, 0x38C8FF, kSilver);
            gem(P, polar(C, 128, 180), 9, 0x38C8FF, kSilver);
            break;
        case 9:  // legendary: amethyst in flames with a star
            // Comes before the ring, whose outer edge at 146 covers the flame roots at 136.
            flames(P, 142);
            band(P, kOpening, 146, kAmethyst);
            rimLine(P, 115, 3, kGold);
            rimLine(P, 143, 3, kGold);
            for (int i = 0; i < 24; ++i) {
                const float a = i * 15.f;
                p.fillCircle(polar(C, 127, a), i % 2 ? 2.5f : 4, Paint(i % 2 ? Color(255, 255, 255, 200) : rgb(0xFFD23A)));
            }
            crownOnTop(P, 8, 34, kGold);
            gem(P, polar(C, 128, 180), 12, 0xB04AFF);
            sparkle(P, {40, 60}, 12);
            sparkle(P, {262, 236}, 10);
            break;
    }
    // a soft shadow that also falls a little way into the opening, so the
    // portrait sits under the ring; the rest of the opening stays clear
    shadow(P, 8, {0, 3}, Color(0, 0, 0, 90));
    // Starts as a full mask; its alpha is then replaced by the inverse of the centre disc's.
    // Clearing must follow the shadow, or the shadow would darken the opening again.
    Picture hole = maskOf(int(S), int(S), [](Painter& m) { m.fillRect({0, 0, S, S}, Paint(Color())); });
    // 6 pixels smaller than the opening, so the shadow survives between radius 106 and 112.
    Picture centre = maskOf(int(S), int(S), [](Painter& m) { m.fillCircle(C, kOpening - 6, Paint(Color())); });
    // Visits only the alpha byte of each four-byte pixel. Both masks have the same size, so one
    // index fits both, and soft edge values are inverted too: 64 becomes 191.
    for (size_t i = 3; i < hole.pixels.size(); i += 4) hole.pixels[i] = uint8_t(255 - centre.pixels[i]);
    clipTo(P, hole);
    return pic;
}

}  // namespace

engine::PicturePtr Frame(int index) {
    // Out-of-range numbers become frame 0. This has to come first, since a negative index would
    // turn into a huge one when converted to size_t.
    if (index < 0 || index >= kFrames) index = 0;
    static Cache<kFrames> cache;
    return cache.get(size_t(index), [&] {
        // The inner function copies index, so it can still run after this call has returned; a
        // reference to the parameter would be dead by then.
        return lazy(int(S), int(S), "frame_" + std::to_string(index), [index] { return drawFrame(index); });
    });
}

}  // namespace Art
