// The window's renderers: SDL's own (GPU when there is one), and the one
// that shows frames of the game's rasteriser on the window's surface.
#include "engine/SystemAllocations.h"
#include <SDL.h>
#include <SDL_image.h>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/RenderSupport.h"
#include "engine/Renderer.h"
#include "engine/SoftRenderer.h"

namespace engine {

namespace rendering {
// Fails early when usable() finds an empty picture or a pixel buffer that isn't exactly width *
// height * 4 bytes, because SDL would read past the end of a shorter one.
bool writePNG(const Picture& pic, const std::string& path) {
    if (!usable(pic)) {
        Log::error("Could not save " + path + ": there is no frame");
        return false;
    }
    // The surface borrows the picture's pixels instead of copying them, so `pic` must outlive it.
    // The const_cast is there for SDL's signature; saving just reads. SDL_FreeSurface below leaves
    // borrowed pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pic.pixels.data()), pic.width, pic.height,
                                                        32, pic.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error("Could not save " + path + ": " + SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::error("Could not save " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}
}  // namespace rendering

using namespace rendering;
namespace {


// Where a ray at `deg` leaves the square [-1,1]^2.
Vec2 squarePoint(float deg) {
    // Dividing by the larger of |cos| and |sin| pushes the point out until one coordinate is 1 or
    // -1. At 45 degrees this gives the corner (1, 1), at 90 the bottom middle (0, 1). The larger
    // one is at least about 0.707, so the division is sound for any finite angle.
    float c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
    float m = std::max(std::fabs(c), std::fabs(s));
    return {c / m, s / m};
}

// SDL_Renderer back end: the window (GPU or SDL's software renderer).

// Cuts a convex polygon to the screen plus a margin, so that no vertex is
// far outside (SDL's software rasteriser works in fixed point), and turns
// it into triangles. Texture coordinates are interpolated along: exact for
// an affine placement.
void clipToTriangles(const std::vector<SDL_Vertex>& poly, std::vector<SDL_Vertex>& out) {
    // One vertex that is not finite drops the whole polygon: the cuts below could not place it.
    for (auto& v : poly)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) return;
    constexpr float m = 64;
    // Left, right, top and bottom limits: -64, 784, -64 and 1344. Sides 0 and 1 test x, 2 and 3
    // test y; even sides are lower limits and odd ones upper, which is what `coord` and `inside`
    // rely on.
    const float lim[4] = {-m, kW + m, -m, kH + m};
    std::vector<SDL_Vertex> cur = poly, next;
    // Each pass cuts the polygon left by the pass before against one side (Sutherland-Hodgman). A
    // polygon wholly outside a side ends with no vertices, which stops the loop and yields no
    // triangles.
    for (int side = 0; side < 4 && cur.size() >= 3; ++side) {
        auto coord = [side](const SDL_Vertex& v) { return side < 2 ? v.position.x : v.position.y; };
        auto inside = [&](const SDL_Vertex& v) { return side % 2 == 0 ? coord(v) >= lim[side] : coord(v) <= lim[side]; };
        next.clear();
        for (size_t i = 0; i < cur.size(); ++i) {
            const SDL_Vertex& a = cur[i];
            const SDL_Vertex& b = cur[(i + 1) % cur.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) next.push_back(a);
            // The edge crosses the limit, so a vertex is added at the crossing. One end is inside
            // and the other is not, hence their coordinates differ and the division cannot be by
            // zero. From x = -164 to x = 36 against -64, t is 100 / 200 = 0.5. The colour is taken
            // from `a`, which suits polygons of a single colour.
            if (ia != ib) {
                float t = (lim[side] - coord(a)) / (coord(b) - coord(a));
                SDL_Vertex v = a;
                v.position.x = a.position.x + (b.position.x - a.position.x) * t;
                v.position.y = a.position.y + (b.position.y - a.position.y) * t;
                v.tex_coord.x = a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t;
                v.tex_coord.y = a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t;
                next.push_back(v);
            }
        }
        cur.swap(next);
    }
    // A fan around the first vertex: n vertices give n - 2 triangles, correct because the cut
    // polygon stays convex. They are appended to `out`, so the caller clears it first and may
    // gather several polygons in it.
    for (size_t i = 1; i + 1 < cur.size(); ++i) {
        out.push_back(cur[0]);
        out.push_back(cur[i]);
        out.push_back(cur[i + 1]);
    }
}

// Draws each picture as textured triangles, with a cache of textures keyed by picture id. It owns
// the SDL renderer and, when given one, the surface under it, but not the window. Density and
// region drawing keep the base class's defaults, so frames are drawn whole in 720x1280 units.
class SdlRenderer final : public Renderer {
public:
    SdlRenderer(SDL_Renderer* r, SDL_Surface* surface, bool window) : r_(r), surface_(surface), window_(window) {
        // Premultiplied textures filter without dark fringes; SDL's own
        // software renderer cannot blend them, so it gets straight ones.
        premulBlend_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        SDL_RendererInfo info{};
        // Premultiplied alpha is considered just for a window on an accelerated renderer. This
        // choice must be settled before the first texture is made, since texture() and
        // vertexColor() both follow it and have to agree.
        premul_ = window && SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
        if (premul_) {
            // Try the blend mode once; some back ends refuse custom ones.
            SDL_Texture* probe = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
            premul_ = probe && SDL_SetTextureBlendMode(probe, premulBlend_) == 0;
            if (probe) SDL_DestroyTexture(probe);
        }
        // This mode applies to geometry without a texture, that is to fillRect(), whose colours
        // therefore stay straight even when textures are premultiplied.
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    }

    ~SdlRenderer() override {
        // The order matters: textures belong to the renderer and must go before it, and a software
        // renderer draws into the surface, which is therefore freed last.
        for (auto& [id, e] : cache_) SDL_DestroyTexture(e.tex);
        SDL_DestroyRenderer(r_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    void beginFrame(Color clear) override {
        // The frame counter is the clock by which collectGarbage() judges the age of textures.
        // Clips left over from the last frame are dropped with it.
        ++frame_;
        clips_.clear();
        clip_ = {0, 0, kW, kH};
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);  // letterbox bars
        SDL_RenderClear(r_);
        // Blending is off for the background so that a translucent clear colour replaces the black
        // beneath instead of mixing with it. It must be switched back on for the draws that
        // follow.
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, clear.r, clear.g, clear.b, clear.a);
        SDL_Rect all{0, 0, kW, kH};
        SDL_RenderFillRect(r_, &all);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    }

    void drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint, float alpha,
                     const FillSpec& fill) override {
        // The tint's alpha is folded into the draw's alpha here once; vertexColor() then uses the
        // product and ignores tint.a. An alpha that is not finite becomes 0, and drawable() turns
        // it away.
        alpha = clampAlpha(alpha) * (tint.a / 255.f);
        if (!usable(pic) || !drawable(local, alpha) || clip_.empty()) return;
        // Written as a negation so that an amount that is not a number draws nothing, as 0 does.
        // Without a fill method the amount is ignored.
        if (fill.method != FillMethod::None && !(fill.amount > 0)) return;
        SDL_Texture* tex = texture(pic);
        if (!tex) return;
        float w = float(pic.width), h = float(pic.height);
        // From here on shapes are described in texels and `S` carries them to the screen, so
        // position and texture coordinate come from the same (u, v) and a partial fill reveals the
        // picture without squeezing it. usable() has already ruled out a zero width or height.
        Affine S = placement(world, local, w, h);
        SDL_Color col = vertexColor(tint, alpha);
        auto vert = [&](float u, float v) {
            Vec2 p = S.apply({u, v});
            return SDL_Vertex{{p.x, p.y}, col, {u / w, v / h}};
        };
        // A full turn is left to the plain rectangle below, where cropFor() gives the whole
        // picture for a radial fill.
        if (fill.method == FillMethod::Radial360 && wedgeFor(fill).sweep < 360) {
            Wedge wd = wedgeFor(fill);
            // The wedge's outline is its start, each corner of the square strictly inside it, and
            // its end. Corners lie at 45 + 90k degrees; counting from -315 is low enough because
            // the start stays above -360. Origin 0, clockwise, amount 0.25 runs from 90 to 180 and
            // gives 90, 135, 180: the lower left quarter in two triangles.
            std::vector<float> angles{wd.from};
            for (float corner = -315; corner < wd.from + wd.sweep; corner += 90)
                if (corner > wd.from) angles.push_back(corner);
            angles.push_back(wd.from + wd.sweep);
            SDL_Vertex centre = vert(w / 2, h / 2), prev{};
            tris_.clear();
            for (size_t i = 0; i < angles.size(); ++i) {
                Vec2 sq = squarePoint(angles[i]);
                SDL_Vertex p = vert(w / 2 * (1 + sq.x), h / 2 * (1 + sq.y));
                // Neighbouring angles have no corner between them, so the edge from `prev` to `p`
                // runs along one side of the picture. The first angle just sets `prev`. All slices
                // gather in tris_ and go out in one call.
                if (i > 0) clipToTriangles({centre, prev, p}, tris_);
                prev = p;
            }
            submit(tex);
            return;
        }
        Crop c = cropFor(fill, w, h);
        // A very small amount can round to an empty crop: with origin 1 and an amount of 1e-9, 1 -
        // a is 1 in float, so u0 equals w.
        if (!(c.u1 > c.u0) || !(c.v1 > c.v0)) return;
        tris_.clear();
        // For a picture 200 texels high, a vertical fill of 0.25 from the bottom keeps v from 150
        // to 200, the lowest quarter. The corners go round in order, as the convex clipper
        // requires.
        clipToTriangles({vert(c.u0, c.v0), vert(c.u1, c.v0), vert(c.u1, c.v1), vert(c.u0, c.v1)}, tris_);
        submit(tex);
    }

    void fillRect(const Affine& world, Rect local, Color c, float alpha) override {
        alpha = clampAlpha(alpha);
        if (!drawable(local, alpha) || clip_.empty() || c.a == 0) return;
        // Straight alpha, rounded: a colour alpha of 200 at 0.5 gives 100.
        SDL_Color col{c.r, c.g, c.b, uint8_t(c.a * alpha + 0.5f)};
        auto vert = [&](float x, float y) {
            Vec2 p = world.apply({x, y});
            return SDL_Vertex{{p.x, p.y}, col, {0, 0}};
        };
        tris_.clear();
        clipToTriangles({vert(local.x, local.y), vert(local.x + local.w, local.y),
                         vert(local.x + local.w, local.y + local.h), vert(local.x, local.y + local.h)},
                        tris_);
        submit(nullptr);
    }

    void pushClip(Rect logical) override {
        // The outer clip is saved as it was, so popClip() can restore it exactly rather than work
        // it out from the clips that remain.
        clips_.push_back(clip_);
        clip_ = intersect(clip_, pixelsOf(logical));
        applyClip();
    }

    void popClip() override {
        // A pop without a matching push is ignored, leaving the whole frame as the clip.
        if (clips_.empty()) return;
        clip_ = clips_.back();
        clips_.pop_back();
        applyClip();
    }

    void endFrame() override {
        SystemAllocations systemOnly;
        // Without a window there is nothing to present, but SDL may still hold batched draws; the
        // flush carries them into the surface.
        if (window_) SDL_RenderPresent(r_);
        else SDL_RenderFlush(r_);
    }

    PicturePtr capture() override {
        // The result is 720x1280 whatever the output's size. When the output's size or its pixels
        // cannot be read, this picture is returned as it was created, not null.
        auto out = std::make_shared<Picture>(kW, kH, "frame");
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(r_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return out;
        // What is read is the logical area, at the output's resolution.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r_, &sx, &sy);
        // At a scale of 1.5 the logical area is 1080x1920 output pixels. The clamp keeps it within
        // `raw`, which is as large as the whole output.
        int vw = std::clamp(int(kW * sx), 1, ow), vh = std::clamp(int(kH * sy), 1, oh);
        Picture raw(ow, oh);
        if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, raw.pixels.data(), ow * 4) != 0) {
            Log::error(std::string("Could not read the frame back: ") + SDL_GetError());
            return out;
        }
        // Rows are copied one at a time because a row of `raw` is as wide as the output, which may
        // be more than the area wanted. At any other scale the area is first cut out and then
        // resized into the result.
        if (vw == kW && vh == kH) {
            for (int y = 0; y < kH; ++y) std::memcpy(out->at(0, y), raw.at(0, y), size_t(kW) * 4);
        } else {
            Picture view(vw, vh);
            for (int y = 0; y < vh; ++y) std::memcpy(view.at(0, y), raw.at(0, y), size_t(vw) * 4);
            Painter(*out).blit(view, Rect{0, 0, float(kW), float(kH)});
        }
        for (size_t i = 3; i < out->pixels.size(); i += 4) out->pixels[i] = 255;  // the screen is opaque
        out->touch();
        return out;
    }

