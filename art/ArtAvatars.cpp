// Avatars: cartoon portraits for players, and a different cast (robots,
// masked heroes, creatures) for the computer players.
#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// The drawing code below uses literal coordinates for a 256-pixel square with its middle at x =
// 128, so changing S alone would resize the canvas and leave the figures where they are. R serves
// both the corner mask and the rim in finish(), which must agree.
constexpr float S = 256, R = 56;  // picture size and corner radius
// Eyes, brows and cheeks take their x from this centre, also on animals and computer players whose
// heads have their own ellipses. Those heads therefore have to stay centred on x = 128.
constexpr Vec2 kHead{128, 130};
constexpr Vec2 kHeadR{58, 64};
const Color kInk = rgb(0x2A2240);

// ---- shared pieces --------------------------------------------------------

void backdrop(Picture& P, Color bg, int pattern) {
    // The gradient's reach of 200 is nearly the distance from its centre to the bottom corners,
    // about 202, so the darkening is spread over the whole picture. A pattern number without a
    // case leaves this plain gradient.
    Painter p(P);
    p.fillRect({0, 0, S, S}, Paint::radial({128, 100}, 200, lighten(bg, 0.35f), darken(bg, 0.18f)));
    switch (pattern) {
        case 0:  // soft bubbles
            // Position and size come from hash01 of the loop index, with a different second
            // argument for x, y and radius so that the three don't move together. With a hash
            // between 0 and 1 the radius runs from 10 to 36.
            for (int i = 0; i < 9; ++i) {
                Vec2 c{hash01(i, 1, 3) * S, hash01(i, 2, 3) * S};
                p.fillCircle(c, 10 + 26 * hash01(i, 3, 3), Paint(Color(255, 255, 255, 26)));
            }
            break;
        case 1:  // rays from behind the head
            // Twelve wedges at 30 degree steps, 14 degrees wide, leave gaps of 16 degrees. The
            // length of 260 goes past the farthest corner, about 187 away, so no wedge ends inside
            // the picture.
            for (int i = 0; i < 12; ++i)
                p.fillPolygon({{128, 120}, polar({128, 120}, 260, i * 30.f - 7), polar({128, 120}, 260, i * 30.f + 7)},
                              Paint(Color(255, 255, 255, 30)));
            break;
        case 2:  // circuit lines, for the machines
            // Rows are 26 apart, from y = 12 to 246. With hashes between 0 and 1 the left trace
            // turns down at x = 120 or earlier and the right one stops at x = 146 or later, which
            // leaves the middle, where the head goes, mostly clear.
            for (int i = 0; i < 10; ++i) {
                float y = 12 + i * 26.f, x = hash01(i, 5, 9) * 120;
                Color c(255, 255, 255, 34);
                p.line({0, y}, {x, y}, 3, Paint(c));
                p.line({x, y}, {x + 18, y + 18}, 3, Paint(c));
                p.fillCircle({x + 18, y + 18}, 5, Paint(c));
                float x2 = S - hash01(i, 6, 9) * 110;
                p.line({S, y + 8}, {x2, y + 8}, 3, Paint(c));
                p.fillCircle({x2, y + 8}, 5, Paint(c));
            }
            break;
        case 3:  // stars
            // The outer radius is four times the inner one, which gives thin four-pointed
            // sparkles. With hashes between 0 and 1, alpha stays within 120 to 240 and so fits the
            // uint8_t cast.
            for (int i = 0; i < 26; ++i) {
                Vec2 c{hash01(i, 1, 11) * S, hash01(i, 2, 11) * S};
                float r = 1.5f + 3.5f * hash01(i, 3, 11);
                p.fillStar(c, r * 2, r * 0.5f, 4, 0, Paint(Color(255, 255, 255, uint8_t(120 + 120 * hash01(i, 4, 11)))));
            }
            break;
        default: break;
    }
}

// Finishes a portrait: outlines the figure, drops its shadow on the backdrop,
// rounds the corners and adds a thin inner rim.
PicturePtr finish(const std::string& name, Color bg, int pattern, Picture& figure) {
    // The figure arrives on its own transparent picture because the outline and shadow have to
    // follow its silhouette. Both are applied to the caller's picture in place, so the figure is
    // used up by this call and should not be finished twice.
    auto pic = make(int(S), int(S), name);
    Picture& P = *pic;
    backdrop(P, bg, pattern);
    // Outline before shadow: the other way round, the ink line would be drawn about the shadow as
    // well.
    outline(figure, 3, alpha(kInk, 0.9f));
    shadow(figure, 12, {0, 6}, Color(0, 0, 0, 70));
    over(P, figure);
    // The mask matters for its coverage, not its colour. Clipping waits until backdrop and figure
    // are merged, so that shoulders running off the bottom edge get the same rounded corners as
    // the background.
    Picture round = maskOf(int(S), int(S), [](Painter& m) { m.fillRoundRect({0, 0, S, S}, R, Paint(Color())); });
    clipTo(P, round);
    // Drawn after the clip, at an inset of 2 for a stroke 4 wide, with the radius reduced by the
    // same 2 so that the rim stays concentric with the clipped corner. It fades from bright at the
    // top to faint at the bottom.
    Painter(P).strokeRoundRect({2, 2, S - 4, S - 4}, R - 2, 4, Paint::linear({0, 0}, Color(255, 255, 255, 120), {0, S}, Color(255, 255, 255, 30)));
    return pic;
}

// Builds a colour function for shadeShape(): the distance from a light point up and left of the
// centre, measured in radii, picks a colour from light to dark. The farthest rim point is 1 +
// hypot(0.3, 0.35) = 1.46 radii away, so dividing by 1.45 puts the darkest colour right at that
// rim. The captures are copies, so the function stays valid after the arguments are gone.
auto skinShade(Color skin, Vec2 c, Vec2 r) {
    return [=](float x, float y) {
        float d = std::hypot((x - (c.x - r.x * 0.3f)) / r.x, (y - (c.y - r.y * 0.35f)) / r.y) / 1.45f;
        return ramp({{0, lighten(skin, 0.22f)}, {0.45f, skin}, {1, darken(skin, 0.16f)}}, d);
    };
}

// lightAt is in picture coordinates, not relative to the shape, so several pieces given the same
// point look lit by one lamp. reach is the distance at which the darkest tone is met: too small
// and a long piece goes flat and dark.
void fillShaded(Picture& P, const std::vector<Vec2>& pts, Color c, Vec2 lightAt, float reach) {
    Painter(P).fillPolygon(pts, Paint::radial(lightAt, reach, lighten(c, 0.22f), darken(c, 0.14f)));
}

// Here the light moves with the ellipse, unlike fillShaded(), so every curl or tuft gets its own
// highlight and reads as a separate ball.
void ellipseShaded(Picture& P, Vec2 c, Vec2 r, Color col) {
    Painter(P).fillEllipse(c, r, Paint::radial(c - Vec2(r.x * 0.35f, r.y * 0.4f), std::max(r.x, r.y) * 1.5f, lighten(col, 0.22f), darken(col, 0.14f)));
}

// Angles are in degrees, clockwise from the top: 0 is up, 90 right, 180 down, 270 left. An arc
// over the top is written past 360, as in 262 to 458. Both ends are included, giving n + 1 points,
// so callers can continue an outline from front() or back().
std::vector<Vec2> ellipsePts(Vec2 c, Vec2 r, float a0 = 0, float a1 = 360, int n = 48) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= n; ++i) {
        float a = (a0 + (a1 - a0) * i / n) * kPi / 180;
        pts.push_back({c.x + r.x * std::sin(a), c.y - r.y * std::cos(a)});
    }
    return pts;
}

// Wink is handled by eyes(), and there for the right eye alone. Passed to eye() directly, or as
// the left eye, it draws like Open.
enum class EyeKind { Open, Happy, Wink, Big };

// s is half the width of the eye white, and the other parts are scaled from it, so one number
// resizes the whole eye.
void eye(Picture& P, Vec2 c, float s, Color iris, EyeKind kind, bool lashes = false) {
    Painter p(P);
    // A closed, smiling eye is one bent stroke. Returning here means that iris colour and lashes
    // have no effect on a Happy eye.
    if (kind == EyeKind::Happy) {
        p.strokePolyline({c + Vec2(-s, 2), c + Vec2(-s * 0.5f, -s * 0.6f), c + Vec2(s * 0.5f, -s * 0.6f), c + Vec2(s, 2)}, 5,
                         Paint(kInk), false, true);
        return;
    }
    const float ry = kind == EyeKind::Big ? s * 1.25f : s * 1.12f;
    p.fillEllipse(c, {s, ry}, Paint(rgb(0xFFFFFF)));
    // The iris is moved right and down by the same amount in both eyes, so they look in one
    // direction. For s = 12 the shift is (1.44, 1.8) and the iris radius 8.64, reaching 10.1
    // sideways and 10.4 down, still inside the white of 12 by 13.4.
    const Vec2 ic = c + Vec2(s * 0.12f, s * 0.15f);
    const float ir = s * 0.72f;
    p.fillCircle(ic, ir, Paint::radial(ic - Vec2(0, ir * 0.5f), ir * 1.4f, lighten(iris, 0.35f), darken(iris, 0.3f)));
    p.fillCircle(ic, ir * 0.5f, Paint(rgb(0x141022)));
    // A large glint up and left and a small one opposite, both placed relative to the iris, so
    // they move with the gaze.
    p.fillCircle(ic - Vec2(ir * 0.38f, ir * 0.42f), ir * 0.3f, Paint(Color(255, 255, 255, 240)));
    p.fillCircle(ic + Vec2(ir * 0.35f, ir * 0.35f), ir * 0.13f, Paint(Color(255, 255, 255, 200)));
    if (lashes) {
        // The arc from -80 to 80 degrees follows the upper lid, one pixel outside the white so the
        // stroke doesn't eat into the eye.
        p.strokePolyline(ellipsePts(c, {s + 1, ry + 1}, -80, 80, 12), 3.5f, Paint(kInk), false, true);
        p.line(c + Vec2(s * 0.8f, -ry * 0.65f), c + Vec2(s * 1.35f, -ry * 0.95f), 3, Paint(kInk), true);
    }
}

