#pragma once
// Drawing helpers shared by the Art*.cpp files and the board picture: colour
// arithmetic, compositing of one picture onto another, blur, outlines, masks
// with per-pixel shading, curves and the picture caches.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Painter.h"
#include "engine/Picture.h"

namespace Art::kit {

using engine::Affine;
using engine::Color;
using engine::Paint;
using engine::Painter;
using engine::Picture;
using engine::PicturePtr;
using engine::Rect;
using engine::Vec2;

constexpr float kPi = 3.14159265358979f;

// ---- colours ---------------------------------------------------------------
inline Color rgb(uint32_t hex, uint8_t a = 255) { return Color::hex(hex, a); }
// Straight interpolation of every channel (t clamped to 0..1); cheaper than
// engine::mix, which rounds each channel with lround, as it runs per pixel here.
inline Color blend(Color a, Color b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(x + (y - x) * t + 0.5f); };
    return Color(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}
inline Color lighten(Color c, float t) { return blend(c, Color(255, 255, 255, c.a), t); }
inline Color darken(Color c, float t) { return blend(c, Color(0, 0, 0, c.a), t); }
inline Color alpha(Color c, float a) { return c.withAlpha(uint8_t(std::clamp(a, 0.f, 1.f) * c.a)); }
Color hsv(float hueDeg, float s, float v, uint8_t a = 255);

struct Stop {
    float t;
    Color c;
};
// Colour along a multi-stop ramp (stops sorted by t).
Color ramp(std::initializer_list<Stop> stops, float t);

// ---- pictures --------------------------------------------------------------
PicturePtr make(int w, int h, std::string name);
// Source-over of `src` onto `dst` with its top-left at (dx,dy).
void over(Picture& dst, const Picture& src, int dx = 0, int dy = 0, float alpha = 1);
// Draws `src` through `m` (maps source pixel coordinates to destination),
// bilinear, optionally tinted (channel multiply).
void drawTransformed(Picture& dst, const Picture& src, const Affine& m, float alpha = 1,
                     Color tint = Color(255, 255, 255));
// Blends one pixel (straight alpha) over what is there.
void blendPixel(uint8_t* d, Color c, float a);

// Box blur of radius r (three passes ~ gaussian), premultiplied internally.
void blur(Picture& p, int radius);
// A dark copy of the picture's alpha, blurred and offset, put beneath it.
void shadow(Picture& p, int blurRadius, Vec2 offset, Color c);
// A solid rim of `width` pixels around the opaque parts, put beneath them.
void outline(Picture& p, int width, Color c);
// A blurred coloured halo around the opaque parts, put beneath them.
void glow(Picture& p, int radius, Color c, float strength = 1);
// Averages `samples` copies shifted along `dir` (motion smear).
void smear(Picture& p, Vec2 dir, int samples);
// Multiplies p's alpha by mask's alpha (same size).
void clipTo(Picture& p, const Picture& mask);
// Paints `f(x, y)` wherever `mask` is opaque, blended over `dst`.
template <class F>
void shade(Picture& dst, const Picture& mask, F&& f) {
    const int w = std::min(dst.width, mask.width), h = std::min(dst.height, mask.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t ma = mask.at(x, y)[3];
            if (!ma) continue;
            Color c = f(float(x) + 0.5f, float(y) + 0.5f);
            blendPixel(dst.at(x, y), c, ma / 255.f * (c.a / 255.f));
        }
}
// A w x h mask drawn by `draw` (only its alpha counts).
template <class F>
Picture maskOf(int w, int h, F&& draw) {
    Picture m(w, h);
    Painter p(m);
    draw(p);
    return m;
}
// Shades the shape drawn by `draw` (in any opaque colour) with `f`.
template <class Draw, class F>
void shadeShape(Picture& dst, Draw&& draw, F&& f) {
    Picture m = maskOf(dst.width, dst.height, draw);
    shade(dst, m, f);
}

// ---- geometry --------------------------------------------------------------
inline Vec2 polar(Vec2 c, float r, float deg) {  // 0 = up, clockwise
    float a = deg * kPi / 180.f;
    return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
}
inline Vec2 rotate(Vec2 p, Vec2 about, float deg) {
    float a = deg * kPi / 180.f, cs = std::cos(a), sn = std::sin(a);
    Vec2 d = p - about;
    return {about.x + d.x * cs - d.y * sn, about.y + d.x * sn + d.y * cs};
}
// Appends a cubic bezier (without its first point) to `pts`.
void bezier(std::vector<Vec2>& pts, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n = 12);
void quad(std::vector<Vec2>& pts, Vec2 p0, Vec2 p1, Vec2 p2, int n = 10);
// A closed rounded rectangle outline, rotated about its centre.
std::vector<Vec2> roundRectPts(Vec2 centre, Vec2 half, float radius, float rotDeg, int perCorner = 8);
// Mirrors a left-half outline (top to bottom, x <= axis) into a closed symmetric one.
std::vector<Vec2> mirrored(const std::vector<Vec2>& leftHalf, float axisX);
std::vector<Vec2> moved(std::vector<Vec2> pts, Vec2 by, float scale = 1, Vec2 about = {});
// A heart with its top notch at `top`, width w.
std::vector<Vec2> heartPts(Vec2 centre, float size);

// ---- noise -----------------------------------------------------------------
uint32_t hash(int x, int y, int seed);
inline float hash01(int x, int y, int seed) { return (hash(x, y, seed) & 0xffffff) / float(0x1000000); }
float valueNoise(float x, float y, int seed);
float fbm(float x, float y, int seed, int octaves = 4);

// ---- caching ---------------------------------------------------------------
// One lock for every picture cache: pictures are drawn on the main thread in
// practice, the lock keeps a stray worker from racing a cache slot.
std::recursive_mutex& cacheLock();

// A picture of a known size painted by `draw` when first shown, and again
// whenever it is needed after the renderer let its pixels go.
inline PicturePtr lazy(int w, int h, std::string name, std::function<PicturePtr()> draw) {
    return Picture::later(w, h, std::move(name), [draw = std::move(draw)](Picture& out) {
        std::lock_guard lk(cacheLock());
        out.pixels = std::move(draw()->pixels);
    });
}

template <size_t N>
struct Cache {
    std::array<PicturePtr, N> slot{};
    template <class F>
    PicturePtr get(size_t i, F&& draw) {
        std::lock_guard lk(cacheLock());
        if (i >= N) i = 0;
        if (!slot[i]) slot[i] = draw();
        return slot[i];
    }
};

}  // namespace Art::kit