    bool savePNG(const std::string& path) override { return writePNG(*capture(), path); }

    void collectGarbage() override {
        for (auto it = cache_.begin(); it != cache_.end();) {
            // A texture last used in frame 100 is kept through frame 160 and goes at the first
            // collection from 161 on. lastFrame is set from frame_, which just grows, so the
            // unsigned difference cannot wrap.
            if (frame_ - it->second.lastFrame > kKeepFrames) {
                SDL_DestroyTexture(it->second.tex);
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    // One cached texture with what was uploaded into it. Size, version and pixel address must all
    // match the picture for the texture to be reused; a difference in any of them means a new
    // upload.
    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint32_t version = 0;
        const void* data = nullptr;
        uint64_t lastFrame = 0;
    };
    SDL_Renderer* r_;
    SDL_Surface* surface_;
    bool window_;
    bool premul_ = false;
    SDL_BlendMode premulBlend_;
    std::unordered_map<uint64_t, Entry> cache_;
    // The clips outside the current one, innermost last; clip_ is already the intersection of them
    // all with the latest push.
    std::vector<PixelBox> clips_;
    PixelBox clip_{0, 0, kW, kH};
    uint64_t frame_ = 0;
    bool reportedTexture_ = false;
    // Work buffers kept between calls so that their memory is reused; their contents mean nothing
    // once a draw is over.
    std::vector<uint8_t> scratch_;
    std::vector<SDL_Vertex> tris_;

    void submit(SDL_Texture* tex) {
        if (tris_.empty()) return;
        // Without an index list SDL takes each three vertices in turn as a triangle, the layout
        // clipToTriangles() writes.
        SDL_RenderGeometry(r_, tex, tris_.data(), int(tris_.size()), nullptr, 0);
    }

    SDL_Color vertexColor(Color tint, float alpha) const {
        uint8_t a = uint8_t(std::clamp(alpha * 255.f + 0.5f, 0.f, 255.f));
        if (!premul_) return SDL_Color{tint.r, tint.g, tint.b, a};
        // SDL multiplies the texture's colour by the vertex's, so with premultiplied texels the
        // tint must carry the alpha too, or a fading picture would keep its full brightness. A
        // tint of 200 at alpha 128 becomes 100.
        auto m = [&](uint8_t c) { return uint8_t((c * a + 127) / 255); };
        return SDL_Color{m(tint.r), m(tint.g), m(tint.b), a};
    }

    void applyClip() {
        // With nothing pushed, clipping is turned off altogether. Otherwise the max() calls keep a
        // box whose ends have crossed from giving SDL a negative size.
        if (clips_.empty()) {
            SDL_RenderSetClipRect(r_, nullptr);
            return;
        }
        SDL_Rect rc{clip_.x0, clip_.y0, std::max(0, clip_.x1 - clip_.x0), std::max(0, clip_.y1 - clip_.y0)};
        SDL_RenderSetClipRect(r_, &rc);
    }

    SDL_Texture* texture(const Picture& pic) {
        // Makes an empty entry for a picture not seen before. The frame is noted even on a cache
        // hit, which is what keeps a drawn picture out of collectGarbage()'s reach.
        Entry& e = cache_[pic.id];
        e.lastFrame = frame_;
        if (e.tex && e.version == pic.version && e.data == pic.pixels.data() && e.w == pic.width && e.h == pic.height)
            return e.tex;
        // A texture's size is fixed when it is created, so a new size needs a new texture. With
        // the size unchanged, the old one is kept and just filled again.
        if (e.tex && (e.w != pic.width || e.h != pic.height)) {
            SDL_DestroyTexture(e.tex);
            e.tex = nullptr;
        }
        if (!e.tex) {
            SystemAllocations systemOnly;
            e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pic.width, pic.height);
            if (!e.tex) {
                // Logged once per renderer, since a failing picture would come back on each draw.
                // The erase ends the life of `e`, so nothing may touch it afterwards; the next
                // draw starts over with a new entry.
                if (!reportedTexture_) Log::error(std::string("A picture could not become a texture: ") + SDL_GetError());
                reportedTexture_ = true;
                cache_.erase(pic.id);
                return nullptr;
            }
            SDL_SetTextureBlendMode(e.tex, premul_ ? premulBlend_ : SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.tex, pic.doubled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            e.w = pic.width;
            e.h = pic.height;
        }
        const void* pixels = pic.pixels.data();
        if (premul_) {
            // The picture itself stays straight; its premultiplied copy goes into scratch_. Adding
            // 127 before dividing by 255 rounds to nearest: 200 at alpha 128 becomes 100.
            scratch_.resize(pic.pixels.size());
            const uint8_t* s = pic.pixels.data();
            for (size_t i = 0; i < scratch_.size(); i += 4) {
                uint32_t a = s[i + 3];
                scratch_[i] = uint8_t((s[i] * a + 127) / 255);
                scratch_[i + 1] = uint8_t((s[i + 1] * a + 127) / 255);
                scratch_[i + 2] = uint8_t((s[i + 2] * a + 127) / 255);
                scratch_[i + 3] = uint8_t(a);
            }
            pixels = scratch_.data();
        }
        SDL_UpdateTexture(e.tex, nullptr, pixels, pic.width * 4);
        e.version = pic.version;
        e.data = pic.pixels.data();
        return e.tex;
    }
};

// Draws with the game's own rasteriser straight into the window's pixels,
// scaled smoothly and letterboxed (a frame drawn at the window's own size
// is copied as it is). Only the regions redrawn are copied and
// shown, so a still screen costs nothing and a moving dice costs its own
// pixels. Needs no graphics driver.
class SurfaceWindowRenderer final : public Renderer {
public:
    explicit SurfaceWindowRenderer(SDL_Window* w) : win_(w) {}
    void beginFrame(Color clear) override { soft_->beginFrame(clear); }
    bool beginRegions(Color clear, const std::vector<Rect>& regions) override {
        return soft_->beginRegions(clear, regions);
    }
    void showWholeNextFrame() override { whole_ = true; }
    float density() const override { return soft_->density(); }
    // A refusal leaves layout and screen as they were. After a change, the zeroed layout size
    // cannot match a real window surface, so endFrame() works out scale and taps afresh for the
    // new frame size.
    bool setDensity(float d) override {
        if (d == soft_->density()) return true;
        if (!soft_->setDensity(d)) return false;
        layoutW_ = layoutH_ = 0;  // the frame's size changed: laid out again
        whole_ = true;
        return true;
    }
    bool keepBackdrop(Rect box) override { return soft_->keepBackdrop(box); }
    bool putBackdrop(Rect region) override { return soft_->putBackdrop(region); }
    void drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint, float alpha,
                     const FillSpec& fill) override {
        soft_->drawPicture(pic, world, local, tint, alpha, fill);
    }
    void fillRect(const Affine& world, Rect local, Color c, float alpha) override { soft_->fillRect(world, local, c, alpha); }
    void pushClip(Rect logical) override { soft_->pushClip(logical); }
    void popClip() override { soft_->popClip(); }
    bool savePNG(const std::string& path) override { return soft_->savePNG(path); }
    PicturePtr capture() override { return soft_->capture(); }
    void collectGarbage() override { soft_->collectGarbage(); }
    void keepAlive(const Picture& pic) override { soft_->keepAlive(pic); }
    void prepare(const Picture& pic) override { soft_->prepare(pic); }
    int alphaAt(const Picture& pic, int x, int y) const override { return soft_->alphaAt(pic, x, y); }
    void heldByName(std::map<std::string, size_t>& out) const override { soft_->heldByName(out); }
    // Counts the window's surface too, by its pitch, which may exceed four bytes per pixel of
    // width.
    size_t heldBytes() const override {
        SDL_Surface* s = SDL_GetWindowSurface(win_);
        return soft_->heldBytes() + (s ? size_t(s->pitch) * s->h : 0);
    }
    void endFrame() override {
        SystemAllocations systemOnly;
        // Fetched anew each frame because SDL replaces the surface when the window is resized.
        // Address and size are both compared below, as a new surface may land at an old address.
        SDL_Surface* s = SDL_GetWindowSurface(win_);
        if (!s || s->format->BytesPerPixel != 4) return;
        if (s != surface_ || s->w != layoutW_ || s->h != layoutH_) {
            layout(s);
            whole_ = true;
        }
        const uint32_t* fb = soft_->pixels();
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        shown_.clear();
        // With no regions to go by, or when a whole frame is due, the surface is blackened first
        // so that the letterbox bars hold no stale pixels, and all of it is shown.
        if (whole_ || soft_->regions().empty()) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            copy(s, fb, {vx0_, vy0_, vx1_, vy1_});
            shown_.push_back({0, 0, s->w, s->h});
            whole_ = false;
        } else {
            for (const PixelBox& r : soft_->regions()) {
                // A region in frame pixels becomes window pixels by scale and offset: at scale 0.5
                // and offset 10, x = 100 lands at 60. Cutting it to the picture area keeps the
                // bars untouched and copy() within its tables.
                const Extent scaled{ox_ + r.x0 * scale_, oy_ + r.y0 * scale_, ox_ + r.x1 * scale_, oy_ + r.y1 * scale_, true};
                const PixelBox d = intersect(bounds(scaled, 1), {vx0_, vy0_, vx1_, vy1_});
                if (d.empty()) continue;
                copy(s, fb, d);
                shown_.push_back({d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0});
            }
        }
        // Unlocked before showing, as SDL expects of a surface it is about to read.
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (!shown_.empty()) showWindowRects(win_, s, shown_.data(), int(shown_.size()));
    }

private:
    // Where each window pixel of the picture area samples the frame.
    struct Tap {
        int i0, i1;
        uint32_t f;  // weight of i1, 0..256
    };
    SDL_Window* win_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<SoftRenderer> soft_ = makeSoftRenderer();
    bool whole_ = true;
    // The frame's width is also the row stride copy() uses, so it must match the frame now drawn.
    // The four edges bound the picture area in window pixels, right and bottom exclusive.
    int layoutW_ = 0, layoutH_ = 0, fw_ = kW, vx0_ = 0, vy0_ = 0, vx1_ = 0, vy1_ = 0;
    float scale_ = 1, ox_ = 0, oy_ = 0;
    // One tap per window column and one per window row, bars included, so copy() can index them by
    // window position directly.
    std::vector<Tap> cols_, rows_;
    std::vector<SDL_Rect> shown_;

