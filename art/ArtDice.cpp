// Dice: faces, tumbling frames and card icons of every design.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// Paints dice in code as still faces, tumbling frames and icons, handed out through caches of lazy
// pictures. The three public functions replace bad arguments with defaults and lead to drawDie,
// which lays down a rounded edge, a shaded face, extras for some finishes and the pips. The finish
// picks the formula in bodyAt that colours each face pixel, with colours from the design's row in
// look(). Tumbling frames reach drawDie through faceTexture, whose short list of blurred faces is
// shared and locked, and fit those faces onto a turning cube.
enum class Finish { Plastic, Gem, Metal, Engraved, Frost, Moon, Sunburst, Obsidian, Iridescent, Nebula, Pearl, Chrome, Inferno, Galaxy };

// Metal, Engraved and Iridescent take their face colours from metal, and Chrome and Inferno from
// ramps written into bodyAt, so on those finishes changing light and dark won't recolour the face.
struct Look {
    Finish finish;
    uint32_t light, dark, edge;  // body colours: face highlight, face shade, rounded edge
    uint32_t pip;
    bool glowPips = false;       // light pips that shine on a dark body
    uint32_t one = 0;            // a different colour for the single pip (0 = same)
    // metalRamp in bodyAt reads entries 0 to 3 without a check, so a design whose finish uses it
    // needs four colours.
    std::vector<uint32_t> metal{};  // metal ramp, top-left to bottom-right
};

// d is not checked, so callers must pass a valid design, and the table needs a row for every
// design below kDiceDesigns. The row number is the design number, which also goes to DiceClass and
// into picture names, so inserting a row in the middle shifts all that follow.
const Look& look(int d) {
    static const std::vector<Look> k = {
        {Finish::Plastic, 0xFFFFFF, 0xE3E6EE, 0xB9C0CF, 0x1F2336, false, 0xE3222E},
        {Finish::Gem, 0xFF6B7A, 0xB8112B, 0x7A0A1D, 0xFFFFFF},
        {Finish::Gem, 0x66B2FF, 0x1848C8, 0x0E2A86, 0xFFFFFF},
        {Finish::Gem, 0x5BEA98, 0x0C9A4C, 0x055F35, 0xFFFFFF},
        {Finish::Gem, 0xFFD36A, 0xE57A0E, 0x9E4A06, 0x5B2A06},
        {Finish::Gem, 0xC08CFF, 0x6A2DD6, 0x43188F, 0xFFFFFF},
        {Finish::Metal, 0xE6F0FA, 0x7F96AE, 0x4E6884, 0x1B3556, false, 0, {0xE2EEF8, 0x8AA2BC, 0xCCDCEA, 0x647E9C}},
        {Finish::Frost, 0xF0FCFF, 0x8FD4F0, 0x4A9FCB, 0x1565AD},
        {Finish::Metal, 0xFFFFFF, 0x9AA3AE, 0x6C7480, 0x1E232C, false, 0, {0xFFFFFF, 0xC2C8D0, 0xF4F6F8, 0x99A2AE}},
        {Finish::Moon, 0xF6F7FF, 0xB8C4EE, 0x7D8CC8, 0x33439E},
        {Finish::Metal, 0xFFF4B0, 0xC08A10, 0x8A5C04, 0x4A2600, false, 0, {0xFFF3A8, 0xE9B42C, 0xFFE37A, 0xB98310}},
        {Finish::Sunburst, 0xFFD02A, 0xFF7A00, 0xC24E00, 0xA0120A},
        {Finish::Metal, 0x8C95A3, 0x2A3038, 0x1A1E24, 0xEAF3FF, true, 0, {0x9AA3B1, 0x3E4550, 0x737C89, 0x262B33}},
        {Finish::Obsidian, 0x3A3150, 0x07060C, 0x000000, 0xFFCF4A, true},
        {Finish::Iridescent, 0xE8ECF4, 0x8E96A8, 0x4E5568, 0x1C1E3A, false, 0, {0xEEF1F7, 0x9BA3B5, 0xD6DBE6, 0x767E92}},
        {Finish::Nebula, 0x4A1A7A, 0x150733, 0x0B0320, 0xFFFFFF, true},
        {Finish::Engraved, 0xFFFFFF, 0xB8C3CF, 0x8A96A6, 0x24346A, false, 0, {0xFFFFFF, 0xD6DDE8, 0xF8FAFC, 0xAFBBCB}},
        {Finish::Pearl, 0xFFFBF5, 0xE6D9CF, 0xB9A597, 0xB8606E},
        {Finish::Chrome, 0xFFFFFF, 0x39424F, 0x1F252E, 0xC8102E},
        {Finish::Inferno, 0xFFB02E, 0x4A0500, 0x240000, 0xFFF2A8, true},
        {Finish::Galaxy, 0x1A1450, 0x040618, 0x02030C, 0xFFFFFF, true},
    };
    return k[size_t(d)];
}