void eyes(Picture& P, Color iris, EyeKind left, EyeKind right, float s = 12, bool lashes = false, float y = 136, float dx = 23) {
    // dx is the distance of each eye from the middle of the face. The defaults, y = 136 and dx =
    // 23, are repeated as plain numbers in the superhero's mask holes, the pirate's patch and,
    // nearly, the glasses, so moving them means moving those too.
    eye(P, {kHead.x - dx, y}, s, iris, left, lashes);
    if (right == EyeKind::Wink) {
        // The wink sags in the middle, with its ends at y + 1 and its centre at y + 4, the reverse
        // of the raised stroke for a Happy eye.
        Painter(P).strokePolyline({{kHead.x + dx - s, y + 1}, {kHead.x + dx, y + 4}, {kHead.x + dx + s, y + 1}}, 5, Paint(kInk), false, true);
    } else {
        eye(P, {kHead.x + dx, y}, s, iris, right, lashes);
    }
}

// A positive tilt lowers the inner ends and raises the outer ones. At 0 they lie 1 and 3 below y;
// the ninja's 3 puts them at 4 and 0, which turns the friendly arch into a stern slant.
void brows(Picture& P, Color hair, float y = 112, float tilt = 0, float dx = 24) {
    Painter p(P);
    for (int side : {-1, 1}) {
        Vec2 c{kHead.x + side * dx, y};
        // a friendly arch: the inner end (towards the nose) a little lower than the crown of the brow
        p.strokePolyline({c + Vec2(-11.f * side, 1 + tilt), c + Vec2(0, -3), c + Vec2(11.f * side, 3 - tilt)}, 5.5f,
                         Paint(darken(hair, 0.15f)), false, true);
    }
}

enum class MouthKind { Smile, Grin, Open, Small, Tongue };

// w is half the width of the open mouths, while the closed ones use a fraction of it. c is a
// reference point near the upper lip of the open shapes: they reach from c.y - 6 down to c.y + 18.
void mouth(Picture& P, MouthKind k, Vec2 c = {128, 172}, float w = 20) {
    Painter p(P);
    switch (k) {
        case MouthKind::Smile:
            // 120 to 240 degrees is the bottom of the ellipse, so the corners turn up. The ellipse
            // is centred 8 above c, which brings the curve's lowest point to c.y + 4.
            p.strokePolyline(ellipsePts(c - Vec2(0, 8), {w * 0.8f, 12}, 120, 240, 16), 5, Paint(kInk), false, true);
            break;
        case MouthKind::Small:
            p.strokePolyline(ellipsePts(c - Vec2(0, 6), {w * 0.45f, 8}, 125, 235, 12), 4.5f, Paint(kInk), false, true);
            break;
        case MouthKind::Grin:
        case MouthKind::Open:
        // The three kinds share one cavity: Grin has teeth and a tongue inside, Open leaves out
        // the teeth, and Tongue adds a second tongue hanging over the lip.
        case MouthKind::Tongue: {
            // an open laughing mouth: a D shape with teeth and tongue
            std::vector<Vec2> m{{c.x - w, c.y - 6}, {c.x + w, c.y - 6}};
            // bezier() appends to the outline, which already holds the straight upper edge. The
            // two curves run down the right side to the bottom and back up the left to the first
            // point.
            bezier(m, {c.x + w, c.y - 6}, {c.x + w, c.y + 12}, {c.x + w * 0.4f, c.y + 18}, {c.x, c.y + 18});
            bezier(m, {c.x, c.y + 18}, {c.x - w * 0.4f, c.y + 18}, {c.x - w, c.y + 12}, {c.x - w, c.y - 6});
            p.fillPolygon(m, Paint(rgb(0x6B1426)));
            // Teeth and tongue are simple shapes larger than the cavity in places, so they are
            // painted on a separate picture and cut to the mouth outline before being merged.
            Picture inner = maskOf(int(S), int(S), [&](Painter& q) { q.fillPolygon(m, Paint(Color())); });
            Picture bits{int(S), int(S)};
            Painter b(bits);
            // The teeth start one pixel above the mouth's upper edge and the clip trims them, so
            // no dark line shows between teeth and lip.
            if (k != MouthKind::Open) b.fillRect({c.x - w, c.y - 7, 2 * w, 8}, Paint(rgb(0xFFFFFF)));
            b.fillEllipse({c.x + 2, c.y + 18}, {w * 0.62f, k == MouthKind::Tongue ? 11.f : 8.f}, Paint(rgb(0xFF6F8A)));
            clipTo(bits, inner);
            over(P, bits);
            if (k == MouthKind::Tongue) {
                // This part goes straight onto the face, after the clipped pieces, because it must
                // pass the lower lip: it ends at c.y + 31 while the mouth ends at c.y + 18.
                p.fillEllipse({c.x + 4, c.y + 20}, {w * 0.5f, 11}, Paint(rgb(0xFF6F8A)));
                p.line({c.x + 4, c.y + 14}, {c.x + 4, c.y + 26}, 2, Paint(rgb(0xD94A68)));
            }
            break;
        }
    }
}

// The blush keeps its colour and fades its alpha to 0 at radius 12, the half width of the ellipse,
// so the sides melt into whatever fur or skin lies beneath.
void cheeks(Picture& P, float alphaV = 0.45f, float y = 164, float dx = 34) {
    Painter p(P);
    for (int side : {-1, 1})
        p.fillEllipse({kHead.x + side * dx, y}, {12, 7}, Paint::radial({kHead.x + side * dx, y}, 12, alpha(rgb(0xFF6F7F), alphaV), alpha(rgb(0xFF6F7F), 0)));
}

// Call this before the head is painted: the neck starts at y = 160, well above a human chin at
// 194, and relies on the head to hide its upper part. Animals pass their fur as skin, which
// colours the neck to match.
void shoulders(Picture& P, Color shirt, Color skin, bool collar = true) {
    Painter p(P);
    // neck, then the shirt around it
    p.fillRoundRect({106, 160, 44, 60}, 14, Paint(darken(skin, 0.14f)));
    // The ellipse is centred below the picture, so just its upper part shows, from y = 208 down.
    // It covers the lower end of the neck, which stops at 220.
    p.fillEllipse({128, 292}, {112, 84}, Paint::linear({0, 210}, lighten(shirt, 0.15f), {0, 280}, darken(shirt, 0.12f)));
    if (collar) {
        p.fillPolygon({{104, 210}, {128, 232}, {152, 210}, {146, 206}, {128, 220}, {110, 206}}, Paint(lighten(shirt, 0.45f)));
    }
}

// ---- humans ---------------------------------------------------------------

enum class Hair { Short, Long, Curly, Puffs, Beard, Ponytail, Spiky, Hijab, Bald, Bob, Wavy, LongCurly, Bandana };

// Filled by position in kHumans, so the order of the members is part of that table: a new member
// belongs at the end, with a default. drawHuman() doesn't read bg or pattern; Avatar() passes them
// to finish().
struct Human {
    uint32_t bg, skin, hair, iris, shirt;
    Hair style;
    EyeKind eyeL = EyeKind::Open, eyeR = EyeKind::Open;
    MouthKind mouthKind = MouthKind::Grin;
    bool glasses = false, freckles = false, earrings = false, lashes = false, moustache = false;
    int pattern = 0;
    // For hair ties and earrings 0 means the built-in colour. Hijab and Bandana have no such
    // fallback and use the value as it is, so those styles need it set.
    uint32_t extra = 0;  // hijab, bandana or earring colour
};

// top is a mild adjustment: a fifth of its distance from 66 is added to the height. For Short,
// (58, 4, 96, 14), the vertical radius is 64 + 4 + 1.6 = 69.6 about y = 126, so the crown reaches
// y = 56.4, about 10 above the skull. The arc ends 8 degrees below the horizontal on both sides,
// covering the temples.
std::vector<Vec2> hairCap(float top, float spread, float fringeY, float fringeDip) {
    // the mass of hair over the crown, ending in a fringe across the forehead
    std::vector<Vec2> pts = ellipsePts({kHead.x, kHead.y - 4}, {kHeadR.x + spread, kHeadR.y + spread + (kHead.y - kHeadR.y - top) * 0.2f}, 262, 458, 40);
    // Copies, not references: the bezier() calls grow the vector, which may move its storage.
    Vec2 r = pts.back(), l = pts.front();
    // The fringe runs back from right to left. fringeDip pulls the right half down by its full
    // amount and lifts the left half by 0.3 of it, so a large value gives a side-swept fringe and
    // 0 a straighter one.
    bezier(pts, r, {r.x - 10, fringeY - 10}, {kHead.x + 30, fringeY + fringeDip}, {kHead.x, fringeY});
    bezier(pts, {kHead.x, fringeY}, {kHead.x - 30, fringeY - fringeDip * 0.3f}, {l.x + 10, fringeY - 14}, l);
    return pts;
}

