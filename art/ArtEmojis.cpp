// Emojis: twelve round faces for the table chat.
#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// Feature positions are absolute pixels on this canvas, so a new size would need them all
// reworked.
constexpr float S = 128;
// With the face's radius of 56 this centre leaves 8 px on each side for the outline and shadow.
constexpr Vec2 C{64, 64};
const Color kInk = rgb(0x5A2A0A);
const Color kMouth = rgb(0x7A1A1A);

// Lays the base disc, so it must run before any feature is drawn. The light centre at 52,44 is up
// and left of the middle; the farthest edge lies about 79 px away, so dividing by 80 spreads the
// ramp over the whole disc.
void face(Picture& P, Color top = rgb(0xFFE45A), Color bottom = rgb(0xF7A21B)) {
    shadeShape(P, [](Painter& m) { m.fillCircle(C, 56, Paint(Color())); }, [&](float x, float y) {
        float d = std::hypot(x - 52, y - 44) / 80;
        return ramp({{0, lighten(top, 0.4f)}, {0.35f, top}, {1, bottom}}, d);
    });
    Painter p(P);
    p.fillEllipse({50, 26}, {26, 12}, Paint::radial({50, 26}, 26, Color(255, 255, 255, 150), Color(255, 255, 255, 0)));
}

// The glint is placed and sized from the radii, so it stays up and to the left in small eyes too.
void dotEye(Picture& P, Vec2 c, float rx = 7, float ry = 10) {
    Painter p(P);
    p.fillEllipse(c, {rx, ry}, Paint(kInk));
    p.fillCircle(c + Vec2(-rx * 0.3f, -ry * 0.4f), rx * 0.38f, Paint(Color(255, 255, 255, 230)));
}

// w is half the width. With up set, the middle point is raised above the ends; otherwise it hangs
// below them.
void arcEye(Picture& P, Vec2 c, bool up, float w = 10) {
    // ^ for laughing / closed happy eyes, or a sad droop
    Painter(P).strokePolyline({c + Vec2(-w, up ? 3.f : -3.f), c + Vec2(0, up ? -5.f : 4.f), c + Vec2(w, up ? 3.f : -3.f)}, 5, Paint(kInk), false, true);
}

// c is the middle of the flat upper lip, w the half-width and h the depth. Teeth and tongue go on
// a separate picture cut to the mouth's outline, because the square teeth strip and the lower half
// of the tongue would otherwise spill onto the face.
void openMouth(Picture& P, Vec2 c, float w, float h, bool teeth, bool tongue) {
    std::vector<Vec2> m{{c.x - w, c.y}, {c.x + w, c.y}};
    bezier(m, {c.x + w, c.y}, {c.x + w, c.y + h * 0.7f}, {c.x + w * 0.5f, c.y + h}, {c.x, c.y + h});
    bezier(m, {c.x, c.y + h}, {c.x - w * 0.5f, c.y + h}, {c.x - w, c.y + h * 0.7f}, {c.x - w, c.y});
    Painter p(P);
    p.fillPolygon(m, Paint(kMouth));
    Picture bits{int(S), int(S)};
    Painter b(bits);
    if (teeth) b.fillRect({c.x - w, c.y - 1, 2 * w, h * 0.28f}, Paint(rgb(0xFFFFFF)));
    if (tongue) b.fillEllipse({c.x, c.y + h}, {w * 0.6f, h * 0.45f}, Paint(rgb(0xFF6F8A)));
    Picture mask = maskOf(int(S), int(S), [&](Painter& q) { q.fillPolygon(m, Paint(Color())); });
    clipTo(bits, mask);
    over(P, bits);
}

// c lies midway between the ends, not on the curve. A positive depth sags into a smile and a
// negative one arches into a frown, as the sad and angry faces use it.
void smileLine(Picture& P, Vec2 c, float w, float depth, float width = 5) {
    Painter(P).strokePolyline({c + Vec2(-w, 0), c + Vec2(-w * 0.5f, depth * 0.8f), c + Vec2(0, depth), c + Vec2(w * 0.5f, depth * 0.8f), c + Vec2(w, 0)},
                              width, Paint(kInk), false, true);
}

void blush(Picture& P, float alphaV = 0.5f) {
    Painter p(P);
    // Both stops share one red and differ only in alpha, so the cheek fades out without changing
    // hue.
    for (float x : {34.f, 94.f}) p.fillEllipse({x, 78}, {10, 6}, Paint::radial({x, 78}, 10, alpha(rgb(0xFF5A6A), alphaV), alpha(rgb(0xFF5A6A), 0)));
}

