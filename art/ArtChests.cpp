// Chests: six kinds, closed and with the lid opening frame by frame.
#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// Paints chests in code onto 256 pixel square pictures and hands them out through caches with a
// slot for each picture. ChestIcon and ChestFrame force their arguments into range and register a
// lazy painter that runs drawChest. That function builds the chest back to front on a layer of its
// own, then stacks light, ground shadow, chest and glow on the result. The drawing helpers take
// their colours from one row of kLooks and share the box set by kX0, kX1, kTop and kBottom.
constexpr float S = 256;

struct ChestLook {
    uint32_t body, bodyDark, band, bandDark, lining, glow;
    int pattern;  // 0 planks, 1 metal plates, 2 runes, 3 flames
};

// Indexed by kind, and the row order matters beyond the colours: lockPlate gives kinds 3 and 5 a
// gem and lidFront gives kind 4 a crown by testing the number itself, so moving a row means
// changing those tests too.
const ChestLook kLooks[kChestKinds] = {
    {0xB87434, 0x6E3E16, 0x5A6270, 0x2E333C, 0x7A1A1A, 0xFFD86A, 0},  // wooden
    {0xC4CEDA, 0x7A8698, 0xEEF2F8, 0x8A96A8, 0x1F3A7A, 0xBFE6FF, 1},  // silver
    {0xC8322E, 0x7A1416, 0xFFD23A, 0xB07A00, 0x6A0A14, 0xFFE27A, 0},  // gold
    {0x7A3AD8, 0x3A1478, 0x3AE8FF, 0x1A8AB8, 0x2A0A5A, 0x7AF0FF, 2},  // magic
    {0x2450C8, 0x102878, 0xFFD23A, 0xB07A00, 0x8A0A24, 0xFFE8A0, 1},  // royal
    {0x2A2036, 0x0E0A16, 0xFFB020, 0xB85A00, 0x5A1A00, 0xFF9A2A, 3},  // legendary
};

// The chest's box: front face from y0 to y1.
constexpr float kX0 = 30, kX1 = 226, kTop = 128, kBottom = 230;
constexpr float kLidH = 64;

void bands(Picture& P, const ChestLook& L, float y0, float y1, float squash = 1) {
    Painter p(P);
    for (float x : {kX0 + 34, kX1 - 34}) {
        Rect r{x - 9, y0, 18, y1 - y0};
        p.fillRect(r, Paint::linear({r.x, 0}, rgb(L.band), {r.x + r.w, 0}, rgb(L.bandDark)));
        p.fillRect({r.x, y0, 4, y1 - y0}, Paint(Color(255, 255, 255, 80)));
        // The 0.4 floor keeps rivets 10.4 pixels apart or more on a nearly edge-on lid. On the
        // body, from 128 to 230, they land at 138, 164, 190 and 216; the closed lid gets two, at
        // 78 and 104.
        for (float y = y0 + 10 * squash; y < y1 - 4; y += 26 * std::max(squash, 0.4f))
            p.fillCircle({x, y}, 2.8f, Paint(lighten(rgb(L.band), 0.5f)));
    }
}

void surface(Picture& P, const ChestLook& L, const std::vector<Vec2>& shape, float y0, float y1, int seed) {
    const Color a = rgb(L.body), b = rgb(L.bodyDark);
    shadeShape(P, [&](Painter& m) { m.fillPolygon(shape, Paint(Color())); }, [&](float x, float y) {
        // Runs from 0 at y0 to 1 at y1; the divisor is held at 1 or more so that a very thin lid
        // can't blow it up.
        float v = std::clamp((y - y0) / std::max(1.f, y1 - y0), 0.f, 1.f);
        Color c = blend(lighten(a, 0.12f), b, v * 0.8f);
        switch (L.pattern) {
            case 0: {  // planks with grain
                float g = fbm(x * 0.03f, y * 0.25f, seed, 3);
                c = darken(c, (g - 0.5f) * 0.35f);
                // Adding 200 keeps the argument positive for pixels just above y0, where fmod
                // would give a negative result that passes the test. As 200 leaves a remainder of
                // 8, the dark seams start 16, 40, 64 and 88 pixels below y0.
                if (std::fmod(y - y0 + 200, 24.f) < 2.2f) c = darken(c, 0.35f);
                break;
            }
            case 1: {  // riveted plates with a sheen
                float s = std::exp(-std::pow((x - 90 - (y - y0) * 0.6f) / 26, 2.f));
                c = lighten(c, s * 0.35f);
                break;
            }
            case 2: {  // a starry mist
                float n = fbm(x * 0.02f, y * 0.03f, seed, 3);
                c = blend(c, rgb(0xD05AFF), std::clamp((n - 0.5f) * 1.4f, 0.f, 0.5f));
                if (hash01(int(x), int(y), seed) > 0.992f) c = lighten(c, 0.8f);
                break;
            }
            case 3: {  // embers rising from below
                float n = fbm(x * 0.035f, y * 0.02f, seed, 3);
                // At the top edge the noise must pass 0.625 before anything glows, while at the
                // bottom about 0.04 is enough.
                float heat = std::clamp(n * 1.2f + v * 0.7f - 0.75f, 0.f, 1.f);
                c = blend(c, rgb(0xFF5A1A), heat * 0.8f);
                break;
            }
        }
        return c;
    });
}