    void layout(SDL_Surface* s) {
        surface_ = s;
        layoutW_ = s->w;
        layoutH_ = s->h;
        const int fw = fw_ = soft_->frameWidth(), fh = soft_->frameHeight();
        // The smaller ratio fits the frame whole: 720x1280 in a 1080x2400 window gives 1.5, with
        // 240 pixels above and below. The lower bound keeps the division in `taps` away from zero.
        scale_ = std::max(1e-3f, std::min(float(s->w) / fw, float(s->h) / fh));
        ox_ = (s->w - fw * scale_) / 2;
        oy_ = (s->h - fh * scale_) / 2;
        if (std::fabs(scale_ - 1) * float(std::max(fw, fh)) < 1) {
            // A frame drawn at the window's own pixels (to within a pixel):
            // copied as it is, on whole pixels.
            scale_ = 1;
            // Offsets must be whole here: with scale 1 each tap then falls exactly on a frame
            // pixel with weight 0, and no filtering takes place.
            ox_ = std::floor((s->w - fw) / 2.f);
            oy_ = std::floor((s->h - fh) / 2.f);
        }
        // Clamped to the window because copy() writes the box it is given without checking it
        // against the surface.
        vx0_ = std::max(0, int(std::lround(ox_)));
        vy0_ = std::max(0, int(std::lround(oy_)));
        vx1_ = std::min(s->w, int(std::lround(ox_ + fw * scale_)));
        vy1_ = std::min(s->h, int(std::lround(oy_ + fh * scale_)));
        auto taps = [&](std::vector<Tap>& out, int n, float o, int size) {
            out.assign(size_t(std::max(n, 0)), Tap{0, 0, 0});
            for (int i = 0; i < n; ++i) {
                // Pixel centres are mapped, not corners. At scale 1.5 and offset 0, window pixel 1
                // samples (1.5 / 1.5) - 0.5 = 0.5, halfway between frame pixels 0 and 1, weight
                // 128. The clamp repeats the edge pixels, and at the last one both indices
                // coincide.
                float src = std::clamp((i + 0.5f - o) / scale_ - 0.5f, 0.f, float(size - 1));
                int i0 = int(src);
                out[size_t(i)] = {i0, std::min(i0 + 1, size - 1), uint32_t((src - float(i0)) * 256)};
            }
        };
        taps(cols_, s->w, ox_, fw);
        taps(rows_, s->h, oy_, fh);
    }

