/*
 * Supplies the small value types for points, colours, rectangles and 2D transforms used by layout,
 * input and drawing. They share no state and each operation works on plain copies or its own
 * object. An Affine maps points from one space to another, and its inverse maps them back.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares the floats exactly, with no tolerance.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

// t is not limited to 0..1; values outside it run on past a or b.
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// A point in 3D, as stored by screens that remember panel placements.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr bool operator==(const Vec3&) const = default;
};

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color() = default;
    constexpr Color(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // 0xRRGGBB or 0xRRGGBBAA when alpha is given separately
    static constexpr Color hex(uint32_t rgb, uint8_t a = 255) {
        // Each cast keeps the low 8 bits: 0xFF8000 gives 255, 128, 0. Bits above the lowest 24 are
        // dropped.
        return Color(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a);
    }
    Color withAlpha(uint8_t na) const { return Color(r, g, b, na); }
    Color scaled(float f) const {
        // Without the clamp a result such as 200 * 1.5 = 300 would not fit a byte; it becomes 255.
        // Alpha is kept as it is.
        auto c = [f](uint8_t v) { return uint8_t(std::clamp(v * f, 0.f, 255.f)); };
        return Color(c(r), c(g), c(b), a);
    }
};

// Expects t in 0..1, as nothing is clamped. Rounds to nearest: 10 to 20 at 0.25 is 12.5, which
// gives 13.
inline Color mix(Color a, Color b, float t) {
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Color(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // The right and bottom edges are outside, so a point on the border of two adjoining rects
    // belongs to one of them. An empty rect contains nothing.
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// 2D affine transform: [a c tx; b d ty]
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // The product applies o first and then this one, so a parent's transform goes on the left.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as scale 0, cannot be undone; the result then
        // sends every point to (0, 0).
        if (std::fabs(det) < 1e-12f) return Affine{0, 0, 0, 0, 0, 0};
        float id = 1.f / det;
        Affine r{d * id, -b * id, -c * id, a * id, 0, 0};
        // Undoes the move in the inverted axes. Scale 2 with tx 10 takes 2 to 14; the inverse has
        // a = 0.5 and tx = -5, and takes 14 back to 2.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    static Affine trs(Vec2 t, float rotDeg, Vec2 s) {
        // Most nodes are not turned: cos 0 and sin 0 are exactly 1 and 0.
        float cs = 1, sn = 0;
        if (rotDeg != 0) {
            const float r = rotDeg * 3.14159265358979f / 180.f;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        // Scales first, then turns, then moves. At 90 degrees (1, 0) goes to about (0, 1).
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    float angleDeg() const { return std::atan2(b, a) * 180.f / 3.14159265358979f; }
    // Lengths of the two transformed axes, so the sign of a mirrored axis is lost: a scale of (2,
    // -3) reads as (2, 3).
    Vec2 scale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
};

}  // namespace engine