void head(Picture& P, Color skin) {
    Painter p(P);
    // The ears come first so that the face ellipse covers their inner halves and leaves no seam.
    for (int side : {-1, 1}) {
        Vec2 e{kHead.x + side * (kHeadR.x + 2), 142};
        p.fillEllipse(e, {12, 17}, Paint(darken(skin, 0.08f)));
        p.fillEllipse(e + Vec2(side * 1.5f, 1), {6, 10}, Paint(darken(skin, 0.22f)));
    }
    shadeShape(P, [&](Painter& m) { m.fillEllipse(kHead, kHeadR, Paint(Color())); }, skinShade(skin, kHead, kHeadR));
}

// The highlight sits up and left of the nose's centre, in line with the light direction used by
// skinShade().
void nose(Picture& P, Color skin) {
    Painter p(P);
    p.fillEllipse({128, 156}, {8, 6}, Paint(darken(skin, 0.14f)));
    p.fillEllipse({126, 154}, {4, 2.5f}, Paint(lighten(skin, 0.3f)));
}

// Paints from back to front: rear hair, shoulders, head, front hair, then the features and
// accessories. Style appears in two switches because many styles need a part behind the head and
// one in front of it. F should start out transparent, since finish() outlines whatever has been
// painted.
void drawHuman(Picture& F, const Human& h) {
    const Color skin = rgb(h.skin), hair = rgb(h.hair), shirt = rgb(h.shirt);
    Painter p(F);
    // One light for the hair pieces, so that rear hair, cap and strands shade as a single mass.
    const Vec2 light{100, 70};
    // hair that falls behind the head
    switch (h.style) {
        case Hair::Long:
            fillShaded(F, roundRectPts({128, 160}, {76, 86}, 60, 0), hair, light, 200);
            break;
        case Hair::Bob:
            fillShaded(F, roundRectPts({128, 142}, {74, 64}, 44, 0), hair, light, 180);
            break;
        case Hair::LongCurly:
            // Sixteen curls at 20 degree steps cover 300 degrees. The filled block after them
            // hides their inner halves, so just a bumpy edge remains.
            for (int i = 0; i < 16; ++i) {
                float a = 200 + i * 20.f;
                ellipseShaded(F, polar({128, 150}, 70, a), {26, 26}, hair);
            }
            fillShaded(F, roundRectPts({128, 160}, {70, 70}, 50, 0), hair, light, 200);
            break;
        case Hair::Ponytail:
            ellipseShaded(F, {196, 96}, {24, 40}, hair);
            // Zero in extra selects the built-in tie colour.
            p.fillCircle({184, 78}, 9, Paint(rgb(h.extra ? h.extra : 0xFF5A8A)));
            break;
        case Hair::Puffs:
            ellipseShaded(F, {74, 70}, {34, 32}, hair);
            ellipseShaded(F, {182, 70}, {34, 32}, hair);
            break;
        case Hair::Hijab:
            // The shirt has to lie under the scarf, so this style paints its shoulders here and
            // the common call after the switch skips it. A second call there would cover the
            // draped cloth.
            shoulders(F, shirt, skin, false);
            fillShaded(F, ellipsePts({128, 138}, {82, 90}), rgb(h.extra), light, 220);
            p.fillPolygon({{60, 180}, {196, 180}, {230, 256}, {26, 256}}, Paint::linear({0, 180}, rgb(h.extra), {0, 256}, darken(rgb(h.extra), 0.2f)));
            break;
        default: break;
    }
    if (h.style != Hair::Hijab) shoulders(F, shirt, skin);
    head(F, skin);
    if (h.style == Hair::Hijab) {
        // the scarf frames the face
        Picture wrap{int(S), int(S)};
        {
            Painter w(wrap);
            // The scarf is painted a second time, now over the head, on its own picture, because
            // an opening for the face has to be cut out of it without touching the head below.
            w.fillPolygon(ellipsePts({128, 138}, {82, 90}), Paint::radial(light, 220, lighten(rgb(h.extra), 0.2f), darken(rgb(h.extra), 0.12f)));
        }
        // Starts as a full mask of the right size; its alpha is then replaced by the inverse of
        // the face mask.
        Picture hole = maskOf(int(S), int(S), [](Painter& m) {
            m.fillRect({0, 0, S, S}, Paint(Color()));
        });
        Picture face = maskOf(int(S), int(S), [](Painter& m) { m.fillEllipse({128, 140}, {52, 60}, Paint(Color())); });
        // Index 3 with a step of 4 visits the alpha bytes. A face pixel of 255 becomes 0 and opens
        // the scarf, an outside pixel of 0 becomes 255, and an edge value such as 100 becomes 155,
        // which keeps the cut smooth.
        for (size_t i = 3; i < hole.pixels.size(); i += 4) hole.pixels[i] = uint8_t(255 - face.pixels[i]);
        clipTo(wrap, hole);
        over(F, wrap);
        // The hem is one pixel larger than the opening, 53 by 61 against 52 by 60, so it covers
        // the cut edge. The arc of 250 to 470 degrees goes over the top and leaves a gap under the
        // chin.
        p.strokePolyline(ellipsePts({128, 140}, {53, 61}, 250, 470, 30), 4, Paint(lighten(rgb(h.extra), 0.35f)));
    }
    // hair on top
    switch (h.style) {
        case Hair::Short:
            fillShaded(F, hairCap(58, 4, 96, 14), hair, light, 160);
            break;
        case Hair::Long: {
            fillShaded(F, hairCap(56, 6, 98, 6), hair, light, 160);
            // strands framing the face
            for (int side : {-1, 1}) {
                // A strand starts 4 pixels beside the parting, swings out past the cheek to y =
                // 196, steps 12 outwards and returns to the crown at y = 66. Multiplying the
                // offsets by side mirrors it.
                std::vector<Vec2> s{{128.f + side * 4, 78}};
                bezier(s, s[0], {128.f + side * 50, 82}, {128.f + side * 66, 120}, {128.f + side * 62, 196});
                s.push_back({128.f + side * 74, 196});
                bezier(s, s.back(), {128.f + side * 76, 120}, {128.f + side * 60, 66}, {128.f + side * 4, 66});
                fillShaded(F, s, hair, light, 180);
            }
            break;
        }
        case Hair::Curly:
        case Hair::LongCurly:
            // Thirteen curls at 15 degree steps span 180 degrees. The cap is filled afterwards,
            // hiding their inner halves and joining them into one mass.
            for (int i = 0; i < 13; ++i) {
                float a = 265 + i * 15.f;
                ellipseShaded(F, polar({128, 126}, 62, a), {20, 20}, hair);
            }
            fillShaded(F, hairCap(60, 2, 94, 0), hair, light, 160);
            break;
        case Hair::Puffs:
        case Hair::Ponytail:
        case Hair::Wavy:
            // Ponytail gets a lower and far more slanted fringe, 100 with a dip of 20, to look
            // combed to one side; the other two use 96 with a dip of 6.
            fillShaded(F, hairCap(58, 3, h.style == Hair::Ponytail ? 100.f : 96.f, h.style == Hair::Ponytail ? 20.f : 6.f), hair, light, 160);
            if (h.style == Hair::Wavy)
                for (int i = 0; i < 5; ++i) ellipseShaded(F, {84.f + i * 22, 74.f - (i % 2) * 4}, {16, 14}, hair);
            if (h.style == Hair::Puffs) {
                // The ties go on after the cap, which would otherwise cover them where the puffs,
                // painted behind the head, meet it.
                p.fillRoundRect({70, 84, 20, 10}, 5, Paint(rgb(h.extra ? h.extra : 0xFFD23A)));
                p.fillRoundRect({166, 84, 20, 10}, 5, Paint(rgb(h.extra ? h.extra : 0xFFD23A)));
            }
            break;
        case Hair::Beard: {
            fillShaded(F, hairCap(62, 3, 92, 8), hair, light, 160);
            // The lower arc from 100 to 260 degrees runs round the jaw from right to left,
            // slightly outside the head so no skin shows at the edge. The curve then returns
            // across the face at about y = 150.
            std::vector<Vec2> b = ellipsePts({128, 138}, {kHeadR.x + 2, kHeadR.y + 6}, 100, 260, 30);
            bezier(b, b.back(), {100, 150}, {156, 150}, b.front());
            fillShaded(F, b, hair, {110, 170}, 110);
            // A skin-toned patch keeps the mouth readable: without a moustache mouth() is placed
            // at this same y of 174, and a dark stroke would be lost in dark hair.
            p.fillEllipse({128, 174}, {16, 9}, Paint(darken(skin, 0.05f)));
            break;
        }
        case Hair::Spiky: {
            std::vector<Vec2> s;
            const int n = 9;
            // Roots at radius 66 alternate with tips half a step further on: the step is 192 / 9 =
            // 21.3 degrees and the half step 10.7. Tips switch between radius 92 and 84 for an
            // uneven look. There are ten roots and nine tips, so the outline ends on a root and
            // the fringe can start from there.
            for (int i = 0; i <= n; ++i) {
                float a = 264 + 192.f * i / n;
                s.push_back(polar({128, 128}, 66, a));
                if (i < n) s.push_back(polar({128, 120}, 92 - 8 * (i % 2), a + 96.f / n));
            }
            bezier(s, s.back(), {160, 88}, {150, 100}, {128, 96});
            bezier(s, {128, 96}, {100, 100}, {90, 90}, s.front());
            fillShaded(F, s, hair, light, 170);
            break;
        }
        case Hair::Bald:
            // What hair is left sits at the temples, and a pale gloss on the crown makes the bare
            // head look smooth.
            for (int side : {-1, 1}) ellipseShaded(F, {128.f + side * 54, 116}, {14, 24}, hair);
            p.fillEllipse({110, 88}, {18, 8}, Paint(Color(255, 255, 255, 70)));
            break;
        case Hair::Bob: {
            fillShaded(F, hairCap(58, 6, 104, 0), hair, light, 160);
            // A translucent band just above the straight fringe at y = 104 gives the cut edge some
            // weight.
            p.fillRect({76, 100, 104, 4}, Paint(alpha(darken(hair, 0.2f), 0.5f)));
            break;
        }
        case Hair::Bandana: {
            // The cloth takes the place of a hair cap, so no hair is drawn with this style, and
            // the brows get a fixed brown. The hair colour still matters for a moustache.
            std::vector<Vec2> b = ellipsePts({128, 128}, {64, 70}, 266, 454, 36);
            bezier(b, b.back(), {170, 96}, {86, 96}, b.front());
            fillShaded(F, b, rgb(h.extra), light, 160);
            for (int i = 0; i < 6; ++i) p.fillCircle({92.f + i * 14, 78.f + (i % 2) * 6}, 3.5f, Paint(Color(255, 255, 255, 220)));
            // Two tails of the knot at the right temple, in two shades so that they read as
            // separate pieces of cloth.
            p.fillPolygon({{182, 92}, {214, 80}, {206, 104}}, Paint(darken(rgb(h.extra), 0.1f)));
            p.fillPolygon({{182, 98}, {210, 118}, {190, 124}}, Paint(darken(rgb(h.extra), 0.2f)));
            break;
        }
        default: break;
    }
    // face
    brows(F, h.style == Hair::Hijab || h.style == Hair::Bandana ? rgb(0x3A2A20) : hair);
    eyes(F, rgb(h.iris), h.eyeL, h.eyeR, 12, h.lashes);
    nose(F, skin);
    cheeks(F);
    if (h.freckles)
        for (int side : {-1, 1})
            for (int i = 0; i < 4; ++i)
                p.fillCircle({128.f + side * (26 + (i % 2) * 8 + i * 2), 152.f + (i / 2) * 6 + (i % 2) * 2}, 2,
                             Paint(alpha(darken(skin, 0.4f), 0.6f)));
    // Four curves form a closed outline with tips 30 to either side of the middle. The mouth below
    // then moves from y = 174 to 180 to stay clear of it.
    if (h.moustache) {
        std::vector<Vec2> m{{128, 162}};
        bezier(m, {128, 162}, {140, 158}, {152, 160}, {158, 170});
        bezier(m, {158, 170}, {146, 166}, {136, 168}, {128, 166});
        bezier(m, {128, 166}, {120, 168}, {110, 166}, {98, 170});
        bezier(m, {98, 170}, {104, 160}, {116, 158}, {128, 162});
        p.fillPolygon(m, Paint(rgb(h.hair)));
    }
    mouth(F, h.mouthKind, {128, h.moustache ? 180.f : 174.f}, 18);
    if (h.glasses) {
        // The lenses are centred at 128 - 24 and 128 + 24 and y = 136, around the default eyes.
        // They span x = 85 to 123 and 133 to 171, which is why the bridge runs from 124 to 132 and
        // the arms start at 85 and 171.
        for (int side : {-1, 1}) {
            p.fillRoundRect({128.f + side * 24 - 19, 120, 38, 32}, 12, Paint(Color(200, 230, 255, 50)));
            p.strokeRoundRect({128.f + side * 24 - 19, 120, 38, 32}, 12, 5, Paint(rgb(0x26233A)));
        }
        p.line({124, 134}, {132, 134}, 4, Paint(rgb(0x26233A)));
        p.line({85, 130}, {72, 126}, 4, Paint(rgb(0x26233A)));
        p.line({171, 130}, {184, 126}, 4, Paint(rgb(0x26233A)));
    }
    if (h.earrings)
        for (int side : {-1, 1}) {
            // Just below the ear, whose ellipse ends at y = 159, so the bead hangs from the lobe.
            Vec2 e{128.f + side * 62, 162};
            p.fillCircle(e, 5, Paint::radial(e - Vec2(1.5f, 1.5f), 6, rgb(0xFFF6C0), rgb(h.extra ? h.extra : 0xFFC21A)));
        }
}

