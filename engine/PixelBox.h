#pragma once
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/Math.h"

namespace engine {

// Whole device pixels, [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : long(x1 - x0) * (y1 - y0); }
    bool overlaps(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelBox intersect(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    PixelBox unite(const PixelBox& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Rect rect() const { return {float(x0), float(y0), float(x1 - x0), float(y1 - y0)}; }
    bool operator==(const PixelBox&) const = default;
};

// A clip rect rounded to whole pixels, as every renderer clips; empty when
// it is not finite.
inline PixelBox pixelsOf(Rect r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return {};
    auto near = [](float v) { return int(std::lround(std::clamp(v, -1e7f, 1e7f))); };
    return {near(r.x), near(r.y), near(r.x + r.w), near(r.y + r.h)};
}

// The smallest box holding `points` placed by `world`, in floating point;
// `finite` is false when a placed point is not.
struct Extent {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool finite = false;
};
inline Extent extentOf(const Affine& world, std::initializer_list<Vec2> points) {
    Extent e{1e30f, 1e30f, -1e30f, -1e30f, true};
    for (Vec2 p : points) {
        const Vec2 q = world.apply(p);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return {};
        e.x0 = std::min(e.x0, q.x); e.x1 = std::max(e.x1, q.x);
        e.y0 = std::min(e.y0, q.y); e.y1 = std::max(e.y1, q.y);
    }
    return e;
}

// Every whole pixel within `margin` pixels of an extent (far-off extents
// are held to a million pixels); empty when it is not finite.
inline PixelBox bounds(const Extent& e, int margin) {
    if (!e.finite) return {};
    auto lo = [margin](float v) { return int(std::floor(std::clamp(v, -1e6f, 1e6f))) - margin; };
    auto hi = [margin](float v) { return int(std::ceil(std::clamp(v, -1e6f, 1e6f))) + margin; };
    return {lo(e.x0), lo(e.y0), hi(e.x1), hi(e.y1)};
}
inline PixelBox bounds(const Affine& world, std::initializer_list<Vec2> points, int margin) {
    return bounds(extentOf(world, points), margin);
}

}  // namespace engine
