#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Picture.h"

struct SDL_Window;

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct FillSpec {
    FillMethod method = FillMethod::None;
    float amount = 1;        // 0..1
    int origin = 0;          // Horizontal: 0 left 1 right; Vertical: 0 bottom 1 top; Radial: 0 bottom 1 right 2 top 3 left
    bool clockwise = true;
    // Where a radial fill begins, in degrees (0 = right, 90 = bottom).
    float radialStart() const {
        static constexpr float starts[4] = {90, 0, 270, 180};  // bottom, right, top, left
        return starts[origin < 0 ? 0 : origin > 3 ? 3 : origin];
    }
};

// Draws pictures placed by a world transform into a 720x1280 logical frame.
// A renderer may draw that frame at a density: `s` device pixels per
// logical pixel, a frame of round(720 s) x round(1280 s) pixels. Everything
// it is given (transforms, rects, clips, regions) stays in logical units.
class Renderer {
public:
    static constexpr int kLogicalWidth = 720, kLogicalHeight = 1280;
    static constexpr float kMinDensity = 1, kMaxDensity = 4;
    // The density to draw at for a screen of `need` device pixels per
    // logical pixel: 1 up to a sixteenth more (a scale-up nobody sees), else
    // `need` taken up to the next half, at most `most`. At whole and half
    // densities the art painted for them lands on whole pixels and is
    // copied; at other ones nearly every picture is filtered, at several
    // times the cost.
    static float densityFor(float need, float most = kMaxDensity) {
        if (!(need > 1.0625f)) return kMinDensity;
        return std::min(std::max(most, kMinDensity), std::ceil(need * 2 - 1e-3f) / 2);
    }
    // A frame side of `logical` pixels at `density`.
    static int frameSize(int logical, float density) { return int(std::lround(double(logical) * density)); }
    virtual ~Renderer() = default;
    // Device pixels per logical pixel of the frames drawn now.
    virtual float density() const { return 1; }
    // Draws at `s` from the next frame on (the next frame is a whole one);
    // false, and nothing changed, when this renderer cannot.
    virtual bool setDensity(float s) { return s == 1; }
    // The frame's size in device pixels.
    virtual int frameWidth() const { return frameSize(kLogicalWidth, density()); }
    virtual int frameHeight() const { return frameSize(kLogicalHeight, density()); }
    virtual void beginFrame(Color clear) = 0;
    // Starts a frame that redraws only `regions` (whole logical pixels,
    // disjoint) over the last frame; endFrame() then shows only those. False
    // when this renderer draws whole frames only (nothing is started then).
    virtual bool beginRegions(Color clear, const std::vector<Rect>& regions) { return false; }
    // A copy of the frame's pixels inside `box` (whole logical pixels), kept
    // until the next keepBackdrop(); putBackdrop() puts the kept pixels of
    // `region` (inside that box) back into the frame. False when this
    // renderer keeps none (nothing is put back then).
    virtual bool keepBackdrop(Rect box) { return false; }
    virtual bool putBackdrop(Rect region) { return false; }
    // The next frame is shown whole (the window was exposed or resized).
    virtual void showWholeNextFrame() {}
    // Draws `pic` stretched over `local` (a rect in the node's space) placed by `world`.
    virtual void drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint,
                             float alpha, const FillSpec& fill = {}) = 0;
    virtual void fillRect(const Affine& world, Rect local, Color c, float alpha) = 0;
    // Axis-aligned clip in logical coordinates; nested clips intersect.
    virtual void pushClip(Rect logical) = 0;
    virtual void popClip() = 0;
    virtual void endFrame() = 0;
    // Current frame as a PNG file, at the frame's size (720x1280 at density
    // 1, its device pixels at any other); false (and a log line) when it fails.
    virtual bool savePNG(const std::string& path) = 0;
    // Current frame's pixels, at the frame's size as savePNG().
    virtual PicturePtr capture() = 0;
    // Releases cached textures of pictures that are gone.
    virtual void collectGarbage() {}
    // Keeps the cached texture of a picture that is still on screen, though
    // not redrawn lately.
    virtual void keepAlive(const Picture&) {}
    // Makes the cached texture of a picture now, ahead of its first draw.
    virtual void prepare(const Picture&) {}
    // The alpha (0..255) of pixel (x, y) of a picture as its cached texture
    // holds it, so that a let-go picture need not be painted again to be
    // read; -1 when no current texture of it is held.
    virtual int alphaAt(const Picture&, int x, int y) const { return -1; }
    // Bytes held for drawing: cached textures and frame buffers.
    virtual size_t heldBytes() const { return 0; }
    // The cached textures' bytes by picture name (the benchmarks' report).
    virtual void heldByName(std::map<std::string, size_t>&) const {}
};

// Headless: draws into memory, needs no display.
std::unique_ptr<Renderer> makeSoftwareRenderer();
// Whether the game's own rasteriser stores a run of equal columns (a
// panel's or a bar's plain middle) once instead of whole: on by default; the
// frames are the same either way. Textures made from then on follow it.
void setCompactTextures(bool on);
// Whether the game's own rasteriser keeps the finished pixels of a scaled or
// turned picture drawn again and again at the same place (on by default;
// the frames are the same either way).
void setKeepDrawnPictures(bool on);
// At most this many bytes of such kept pixels: enough for every seat's clock
// ring, avatar and frame, and the dice, so that a turn passing finds them.
constexpr size_t kKeptDrawnBytes = 2560 * 1024;
// The window's SDL renderer (GPU when there is one), scaled and letterboxed.
std::unique_ptr<Renderer> makeWindowRenderer(SDL_Window* window);
// The window shows frames drawn by the software rasteriser (no GPU needed).
std::unique_ptr<Renderer> makeSurfaceWindowRenderer(SDL_Window* window);
// The window's drawing code on SDL's own software renderer over a surface:
// headless, so tests and benchmarks can check it against the other one.
std::unique_ptr<Renderer> makeSdlSurfaceRenderer();

// What a node's draw() gets: where it is and how opaque.
class DrawContext {
public:
    Renderer& renderer;
    Affine world;
    float alpha = 1;
    DrawContext(Renderer& r, Affine w, float a) : renderer(r), world(w), alpha(a) {}
};

}  // namespace engine
