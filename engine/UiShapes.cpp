/*
 * Turns shape requests into shared pictures. The public functions bring size, radius and border
 * into range, then go through build, which looks the parameters up in one map and on a miss makes
 * a picture whose pixels are painted later. A denser variant goes through build again and so lands
 * in the same map. The map has no lock, which is why calls must stay on one thread.
 */
#include "engine/UiShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

namespace engine::ui {

namespace {

enum Shape { RoundRect, Circle };
constexpr int kMaxSide = 4096;
// Past this many entries, shapes nobody holds any more are dropped.
constexpr size_t kPruneAt = 256;

using Key = std::array<float, 24>;

std::map<Key, PicturePtr>& cache() {
    static std::map<Key, PicturePtr> c;
    return c;
}

int side(float v) {
    if (!(v > 1)) return 1;  // also catches NaN
    return std::min(kMaxSide, int(std::ceil(v)));
}

// Holds every value the painting depends on. Requests with equal keys get the same picture, so a
// new parameter that changes the look must be added here too.
Key makeKey(Shape s, int w, int h, float radius, const Paint& p, float bw, Color bc) {
    return Key{float(s), float(w), float(h), radius, float(p.kind),
               float(p.a.r), float(p.a.g), float(p.a.b), float(p.a.a),
               float(p.b.r), float(p.b.g), float(p.b.b), float(p.b.a),
               p.p0.x, p.p0.y, p.p1.x, p.p1.y, p.radius, bw,
               float(bc.r), float(bc.g), float(bc.b), float(bc.a), 0.f};
}

// A use count of 1 means only the map still holds the picture. Shapes held elsewhere stay, so the
// map can grow past the limit.
void prune() {
    auto& c = cache();
    if (c.size() < kPruneAt) return;
    std::erase_if(c, [](const auto& kv) { return kv.second.use_count() == 1; });
}

PicturePtr build(Shape s, int w, int h, float radius, const Paint& fill, float bw, Color bc) {
    Key key = makeKey(s, w, h, radius, fill, bw, bc);
    auto& c = cache();
    if (auto it = c.find(key); it != c.end()) return it->second;
    prune();

    // Painted when first shown; once drawn the renderer's copy is the only one.
    auto pic = Picture::later(w, h, s == Circle ? "ui-circle" : "ui-panel", [=](Picture& out) {
        Painter paint(out);
        paint.clear();
        bool border = bw > 0 && bc.a > 0;
        // The fill reaches under the middle of the border, so no seam shows between them.
        float in = border ? bw / 2 : 0;
        if (s == Circle) {
            Vec2 centre{w / 2.f, h / 2.f};
            float r = std::min(w, h) / 2.f;
            if (r - in > 0) paint.fillCircle(centre, r - in, fill);
            // With a diameter of 100 and a border of 4, the fill has radius 48 and the stroke is
            // centred on radius 48, covering 46 to 50.
            if (border) paint.strokeCircle(centre, r - bw / 2, bw, Paint(bc));
        } else {
            Rect inner{in, in, w - 2 * in, h - 2 * in};
            if (inner.w > 0 && inner.h > 0) paint.fillRoundRect(inner, std::max(0.f, radius - in), fill);
            if (border)
                paint.strokeRoundRect({bw / 2, bw / 2, w - bw, h - bw}, std::max(0.f, radius - bw / 2), bw,
                                      Paint(bc));
        }
    });
    // On a denser screen: the same shape with as many more pixels.
    pic->paintDense = [=](float d) {
        // The paint's points and radius scale with the shape; its colours stay as they are.
        Paint dense = fill;
        dense.p0 = fill.p0 * d;
        dense.p1 = fill.p1 * d;
        dense.radius = fill.radius * d;
        const int dw = std::clamp(int(std::lround(w * d)), 1, kMaxSide);
        const int dh = std::clamp(int(std::lround(h * d)), 1, kMaxSide);
        return build(s, dw, dh, radius * d, dense, bw * d, bc);
    };
    c.emplace(key, pic);
    return pic;
}

// At most half the shorter side: a border of 30 on 100 x 40 becomes 20. Zero, negative and NaN
// widths give none.
float clampBorder(float bw, int w, int h) {
    if (!(bw > 0)) return 0;
    return std::min(bw, std::min(w, h) / 2.f);
}

}  // namespace

PicturePtr roundedRect(float w, float h, float radius, const Paint& fill, float borderWidth, Color borderColor) {
    int iw = side(w), ih = side(h);
    // A radius of 50 on 200 x 60 becomes 30; an infinite or NaN one becomes 0.
    float r = std::clamp(std::isfinite(radius) ? radius : 0.f, 0.f, std::min(iw, ih) / 2.f);
    return build(RoundRect, iw, ih, r, fill, clampBorder(borderWidth, iw, ih), borderColor);
}

PicturePtr circle(float diameter, const Paint& fill, float borderWidth, Color borderColor) {
    int d = side(diameter);
    return build(Circle, d, d, d / 2.f, fill, clampBorder(borderWidth, d, d), borderColor);
}

// Builds the same key as roundedRect with half the shorter side as radius, so both share one
// picture.
PicturePtr pill(float w, float h, const Paint& fill, float borderWidth, Color borderColor) {
    int iw = side(w), ih = side(h);
    return build(RoundRect, iw, ih, std::min(iw, ih) / 2.f, fill, clampBorder(borderWidth, iw, ih), borderColor);
}

size_t cachedShapes() { return cache().size(); }

// Pictures held elsewhere live on, but the next identical request makes a new one.
void clearShapeCache() { cache().clear(); }

}  // namespace engine::ui
