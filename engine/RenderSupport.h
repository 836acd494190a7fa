#pragma once
// What the renderers share: how a draw's rect, fill and alpha are read, and
// saving a frame. Only the renderers include this.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Picture.h"
#include "engine/PixelBox.h"
#include "engine/Renderer.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace engine::rendering {

// Puts `count` rects of the window's surface (window pixels) on screen: SDL's
// own update on the desktop (engine/Device.cpp); in the page only those
// rects reach the canvas (engine/DeviceWeb.cpp), where SDL's would copy the
// whole surface every time, 15 MB a frame at density 2.
void showWindowRects(SDL_Window* window, SDL_Surface* surface, const SDL_Rect* rects, int count);

constexpr int kW = Renderer::kLogicalWidth, kH = Renderer::kLogicalHeight;
// A cached texture survives this many frames without being drawn.
constexpr uint64_t kKeepFrames = 60;

inline PixelBox intersect(PixelBox a, PixelBox b) { return a.intersect(b); }

inline bool usable(const Picture& p) {
    p.ensure();
    return p.width > 0 && p.height > 0 && p.pixels.size() == size_t(p.width) * size_t(p.height) * 4;
}

// Writes a picture as a PNG file; false (and a log line) when it fails.
bool writePNG(const Picture& pic, const std::string& path);

inline float clampAlpha(float a) { return std::isfinite(a) ? std::clamp(a, 0.f, 1.f) : 0.f; }

// The part of a picture that a fill shows, in texel space [0,w] x [0,h].
struct Crop {
    float u0, v0, u1, v1;
};

inline Crop cropFor(const FillSpec& f, float w, float h) {
    float a = std::isfinite(f.amount) ? std::clamp(f.amount, 0.f, 1.f) : 1.f;
    switch (f.method) {
        case FillMethod::Horizontal:
            return f.origin == 1 ? Crop{w * (1 - a), 0, w, h} : Crop{0, 0, w * a, h};
        case FillMethod::Vertical:  // origin 0 = bottom, y grows downwards
            return f.origin == 1 ? Crop{0, 0, w, h * a} : Crop{0, h * (1 - a), w, h};
        default: return {0, 0, w, h};
    }
}

// A radial fill: the wedge from angle `from` sweeping `sweep` degrees,
// angles measured in the picture's square-normalised space with y down
// (0 = right, 90 = bottom), increasing clockwise on screen.
struct Wedge {
    float from = 0, sweep = 360;
};

inline Wedge wedgeFor(const FillSpec& f) {
    float a = std::isfinite(f.amount) ? std::clamp(f.amount, 0.f, 1.f) : 1.f;
    float start = f.radialStart();
    float sweep = a * 360;
    return f.clockwise ? Wedge{start, sweep} : Wedge{start - sweep, sweep};
}

constexpr float kDeg = 3.14159265358979f / 180.f;

// Texel space -> logical screen for a picture of w x h drawn over `local`.
inline Affine placement(const Affine& world, Rect local, float w, float h) {
    return world * Affine{local.w / w, 0, 0, local.h / h, local.x, local.y};
}

inline bool drawable(Rect local, float alpha) {
    return std::isfinite(local.x) && std::isfinite(local.y) && local.w > 0 && local.h > 0 && std::isfinite(local.w) &&
           std::isfinite(local.h) && alpha > 0;
}

}  // namespace engine::rendering