// The row number is the avatar id, so reordering rows changes the portrait an id shows. Omitted
// trailing values take the defaults in Human. The last ones are glasses, freckles, earrings,
// lashes, moustache, pattern, extra: row 3 ends in false, false, true, true, false, 1 and a
// colour, meaning earrings and lashes on rays, with that colour for both earrings and hair ties.
const Human kHumans[12] = {
    {0x4FA8FF, 0xF6C9A4, 0x6B3E1E, 0x4A7BD0, 0xFF6B4A, Hair::Short},
    {0xFF8FC0, 0xFCD9BE, 0xF5CF5C, 0x3FA0E0, 0x8A5CE6, Hair::Long, EyeKind::Open, EyeKind::Open, MouthKind::Grin, false, false, true, true},
    {0xFFA53A, 0x8A5632, 0x1E1410, 0x4A2A18, 0x2DB36A, Hair::Curly, EyeKind::Happy, EyeKind::Happy, MouthKind::Grin},
    {0xA57BFF, 0x6E4226, 0x1A1210, 0x3A2214, 0xFFC21A, Hair::Puffs, EyeKind::Open, EyeKind::Open, MouthKind::Grin, false, false, true, true, false, 1, 0xFF4F8B},
    {0x54D08A, 0xD9A27A, 0x4A2E1E, 0x5A3A22, 0x2D6CD8, Hair::Beard, EyeKind::Open, EyeKind::Open, MouthKind::Smile},
    {0x3FD0C8, 0xFBD6BC, 0xD9552A, 0x3B9A4A, 0xFFD23A, Hair::Ponytail, EyeKind::Open, EyeKind::Wink, MouthKind::Tongue, false, true, false, true},
    {0xFFD84A, 0xF7D2AE, 0x1C1C28, 0x3A2A20, 0xE8403A, Hair::Spiky, EyeKind::Open, EyeKind::Open, MouthKind::Grin, false, false, false, false, false, 1},
    {0x9FD8FF, 0xC98E68, 0x2A1A10, 0x4A2E1A, 0x7C4FD6, Hair::Hijab, EyeKind::Open, EyeKind::Open, MouthKind::Smile, false, false, false, true, false, 0, 0x1FA59A},
    {0xB8C6E0, 0xF4C7A6, 0xD8D8E0, 0x5A82B0, 0x8A4A2A, Hair::Bald, EyeKind::Happy, EyeKind::Happy, MouthKind::Smile, true, false, false, false, true},
    {0xFF6A6A, 0xF1C09A, 0x14141E, 0x2A1E18, 0x2F8AF0, Hair::Bob, EyeKind::Open, EyeKind::Open, MouthKind::Small, false, false, true, true, false, 1, 0x30D0FF},
    {0x7ED957, 0xA8714A, 0x2A1810, 0x3A2416, 0xF07A1A, Hair::Wavy, EyeKind::Open, EyeKind::Open, MouthKind::Grin, true},
    {0xFF9E6A, 0x8E5A3A, 0x4A2618, 0x5A3420, 0x1FB0C8, Hair::LongCurly, EyeKind::Happy, EyeKind::Happy, MouthKind::Grin, false, false, true, true, false, 1, 0xFFD23A},
};

// ---- animals --------------------------------------------------------------

void animalEyes(Picture& F, Color iris, float y = 130, float dx = 26, float s = 13) { eyes(F, iris, EyeKind::Big, EyeKind::Big, s, false, y, dx); }