void runes(Picture& P, const ChestLook& L, float y) {
    Painter p(P);
    const Color g = rgb(L.band);
    for (int i = 0; i < 4; ++i) {
        const float x = 96 + i * 22.f;
        if (i == 1 || i == 2) continue;  // the lock sits in the middle
        p.strokePolyline({{x - 5, y - 8}, {x + 5, y - 2}, {x - 5, y + 4}, {x + 5, y + 10}}, 2.5f, Paint(g));
    }
    for (float x : {54.f, 202.f}) p.fillStar({x, y + 2}, 7, 2.5f, 4, 0, Paint(g));
}

void lockPlate(Picture& P, const ChestLook& L, Vec2 c, int kind) {
    Painter p(P);
    const Color m = rgb(L.band), d = rgb(L.bandDark);
    p.fillRoundRect({c.x - 20, c.y - 18, 40, 44}, 10, Paint(Color(0, 0, 0, 70)));
    p.fillRoundRect({c.x - 19, c.y - 20, 38, 42}, 10, Paint::linear({c.x - 19, c.y - 20}, lighten(m, 0.4f), {c.x + 19, c.y + 22}, d));
    if (kind == 5 || kind == 3) {
        // a big gem in place of the keyhole
        const Color g = kind == 5 ? rgb(0xFF3A2A) : rgb(0x3AE8FF);
        p.fillCircle(c, 11, Paint::radial(c - Vec2(3, 3), 14, lighten(g, 0.6f), darken(g, 0.3f)));
        p.fillEllipse(c - Vec2(4, 4), {4, 3}, Paint(Color(255, 255, 255, 220)));
    } else {
        p.fillCircle({c.x, c.y - 3}, 6, Paint(darken(d, 0.5f)));
        p.fillPolygon({{c.x - 3, c.y}, {c.x + 3, c.y}, {c.x + 5, c.y + 12}, {c.x - 5, c.y + 12}}, Paint(darken(d, 0.5f)));
    }
}

// The lid seen from the front, its front face squashed by `open` (1 closed,
// 0 edge on), its bottom edge at `bottom`.
void lidFront(Picture& P, const ChestLook& L, float bottom, float scale, int kind) {
    const float h = kLidH * scale, top = bottom - h;
    if (h < 1) return;
    std::vector<Vec2> shape{{kX0 - 4, bottom}};
    bezier(shape, {kX0 - 4, bottom}, {kX0 - 4, top + h * 0.1f}, {kX0 + 20, top}, {128, top}, 16);
    bezier(shape, {128, top}, {kX1 - 20, top}, {kX1 + 4, top + h * 0.1f}, {kX1 + 4, bottom}, 16);
    surface(P, L, shape, top, bottom, 11 + kind);
    // The straps are plain rectangles and would stick out where the lid's top curves away, so they
    // are painted on a spare layer and cut to the lid's outline.
    Picture lid{int(S), int(S)};
    bands(lid, L, top, bottom, scale);
    Picture clip = maskOf(int(S), int(S), [&](Painter& m) { m.fillPolygon(shape, Paint(Color())); });
    clipTo(lid, clip);
    over(P, lid);
    Painter p(P);
    p.fillRect({kX0 - 4, bottom - 9 * scale, kX1 - kX0 + 8, 9 * scale}, Paint::linear({0, bottom - 9 * scale}, rgb(L.band), {0, bottom}, rgb(L.bandDark)));
    p.strokePolyline(std::vector<Vec2>(shape.begin(), shape.end()), 3, Paint(alpha(rgb(L.bandDark), 0.8f)));
    // The crown is 24 pixels high at any scale, so it is left out once the lid has shrunk to half
    // its height, 32 pixels. The runes below follow the same rule.
    if (kind == 4 && scale > 0.5f) {  // a crown on the royal lid
        const float cy = top + h * 0.45f;
        p.fillPolygon({{108, cy + 10}, {104, cy - 8}, {116, cy}, {128, cy - 14}, {140, cy}, {152, cy - 8}, {148, cy + 10}},
                      Paint::linear({0, cy - 14}, rgb(0xFFF0A0), {0, cy + 10}, rgb(0xE0A010)));
    }
    if (L.pattern == 2 && scale > 0.5f) runes(P, L, top + h * 0.5f);
}