// Eases from 0 at a to 1 at b, flat at both ends; a and b must differ or it divides by zero.
// smooth(0.55, 0.75, 0.65) has t = 0.5 and gives 0.25 * 2 = 0.5.
float smooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Colour of a design's face at (u, v) in 0..1 over the face; (px, py) are pixels.
Color bodyAt(const Look& L, int design, float u, float v, float px, float py) {
    const Color c0 = rgb(L.light), c1 = rgb(L.dark);
    auto metalRamp = [&](float t) {
        // The stops go bright, dark, bright, dark, which reads as light bouncing off polished
        // metal. A t of 0.47 falls halfway between entries 1 and 2.
        return ramp({{0, rgb(L.metal[0])}, {0.38f, rgb(L.metal[1])}, {0.56f, rgb(L.metal[2])}, {1, rgb(L.metal[3])}}, t);
    };
    switch (L.finish) {
        case Finish::Plastic: {
            Color c = blend(c0, c1, std::clamp(v * 0.75f + u * 0.25f, 0.f, 1.f));
            return c;
        }
        case Finish::Gem: {
            float d = std::hypot(u - 0.38f, v - 0.32f) / 0.85f;
            Color c = blend(c0, c1, std::clamp(d, 0.f, 1.f));
            float band = std::exp(-std::pow((u + v - 1.15f) / 0.09f, 2.f)) * 0.18f;
            float spark = smooth(0.62f, 0.8f, fbm(u * 5, v * 5, 7 + design)) * 0.12f;
            return lighten(c, band + spark);
        }
        case Finish::Metal: {
            float t = std::clamp(u * 0.4f + v * 0.8f - 0.1f, 0.f, 1.f);
            Color c = metalRamp(t);
            // Only the pixel row and the design go into the hash, so a whole row turns lighter or
            // darker together, by up to 5 percent, and the metal looks brushed from side to side.
            float brush = (hash01(0, int(py), design) - 0.5f) * 0.10f;
            return brush > 0 ? lighten(c, brush) : darken(c, -brush);
        }
        case Finish::Engraved: {
            // polished metal with a fine engine-turned pattern of rings
            float t = std::clamp(u * 0.4f + v * 0.8f - 0.1f, 0.f, 1.f);
            Color c = metalRamp(t);
            float r = std::hypot(u - 0.5f, v - 0.5f);
            // A ring repeats every 2 pi / 90, about 0.07 of the face. The inner sine bends the
            // rings in eight waves; that 8 must stay a whole number, or the pattern would jump
            // where atan2 wraps from pi to -pi.
            float rings = std::sin(r * 90.f + std::sin(std::atan2(v - 0.5f, u - 0.5f) * 8) * 1.5f);
            return rings > 0 ? lighten(c, rings * 0.12f) : darken(c, -rings * 0.08f);
        }
        case Finish::Frost: {
            Color c = blend(c0, c1, std::clamp(v * 0.8f + u * 0.2f, 0.f, 1.f));
            float n = fbm(u * 7, v * 7, 31);
            return lighten(c, smooth(0.55f, 0.75f, n) * 0.5f);
        }
        case Finish::Moon: {
            Color c = blend(c0, c1, std::clamp(v * 0.7f + u * 0.3f, 0.f, 1.f));
            float n = fbm(u * 2.6f, v * 2.6f, 41);
            c = blend(c, rgb(0x8AAEFF), smooth(0.48f, 0.72f, n) * 0.55f);
            float sheen = std::exp(-std::pow((u - v + 0.1f) / 0.22f, 2.f));
            return lighten(c, sheen * 0.25f);
        }
        case Finish::Sunburst: {
            float a = std::atan2(v - 0.5f, u - 0.5f), r = std::hypot(u - 0.5f, v - 0.5f);
            float rays = 0.5f + 0.5f * std::cos(a * 14);
            Color c = blend(c1, c0, rays * 0.7f);
            return lighten(c, std::max(0.f, 0.45f - r) * 1.1f);
        }
        case Finish::Obsidian: {
            Color c = blend(c0, c1, std::clamp(v * 0.6f + u * 0.4f, 0.f, 1.f));
            float s1 = std::exp(-std::pow((u + v - 0.7f) / 0.10f, 2.f));
            float s2 = std::exp(-std::pow((u + v - 1.35f) / 0.06f, 2.f));
            c = blend(c, rgb(0x7A4FC8), s1 * 0.55f);
            return blend(c, rgb(0x3FA9E8), s2 * 0.35f);
        }
        case Finish::Iridescent: {
            float t = std::clamp(u * 0.4f + v * 0.8f - 0.1f, 0.f, 1.f);
            Color m = metalRamp(t);
            float hue = 180 + 200 * (u * 0.5f + v * 0.6f) + 80 * fbm(u * 2, v * 2, 51);
            return blend(m, hsv(hue, 0.55f, 1.f), 0.42f);
        }
        case Finish::Nebula: {
            Color c = blend(c0, c1, std::clamp(std::hypot(u - 0.45f, v - 0.4f) * 1.3f, 0.f, 1.f));
            float n1 = fbm(u * 3.2f, v * 3.2f, 61), n2 = fbm(u * 3.6f + 9, v * 3.6f + 3, 67);
            c = blend(c, rgb(0xFF4FB0), smooth(0.48f, 0.72f, n1) * 0.75f);
            c = blend(c, rgb(0x3FD6FF), smooth(0.55f, 0.78f, n2) * 0.6f);
            if (hash01(int(px), int(py), 71) > 0.985f) c = lighten(c, 0.85f);
            return c;
        }
        case Finish::Pearl: {
            Color c = blend(c0, c1, std::clamp(std::hypot(u - 0.35f, v - 0.3f) * 1.1f, 0.f, 1.f));
            float n = fbm(u * 2.2f, v * 2.2f, 81);
            Color tint = hsv(260 + n * 220, 0.32f, 1.f);
            c = blend(c, tint, 0.5f);
            float sheen = std::exp(-std::pow((u + v - 0.75f) / 0.16f, 2.f));
            return lighten(c, sheen * 0.35f);
        }
        case Finish::Chrome: {
            // The tilt makes the reflected horizon slope: the sharp drop from light to dark that
            // ends at t = 0.5 lies at v = 0.625 on the left edge and 0.375 on the right.
            float t = v + (u - 0.5f) * 0.25f;
            return ramp({{0, rgb(0xFFFFFF)}, {0.3f, rgb(0xD6E2F0)}, {0.47f, rgb(0x9FB0C4)}, {0.5f, rgb(0x3A4452)},
                         {0.62f, rgb(0x5B6675)}, {1, rgb(0xC9D2DC)}},
                        t);
        }
        case Finish::Inferno: {
            float n = fbm(u * 3.2f, v * 2.0f, 91);
            // Heat grows downwards: at the top the noise has to pass 0.36 before the ramp leaves
            // its darkest red, while at the bottom the other terms already add up to 0.1.
            float heat = std::clamp(n * 1.25f + v * 0.55f - 0.45f, 0.f, 1.f);
            return ramp({{0, rgb(0x2A0000)}, {0.35f, rgb(0x9A0C00)}, {0.6f, rgb(0xEA420A)}, {0.82f, rgb(0xFF9E1E)},
                         {1, rgb(0xFFE88A)}},
                        heat);
        }
        case Finish::Galaxy: {
            // The small addition keeps log(r) finite at the very centre.
            float dx = u - 0.5f, dy = v - 0.5f, r = std::hypot(dx, dy) + 1e-3f, a = std::atan2(dy, dx);
            // Twice the angle gives two arms, the log of the radius winds them into a spiral, and
            // the cube narrows them.
            float arm = std::pow(0.5f + 0.5f * std::cos(2 * (a - std::log(r) * 2.6f)), 3.f);
            float b = arm * std::exp(-r * 3.2f) + std::exp(-r * 10) * 0.9f;
            Color c = blend(c1, c0, std::clamp(1 - r * 1.4f, 0.f, 1.f));
            c = blend(c, blend(rgb(0x6F7BFF), rgb(0xFF7AD9), std::clamp(r * 2.2f, 0.f, 1.f)), std::clamp(b, 0.f, 0.85f));
            c = lighten(c, std::exp(-r * 14) * 0.8f);
            float s = hash01(int(px), int(py), 97);
            if (s > 0.982f) c = lighten(c, 0.5f + (s - 0.982f) * 25);
            return c;
        }
    }
    return c0;
}