    // Window pixels `d` from the frame, filtered where the scale is not 1.
    // Each channel is (a * (256 - w) + b * w) >> 8, across then down; a
    // weight of 0 gives the frame's pixel itself.
    void copy(SDL_Surface* s, const uint32_t* fb, PixelBox d) {
        const SDL_PixelFormat* f = s->format;
        const uint32_t amask = f->Amask;
        const int rs = f->Rshift, gs = f->Gshift, bs = f->Bshift;
        // Red, green, blue in bytes 2, 1, 0 (or 0, 1, 2): two pixels a step.
        const bool bgr = rs == 16 && gs == 8 && bs == 0, rgb = rs == 0 && gs == 8 && bs == 16;
        const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
        const __m128i keep = _mm_set1_epi32(0x00FFFFFF), alpha = _mm_set1_epi32(int(amask));
        auto weights = [](uint32_t a, uint32_t b) {  // four lanes of a, four of b
            return _mm_unpacklo_epi64(_mm_set1_epi16(short(a)), _mm_set1_epi16(short(b)));
        };
        // Two pixels (lanes 0-3 and 4-7): lo * (256 - w) + hi * w, >> 8.
        auto lerp = [&](__m128i lo, __m128i hi, __m128i w) {
            // Fits 16 bits unsigned: the weights add up to 256, so the sum is at most 255 * 256 =
            // 65280. The shift has to be the logical one, as such values would look negative to an
            // arithmetic shift.
            __m128i v = _mm_add_epi16(_mm_mullo_epi16(lo, _mm_sub_epi16(k256, w)), _mm_mullo_epi16(hi, w));
            return _mm_srli_epi16(v, 8);
        };
        auto pair = [&](const uint32_t* row, int a, int b) {
            return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[a])), _mm_cvtsi32_si128(int(row[b]))), zero);
        };
        for (int y = d.y0; y < d.y1; ++y) {
            const Tap& ty = rows_[size_t(y)];
            const uint32_t* r0 = fb + size_t(ty.i0) * fw_;
            const uint32_t* r1 = fb + size_t(ty.i1) * fw_;
            uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
            int x = d.x0;
            if (bgr || rgb) {
                const __m128i wy = _mm_set1_epi16(short(ty.f));
                // An odd last column is left to the loop below: a box 5 wide takes two steps here
                // and one there. Other channel layouts go through that loop entirely.
                for (; x + 2 <= d.x1; x += 2) {
                    const Tap& ta = cols_[size_t(x)];
                    const Tap& tb = cols_[size_t(x) + 1];
                    const __m128i wx = weights(ta.f, tb.f);
                    __m128i top = lerp(pair(r0, ta.i0, tb.i0), pair(r0, ta.i1, tb.i1), wx);
                    __m128i bottom = lerp(pair(r1, ta.i0, tb.i0), pair(r1, ta.i1, tb.i1), wx);
                    __m128i p = lerp(top, bottom, wy);
                    if (bgr) {
                        // Swaps lanes 0 and 2 of each pixel: the frame holds red in its lowest
                        // byte, this surface holds blue there.
                        p = _mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 0, 1, 2));
                        p = _mm_shufflehi_epi16(p, _MM_SHUFFLE(3, 0, 1, 2));
                    }
                    // After packing, the low eight bytes hold both pixels. Their top bytes are
                    // replaced by the surface's alpha mask, and the store writes just those eight
                    // bytes, staying inside the box.
                    p = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(p, p), keep), alpha);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), p);
                }
            }
            for (; x < d.x1; ++x) {
                const Tap& tx = cols_[size_t(x)];
                uint32_t p;
                if (tx.f == 0 && ty.f == 0) {
                    p = r0[tx.i0];
                } else {
                    // Red and blue, then green, two channels per multiply.
                    auto mix = [](uint32_t a, uint32_t b, uint32_t w) {
                        // Red and blue sit 16 bits apart, so each has room for its product with a
                        // weight of up to 256 without reaching the other. The masks afterwards
                        // drop the fractions. With 200, 100 and w = 64, a channel becomes (38400 +
                        // 6400) >> 8 = 175.
                        uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8;
                        uint32_t g = (((a >> 8) & 0xFF) * (256 - w) + ((b >> 8) & 0xFF) * w) >> 8;
                        return (rb & 0xFF00FF) | (g << 8);
                    };
                    p = mix(mix(r0[tx.i0], r0[tx.i1], tx.f), mix(r1[tx.i0], r1[tx.i1], tx.f), ty.f);
                }
                out[x] = ((p & 255) << rs) | (((p >> 8) & 255) << gs) | (((p >> 16) & 255) << bs) | amask;
            }
        }
    }
};
}  // namespace