void body(Picture& P, const ChestLook& L, int kind) {
    std::vector<Vec2> shape = roundRectPts({128, (kTop + kBottom) / 2}, {(kX1 - kX0) / 2, (kBottom - kTop) / 2}, 10, 0);
    surface(P, L, shape, kTop, kBottom, 3 + kind);
    bands(P, L, kTop, kBottom);
    Painter p(P);
    p.fillRect({kX0, kBottom - 12, kX1 - kX0, 12}, Paint::linear({0, kBottom - 12}, rgb(L.band), {0, kBottom}, rgb(L.bandDark)));
    p.fillRect({kX0, kTop, kX1 - kX0, 8}, Paint::linear({0, kTop}, lighten(rgb(L.band), 0.2f), {0, kTop + 8}, rgb(L.bandDark)));
    // corner guards
    for (float x : {kX0, kX1 - 22})
        p.fillRoundRect({x, kBottom - 26, 22, 26}, 6, Paint::linear({x, 0}, lighten(rgb(L.band), 0.3f), {x + 22, 0}, rgb(L.bandDark)));
    if (L.pattern == 2) runes(P, L, (kTop + kBottom) / 2 + 8);
    p.strokeRoundRect({kX0, kTop, kX1 - kX0, kBottom - kTop}, 10, 3, Paint(alpha(rgb(L.bandDark), 0.8f)));
}

void treasure(Picture& P, float level) {
    // coins heaped inside, catching the light
    Painter p(P);
    for (int i = 0; i < 26; ++i) {
        float x = kX0 + 16 + hash01(i, 1, 7) * (kX1 - kX0 - 32);
        // The last factor heaps the coins towards the middle: at level 1 a coin at x = 128 can
        // rise 30 pixels, one at x = 46 only about 9.5. The hashes depend on i alone, so every
        // frame has the same coins and only their height changes.
        float y = kTop + 2 - level * (4 + 26 * hash01(i, 2, 7)) * (1 - std::fabs(x - 128) / 120);
        p.fillEllipse({x, y + 1.5f}, {12, 6}, Paint(rgb(0xA86A00)));
        p.fillEllipse({x, y}, {12, 6}, Paint::linear({x, y - 6}, rgb(0xFFF6B0), {x, y + 6}, rgb(0xE8A012)));
        p.fillEllipse({x - 3, y - 2}, {4, 1.6f}, Paint(Color(255, 255, 255, 200)));
    }
    p.fillCircle({100, kTop - 14 * level}, 8, Paint::radial({97, kTop - 17 * level}, 9, rgb(0xB8FFFF), rgb(0x1FA8E8)));
    p.fillCircle({158, kTop - 10 * level}, 7, Paint::radial({155, kTop - 13 * level}, 8, rgb(0xFFC0D0), rgb(0xE0204A)));
}