// top is the pointed end and len the height. The sideways control offsets are fixed, so a longer
// tear gets no wider than about 5 px either side.
void tear(Picture& P, Vec2 top, float len) {
    std::vector<Vec2> t{top};
    bezier(t, top, top + Vec2(6, len * 0.5f), top + Vec2(8, len), top + Vec2(0, len));
    bezier(t, t.back(), top + Vec2(-8, len), top + Vec2(-6, len * 0.5f), top);
    Painter p(P);
    p.fillPolygon(t, Paint::linear(top, rgb(0xBFF0FF), top + Vec2(0, len), rgb(0x2A9AF0)));
    p.fillEllipse(top + Vec2(-2, len * 0.7f), {2, 3}, Paint(Color(255, 255, 255, 200)));
}

// The dark copy set 1.5 px lower shows as a thin edge beneath the heart.
void heart(Picture& P, Vec2 c, float s) {
    Painter p(P);
    p.fillPolygon(heartPts(c + Vec2(0, 1.5f), s), Paint(rgb(0x9A0A2A)));
    p.fillPolygon(heartPts(c, s), Paint::radial(c - Vec2(s * 0.2f, s * 0.25f), s * 0.8f, rgb(0xFF8A9A), rgb(0xE8102E)));
    p.fillEllipse(c - Vec2(s * 0.22f, s * 0.18f), {s * 0.1f, s * 0.07f}, Paint(Color(255, 255, 255, 220)));
}

