// Table tier emblems: a shield in the tier's colour with its stars; the
// upper tiers grow wings and then a crown.
#include "art/Art.h"
#include "art/ArtKit.h"

namespace Art {
using namespace kit;

namespace {

// The coordinates in this file are absolute pixels for a square canvas of this side, such as the
// shield centre at 128,140. Changing S alone crops or pads the emblem instead of scaling it.
constexpr float S = 256;

// Colours are 0xRRGGBB and go through rgb(). The field pair shades the shield's face and the rim
// pair its border; wings, ribbon and glow also derive their colours from here. A row's position in
// the table is its tier number.
struct TierLook {
    uint32_t field, fieldDark, rim, rimDark;
};

// bronze, silver, gold, emerald, sapphire, amethyst, ruby, diamond, obsidian, legend
const TierLook kTierLooks[kTiers] = {
    {0xD08A4A, 0x7A4418, 0xFFD0A0, 0x8A5424}, {0xC8D2E0, 0x6E7A8E, 0xFFFFFF, 0x7A8698},
    {0xFFC832, 0xC07800, 0xFFF2A8, 0xA86A00}, {0x2ED47A, 0x0A7A3E, 0xFFF2A8, 0xA86A00},
    {0x3A8AFF, 0x1440B8, 0xFFF2A8, 0xA86A00}, {0xA75CF0, 0x5A1EA8, 0xFFF2A8, 0xA86A00},
    {0xF0384A, 0x8E0A1E, 0xFFF2A8, 0xA86A00}, {0x7AE6FF, 0x1E8AC8, 0xFFFFFF, 0x6E8AA8},
    {0x3A2E50, 0x120A1E, 0xFFD23A, 0x9A6200}, {0xFF3A9A, 0x4A18B8, 0xFFF6C0, 0xC07A00},
};

// Walks the outline clockwise from the notch at the top centre and back to it, each curve starting
// where the last one ended. The left half mirrors the right, so a change to one needs the same
// change in the other.
std::vector<Vec2> shieldPts(Vec2 c, float w, float h) {
    // flat top with rounded shoulders, sides curving in to a point
    const float top = c.y - h * 0.5f, bottom = c.y + h * 0.5f, l = c.x - w / 2, r = c.x + w / 2;
    std::vector<Vec2> pts{{c.x, top + h * 0.04f}};
    quad(pts, {c.x, top + h * 0.04f}, {c.x + w * 0.25f, top - h * 0.02f}, {r - w * 0.06f, top}, 8);
    quad(pts, {r - w * 0.06f, top}, {r, top}, {r, top + h * 0.08f}, 4);
    bezier(pts, {r, top + h * 0.08f}, {r, top + h * 0.55f}, {c.x + w * 0.3f, bottom - h * 0.12f}, {c.x, bottom}, 16);
    bezier(pts, {c.x, bottom}, {c.x - w * 0.3f, bottom - h * 0.12f}, {l, top + h * 0.55f}, {l, top + h * 0.08f}, 16);
    quad(pts, {l, top + h * 0.08f}, {l, top}, {l + w * 0.06f, top}, 4);
    quad(pts, {l + w * 0.06f, top}, {c.x - w * 0.25f, top - h * 0.02f}, {c.x, top + h * 0.04f}, 8);
    return pts;
}

// Paints five feathers a side from the top down, each 14 px lower, 16 degrees further round and 9
// px shorter: lengths run 78 to 42, angles 70 to 134. The roots sit 40 px from the centre, inside
// the rim's half-width of 75, so the shield has to be painted afterwards to hide them.
void wings(Picture& P, const TierLook& L, Vec2 c) {
    Painter p(P);
    for (int side : {-1, 1}) {
        for (int i = 0; i < 5; ++i) {
            const Vec2 root{c.x + side * 40, c.y - 30 + i * 14.f};
            const float deg = side * (70.f + i * 16);
            const float len = 78 - i * 9;
            // n points across the feather. Multiplying the 90 degrees by side keeps the left wing
            // a true mirror image of the right.
            const Vec2 tip = polar(root, len, deg), n = polar({0, 0}, 17, deg + 90 * side);
            std::vector<Vec2> f{root};
            bezier(f, root, root + n + (tip - root) * 0.3f, tip + n * 0.3f, tip, 8);
            bezier(f, tip, tip - n * 0.5f, root - n * 0.6f + (tip - root) * 0.3f, root, 8);
            p.fillPolygon(moved(f, {0, 3}), Paint(Color(0, 0, 0, 70)));
            p.fillPolygon(f, Paint::linear(root, rgb(L.rim), tip, i % 2 ? rgb(L.field) : lighten(rgb(L.field), 0.3f)));
        }
    }
}

// w is half the base width, and the outer tips lean 6 px beyond it. The golds are fixed, whatever
// the tier.
void crown(Picture& P, const TierLook& L, Vec2 c, float w) {
    Painter p(P);
    std::vector<Vec2> s = {{c.x - w, c.y + 20}, {c.x - w - 6, c.y - 8}, {c.x - w * 0.45f, c.y + 6}, {c.x, c.y - 18},
                           {c.x + w * 0.45f, c.y + 6}, {c.x + w + 6, c.y - 8}, {c.x + w, c.y + 20}};
    p.fillPolygon(moved(s, {0, 3}), Paint(Color(0, 0, 0, 80)));
    p.fillPolygon(s, Paint::linear({c.x - w, c.y - 18}, rgb(0xFFF6C0), {c.x + w, c.y + 20}, rgb(0xE09A10)));
    // These three centres repeat the peaks of the outline above, so they must move with it.
    for (Vec2 t : {Vec2{c.x - w - 6, c.y - 8}, Vec2{c.x, c.y - 18}, Vec2{c.x + w + 6, c.y - 8}})
        p.fillCircle(t, 5, Paint::radial(t - Vec2(1.5f, 1.5f), 6, rgb(0xFFFFFF), rgb(0xFFC21A)));
    p.fillCircle({c.x, c.y + 8}, 5, Paint::radial({c.x - 1.5f, c.y + 6}, 6, rgb(0xFFC0D0), rgb(0xE0203A)));
    (void)L;
}

// s scales every part: the head's top is 0.48 s above c and the base ends 0.52 s below it. At 84
// that is about 40 px up and 44 px down.
void pawnMark(Picture& P, Vec2 c, float s, Color col) {
    // the game's own sign: a pawn
    Painter p(P);
    std::vector<Vec2> body{{c.x - 0.16f * s, c.y - 0.08f * s}};
    bezier(body, body[0], {c.x - 0.16f * s, c.y + 0.2f * s}, {c.x - 0.3f * s, c.y + 0.32f * s}, {c.x - 0.36f * s, c.y + 0.42f * s});
    body.push_back({c.x + 0.36f * s, c.y + 0.42f * s});
    bezier(body, body.back(), {c.x + 0.3f * s, c.y + 0.32f * s}, {c.x + 0.16f * s, c.y + 0.2f * s}, {c.x + 0.16f * s, c.y - 0.08f * s});
    // The whole shadow is laid down 4 px lower before any part is painted, so no part casts its
    // shadow on another.
    for (int pass = 0; pass < 2; ++pass) {
        const Vec2 o = pass ? Vec2{0, 0} : Vec2{0, 4};
        const Paint paint = pass ? Paint::linear(c - Vec2(0, s * 0.5f), lighten(col, 0.3f), c + Vec2(0, s * 0.5f), col) : Paint(Color(0, 0, 0, 70));
        p.fillPolygon(moved(body, o), paint);
        p.fillCircle(c + Vec2(0, -0.28f * s) + o, 0.2f * s, paint);
        p.fillEllipse(c + Vec2(0, -0.07f * s) + o, {0.24f * s, 0.06f * s}, paint);
        p.fillRoundRect({c.x - 0.42f * s + o.x, c.y + 0.4f * s + o.y, 0.84f * s, 0.12f * s}, 0.05f * s, paint);
    }
}

// Indexes the table unchecked, so tier must already be in range; TierEmblem sees to that. Layers
// go onto fig from back to front, and the edge effects run once on the finished figure.
PicturePtr drawEmblem(int tier) {
    const TierLook& L = kTierLooks[tier];
    auto pic = make(int(S), int(S), "tier_" + std::to_string(tier));
    Picture& P = *pic;
    const Vec2 c{128, 140};
    // The count restarts every five tiers: tier 4 has five stars, tier 5 has one again but gains
    // wings.
    const int stars = tier % 5 + 1;
    Picture fig{int(S), int(S)};
    if (tier >= 5) wings(fig, L, c);
    // rim, then the field inset within it
    const auto rim = shieldPts(c, 150, 170), field = shieldPts(c + Vec2(0, 2), 126, 146);
    {
        Painter p(fig);
        p.fillPolygon(rim, Paint::linear(c - Vec2(60, 80), rgb(L.rim), c + Vec2(60, 80), rgb(L.rimDark)));
    }
    shadeShape(fig, [&](Painter& m) { m.fillPolygon(field, Paint(Color())); }, [&](float x, float y) {
        const Color a = rgb(L.field), b = rgb(L.fieldDark);
        // The light sits 20 px left of and 40 px above the centre; the dark colour is reached 150
        // px away from it.
        float d = std::hypot(x - (c.x - 20), y - (c.y - 40)) / 150;
        Color col = blend(lighten(a, 0.2f), b, std::clamp(d, 0.f, 1.f));
        // The last tier mixes in a hue that turns 0.6 degrees per pixel along the diagonal; at the
        // shield's centre it is already about 421, past a full turn.
        if (tier == 9) col = blend(col, hsv(260 + (x + y) * 0.6f, 0.75f, 1), 0.45f);
        // a bright diagonal sheen across the upper half
        float sh = std::exp(-std::pow((x - y * 0.7f - 30) / 18, 2.f));
        return lighten(col, sh * 0.25f * (y < c.y ? 1.f : 0.3f));
    });
    Painter p(fig);
    // the field's left half a shade lighter, like a faceted shield
    {
        Picture half{int(S), int(S)};
        Painter(half).fillRect({0, 0, c.x, S}, Paint(Color(255, 255, 255, 36)));
        Picture fm = maskOf(int(S), int(S), [&](Painter& m) { m.fillPolygon(field, Paint(Color())); });
        // Without this clip the pale rectangle would also tint the rim, the wings and the empty
        // canvas on the left.
        clipTo(half, fm);
        over(fig, half);
    }
    pawnMark(fig, c + Vec2(0, 4), 84, Color(255, 255, 255));
    // ribbon across the lower shield
    const float ry = c.y + 52;
    // Tier 8's field is nearly black, so a darkened copy would hardly show against it.
    const Color rb = tier == 8 ? rgb(0xFFC21A) : darken(rgb(L.field), 0.35f);
    // The tails come before the band, which then covers their inner ends.
    p.fillPolygon({{c.x - 92, ry - 6}, {c.x - 70, ry - 12}, {c.x - 70, ry + 18}, {c.x - 92, ry + 24}, {c.x - 80, ry + 9}}, Paint(darken(rb, 0.3f)));
    p.fillPolygon({{c.x + 92, ry - 6}, {c.x + 70, ry - 12}, {c.x + 70, ry + 18}, {c.x + 92, ry + 24}, {c.x + 80, ry + 9}}, Paint(darken(rb, 0.3f)));
    p.fillPolygon({{c.x - 76, ry - 14}, {c.x + 76, ry - 14}, {c.x + 80, ry + 16}, {c.x - 80, ry + 16}}, Paint::linear({0, ry - 14}, lighten(rb, 0.25f), {0, ry + 16}, rb));
    // Dots are 12 px apart and centred: tier 3 puts four at -18, -6, 6 and 18 from the middle.
    for (int i = 0; i < tier + 1 && i < 10; ++i) {
        // a dot per tier along the ribbon, so neighbouring tiers read apart
        const float x = c.x - (tier * 12.f) / 2 + i * 12.f;
        p.fillCircle({x, ry + 1}, 3.5f, Paint(Color(255, 255, 255, 230)));
    }
    if (tier >= 8) crown(fig, L, {c.x, 26}, 30);
    // stars in an arc along the top of the shield
    for (int i = 0; i < stars; ++i) {
        // A lone star is handled apart because stars - 1 would be zero. Three stars land at -36, 0
        // and 36 degrees.
        const float a = stars == 1 ? 0 : -36 + 72.f * i / (stars - 1);
        const Vec2 sc = polar(c + Vec2(0, 66), 154, a);
        // Only an odd count has a middle star, and that one is drawn larger.
        const float r = i == stars / 2 && stars % 2 ? 19.f : 16.f;
        p.fillStar(sc + Vec2(0, 3), r + 3, r * 0.5f + 1.5f, 5, 0, Paint(Color(0, 0, 0, 80)));
        p.fillStar(sc, r + 3, r * 0.5f + 1.5f, 5, 0, Paint(rgb(0xB86A00)));
        p.fillStar(sc, r, r * 0.5f, 5, 0, Paint::linear(sc - Vec2(0, r), rgb(0xFFF6B0), sc + Vec2(0, r), rgb(0xFFB81A)));
    }
    // Working on the merged figure gives shield, wings, crown and stars one common border instead
    // of edging each piece.
    outline(fig, 3, alpha(rgb(0x1E1630), 0.85f));
    if (tier >= 7) glow(fig, 14, lighten(rgb(L.field), 0.3f), 0.7f);
    shadow(fig, 10, {0, 6}, Color(0, 0, 0, 90));
    over(P, fig);
    return pic;
}

}  // namespace

// A number out of range shows tier 0. This check must stay ahead of the cast to size_t and the
// table lookup.
engine::PicturePtr TierEmblem(int tier) {
    if (tier < 0 || tier >= kTiers) tier = 0;
    static Cache<kTiers> cache;
    // Painted when first shown: home builds the tier cards long before anyone opens them.
    return cache.get(size_t(tier), [&] {
        // tier is captured by value because painting happens after this call has returned. Only
        // the pixels are moved across, so the size given here must match the one drawEmblem uses.
        return engine::Picture::later(int(S), int(S), "tier_" + std::to_string(tier),
                                      [tier](engine::Picture& out) { out.pixels = std::move(drawEmblem(tier)->pixels); });
    });
}

}  // namespace Art