void cat(Picture& F) {
    const Color fur = rgb(0xFF9D3A), inner = rgb(0xFFB8C8);
    Painter p(F);
    shoulders(F, rgb(0x3FA0E0), fur, false);
    for (int side : {-1, 1}) {
        // The ears go on before the head, whose ellipse then hides their lower corners. The pink
        // inside reuses the outer triangle at 0.62 of its size, so a change to the ear carries
        // over to both.
        std::vector<Vec2> ear{{128.f + side * 58, 108}, {128.f + side * 62, 46}, {128.f + side * 18, 76}};
        fillShaded(F, ear, fur, {100, 50}, 120);
        p.fillPolygon(moved(ear, {0, 6}, 0.62f, {128.f + side * 50, 80}), Paint(inner));
    }
    shadeShape(F, [](Painter& m) { m.fillEllipse({128, 136}, {70, 60}, Paint(Color())); }, skinShade(fur, {128, 136}, {70, 60}));
    // stripes on the forehead
    for (int i = -1; i <= 1; ++i)
        p.fillPolygon({{128.f + i * 16 - 5, 78}, {128.f + i * 16 + 5, 78}, {128.f + i * 12, 100}}, Paint(darken(fur, 0.25f)));
    // Two overlapping pads make the muzzle; nose and mouth lines are painted over the place where
    // they meet.
    p.fillEllipse({112, 168}, {20, 15}, Paint(rgb(0xFFF4E8)));
    p.fillEllipse({144, 168}, {20, 15}, Paint(rgb(0xFFF4E8)));
    animalEyes(F, rgb(0x5BC85A));
    p.fillPolygon({{120, 156}, {136, 156}, {128, 165}}, Paint(rgb(0xFF6F8A)));
    p.strokePolyline({{128, 165}, {128, 170}, {120, 176}}, 3.5f, Paint(kInk), false, true);
    p.strokePolyline({{128, 170}, {136, 176}}, 3.5f, Paint(kInk), false, true);
    for (int side : {-1, 1})
        for (int i = 0; i < 3; ++i)
            p.line({128.f + side * 30, 166.f + i * 6}, {128.f + side * 70, 158.f + i * 10}, 2.5f, Paint(alpha(kInk, 0.7f)), true);
    cheeks(F, 0.4f, 156, 42);
}

void dog(Picture& F) {
    const Color fur = rgb(0xC8874E), patch = rgb(0xFFF3E2), ear = rgb(0x7A4A2A);
    Painter p(F);
    shoulders(F, rgb(0xE8403A), fur, false);
    // The collar begins at y = 200, just under the head, which ends at 198, so it stays visible.
    p.fillRoundRect({98, 200, 60, 12}, 6, Paint(rgb(0x2D7CF0)));
    p.fillCircle({128, 214}, 8, Paint(rgb(0xFFD23A)));
    shadeShape(F, [](Painter& m) { m.fillEllipse({128, 132}, {64, 66}, Paint(Color())); }, skinShade(fur, {128, 132}, {64, 66}));
    p.fillEllipse({150, 112}, {22, 24}, Paint(patch));
    p.fillEllipse({128, 170}, {34, 26}, Paint(patch));
    for (int side : {-1, 1}) {
        // Unlike the cat's, these ears are painted after the head, because they hang down over its
        // sides.
        std::vector<Vec2> e{{128.f + side * 44, 82}};
        bezier(e, e[0], {128.f + side * 80, 74}, {128.f + side * 88, 140}, {128.f + side * 74, 168});
        bezier(e, e.back(), {128.f + side * 62, 170}, {128.f + side * 56, 120}, {128.f + side * 50, 100});
        fillShaded(F, e, ear, {100, 80}, 140);
    }
    animalEyes(F, rgb(0x6A3A1A), 128, 26, 12);
    p.fillEllipse({128, 156}, {13, 9}, Paint::radial({124, 153}, 12, rgb(0x5A5060), rgb(0x1A1420)));
    p.strokePolyline({{128, 165}, {128, 172}}, 3.5f, Paint(kInk), false, true);
    mouth(F, MouthKind::Tongue, {128, 178}, 16);
}

void panda(Picture& F) {
    const Color white = rgb(0xFAFAFF), black = rgb(0x2A2836);
    Painter p(F);
    shoulders(F, rgb(0x3FB86A), white, false);
    ellipseShaded(F, {76, 78}, {22, 22}, black);
    ellipseShaded(F, {180, 78}, {22, 22}, black);
    shadeShape(F, [](Painter& m) { m.fillEllipse({128, 134}, {68, 62}, Paint(Color())); }, skinShade(white, {128, 134}, {68, 62}));
    for (int side : {-1, 1}) {
        // The patch is built upright and then turned point by point about its own centre. The sign
        // of side mirrors the turn, so the two patches slant opposite ways.
        std::vector<Vec2> patch = ellipsePts({128.f + side * 26, 134}, {18, 24});
        for (auto& q : patch) q = rotate(q, {128.f + side * 26, 134}, side * -30.f);
        p.fillPolygon(patch, Paint(black));
    }
    // Calls eyes() directly with size 9, smaller than the other animals have, so a dark margin of
    // the 18 by 24 patch stays visible round the white.
    eyes(F, rgb(0x3A2A20), EyeKind::Big, EyeKind::Big, 9, false, 130, 26);
    p.fillEllipse({128, 158}, {11, 8}, Paint(black));
    mouth(F, MouthKind::Smile, {128, 178}, 14);
    cheeks(F, 0.5f, 164, 44);
}

void fox(Picture& F) {
    const Color fur = rgb(0xFF7A2A), white = rgb(0xFFF6EC), dark = rgb(0x3A2430);
    Painter p(F);
    shoulders(F, rgb(0x2F6BD8), fur, false);
    for (int side : {-1, 1}) {
        std::vector<Vec2> ear{{128.f + side * 60, 110}, {128.f + side * 70, 34}, {128.f + side * 16, 84}};
        fillShaded(F, ear, fur, {100, 50}, 120);
        p.fillPolygon(moved(ear, {0, 4}, 0.6f, {128.f + side * 52, 82}), Paint(dark));
    }
    // Four curves form a face that is widest at the cheeks, y = 150, and narrows to the chin. It
    // isn't an ellipse, so skinShade() gets a centre and radii that roughly fit it.
    std::vector<Vec2> h{{128, 78}};
    bezier(h, {128, 78}, {170, 78}, {196, 110}, {200, 150});
    bezier(h, {200, 150}, {180, 176}, {150, 196}, {128, 200});
    bezier(h, {128, 200}, {106, 196}, {76, 176}, {56, 150});
    bezier(h, {56, 150}, {60, 110}, {86, 78}, {128, 78});
    shadeShape(F, [&](Painter& m) { m.fillPolygon(h, Paint(Color())); }, skinShade(fur, {128, 132}, {70, 64}));
    // The white cheeks share the chin point (128, 200) with the face and stop 2 pixels short of
    // its widest points. They peak at mid-face, so the eyes lie on the border between orange and
    // white.
    std::vector<Vec2> w{{128, 132}};
    bezier(w, {128, 132}, {150, 140}, {180, 140}, {198, 152});
    bezier(w, {198, 152}, {178, 180}, {150, 198}, {128, 200});
    bezier(w, {128, 200}, {106, 198}, {78, 180}, {58, 152});
    bezier(w, {58, 152}, {76, 140}, {106, 140}, {128, 132});
    p.fillPolygon(w, Paint(white));
    animalEyes(F, rgb(0xC8781A), 128, 27, 12);
    p.fillEllipse({128, 166}, {10, 7}, Paint(dark));
    mouth(F, MouthKind::Smile, {128, 186}, 12);
}

// ---- the computer players' cast -------------------------------------------

struct Robot {
    uint32_t bg, body, visor, glow;
    // A value without its own rectangle in robot() falls back to the rounded box.
    int shape;    // 0 rounded box, 1 dome, 2 tv set, 3 wide
    // Other values draw no eyes, just the row of mouth lights.
    int eyesKind; // 0 two round lights, 1 visor bar, 2 single eye, 3 pixel eyes
    bool antenna;
};