std::unique_ptr<Renderer> makeSurfaceWindowRenderer(SDL_Window* window) {
    SystemAllocations systemOnly;
    if (!window) return nullptr;
    // Set before the window's surface is first asked for, because SDL reads the hint when it
    // creates it; "0" keeps SDL from putting an accelerated renderer behind the surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window);
    // A trial of what endFrame() will need. Null tells the caller that this way of drawing is not
    // available for the window.
    if (!s || s->format->BytesPerPixel != 4) {
        Log::error(std::string("The window has no 32-bit surface to draw on: ") + (s ? "" : SDL_GetError()));
        return nullptr;
    }
    return std::make_unique<SurfaceWindowRenderer>(window);
}

// When SDL cannot provide the surface or its renderer, the game's own software renderer is
// returned instead.
std::unique_ptr<Renderer> makeSdlSurfaceRenderer() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        Log::error(std::string("No surface to draw on: ") + SDL_GetError());
        return makeSoftwareRenderer();
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        Log::error(std::string("No software renderer: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return makeSoftwareRenderer();
    }
    // Both pass into the SdlRenderer's ownership. `false` means no window: straight alpha, and a
    // flush in place of a present.
    return std::make_unique<SdlRenderer>(r, s, false);
}

std::unique_ptr<Renderer> makeWindowRenderer(SDL_Window* window) {
    SystemAllocations systemOnly;
    if (!window) return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // An accelerated renderer that waits for the display's refresh is tried first, then SDL's
    // software one. With the latter, the constructor stays with straight alpha.
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::error(std::string("The window has no renderer: ") + SDL_GetError());
        return nullptr;
    }
    // SDL now scales and centres 720x1280 units in the window, which lets SdlRenderer hand over
    // logical coordinates unchanged and capture() read the scale back.
    SDL_RenderSetLogicalSize(r, kW, kH);
    return std::make_unique<SdlRenderer>(r, nullptr, true);
}

}  // namespace engine