// The face goes down first, then the features for i, then the outline; the shadow is added only
// after the figure is on the final picture. Numbers without a case get the happy face.
PicturePtr drawEmoji(int i) {
    auto pic = make(int(S), int(S), "emoji_" + std::to_string(i));
    Picture fig{int(S), int(S)};
    Picture& F = fig;
    const bool angry = i == 3;
    if (angry) face(F, rgb(0xFF9A4A), rgb(0xE8302A));
    else face(F);
    // The helpers paint on the same picture with painters of their own, so statement order alone
    // decides what covers what.
    Painter p(F);
    switch (i) {
        default:
        case 0:  // happy
            dotEye(F, {46, 52});
            dotEye(F, {82, 52});
            openMouth(F, {64, 76}, 24, 22, true, true);
            blush(F);
            break;
        case 1:  // laughing, with tears of joy
            arcEye(F, {44, 50}, true, 11);
            arcEye(F, {84, 50}, true, 11);
            openMouth(F, {64, 70}, 30, 30, true, true);
            tear(F, {22, 52}, 20);
            tear(F, {106, 52}, 20);
            break;
        case 2:  // sad
            dotEye(F, {46, 56}, 6, 8);
            dotEye(F, {82, 56}, 6, 8);
            // Brows with their inner ends raised, y 33 against 42 outside, give the worried look;
            // the pair mirrors about x 64.
            p.strokePolyline({{33, 42}, {44, 39}, {54, 33}}, 4, Paint(kInk), false, true);
            p.strokePolyline({{74, 33}, {84, 39}, {95, 42}}, 4, Paint(kInk), false, true);
            smileLine(F, {64, 92}, 16, -9);
            tear(F, {34, 64}, 14);
            break;
        case 3:  // angry
            // Here the inner ends are the low ones, which makes the scowl.
            p.fillPolygon({{30, 38}, {56, 50}, {54, 56}, {28, 46}}, Paint(kInk));
            p.fillPolygon({{98, 38}, {72, 50}, {74, 56}, {100, 46}}, Paint(kInk));
            dotEye(F, {46, 62}, 6, 7);
            dotEye(F, {82, 62}, 6, 7);
            smileLine(F, {64, 94}, 18, -8, 6);
            break;
        case 4:  // wink
            dotEye(F, {46, 52});
            arcEye(F, {82, 54}, true, 10);
            smileLine(F, {64, 76}, 26, 16);
            blush(F);
            break;
        case 5:  // love
            heart(F, {44, 52}, 30);
            heart(F, {84, 52}, 30);
            openMouth(F, {64, 80}, 20, 16, false, true);
            break;
        case 6: {  // cool, in shades
            // One polygon holds both lenses; between them its lower edge rises from 68 to 54 to
            // form the bridge.
            std::vector<Vec2> glasses = {{18, 44}, {110, 44}, {108, 52}, {100, 66}, {80, 68}, {70, 54}, {58, 54}, {48, 68}, {28, 66}, {20, 52}};
            p.fillPolygon(glasses, Paint::linear({0, 44}, rgb(0x3A3A52), {0, 68}, rgb(0x0A0A14)));
            // The second glare is the first moved 52 px right, not mirrored, so both lenses catch
            // light from the same side.
            p.fillPolygon({{30, 48}, {44, 48}, {32, 62}}, Paint(Color(255, 255, 255, 90)));
            p.fillPolygon({{82, 48}, {96, 48}, {84, 62}}, Paint(Color(255, 255, 255, 90)));
            // Centred 4 px right of the face's middle for a lopsided smirk.
            smileLine(F, {68, 86}, 18, 8);
            break;
        }
        case 7:  // surprised
            p.strokePolyline({{34, 34}, {46, 28}, {56, 32}}, 4, Paint(kInk), false, true);
            p.strokePolyline({{72, 32}, {82, 28}, {94, 34}}, 4, Paint(kInk), false, true);
            // The whites go first; pupils of radius 6 on discs of 11 leave a wide ring for the
            // stare.
            p.fillCircle({46, 52}, 11, Paint(rgb(0xFFFFFF)));
            p.fillCircle({82, 52}, 11, Paint(rgb(0xFFFFFF)));
            dotEye(F, {46, 53}, 6, 6);
            dotEye(F, {82, 53}, 6, 6);
            p.fillEllipse({64, 88}, {11, 14}, Paint(kMouth));
            // This ellipse fits wholly inside the mouth, so it needs no clipping.
            p.fillEllipse({64, 94}, {6, 5}, Paint(rgb(0xFF6F8A)));
            break;
        case 8:  // crying
            arcEye(F, {44, 54}, false, 10);
            arcEye(F, {84, 54}, false, 10);
            openMouth(F, {64, 82}, 18, 18, false, true);
            tear(F, {38, 60}, 34);
            tear(F, {90, 60}, 34);
            break;
        case 9:  // thinking
            p.strokePolyline({{32, 36}, {44, 30}, {56, 36}}, 4, Paint(kInk), false, true);
            p.strokePolyline({{74, 40}, {94, 40}}, 4, Paint(kInk), false, true);
            dotEye(F, {46, 52}, 6, 9);
            dotEye(F, {84, 54}, 6, 8);
            p.strokePolyline({{52, 86}, {70, 82}, {82, 84}}, 5, Paint(kInk), false, true);
            {  // a hand at the chin: a fist with the index finger raised
                // The hand gets its own picture so that it can be outlined by itself; drawn
                // straight onto the face it would have no border there.
                Picture hand{int(S), int(S)};
                Painter h(hand);
                // The finger comes first so the fist covers its lower end.
                h.line({50, 104}, {60, 82}, 11, Paint(rgb(0xFFD23A)), true);
                h.fillEllipse({44, 106}, {18, 13}, Paint::linear({0, 94}, rgb(0xFFE27A), {0, 118}, rgb(0xF09A1A)));
                h.strokePolyline({{32, 104}, {40, 108}, {48, 108}}, 2, Paint(alpha(kInk, 0.5f)));
                outline(hand, 2, alpha(rgb(0xA85A00), 0.9f));
                over(F, hand);
            }
            break;
        case 10:  // tongue out
            dotEye(F, {46, 50});
            arcEye(F, {82, 52}, true, 9);
            smileLine(F, {64, 76}, 24, 8);
            // Painted after the smile to hide the middle of the line. The corner radius is half
            // the 22 px width, which rounds the tip fully.
            p.fillRoundRect({54, 78, 22, 28}, 11, Paint::linear({0, 78}, rgb(0xFF8AA0), {0, 106}, rgb(0xE84A6A)));
            p.line({65, 82}, {65, 98}, 2, Paint(rgb(0xC83A5A)));
            break;
        case 11:  // kiss
            dotEye(F, {46, 52});
            arcEye(F, {82, 54}, true, 10);
            // The zigzag bulges right twice, making puckered lips seen from the side.
            p.strokePolyline({{58, 74}, {68, 80}, {60, 86}, {68, 92}, {58, 98}}, 5, Paint(kInk), false, true);
            heart(F, {96, 86}, 26);
            // Coming after the heart, the right cheek's tint falls partly over it.
            blush(F, 0.6f);
            break;
    }
    outline(F, 2, alpha(rgb(0xA85A00), 0.9f));
    auto& P = *pic;
    over(P, F);
    shadow(P, 6, {0, 3}, Color(0, 0, 0, 70));
    return pic;
}

}  // namespace

// An index out of range shows the happy face.
engine::PicturePtr Emoji(int index) {
    if (index < 0 || index >= kEmojis) index = 0;
    static Cache<kEmojis> cache;
    return cache.get(size_t(index), [&] {
        // index is copied into the inner lambda, so the drawing doesn't depend on this call's
        // locals still being alive.
        return lazy(int(S), int(S), "emoji_" + std::to_string(index), [index] { return drawEmoji(index); });
    });
}

}  // namespace Art