// Chest, neck, antenna and ear bolts are painted first and the head over them, so the bolts' inner
// edges disappear behind it.
void robot(Picture& F, const Robot& r) {
    const Color body = rgb(r.body), glowC = rgb(r.glow);
    Painter p(F);
    // shoulders: a metal chest plate
    p.fillRoundRect({62, 206, 132, 80}, 30, Paint::linear({0, 206}, lighten(body, 0.1f), {0, 260}, darken(body, 0.25f)));
    p.fillRoundRect({108, 184, 40, 30}, 6, Paint(darken(body, 0.35f)));
    p.fillCircle({128, 236}, 9, Paint::radial({128, 236}, 10, lighten(glowC, 0.6f), glowC));
    if (r.antenna) {
        p.line({128, 70}, {128, 36}, 5, Paint(darken(body, 0.3f)));
        p.fillCircle({128, 32}, 9, Paint::radial({125, 29}, 10, lighten(glowC, 0.7f), glowC));
    }
    // ear bolts
    for (int side : {-1, 1}) {
        p.fillRoundRect({128.f + side * 76 - 12, 112, 24, 44}, 9, Paint::linear({0, 112}, lighten(body, 0.1f), {0, 156}, darken(body, 0.3f)));
        p.fillCircle({128.f + side * 76, 134}, 6, Paint(darken(body, 0.4f)));
    }
    // The four head rectangles differ in size but share the middle x = 128. Keep that when adding
    // one, since eyes, mouth and bolts are placed from 128.
    Rect headR{62, 68, 132, 122};
    float radius = 30;
    if (r.shape == 1) headR = {60, 56, 136, 136}, radius = 62;
    if (r.shape == 2) headR = {56, 70, 144, 116}, radius = 20;
    if (r.shape == 3) headR = {50, 80, 156, 104}, radius = 40;
    shadeShape(F, [&](Painter& m) { m.fillRoundRect(headR, radius, Paint(Color())); }, [&](float x, float y) {
        // Position inside the head, 0 to 1 on both axes, is mixed into a diagonal. The brightest
        // stop at 0.3 becomes a slanted band of sheen across the upper left, which makes the plain
        // box look like metal.
        float u = (x - headR.x) / headR.w, v = (y - headR.y) / headR.h;
        Color c = ramp({{0, lighten(body, 0.1f)}, {0.3f, lighten(body, 0.45f)}, {0.55f, body}, {1, darken(body, 0.3f)}}, u * 0.5f + v * 0.6f);
        return c;
    });
    // rivets
    for (Vec2 q : {Vec2{headR.x + 14, headR.y + 14}, Vec2{headR.x + headR.w - 14, headR.y + 14}})
        p.fillCircle(q, 4, Paint(darken(body, 0.3f)));
    // face plate
    const Rect face{headR.x + 18, headR.y + 26, headR.w - 36, headR.h - 48};
    p.fillRoundRect(face, std::min(radius, 24.f), Paint::linear({0, face.y}, rgb(r.visor), {0, face.y + face.h}, darken(rgb(r.visor), 0.4f)));
    Picture lights{int(S), int(S)};
    {
        // The lights go on their own picture so that the glow spreads from them alone and not from
        // the metal around them.
        Painter l(lights);
        const float ey = face.y + face.h * 0.42f;
        switch (r.eyesKind) {
            case 0:
                for (int side : {-1, 1}) l.fillCircle({128.f + side * 24, ey}, 12, Paint::radial({128.f + side * 24, ey}, 12, lighten(glowC, 0.8f), glowC));
                break;
            case 1:
                l.fillRoundRect({face.x + 12, ey - 9, face.w - 24, 18}, 9, Paint::linear({face.x, 0}, glowC, {face.x + face.w, 0}, lighten(glowC, 0.6f)));
                break;
            case 2:
                l.fillCircle({128, ey}, 20, Paint::radial({128, ey}, 20, lighten(glowC, 0.9f), glowC));
                // A dark pupil in the visor's colour keeps the single light from looking like a
                // plain lamp.
                l.fillCircle({128, ey}, 8, Paint(darken(rgb(r.visor), 0.3f)));
                break;
            case 3:
                // A 3 by 3 grid of 7-pixel cells at a pitch of 8 leaves one-pixel gaps. The top
                // row keeps just its middle cell, so seven cells are lit, in the shape of a block
                // with a bump.
                for (int side : {-1, 1})
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i)
                            if (!(j == 0 && i != 1))
                                l.fillRect({128.f + side * 24 - 12 + i * 8, ey - 12 + j * 8, 7, 7}, Paint(glowC));
                break;
        }
        // a smile of lights
        const float my = face.y + face.h * 0.8f;
        // The height follows the square of i: the middle dot is 2 below my, its neighbours 1.2
        // below and the outer dots 1.2 above, so the row curves up at the ends.
        for (int i = -2; i <= 2; ++i) l.fillCircle({128.f + i * 11, my - (2 - std::abs(i)) * 2.5f * 0 + (i * i) * -0.8f + 2}, 3.5f, Paint(lighten(glowC, 0.3f)));
    }
    glow(lights, 10, glowC, 0.8f);
    over(F, lights);
    p.fillEllipse({face.x + face.w * 0.3f, face.y + 8}, {face.w * 0.25f, 5}, Paint(Color(255, 255, 255, 60)));
    if (r.shape == 2) {  // tv antennae
        // These rods start at y = 72, two pixels inside the head's top edge at 70, and are painted
        // after the head, so they appear fixed to its front.
        p.line({100, 72}, {84, 40}, 4, Paint(darken(body, 0.35f)));
        p.line({156, 72}, {172, 40}, 4, Paint(darken(body, 0.35f)));
        p.fillCircle({84, 40}, 6, Paint(glowC));
        p.fillCircle({172, 40}, 6, Paint(glowC));
    }
}

// BotAvatar() uses the rows for ids 0 to 4. A sixth row would need its limit of 5 raised, and
// would move the characters that follow.
const Robot kRobots[5] = {
    {0x2D7CF0, 0xC9D6E8, 0x1A2340, 0x38E8FF, 0, 0, true},
    {0xE8403A, 0xE8E2DA, 0x2A1A24, 0xFF5A5A, 1, 1, false},
    {0xFF9A1A, 0xFFD46A, 0x2A2030, 0x7CFF6A, 3, 3, true},
    {0x23B35A, 0x9AA6B8, 0x101820, 0xFFE14A, 0, 2, false},
    {0x8A5CE6, 0xB8A4F0, 0x1E1838, 0xFF6AD8, 2, 0, false},
};

void ninja(Picture& F) {
    const Color cloth = rgb(0x2A2F45), skin = rgb(0xF2C9A2), band = rgb(0xE8403A);
    Painter p(F);
    // The same outline as in shoulders(), painted directly because shoulders() would add a bare
    // neck between hood and suit.
    p.fillEllipse({128, 292}, {112, 84}, Paint(darken(cloth, 0.1f)));
    shadeShape(F, [](Painter& m) { m.fillEllipse({128, 132}, {66, 72}, Paint(Color())); }, skinShade(cloth, {128, 132}, {66, 72}));
    // The whole head is shaded as cloth and the skin is a strip over it from y = 112 to 156, so
    // brows and eyes have to fit in that height.
    p.fillRoundRect({72, 112, 112, 44}, 22, Paint(skin));
    p.fillRoundRect({66, 88, 124, 18}, 8, Paint::linear({0, 88}, lighten(band, 0.2f), {0, 106}, darken(band, 0.2f)));
    p.fillPolygon({{186, 92}, {224, 78}, {214, 100}}, Paint(band));
    p.fillPolygon({{186, 100}, {220, 118}, {200, 124}}, Paint(darken(band, 0.15f)));
    p.fillCircle({128, 97}, 7, Paint(rgb(0xFFD23A)));
    brows(F, rgb(0x1A1A22), 118, 3, 26);
    eyes(F, rgb(0x3A6AD0), EyeKind::Open, EyeKind::Open, 11, false, 136, 26);
}

void astronaut(Picture& F) {
    Painter p(F);
    p.fillEllipse({128, 292}, {112, 84}, Paint(rgb(0xE8ECF4)));
    p.fillRoundRect({100, 218, 56, 26}, 6, Paint(rgb(0x5A6A8A)));
    p.fillCircle({114, 231}, 5, Paint(rgb(0xFF5A5A)));
    p.fillCircle({130, 231}, 5, Paint(rgb(0x4AE08A)));
    p.fillCircle({146, 231}, 5, Paint(rgb(0x38C8FF)));
    shadeShape(F, [](Painter& m) { m.fillCircle({128, 128}, 80, Paint(Color())); }, skinShade(rgb(0xF4F6FA), {128, 128}, {80, 80}));
    // A frame 6 pixels wider than the glass on every side, painted first so that a rim remains.
    p.fillRoundRect({66, 84, 124, 92}, 44, Paint(rgb(0xB8C0D0)));
    p.fillRoundRect({72, 90, 112, 80}, 40, Paint::linear({0, 90}, rgb(0x2A3A7A), {0, 170}, rgb(0x0C1030)));
    // a face behind the visor
    p.fillEllipse({128, 140}, {36, 30}, Paint(alpha(rgb(0xF2C9A2), 0.55f)));
    // The face is small: the eyes are 16 from the middle instead of 23, and the skin is
    // translucent so the dark glass shows through. The reflections have to come after it, or the
    // face would seem to be in front of the visor.
    eyes(F, rgb(0x3A2A20), EyeKind::Happy, EyeKind::Happy, 9, false, 134, 16);
    mouth(F, MouthKind::Smile, {128, 160}, 12);
    // reflections
    p.fillPolygon({{86, 120}, {110, 96}, {124, 96}, {92, 132}}, Paint(Color(255, 255, 255, 110)));
    p.fillEllipse({166, 150}, {6, 12}, Paint(Color(255, 255, 255, 70)));
    p.fillCircle({60, 128}, 10, Paint(rgb(0xC8CEDA)));
    p.fillCircle({196, 128}, 10, Paint(rgb(0xC8CEDA)));
    p.fillCircle({196, 128}, 5, Paint(rgb(0xFF5A5A)));
}

void alien(Picture& F) {
    const Color skin = rgb(0x7CE07A);
    Painter p(F);
    shoulders(F, rgb(0x8A5CE6), skin, false);
    for (int side : {-1, 1}) {
        p.line({128.f + side * 24, 76}, {128.f + side * 40, 36}, 5, Paint(darken(skin, 0.2f)), true);
        p.fillCircle({128.f + side * 40, 34}, 10, Paint::radial({128.f + side * 40 - 3, 31}, 11, rgb(0xFFF7A0), rgb(0xFFC21A)));
    }
    std::vector<Vec2> h{{128, 64}};
    bezier(h, {128, 64}, {186, 64}, {204, 110}, {190, 150});
    bezier(h, {190, 150}, {178, 186}, {150, 204}, {128, 204});
    bezier(h, {128, 204}, {106, 204}, {78, 186}, {66, 150});
    bezier(h, {66, 150}, {52, 110}, {70, 64}, {128, 64});
    shadeShape(F, [&](Painter& m) { m.fillPolygon(h, Paint(Color())); }, skinShade(skin, {128, 128}, {68, 70}));
    for (int side : {-1, 1}) {
        // Large dark eyes without a white or iris, so eyes() isn't used. The tilt is mirrored by
        // side, but both glints lie on the same sides of their eyes, as one light would cause.
        std::vector<Vec2> e = ellipsePts({128.f + side * 30, 136}, {18, 26});
        for (auto& q : e) q = rotate(q, {128.f + side * 30, 136}, side * -28.f);
        p.fillPolygon(e, Paint::radial({128.f + side * 30, 128}, 28, rgb(0x3A2A5A), rgb(0x0E0A1A)));
        p.fillEllipse({128.f + side * 30 - 6, 126}, {6, 8}, Paint(Color(255, 255, 255, 230)));
        p.fillCircle({128.f + side * 30 + 5, 144}, 3, Paint(Color(255, 255, 255, 180)));
    }
    mouth(F, MouthKind::Smile, {128, 184}, 14);
    cheeks(F, 0.35f, 170, 42);
}