// Pip centres on a face, in units of the face's half pip spacing.
const std::vector<Vec2>& pipLayout(int value) {
    static const std::vector<Vec2> k[7] = {
        {},
        {{0, 0}},
        {{-1, -1}, {1, 1}},
        {{-1, -1}, {0, 0}, {1, 1}},
        {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
        {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
        {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
    };
    // The clamp means the empty entry 0 is never returned; it is there so that the value can serve
    // as the index.
    return k[std::clamp(value, 1, 6)];
}

// One die, seen straight on, filling `r` (no shadow).
void drawDie(Picture& P, Rect r, int design, int value) {
    const Look& L = look(design);
    Painter p(P);
    const float w = r.w;
    const Vec2 c{r.x + w / 2, r.y + r.h / 2};
    // rounded edge all round, lit from the top left
    const Color edgeLight = L.finish == Finish::Metal || L.finish == Finish::Engraved || L.finish == Finish::Iridescent
                                ? rgb(L.metal.empty() ? 0xFFFFFF : L.metal[0])
                                : lighten(rgb(L.light), 0.1f);
    p.fillRoundRect(r, w * 0.22f, Paint::linear({r.x, r.y}, edgeLight, {r.x + w, r.y + r.h}, rgb(L.edge)));
    // the flat face, slightly inset
    const float in = w * 0.065f;
    // The face sits a little high: on a 132 pixel die it is about 6.9 pixels from the top and 10.3
    // from the bottom, so the lower edge looks thicker.
    const Rect f{r.x + in, r.y + in * 0.8f, w - 2 * in, r.h - 2 * in};
    shadeShape(
        P, [&](Painter& m) { m.fillRoundRect(f, w * 0.17f, Paint(Color())); },
        [&](float x, float y) { return bodyAt(L, design, (x - f.x) / f.w, (y - f.y) / f.h, x, y); });
    if (L.finish == Finish::Frost) {  // ice crystals
        for (auto [cx, cy, s] : {std::tuple{0.22f, 0.2f, 0.13f}, {0.8f, 0.75f, 0.1f}, {0.75f, 0.18f, 0.07f}}) {
            Vec2 k{f.x + cx * f.w, f.y + cy * f.h};
            for (int a = 0; a < 6; ++a) {
                Vec2 e = polar(k, s * w, a * 60.f);
                p.line(k, e, w * 0.012f, Paint(Color(255, 255, 255, 200)));
                p.line(lerp(k, e, 0.55f), polar(lerp(k, e, 0.55f), s * w * 0.35f, a * 60.f + 40), w * 0.01f,
                       Paint(Color(255, 255, 255, 170)));
                p.line(lerp(k, e, 0.55f), polar(lerp(k, e, 0.55f), s * w * 0.35f, a * 60.f - 40), w * 0.01f,
                       Paint(Color(255, 255, 255, 170)));
            }
        }
    }
    if (L.finish == Finish::Inferno) {  // flame tongues licking up from the bottom
        for (int i = 0; i < 5; ++i) {
            // The height depends on i alone, so the flames are the same on each face of the die,
            // between 0.35 and 0.6 of its height.
            float x0 = f.x + f.w * (0.05f + i * 0.2f), hgt = f.h * (0.35f + 0.25f * hash01(i, 3, 5));
            std::vector<Vec2> pts{{x0, f.y + f.h}};
            bezier(pts, {x0, f.y + f.h}, {x0 - f.w * 0.04f, f.y + f.h - hgt * 0.5f}, {x0 + f.w * 0.12f, f.y + f.h - hgt * 0.7f},
                   {x0 + f.w * 0.05f, f.y + f.h - hgt});
            bezier(pts, pts.back(), {x0 + f.w * 0.2f, f.y + f.h - hgt * 0.6f}, {x0 + f.w * 0.18f, f.y + f.h - hgt * 0.3f},
                   {x0 + f.w * 0.16f, f.y + f.h});
            p.fillPolygon(pts, Paint::linear({0, f.y + f.h - hgt}, Color(255, 230, 120, 150), {0, f.y + f.h}, Color(255, 120, 20, 40)));
        }
    }
    // rim light along the top-left edge, and a soft gloss
    p.strokeRoundRect({r.x + 1.5f, r.y + 1.5f, w - 3, r.h - 3}, w * 0.21f, w * 0.02f,
                      Paint::linear({r.x, r.y}, Color(255, 255, 255, 210), {c.x, c.y}, Color(255, 255, 255, 0)));
    p.fillEllipse({r.x + w * 0.36f, r.y + w * 0.2f}, {w * 0.28f, w * 0.1f},
                  Paint::radial({r.x + w * 0.36f, r.y + w * 0.2f}, w * 0.28f, Color(255, 255, 255, L.glowPips ? 70 : 120),
                                Color(255, 255, 255, 0)));
    // pips
    const float spacing = f.w * 0.29f;
    const Vec2 fc{f.x + f.w / 2, f.y + f.h / 2};
    for (Vec2 o : pipLayout(value)) {
        const Vec2 pc = fc + o * spacing;
        const bool big = value == 1;
        const float pr = w * (big ? 0.125f : 0.085f);
        Color pip = rgb(big && L.one ? L.one : L.pip);
        if (L.glowPips) {
            p.fillCircle(pc, pr * 1.9f, Paint::radial(pc, pr * 1.9f, alpha(pip, 0.55f), alpha(pip, 0)));
            p.fillCircle(pc, pr, Paint::radial(pc - Vec2(pr * 0.3f, pr * 0.3f), pr * 1.2f, lighten(pip, 0.6f), darken(pip, 0.12f)));
        } else {
            // a dimple: a light lip below-right, a darker wall above-left
            p.fillCircle(pc + Vec2(pr * 0.1f, pr * 0.14f), pr * 1.1f, Paint(Color(255, 255, 255, 120)));
            p.fillCircle(pc, pr, Paint::radial(pc + Vec2(pr * 0.35f, pr * 0.4f), pr * 1.4f, lighten(pip, 0.28f), darken(pip, 0.25f)));
        }
        p.fillCircle(pc - Vec2(pr * 0.35f, pr * 0.35f), pr * 0.22f, Paint(Color(255, 255, 255, L.glowPips ? 230 : 110)));
    }
}

bool validDesign(int d) { return d >= 0 && d < kDiceDesigns; }

// A flat face texture for the tumbling cube. Only the roll frames are made
// from them, so the faces of the last few designs are kept (one for each
// seat at a table), not of every design ever rolled.
PicturePtr faceTexture(int design, int value) {
    constexpr size_t kDesignsKept = 4;
    // Shared by all roll frames, so touch it only with cacheLock held. The lock stays on through
    // the painting too, so two threads can't paint the same face twice or shift the list under the
    // reference t.
    static std::vector<std::pair<int, std::array<PicturePtr, 6>>> recent;  // the latest last
    std::lock_guard lk(cacheLock());
    auto it = std::find_if(recent.begin(), recent.end(), [&](const auto& e) { return e.first == design; });
    if (it == recent.end()) {
        if (recent.size() >= kDesignsKept) recent.erase(recent.begin());
        recent.push_back({design, {}});
    } else {
        // Moves the design to the back without changing the order of the rest. With A B C D kept,
        // asking for B gives A C D B, and a new E then pushes out A.
        std::rotate(it, it + 1, recent.end());
    }
    // Both branches leave the wanted design at the back, so back() is right for a new one and a
    // found one.
    PicturePtr& t = recent.back().second[size_t(std::clamp(value, 1, 6) - 1)];
    if (!t) {
        t = make(96, 96, "dice_tex");
        drawDie(*t, {0, 0, 96, 96}, design, value);
        blur(*t, 2);  // pips smudge while the die spins
    }
    return t;
}

// As drawRollFrame uses it, x points right and y down, as in the picture, and z towards the
// viewer.
struct V3 {
    float x, y, z;
};
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Rotation about a unit axis (Rodrigues).
V3 rotateAbout(V3 v, V3 k, float deg) {
    float a = deg * kPi / 180, cs = std::cos(a), sn = std::sin(a);
    V3 cr{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    // k must have length 1, or the result is scaled as well as turned. Turning (1, 0, 0) by 90
    // degrees about (0, 0, 1) gives (0, 1, 0), which is clockwise on the screen because y points
    // down.
    return v * cs + cr * sn + k * (dot(k, v) * (1 - cs));
}

// Builds the hull in two passes over the sorted points, one chain from left to right and one back.
// pts must not be empty, since size() - 1 would wrap round; drawRollFrame passes 8 * 16 = 128
// points.
std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2> h(pts.size() * 2);
    size_t k = 0;
    // A point that makes no turn or the wrong turn is dropped, so duplicates and points along a
    // straight edge go too.
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // t keeps this pass from popping the end of the first chain, and reading pts[i - 1] lets the
    // unsigned i stop at 0.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
        h[k++] = pts[i - 1];
    }
    // The second chain ends on the point the first began with, so that repeat is cut off.
    h.resize(k - 1);
    return h;
}

PicturePtr drawRollFrame(int design, int frame) {
    auto pic = make(160, 160, std::string("dice_roll_") + std::to_string(design) + "_" + std::to_string(frame));
    Picture& P = *pic;
    const Look& L = look(design);
    const float h = 36;                                   // half edge of the cube
    // One full sine wave over the sequence, starting from 0, so it repeats without a jump. At its
    // peaks the centre is at y = 69 or 79 and the shadow has shrunk to 0.75 of its size.
    const float bob = -10 * std::sin(frame * kPi / kDiceRollFrames * 2);  // hops while it tumbles
    const Vec2 centre{80, 74 + bob * 0.5f};
    // a shadow on the table, smaller while the die is in the air
    {
        Painter p(P);
        float s = 1 - std::fabs(bob) / 40;
        p.fillEllipse({80, 140}, {48 * s, 10 * s}, Paint::radial({80, 140}, 48 * s, Color(0, 0, 0, 90), Color(0, 0, 0, 0)));
    }
    // orientation: a fixed three-quarter view turned 60 degrees a frame about a tilted axis
    const float len = std::sqrt(1.f + 0.49f + 0.09f);
    const V3 axis{1 / len, 0.7f / len, 0.3f / len};
    auto orient = [&](V3 v) {
        v = rotateAbout(v, {1, 0, 0}, -28);
        v = rotateAbout(v, {0, 1, 0}, 35);
        // The steps add up to one full turn over the sequence, so frame 0 can follow the last
        // frame.
        return rotateAbout(v, axis, frame * 360.f / kDiceRollFrames);
    };
    // n points out of the cube, and u and v run along the texture's width and height. In each row
    // below u cross v gives n; a row that breaks this would show its texture mirrored.
    struct Face {
        V3 n, u, v;
        int value;
    };
    // opposite faces add up to seven
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 6},
                           {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 2}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 5},
                           {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 3}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 4}};
    // silhouette: the cube's corners grown by a disc, so the edges read rounded
    std::vector<Vec2> ring;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                V3 q = orient(V3{sx * h, sy * h, sz * h});
                // There is no perspective, so z is dropped. Each corner becomes 16 points on a
                // circle of radius 7, and the hull round them all is the rounded outline.
                for (int a = 0; a < 16; ++a) ring.push_back(polar({centre.x + q.x, centre.y + q.y}, 7, a * 22.5f));
            }
    // Kept apart from the shadow, so that smear works on the die alone.
    Picture body(160, 160);
    {
        Painter p(body);
        p.fillPolygon(convexHull(ring), Paint::linear({40, 30}, lighten(rgb(L.edge), 0.25f), {120, 130}, darken(rgb(L.edge), 0.2f)));
    }
    const V3 light{-0.35f, -0.6f, 0.72f};
    for (const Face& fc : faces) {
        V3 n = orient(fc.n);
        // Skips faces turned away or edge on. The rest need no sorting by depth, because a cube is
        // convex.
        if (n.z <= 0.02f) continue;
        V3 u = orient(fc.u), v = orient(fc.v);
        const PicturePtr tex = faceTexture(design, fc.value);
        // Picture pixels for one texture pixel: 72 / 96 * 1.04 = 0.78. The extra 4 percent,
        // matched in corner to keep the face centred, lets neighbouring faces overlap slightly at
        // the edges.
        const float k = 2 * h / tex->width * 1.04f;
        V3 corner = n * h + u * (-h * 1.04f) + v * (-h * 1.04f);
        Affine m{u.x * k, u.y * k, v.x * k, v.y * k, centre.x + corner.x, centre.y + corner.y};
        // Runs from 0.62 for a face turned from the light to about 1.07 for one facing it. Above 1
        // the tint stays at 255, and that limit comes before the cast because a larger float
        // doesn't fit a uint8_t.
        float b = 0.62f + 0.45f * std::max(0.f, dot(n, light) / 1.0f);
        b = std::min(b, 1.08f);
        Color tint(uint8_t(std::min(255.f, 255 * b)), uint8_t(std::min(255.f, 255 * b)), uint8_t(std::min(255.f, 255 * b)));
        // foreshortened faces fade a little into the edge colour
        drawTransformed(body, *tex, m, std::clamp(0.55f + n.z, 0.f, 1.f), tint);
    }
    smear(body, {7, -4}, 4);
    over(P, body);
    return pic;
}

}  // namespace