PicturePtr drawChest(int kind, int frame, bool icon) {
    const ChestLook& L = kLooks[kind];
    auto pic = make(int(S), int(S), std::string(icon ? "chest_icon_" : "chest_") + std::to_string(kind) + "_" + std::to_string(frame));
    Picture& P = *pic;
    // Frame 0 gives exactly 0, which the tests against 0 below rely on to tell a closed chest from
    // an open one.
    const float t = float(frame) / (kChestFrames - 1);  // 0 closed .. 1 open
    // Ends past upright, so the cosine turns negative once t is above about 0.857.
    const float angle = t * 105.f * kPi / 180.f;
    // A layer of its own, so that the outline goes round the chest and not round the light, halo
    // and ground shadow.
    Picture fig{int(S), int(S)};
    Painter p(fig);
    const Color glowC = rgb(L.glow);
    if (t > 0) {
        // the lid's lining, tipped back, and the glowing inside
        const float lidBottom = kTop + 4 - 78 * std::sin(angle);
        // For the first 3 degrees or so lidBottom is still below the rim; the cap keeps the lining
        // from folding downwards.
        const float liningTop = std::min(lidBottom, kTop);
        p.fillPolygon({{kX0 - 2, kTop + 2}, {kX1 + 2, kTop + 2}, {kX1 + 6, liningTop}, {kX0 - 6, liningTop}},
                      Paint::linear({0, liningTop}, lighten(rgb(L.lining), 0.15f), {0, kTop}, darken(rgb(L.lining), 0.45f)));
        p.strokePolyline({{kX0 - 6, liningTop}, {kX1 + 6, liningTop}}, 5, Paint(rgb(L.band)));
        p.fillRect({kX0 + 4, kTop - 10, kX1 - kX0 - 8, 14}, Paint(darken(rgb(L.lining), 0.6f)));
        treasure(fig, std::min(1.f, t * 1.6f));
        const float cosA = std::cos(angle);
        if (cosA > 0) lidFront(fig, L, lidBottom, cosA, kind);
        else {
            // past upright: the lid's rim is all that shows above its lining
            p.fillRect({kX0 - 6, liningTop - 8, kX1 - kX0 + 12, 8}, Paint::linear({0, liningTop - 8}, rgb(L.band), {0, liningTop}, rgb(L.bandDark)));
        }
    }
    // The body goes over the treasure and an opening lid to hide their lower edges, while a closed
    // lid has to go over the body.
    body(fig, L, kind);
    if (t == 0) lidFront(fig, L, kTop + 4, 1, kind);
    // Closed, the plate straddles the seam at y = 130; open, it moves to 148, where its top edge
    // meets the rim at 128.
    lockPlate(fig, L, {128, t > 0 ? kTop + 20.f : kTop + 2.f}, kind);
    outline(fig, 3, alpha(rgb(0x24183A), 0.9f));
    if (t > 0) {
        // light pouring out of the open chest
        Picture light{int(S), int(S)};
        Painter lp(light);
        const Vec2 src{128, kTop - 4};
        const int rays = 9;
        for (int i = 0; i < rays; ++i) {
            float a = -70 + i * 140.f / (rays - 1);
            lp.fillPolygon({src + Vec2(-10, 0), polar(src, 150, a - 5), polar(src, 150, a + 5), src + Vec2(10, 0)},
                           Paint::radial(src, 150, alpha(lighten(glowC, 0.4f), 0.85f * t), alpha(glowC, 0)));
        }
        lp.fillEllipse(src, {90 * t + 20, 40 * t + 10}, Paint::radial(src, 90 * t + 20, alpha(lighten(glowC, 0.5f), 0.9f), alpha(glowC, 0)));
        // Laid on the result before fig is, so the rays stand behind the chest.
        over(P, light);
    }
    if (icon) {
        Painter hp(P);
        hp.fillCircle({128, 150}, 118, Paint::radial({128, 150}, 118, alpha(glowC, 0.55f), alpha(glowC, 0)));
    }
    Painter(P).fillEllipse({128, 226}, {100, 14}, Paint::radial({128, 226}, 100, Color(0, 0, 0, 90), Color(0, 0, 0, 0)));
    over(P, fig);
    if (t > 0) {  // the glow spilling over the rim
        Painter gp(P);
        const Vec2 g{128, kTop - 6};
        gp.fillEllipse(g, {80 + 30 * t, 22 + 10 * t}, Paint::radial(g, 80 + 30 * t, alpha(lighten(glowC, 0.7f), 0.75f * t), alpha(glowC, 0)));
    }
    if (t > 0.5f) {
        Painter sp(P);
        for (int i = 0; i < 5; ++i) {
            // The place depends on frame, so sparkles jump from one frame to the next, but the
            // size depends on i alone and stays.
            Vec2 c{50 + hash01(i, frame, 3) * 156, 20 + hash01(i, frame + 9, 3) * 80};
            float r = 5 + 7 * hash01(i, 4, 3);
            sp.fillStar(c, r, r * 0.22f, 4, 0, Paint(Color(255, 255, 255, 230)));
        }
    }
    return pic;
}

}  // namespace

engine::PicturePtr ChestIcon(int kind) {
    if (kind < 0 || kind >= kChestKinds) kind = 0;
    static Cache<kChestKinds> cache;
    // The painter captures kind by value because it can run after this call has returned.
    return cache.get(size_t(kind), [&] {
        return lazy(int(S), int(S), "chest_icon_" + std::to_string(kind) + "_0", [kind] { return drawChest(kind, 0, true); });
    });
}

engine::PicturePtr ChestFrame(int kind, int frame) {
    if (kind < 0 || kind >= kChestKinds) kind = 0;
    if (frame < 0 || frame >= kChestFrames) frame = 0;
    static Cache<size_t(kChestKinds) * kChestFrames> cache;
    // Both numbers are in range by now, so each pair has a slot of its own.
    return cache.get(size_t(kind) * kChestFrames + size_t(frame), [&] {
        return lazy(int(S), int(S), "chest_" + std::to_string(kind) + "_" + std::to_string(frame),
                    [kind, frame] { return drawChest(kind, frame, false); });
    });
}

}  // namespace Art