void knightHelmet(Picture& F) {
    const Color steel = rgb(0xC8D0DC);
    Painter p(F);
    p.fillEllipse({128, 292}, {112, 84}, Paint::linear({0, 210}, rgb(0xD4DAE4), {0, 280}, rgb(0x8A94A6)));
    // plume
    std::vector<Vec2> pl{{128, 70}};
    bezier(pl, {128, 70}, {130, 30}, {170, 16}, {200, 30});
    bezier(pl, {200, 30}, {176, 34}, {160, 50}, {150, 76});
    fillShaded(F, pl, rgb(0xE8403A), {150, 30}, 80);
    shadeShape(F, [](Painter& m) { m.fillRoundRect({68, 64, 120, 146}, 56, Paint(Color())); }, [&](float x, float y) {
        // The colour depends on x alone, which makes the helmet look like an upright cylinder.
        // White falls at 0.3 of the width, x = 104, and the right edge is darkest.
        float u = (x - 68) / 120;
        return ramp({{0, darken(steel, 0.25f)}, {0.3f, rgb(0xFFFFFF)}, {0.5f, steel}, {1, darken(steel, 0.4f)}}, u);
    });
    p.fillRect({124, 66, 8, 142}, Paint(Color(255, 255, 255, 90)));
    // the visor slit and breathing holes
    p.fillRoundRect({80, 122, 96, 16}, 8, Paint(rgb(0x141828)));
    p.fillRoundRect({84, 124, 36, 6}, 3, Paint(alpha(rgb(0x38E8FF), 0.8f)));
    p.fillRoundRect({136, 124, 36, 6}, 3, Paint(alpha(rgb(0x38E8FF), 0.8f)));
    for (int j = 0; j < 3; ++j)
        for (int side : {-1, 1}) p.fillCircle({128.f + side * (14 + j * 10), 168.f + j * 5}, 3, Paint(rgb(0x3A4256)));
    p.fillRoundRect({68, 100, 120, 8}, 4, Paint(rgb(0xFFC21A)));
}

// Starts from a complete human and adds the costume on top. The background is 0 because
// drawHuman() doesn't use it; BotAvatar() supplies the real one.
void superhero(Picture& F) {
    Human h{0, 0xF6CDA8, 0x2A1A12, 0x3A6AD0, 0x2D7CF0, Hair::Short};
    h.mouthKind = MouthKind::Grin;
    drawHuman(F, h);
    Painter p(F);
    // cape collar and an emblem
    p.fillPolygon({{70, 214}, {100, 200}, {110, 236}}, Paint(rgb(0xE8403A)));
    p.fillPolygon({{186, 214}, {156, 200}, {146, 236}}, Paint(rgb(0xE8403A)));
    p.fillStar({128, 240}, 16, 7, 5, 0, Paint(rgb(0xFFD23A)));
    // domino mask over the eyes
    std::vector<Vec2> m{{70, 130}};
    bezier(m, {70, 130}, {80, 112}, {110, 112}, {128, 124});
    bezier(m, {128, 124}, {146, 112}, {176, 112}, {186, 130});
    bezier(m, {186, 130}, {182, 152}, {150, 156}, {128, 142});
    bezier(m, {128, 142}, {106, 156}, {74, 152}, {70, 130});
    Picture mask{int(S), int(S)};
    Painter(mask).fillPolygon(m, Paint::linear({0, 112}, rgb(0xFF4A4A), {0, 156}, rgb(0xB81E2A)));
    Picture holes = maskOf(int(S), int(S), [](Painter& q) {
        // The holes are centred on the default eye positions, 128 - 23 and 128 + 23 at y = 136. At
        // 11 by 12 they are slightly smaller than the eye white of 12 by 13.4, so no skin shows
        // between eye and mask.
        q.fillEllipse({105, 136}, {11, 12}, Paint(Color()));
        q.fillEllipse({151, 136}, {11, 12}, Paint(Color()));
    });
    // Multiplies the two coverages instead of replacing one, since the mask already has its own
    // edge and empty surroundings. Alpha 255 under a full hole gives 0, and 200 under a hole of 51
    // gives 200 * 204 / 255 = 160.
    for (size_t i = 3; i < mask.pixels.size(); i += 4) mask.pixels[i] = uint8_t(mask.pixels[i] * (255 - holes.pixels[i]) / 255);
    over(F, mask);
}

void pirate(Picture& F) {
    Human h{0, 0xE2AE84, 0x2A1A12, 0x4A3020, 0xF2F2F2, Hair::Bandana};
    h.extra = 0xD8283A;
    h.mouthKind = MouthKind::Grin;
    h.moustache = true;
    drawHuman(F, h);
    Painter p(F);
    // The stripes aren't clipped to the shirt, so they have to be narrower than it: at y = 226 the
    // shirt is about 69 to either side of the middle, the stripes 58.
    for (int i = 0; i < 4; ++i) p.fillRect({70, 226.f + i * 12, 116, 5}, Paint(rgb(0x2D5CD8)));
    p.line({78, 112}, {176, 150}, 4, Paint(rgb(0x1A1A22)));
    // At 16 by 14 about (151, 136) the patch covers the whole right eye that drawHuman() painted.
    p.fillEllipse({151, 136}, {16, 14}, Paint(rgb(0x1A1A22)));
    // A single ring at the left ear, painted here because Human's earrings flag would add one on
    // both sides.
    p.fillCircle({62, 162}, 6, Paint::radial({60, 160}, 7, rgb(0xFFF6C0), rgb(0xFFC21A)));
}

void owl(Picture& F) {
    const Color feather = rgb(0x9A6A4A), belly = rgb(0xF4DDB8);
    Painter p(F);
    for (int side : {-1, 1})
        fillShaded(F, {{128.f + side * 40, 80}, {128.f + side * 70, 44}, {128.f + side * 70, 96}}, darken(feather, 0.1f), {100, 40}, 120);
    shadeShape(F, [](Painter& m) { m.fillEllipse({128, 160}, {80, 104}, Paint(Color())); }, skinShade(feather, {128, 150}, {80, 100}));
    p.fillEllipse({128, 212}, {46, 50}, Paint(belly));
    // Odd rows move right by 9, half the spacing of 18, so the feather marks interlock like roof
    // tiles.
    for (int j = 0; j < 3; ++j)
        for (int i = -1; i <= 1; ++i)
            p.strokePolyline(ellipsePts({128.f + i * 18 + (j % 2) * 9, 196.f + j * 16}, {7, 5}, 100, 260, 8), 2.5f, Paint(darken(belly, 0.25f)));
    for (int side : {-1, 1}) p.fillCircle({128.f + side * 30, 130}, 28, Paint(rgb(0xFFF4E0)));
    // Size 19 with the Big factor gives a height of 23.75, which fits inside the pale discs of
    // radius 28 and leaves a ring of them visible.
    eyes(F, rgb(0xFFB020), EyeKind::Big, EyeKind::Big, 19, false, 130, 30);
    p.fillPolygon({{118, 152}, {138, 152}, {128, 172}}, Paint::linear({0, 152}, rgb(0xFFC23A), {0, 172}, rgb(0xE08A10)));
}

void penguin(Picture& F) {
    const Color black = rgb(0x232838), white = rgb(0xFFFFFF);
    Painter p(F);
    shadeShape(F, [](Painter& m) { m.fillEllipse({128, 150}, {82, 100}, Paint(Color())); }, skinShade(black, {128, 150}, {82, 100}));
    std::vector<Vec2> face{{128, 100}};
    bezier(face, {128, 100}, {150, 82}, {186, 96}, {184, 134});
    bezier(face, {184, 134}, {184, 180}, {160, 206}, {128, 210});
    bezier(face, {128, 210}, {96, 206}, {72, 180}, {72, 134});
    bezier(face, {72, 134}, {70, 96}, {106, 82}, {128, 100});
    shadeShape(F, [&](Painter& m) { m.fillPolygon(face, Paint(Color())); }, skinShade(white, {128, 150}, {60, 60}));
    eyes(F, rgb(0x3A2A20), EyeKind::Big, EyeKind::Big, 11, false, 132, 24);
    p.fillEllipse({128, 162}, {20, 10}, Paint::linear({0, 152}, rgb(0xFFC23A), {0, 172}, rgb(0xF08A10)));
    p.line({110, 162}, {146, 162}, 2, Paint(rgb(0xC86A00)));
    cheeks(F, 0.55f, 160, 40);
    // a knitted hat
    std::vector<Vec2> hat = ellipsePts({128, 96}, {74, 50}, 270, 450, 30);
    fillShaded(F, hat, rgb(0x2DB0E8), {110, 50}, 120);
    p.fillRoundRect({52, 86, 152, 18}, 9, Paint(rgb(0xFFFFFF)));
    p.fillCircle({128, 42}, 14, Paint(rgb(0xFFFFFF)));
}