engine::PicturePtr DiceFace(int design, int value) {
    if (!validDesign(design)) design = 0;
    if (value < 1 || value > 6) value = 1;
    static Cache<size_t(kDiceDesigns) * 6> cache;
    // Design 2 with value 5 gets slot 2 * 6 + 4 = 16; the checks above keep the slot inside the
    // cache.
    return cache.get(size_t(design) * 6 + size_t(value - 1), [&] {
        const std::string name = std::string("dice_") + std::to_string(design) + "_" + std::to_string(value);
        return lazy(160, 160, name, [design, value, name] {
            auto pic = make(160, 160, name);
            // Leaves 10 pixels free above the die and 18 below, as the shadow is offset 6 pixels
            // downwards.
            drawDie(*pic, {14, 10, 132, 132}, design, value);
            shadow(*pic, 10, {0, 6}, Color(0, 0, 0, 95));
            return pic;
        });
    });
}

engine::PicturePtr DiceRollFrame(int design, int frame) {
    if (!validDesign(design)) design = 0;
    if (frame < 0 || frame >= kDiceRollFrames) frame = 0;
    static Cache<size_t(kDiceDesigns) * kDiceRollFrames> cache;
    return cache.get(size_t(design) * kDiceRollFrames + size_t(frame), [&] {
        return lazy(160, 160, std::string("dice_roll_") + std::to_string(design) + "_" + std::to_string(frame),
                    [design, frame] { return drawRollFrame(design, frame); });
    });
}