void monster(Picture& F) {
    const Color fur = rgb(0x9A5CE8);
    Painter p(F);
    for (int side : {-1, 1})
        fillShaded(F, {{128.f + side * 34, 84}, {128.f + side * 58, 30}, {128.f + side * 62, 92}}, rgb(0xFFE0A0), {110, 40}, 80);
    // a furry outline: many bumps round a round body
    shadeShape(F, [](Painter& m) {
        // Body and bumps go into one mask, so they merge and are shaded as a single surface
        // without inner borders. Twenty-four bumps at radius 78 are about 20 apart, and with a
        // radius of 10 they almost touch.
        m.fillCircle({128, 150}, 78, Paint(Color()));
        for (int i = 0; i < 24; ++i) m.fillCircle(polar({128, 150}, 78, i * 15.f), 10, Paint(Color()));
    }, skinShade(fur, {128, 150}, {80, 80}));
    // A single eye in the middle, built by hand because eyes() draws a pair.
    p.fillCircle({128, 124}, 34, Paint(rgb(0xFFFFFF)));
    p.fillCircle({132, 128}, 20, Paint::radial({128, 120}, 22, rgb(0x8AF0A0), rgb(0x1FA050)));
    p.fillCircle({132, 128}, 10, Paint(rgb(0x141022)));
    p.fillCircle({124, 118}, 6, Paint(Color(255, 255, 255, 240)));
    // The heavy lid is an arc of 140 degrees over the top, 4 pixels outside the eyeball.
    p.strokePolyline(ellipsePts({128, 120}, {38, 38}, 290, 430, 16), 5, Paint(darken(fur, 0.4f)), false, true);
    mouth(F, MouthKind::Grin, {128, 186}, 30);
    // The fangs start at y = 180, the upper edge of the mouth placed just before (186 - 6), and
    // reach 192, below the row of teeth. Move them together with the mouth.
    Painter(F).fillPolygon({{108, 180}, {116, 180}, {112, 192}}, Paint(rgb(0xFFFFFF)));
    Painter(F).fillPolygon({{140, 180}, {148, 180}, {144, 192}}, Paint(rgb(0xFFFFFF)));
}

void ghost(Picture& F) {
    const Color w = rgb(0xF6F4FF);
    std::vector<Vec2> g{{60, 230}};
    bezier(g, {60, 230}, {50, 160}, {56, 60}, {128, 58});
    bezier(g, {128, 58}, {200, 60}, {206, 160}, {196, 230});
    // The hem is drawn from right to left in four waves 34 wide, starting at 196. 4 * 34 = 136
    // brings it to x = 60, where the outline began. A different count or width would have to keep
    // that total.
    for (int i = 0; i < 4; ++i) {
        float x0 = 196 - i * 34.f;
        quad(g, {x0, 230}, {x0 - 8, 250}, {x0 - 17, 232}, 6);
        quad(g, {x0 - 17, 232}, {x0 - 26, 214}, {x0 - 34, 230}, 6);
    }
    shadeShape(F, [&](Painter& m) { m.fillPolygon(g, Paint(Color())); }, skinShade(w, {128, 130}, {74, 100}));
    Painter p(F);
    for (int side : {-1, 1}) p.fillEllipse({128.f + side * 24, 128}, {11, 16}, Paint(rgb(0x2A2240)));
    p.fillCircle({100, 122}, 4, Paint(Color(255, 255, 255, 230)));
    p.fillCircle({148, 122}, 4, Paint(Color(255, 255, 255, 230)));
    p.fillEllipse({128, 166}, {10, 12}, Paint(rgb(0x2A2240)));
    cheeks(F, 0.6f, 152, 44);
    // waving arm
    p.fillEllipse({206, 146}, {14, 22}, Paint(w));
}

void lion(Picture& F) {
    const Color mane = rgb(0xD8742A), fur = rgb(0xFFC250);
    Painter p(F);
    shoulders(F, rgb(0x23B35A), fur, false);
    // Eighteen tufts at 20 degrees close the circle, and since the number is even the two shades
    // alternate all the way round. The ears follow, over the mane, and then the head covers the
    // inner part of both.
    for (int i = 0; i < 18; ++i) ellipseShaded(F, polar({128, 132}, 72, i * 20.f), {28, 28}, i % 2 ? mane : darken(mane, 0.1f));
    for (int side : {-1, 1}) ellipseShaded(F, {128.f + side * 48, 84}, {16, 16}, fur);
    shadeShape(F, [](Painter& m) { m.fillEllipse({128, 136}, {62, 60}, Paint(Color())); }, skinShade(fur, {128, 136}, {62, 60}));
    p.fillEllipse({114, 170}, {18, 14}, Paint(rgb(0xFFF0D0)));
    p.fillEllipse({142, 170}, {18, 14}, Paint(rgb(0xFFF0D0)));
    animalEyes(F, rgb(0xB06A10), 130, 26, 12);
    p.fillPolygon({{116, 154}, {140, 154}, {128, 166}}, Paint(rgb(0x6A3A2A)));
    p.strokePolyline({{128, 166}, {128, 172}, {118, 178}}, 3.5f, Paint(kInk), false, true);
    p.strokePolyline({{128, 172}, {138, 178}}, 3.5f, Paint(kInk), false, true);
}

}  // namespace

// The returned picture is cached per index. A bad id is turned into 0 before it is used as a cache
// slot or table index, so nothing further down has to check it.
engine::PicturePtr Avatar(int index) {
    if (index < 0 || index >= kAvatars) index = 0;
    static Cache<kAvatars> cache;
    return cache.get(size_t(index), [&] {
        // Size and name match those that finish() gives the real picture. The inner function takes
        // index by copy because it may run after this call has returned.
        return lazy(int(S), int(S), "avatar_" + std::to_string(index), [index]() -> PicturePtr {
            Picture fig{int(S), int(S)};
            static constexpr uint32_t kAnimalBg[4] = {0x6AC8FF, 0xFFD46A, 0xFF9EC4, 0x9A8CFF};
            Color bg;
            int pattern = 0;
            // This limit has to equal the number of rows in kHumans; the four ids above it are the
            // animals.
            if (index < 12) {
                drawHuman(fig, kHumans[index]);
                bg = rgb(kHumans[index].bg);
                pattern = kHumans[index].pattern;
            } else {
                switch (index) {
                    case 12: cat(fig); break;
                    case 13: dog(fig); break;
                    case 14: panda(fig); break;
                    default: fox(fig); break;
                }
                // Ids 12 to 15 map to entries 0 to 3. Raising kAvatars calls for more entries here
                // and more cases above, since further ids would draw the fox and read past the
                // table.
                bg = rgb(kAnimalBg[index - 12]);
                pattern = 1;
            }
            return finish("avatar_" + std::to_string(index), bg, pattern, fig);
        });
    });
}

// Works as Avatar() does, with its own cache and name prefix, so equal indices in the two sets
// don't collide.
engine::PicturePtr BotAvatar(int index) {
    if (index < 0 || index >= kBotAvatars) index = 0;
    static Cache<kBotAvatars> cache;
    return cache.get(size_t(index), [&] {
        return lazy(int(S), int(S), "bot_avatar_" + std::to_string(index), [index]() -> PicturePtr {
            Picture fig{int(S), int(S)};
            // One background per id, kBotAvatars in all, in the order of the cases below.
            static constexpr uint32_t kBg[16] = {0x2D7CF0, 0xE8403A, 0xFF9A1A, 0x23B35A, 0x8A5CE6, 0x46C8E8, 0x1A1E4A, 0x3A2A6A,
                                                 0x5A6A8A, 0xFFB020, 0x2FA8C8, 0x46B0FF, 0x3ED0A0, 0x2A1A4A, 0xFF7A5A, 0x6A48C8};
            // The circuit backdrop is for the robots; the other characters each set their own
            // pattern in the switch.
            int pattern = 2;
            if (index < 5) robot(fig, kRobots[index]);
            else
                switch (index) {
                    case 5: ninja(fig); pattern = 1; break;
                    case 6: astronaut(fig); pattern = 3; break;
                    case 7: alien(fig); pattern = 3; break;
                    case 8: knightHelmet(fig); pattern = 1; break;
                    case 9: superhero(fig); pattern = 1; break;
                    case 10: pirate(fig); pattern = 0; break;
                    case 11: owl(fig); pattern = 3; break;
                    case 12: penguin(fig); pattern = 0; break;
                    case 13: monster(fig); pattern = 3; break;
                    case 14: ghost(fig); pattern = 3; break;
                    // Serves id 15. A new id without its own case would also end up as the lion.
                    default: lion(fig); pattern = 1; break;
                }
            return finish("bot_avatar_" + std::to_string(index), rgb(kBg[index]), pattern, fig);
        });
    });
}

}  // namespace Art