engine::PicturePtr DiceIcon(int design) {
    if (!validDesign(design)) design = 0;
    static Cache<kDiceDesigns> cache;
    // Painted when first shown and let go once drawn.
    return cache.get(size_t(design), [&] {
        const std::string name = std::string("dice_icon_") + std::to_string(design);
        return lazy(160, 160, name, [design, name] {
            auto pic = make(160, 160, name);
            Picture& P = *pic;
            const int cls = DiceClass(design);
            const Color cc = ClassColor(cls);
            {
                Painter p(P);
                p.fillRoundRect({4, 4, 152, 152}, 28, Paint::radial({80, 64}, 110, lighten(cc, 0.35f), darken(cc, 0.35f)));
                // rays behind the die, more of them for the rarer classes
                const int rays = 6 + cls * 2;
                // The rays reach 120 pixels, past the plate's edge, so they get a layer that is
                // cut to the plate's rounded shape before it is laid on.
                Picture rayPic(160, 160);
                {
                    Painter rp(rayPic);
                    for (int i = 0; i < rays; ++i) {
                        float a = i * 360.f / rays;
                        rp.fillPolygon({{80, 78}, polar({80, 78}, 120, a - 7), polar({80, 78}, 120, a + 7)}, Paint(Color(255, 255, 255, 45)));
                    }
                    rp.fillCircle({80, 78}, 62, Paint::radial({80, 78}, 62, Color(255, 255, 255, 110), Color(255, 255, 255, 0)));
                }
                Picture plate = maskOf(160, 160, [](Painter& m) { m.fillRoundRect({4, 4, 152, 152}, 28, Paint(Color())); });
                clipTo(rayPic, plate);
                over(P, rayPic);
                p.strokeRoundRect({5.5f, 5.5f, 149, 149}, 27, 3, Paint::linear({0, 0}, lighten(cc, 0.7f), {0, 160}, darken(cc, 0.2f)));
            }
            Picture die(160, 160);
            drawDie(die, {30, 30, 100, 100}, design, 5);
            // Added before the turn, so the shadow tilts with the die.
            shadow(die, 8, {0, 6}, Color(0, 0, 0, 110));
            // Read from the right: the die's middle, (80, 80), goes to the origin, the turn of 14
            // degrees happens there, and the die goes back, so it turns in place.
            Affine m = Affine::trs({80, 80}, -14, {1, 1}) * Affine{1, 0, 0, 1, -80, -80};
            drawTransformed(P, die, m);
            if (cls >= 3) {  // sparkles for the precious classes
                Painter p(P);
                p.fillStar({128, 34}, 12, 2.5f, 4, 0, Paint(Color(255, 255, 255, 240)));
                p.fillStar({30, 124}, 8, 2, 4, 0, Paint(Color(255, 255, 255, 210)));
                if (cls >= 6) p.fillStar({36, 36}, 7, 1.8f, 4, 0, Paint(Color(255, 255, 255, 200)));
            }
            return pic;
        });
    });
}

}  // namespace Art
