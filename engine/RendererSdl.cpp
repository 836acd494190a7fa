#include "engine/SystemAllocations.h"
#include <SDL.h>
#include <SDL_image.h>

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

static_assert(std::endian::native == std::endian::little, "pixel packing assumes a little-endian machine");

constexpr int kW = Renderer::kLogicalWidth, kH = Renderer::kLogicalHeight;
// A cached texture survives this many frames without being drawn.
constexpr uint64_t kKeepFrames = 60;

struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

IRect intersect(IRect a, IRect b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

int roundToInt(float v) { return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e7f, 1e7f))) : 0; }

IRect clipRectFrom(Rect r) {
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return {};
    return {roundToInt(r.x), roundToInt(r.y), roundToInt(r.x + r.w), roundToInt(r.y + r.h)};
}

bool usable(const Picture& p) {
    p.ensure();
    return p.width > 0 && p.height > 0 && p.pixels.size() == size_t(p.width) * size_t(p.height) * 4;
}

bool writePNG(const Picture& pic, const std::string& path) {
    if (!usable(pic)) {
        Log::error("Could not save " + path + ": there is no frame");
        return false;
    }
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

float clampAlpha(float a) { return std::isfinite(a) ? std::clamp(a, 0.f, 1.f) : 0.f; }

// The part of a picture that a fill shows, in texel space [0,w] x [0,h].
struct Crop {
    float u0, v0, u1, v1;
};

Crop cropFor(const FillSpec& f, float w, float h) {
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

Wedge wedgeFor(const FillSpec& f) {
    float a = std::isfinite(f.amount) ? std::clamp(f.amount, 0.f, 1.f) : 1.f;
    float start = f.radialStart();
    float sweep = a * 360;
    return f.clockwise ? Wedge{start, sweep} : Wedge{start - sweep, sweep};
}

constexpr float kDeg = 3.14159265358979f / 180.f;

// Where a ray at `deg` leaves the square [-1,1]^2.
Vec2 squarePoint(float deg) {
    float c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
    float m = std::max(std::fabs(c), std::fabs(s));
    return {c / m, s / m};
}

// Texel space -> logical screen for a picture of w x h drawn over `local`.
Affine placement(const Affine& world, Rect local, float w, float h) {
    return world * Affine{local.w / w, 0, 0, local.h / h, local.x, local.y};
}

bool drawable(Rect local, float alpha) {
    return std::isfinite(local.x) && std::isfinite(local.y) && local.w > 0 && local.h > 0 && std::isfinite(local.w) &&
           std::isfinite(local.h) && alpha > 0;
}

// ======================================================================
// The headless renderer: an affine textured-quad rasteriser into memory.
// Pixels are premultiplied RGBA, R in the low byte.
// ======================================================================

inline uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

inline uint32_t premul(Color c, float alpha = 1) {
    uint32_t a = uint32_t(c.a * alpha + 0.5f);
    return pack((c.r * a + 127) / 255, (c.g * a + 127) / 255, (c.b * a + 127) / 255, a);
}

// All four channels times f/256.
inline uint32_t scale(uint32_t p, uint32_t f) {
    uint32_t rb = ((p & 0xFF00FF) * f >> 8) & 0xFF00FF;
    uint32_t ag = (((p >> 8) & 0xFF00FF) * f >> 8) & 0xFF00FF;
    return rb | (ag << 8);
}

// Premultiplied source-over.
inline uint32_t over(uint32_t s, uint32_t d) {
    uint32_t sa = s >> 24;
    if (sa == 255) return s;
    return s + scale(d, 256 - sa);
}

// A picture premultiplied, with one extra column and row repeating the
// last ones, so that bilinear filtering may always read a 2x2 block.
// SSE2 versions of the inner loop's filter and blend, four channels at once
// in 16-bit lanes.
namespace sse {
inline __m128i widen(uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), _mm_setzero_si128()); }
inline uint32_t narrow(__m128i v) { return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))); }

// Bilinear sample of the 2x2 block at p (weights 0..255), widened.
inline __m128i bilinear(const uint32_t* p, int stride, uint32_t fu, uint32_t fv) {
    const __m128i z = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), z);
    __m128i bot = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), z);
    __m128i col = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fv))),
                                               _mm_mullo_epi16(bot, _mm_set1_epi16(short(fv)))),
                                 8);
    short a = short(256 - fu), b = short(fu);
    __m128i prod = _mm_mullo_epi16(col, _mm_set_epi16(b, b, b, b, a, a, a, a));
    return _mm_srli_epi16(_mm_add_epi16(prod, _mm_srli_si128(prod, 8)), 8);
}

// The same for two pixels: lanes 0-3 and 4-7.
inline __m128i bilinear2(const uint32_t* p, const uint32_t* q, int stride, uint32_t fu0, uint32_t fv0, uint32_t fu1,
                         uint32_t fv1) {
    const __m128i z = _mm_setzero_si128();
    __m128i topP = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), z);
    __m128i botP = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), z);
    __m128i topQ = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), z);
    __m128i botQ = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + stride)), z);
    __m128i colP = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(topP, _mm_set1_epi16(short(256 - fv0))),
                                                _mm_mullo_epi16(botP, _mm_set1_epi16(short(fv0)))),
                                  8);
    __m128i colQ = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(topQ, _mm_set1_epi16(short(256 - fv1))),
                                                _mm_mullo_epi16(botQ, _mm_set1_epi16(short(fv1)))),
                                  8);
    // Left texels of both in one register, right ones in the other.
    __m128i left = _mm_unpacklo_epi64(colP, colQ), right = _mm_unpackhi_epi64(colP, colQ);
    short a0 = short(256 - fu0), b0 = short(fu0), a1 = short(256 - fu1), b1 = short(fu1);
    __m128i l = _mm_mullo_epi16(left, _mm_set_epi16(a1, a1, a1, a1, a0, a0, a0, a0));
    __m128i r = _mm_mullo_epi16(right, _mm_set_epi16(b1, b1, b1, b1, b0, b0, b0, b0));
    return _mm_srli_epi16(_mm_add_epi16(l, r), 8);
}

// Premultiplied source-over of two widened pixels onto d[0], d[1].
inline void over2(__m128i s, uint32_t* d) {
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), alpha);
    __m128i dd = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), _mm_setzero_si128());
    dd = _mm_srli_epi16(_mm_mullo_epi16(dd, inv), 8);
    __m128i out = _mm_add_epi16(s, dd);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(out, out));
}

// Premultiplied source-over of widened s onto d.
inline uint32_t over(__m128i s, uint32_t d) {
    __m128i alpha = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), alpha);
    __m128i dd = _mm_srli_epi16(_mm_mullo_epi16(widen(d), inv), 8);
    return narrow(_mm_add_epi16(s, dd));
}

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i alphas(__m128i s) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Two widened pixels times mod (0..256 a channel), >> 8: the scalar
// scale() and the tinted modulation, channel by channel.
inline __m128i times(__m128i s, __m128i mod) { return _mm_srli_epi16(_mm_mullo_epi16(s, mod), 8); }

// Premultiplied source-over of four packed pixels s onto four packed d,
// each source first times mod unless `modded` is false. Channel by
// channel the scalar over(): s + (d * (256 - sa) >> 8), which never
// exceeds 255 for premultiplied pixels.
template <bool modded>
inline __m128i over4(__m128i s, __m128i d, __m128i mod) {
    const __m128i z = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
    __m128i slo = _mm_unpacklo_epi8(s, z), shi = _mm_unpackhi_epi8(s, z);
    if constexpr (modded) {
        slo = times(slo, mod);
        shi = times(shi, mod);
    }
    __m128i dlo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, z), _mm_sub_epi16(k256, alphas(slo))), 8);
    __m128i dhi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, z), _mm_sub_epi16(k256, alphas(shi))), 8);
    return _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi));
}

inline __m128i load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline bool allZero(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }
inline bool allOpaque(__m128i v) {
    const __m128i a = _mm_set1_epi32(int(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, a), a)) == 0xFFFF;
}

// out[i] = over(s[i] times mod, out[i]) for n pixels; what the scalar loop
// does a pixel at a time, four at a time. Fully clear sources leave out as
// it is and fully opaque unmodulated ones replace it (what over gives).
template <bool modded>
inline void overRun(const uint32_t* s, uint32_t* out, int n, __m128i mod) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i v = load4(s + i);
        if (allZero(v)) continue;
        if (!modded && allOpaque(v)) store4(out + i, v);
        else store4(out + i, over4<modded>(v, load4(out + i), mod));
    }
    if (i < n) {
        alignas(16) uint32_t sv[4] = {0, 0, 0, 0}, dv[4] = {0, 0, 0, 0};
        const int m = n - i;
        std::memcpy(sv, s + i, size_t(m) * 4);
        std::memcpy(dv, out + i, size_t(m) * 4);
        store4(dv, over4<modded>(load4(sv), load4(dv), mod));
        std::memcpy(out + i, dv, size_t(m) * 4);
    }
}

// out[i] = over(s, out[i]) for one see-through colour s.
inline void solidOver(uint32_t s, uint32_t* out, int n) {
    const __m128i z = _mm_setzero_si128();
    const __m128i sw = _mm_unpacklo_epi8(_mm_set1_epi32(int(s)), z);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), alphas(sw));
    auto four = [&](__m128i d) {
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, z), inv), 8);
        __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, z), inv), 8);
        return _mm_packus_epi16(_mm_add_epi16(sw, lo), _mm_add_epi16(sw, hi));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) store4(out + i, four(load4(out + i)));
    for (; i < n; ++i) out[i] = uint32_t(_mm_cvtsi128_si32(four(_mm_cvtsi32_si128(int(out[i])))));
}
}  // namespace sse

// Whether wide pictures keep only one copy of a run of equal columns.
bool g_compactTextures = true;
// Whether filtered draws that come again are kept as finished pixels.
bool g_keepDrawn = true;

struct SoftTexture {
    std::vector<uint32_t> px;
    // A panel or bar whose middle columns are all alike keeps two of them:
    // cols[x] is where logical column x is stored such that the stored
    // column after it holds logical column x + 1 (the bilinear filter's
    // pair). Empty: every column is stored, at its own place.
    std::vector<int32_t> cols;
    std::string name;
    int w = 0, h = 0, stride = 0;  // w is the picture's width, stride the stored one
    uint32_t version = 0;
    const void* data = nullptr;
    uint64_t id = 0;   // the picture's
    uint64_t gen = 0;  // renderer-wide count of textures made: which pixels these are
    uint64_t lastFrame = 0;
    uint64_t lastSweep = 0;  // the garbage sweep it was last drawn or kept alive in
    bool opaque = false;
    bool doubled = false;
};

// What a quad is filled with: a texture or one colour, times a modulation.
struct Source {
    const SoftTexture* tex = nullptr;
    uint32_t solid = 0;                  // premultiplied, when there is no texture
    uint32_t mr = 256, mg = 256, mb = 256, ma = 256;  // 0..256, colour ones include alpha
    bool plainMod() const { return mr == ma && mg == ma && mb == ma; }
};

// Everything that decides what a draw blends at each pixel (not where it
// is clipped): the texture's pixels, the exact placement, crop and
// modulation. Compared byte for byte.
struct DrawKey {
    uint64_t pic = 0, gen = 0;
    float place[6] = {}, crop[4] = {};
    uint32_t mod[4] = {};
    bool operator==(const DrawKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
    uint64_t hash() const {
        unsigned char b[sizeof(DrawKey)];
        std::memcpy(b, this, sizeof b);
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
        return h;
    }
};
static_assert(sizeof(DrawKey) == 72, "a draw key has no padding: it is compared byte for byte");

// A filtered draw's finished source pixels over its whole box on the screen:
// premultiplied, modulated and with its edge coverage, 0 where it leaves the
// frame alone. Drawing it again, whole or clipped, is source-over of these,
// the very values a fresh draw blends pixel by pixel.
struct DrawnPixels {
    DrawKey key;
    IRect box;
    std::vector<uint32_t> px;  // rows of the box's width
    std::string name;
    uint64_t lastUse = 0;
    uint64_t lastFrame = 0;
    uint32_t uses = 0;  // frames it was drawn on
    size_t bytes() const { return px.capacity() * 4; }
};

// Where the rasteriser writes: pixel (x, y) is px[(y - y0) * stride + x - x0].
struct Target {
    uint32_t* px = nullptr;
    int stride = 0, x0 = 0, y0 = 0;
};

// The kept filtered draws: at most this many bytes, and none larger than a
// quarter of them. Small ones (a pawn, a mark on the board) cost little to
// draw afresh and would only push out the large ones.
constexpr size_t kDrawnBytes = kKeptDrawnBytes;
constexpr size_t kDrawnMinPixels = 64 * 64;
// Draws seen once are remembered this many frames, at most this many.
constexpr uint64_t kSeenFrames = 3600;
constexpr size_t kSeenDraws = 512;

class SoftRenderer final : public Renderer {
public:
    SoftRenderer() : fb_(size_t(kW) * kH, 0) {
        resetClip();
        dst_ = {fb_.data(), kW, 0, 0};
    }

    // The clear waits for the first draw: a full-screen opaque background
    // then makes it unnecessary.
    void beginFrame(Color clear) override {
        ++frame_;
        clearColor_ = premul(clear);
        clearPending_ = true;
        clips_.clear();
        resetClip();
        regions_.clear();
    }

    bool beginRegions(Color clear, const std::vector<Rect>& regions) override {
        flushClear();  // the last frame's pixels outside the regions stay
        ++frame_;
        clearColor_ = premul(clear);
        clips_.clear();
        resetClip();
        regions_.clear();
        for (const Rect& r : regions) {
            IRect b = intersect(clipRectFrom(r), clip_);
            if (b.empty()) continue;
            regions_.push_back(b);
            for (int y = b.y0; y < b.y1; ++y) std::fill_n(&fb_[size_t(y) * kW + b.x0], b.x1 - b.x0, clearColor_);
        }
        return true;
    }

    // What the last begin asked to redraw: empty = the whole frame.
    const std::vector<IRect>& regions() const { return regions_; }

    bool keepBackdrop(Rect box) override {
        flushClear();
        const IRect b = intersect(clipRectFrom(box), {0, 0, kW, kH});
        kept_ = b;
        if (b.empty()) return false;
        const int w = b.x1 - b.x0;
        keptPx_.resize(size_t(w) * (b.y1 - b.y0));
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(&keptPx_[size_t(y - b.y0) * w], &fb_[size_t(y) * kW + b.x0], size_t(w) * 4);
        return true;
    }
    bool putBackdrop(Rect region) override {
        const IRect r = clipRectFrom(region);
        if (kept_.empty() || r.empty() || r.x0 < kept_.x0 || r.y0 < kept_.y0 || r.x1 > kept_.x1 || r.y1 > kept_.y1)
            return false;
        flushClear();
        const int w = kept_.x1 - kept_.x0;
        for (int y = r.y0; y < r.y1; ++y)
            std::memcpy(&fb_[size_t(y) * kW + r.x0], &keptPx_[size_t(y - kept_.y0) * w + (r.x0 - kept_.x0)],
                        size_t(r.x1 - r.x0) * 4);
        return true;
    }

    void keepAlive(const Picture& pic) override {
        auto it = cache_.find(pic.id);
        if (it != cache_.end()) {
            it->second.lastFrame = frame_;
            it->second.lastSweep = sweep_;
        }
    }

    void prepare(const Picture& pic) override { texture(pic); }

    size_t heldBytes() const override {
        size_t n = fb_.size() * 4 + keptPx_.capacity() * 4 + drawnBytes_;
        for (auto& [id, t] : cache_) n += t.px.capacity() * 4 + t.cols.capacity() * 4;
        return n;
    }
    void heldByName(std::map<std::string, size_t>& out) const override {
        for (auto& [id, t] : cache_) out[t.name] += t.px.capacity() * 4 + t.cols.capacity() * 4;
        for (auto& [h, d] : drawn_) out[d.name + " (drawn)"] += d.bytes();
    }

    void drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint, float alpha,
                     const FillSpec& fill) override {
        alpha = clampAlpha(alpha) * (tint.a / 255.f);
        if (!drawable(local, alpha) || clip_.empty()) return;
        if (fill.method != FillMethod::None && !(fill.amount > 0)) return;
        const SoftTexture* t = texture(pic);
        if (!t) return;
        Source src;
        src.tex = t;
        src.ma = uint32_t(alpha * 256 + 0.5f);
        src.mr = (tint.r * src.ma + 127) / 255;
        src.mg = (tint.g * src.ma + 127) / 255;
        src.mb = (tint.b * src.ma + 127) / 255;
        if (src.ma == 0) return;
        float w = float(pic.width), h = float(pic.height);
        Affine S = placement(world, local, w, h);
        Crop c = cropFor(fill, w, h);
        if (fill.method == FillMethod::Radial360) {
            Wedge wd = wedgeFor(fill);
            if (wd.sweep >= 360) raster(S, c, src, nullptr);
            else raster(S, c, src, &wd);
        } else {
            raster(S, c, src, nullptr);
        }
    }

    void fillRect(const Affine& world, Rect local, Color c, float alpha) override {
        alpha = clampAlpha(alpha);
        if (!drawable(local, alpha) || clip_.empty() || c.a == 0) return;
        Source src;
        src.solid = premul(c, alpha);
        if ((src.solid >> 24) == 0) return;
        Affine S = world * Affine{1, 0, 0, 1, local.x, local.y};
        raster(S, Crop{0, 0, local.w, local.h}, src, nullptr);
    }

    void pushClip(Rect logical) override {
        clips_.push_back(clip_);
        clip_ = intersect(clip_, clipRectFrom(logical));
    }

    void popClip() override {
        if (clips_.empty()) return;
        clip_ = clips_.back();
        clips_.pop_back();
    }

    void endFrame() override {}

    PicturePtr capture() override {
        flushClear();
        auto pic = std::make_shared<Picture>(kW, kH, "frame");
        uint8_t* d = pic->pixels.data();
        for (size_t i = 0; i < fb_.size(); ++i, d += 4) {
            uint32_t p = fb_[i], a = p >> 24;
            uint32_t r = p & 255, g = (p >> 8) & 255, b = (p >> 16) & 255;
            if (a != 255 && a != 0) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            d[0] = uint8_t(r); d[1] = uint8_t(g); d[2] = uint8_t(b); d[3] = uint8_t(a);
        }
        pic->touch();
        return pic;
    }

    bool savePNG(const std::string& path) override { return writePNG(*capture(), path); }

    void collectGarbage() override {
        for (auto it = cache_.begin(); it != cache_.end();) {
            // Neither drawn nor kept alive since the last sweep: no longer
            // shown (a still screen draws nothing, yet what it shows is kept
            // alive before each sweep).
            if (it->second.lastSweep < sweep_ || frame_ - it->second.lastFrame > kKeepFrames) it = cache_.erase(it);
            else ++it;
        }
        // Kept draws go with their texture.
        dropDrawn([&](const DrawnPixels& d) {
            auto t = cache_.find(d.key.pic);
            return t == cache_.end() || t->second.gen != d.key.gen;
        });
        // A draw seen once is remembered for a while: a seat's box may be
        // drawn again only when the turn comes round.
        for (auto it = seen_.begin(); it != seen_.end();) {
            if (frame_ - it->second > kSeenFrames) it = seen_.erase(it);
            else ++it;
        }
        ++sweep_;
    }

    // The finished frame: premultiplied RGBA bytes, kW x kH, rows of kW.
    const uint32_t* pixels() {
        flushClear();
        return fb_.data();
    }

private:
    std::vector<uint32_t> fb_;
    std::unordered_map<uint64_t, SoftTexture> cache_;
    std::vector<IRect> clips_, regions_;
    IRect clip_;
    std::vector<uint32_t> keptPx_;  // the kept backdrop, rows of kept_'s width
    IRect kept_;
    uint64_t frame_ = 0;
    uint64_t sweep_ = 0;

    uint32_t clearColor_ = 0;
    bool clearPending_ = true;

    // Filtered draws kept by what decides their pixels, and the frame each
    // draw not yet kept was last seen on (by its key's hash).
    std::unordered_map<uint64_t, DrawnPixels> drawn_;
    std::unordered_map<uint64_t, uint64_t> seen_;
    size_t drawnBytes_ = 0;
    uint64_t uses_ = 0, textures_ = 0;
    Target dst_;
    bool filling_ = false;

    template <class F>
    void dropDrawn(F&& gone) {
        for (auto it = drawn_.begin(); it != drawn_.end();) {
            if (gone(it->second)) {
                drawnBytes_ -= it->second.bytes();
                it = drawn_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The kept pixels of a filtered draw (wholly swept), kept now when the
    // same draw was seen on an earlier frame; null when there are none.
    const DrawnPixels* keptPixels(const Affine& S, Crop c, const Source& src, IRect whole);
    // Draws a filtered draw from its kept pixels. False: draw it afresh.
    bool drawKept(const Affine& S, Crop c, const Source& src, IRect whole);

    void resetClip() { clip_ = {0, 0, kW, kH}; }
    void flushClear() {
        if (!clearPending_) return;
        std::fill(fb_.begin(), fb_.end(), clearColor_);
        clearPending_ = false;
    }

    // The premultiplied copy of a picture, made when first drawn or changed.
    // A picture that can paint itself again then lets go of its own pixels:
    // it is held once, here, while it is on screen.
    const SoftTexture* texture(const Picture& pic) {
        if (auto it = cache_.find(pic.id); it != cache_.end()) {
            SoftTexture& t = it->second;
            if (t.w == pic.width && t.h == pic.height && t.version == pic.version && t.data == pic.dataKey() &&
                !t.px.empty()) {
                t.lastFrame = frame_;
                t.lastSweep = sweep_;
                return &t;
            }
        }
        if (!usable(pic)) return nullptr;
        SoftTexture& t = cache_[pic.id];
        t.lastFrame = frame_;
        t.lastSweep = sweep_;
        t.w = pic.width;
        t.h = pic.height;
        t.version = pic.version;
        t.data = pic.dataKey();
        t.name = pic.name;
        t.id = pic.id;
        t.gen = ++textures_;
        const uint64_t id = pic.id;
        dropDrawn([id](const DrawnPixels& d) { return d.key.pic == id; });
        // Which columns are stored: all, unless a run of equal ones makes
        // leaving most of them out worth it.
        std::vector<uint8_t> keep;
        t.cols.clear();
        const int stored = pic.doubled ? t.w : compactColumns(pic, keep, t.cols);
        t.stride = stored + 1;
        t.px.clear();
        t.px.shrink_to_fit();
        t.px.assign(size_t(t.stride) * (t.h + 1), 0);
        const uint8_t* s = pic.pixels.data();
        bool opaque = true;
        for (int y = 0; y < t.h; ++y) {
            uint32_t* row = &t.px[size_t(y) * t.stride];
            uint32_t* out = row;
            for (int x = 0; x < t.w; ++x, s += 4) {
                uint32_t a = s[3];
                opaque = opaque && a == 255;
                if (!keep.empty() && !keep[size_t(x)]) continue;
                *out++ = pack((s[0] * a + 127) / 255, (s[1] * a + 127) / 255, (s[2] * a + 127) / 255, a);
            }
            row[stored] = row[stored - 1];
        }
        std::copy_n(&t.px[size_t(t.h - 1) * t.stride], t.stride, &t.px[size_t(t.h) * t.stride]);
        t.opaque = opaque;
        t.doubled = pic.doubled;
        if (pic.release()) t.data = pic.dataKey();
        return &t;
    }

    // The columns a texture of `pic` stores (keep, empty for all) and where
    // each logical column reads (cols, empty when all are stored); returns
    // how many are stored. Of each run of three or more equal columns only
    // the first two are kept: filtering anywhere inside the run reads two
    // equal texels, as it would in the whole picture.
    static int compactColumns(const Picture& pic, std::vector<uint8_t>& keep, std::vector<int32_t>& cols) {
        keep.clear();
        cols.clear();
        const int w = pic.width, h = pic.height;
        // Small pictures are not worth it (nor their lookups).
        if (!g_compactTextures || w < 16 || size_t(w) * h < 16384) return w;
        // same[x]: column x equals column x - 1.
        std::vector<uint8_t> same(size_t(w) + 1, 1);
        same[0] = 0;
        same[size_t(w)] = 0;
        const auto* px = reinterpret_cast<const uint8_t*>(pic.pixels.data());
        int alike = w - 1;  // columns still equal to the one before
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = px + size_t(y) * w * 4;
            for (int x = 1; x < w; ++x)
                if (same[size_t(x)] && std::memcmp(row + size_t(x) * 4, row + size_t(x - 1) * 4, 4) != 0) {
                    same[size_t(x)] = 0;
                    --alike;
                }
            if (alike * 4 < w) return w;  // most pictures: known after a few rows
        }
        int dropped = 0;
        for (int x = 2; x < w; ++x) dropped += same[size_t(x)] && same[size_t(x - 1)];
        // Leaving out fewer than a quarter of the columns, or under 16 KB,
        // is not worth the lookups.
        if (dropped * 4 < w || size_t(dropped) * (h + 1) * 4 < 16384) return w;
        keep.assign(size_t(w), 1);
        cols.assign(size_t(w), 0);
        int next = 0, runStart = 0;
        for (int x = 0; x < w; ++x) {
            const bool kept = !(x >= 2 && same[size_t(x)] && same[size_t(x - 1)]);
            keep[size_t(x)] = kept;
            if (!same[size_t(x)]) runStart = next;  // a run starts here (and is kept)
            if (same[size_t(x) + 1]) cols[size_t(x)] = runStart;  // the next column is alike: two equal texels
            else cols[size_t(x)] = kept ? next : runStart + 1;   // the run's last: its second kept column
            if (kept) ++next;
        }
        return next;
    }

    // Fills the part `c` of texel space, placed on screen by S.
    void raster(const Affine& S, Crop c, const Source& src, const Wedge* wedge);
};

// Solves lo < k0 + k*x < hi for x, intersected into [xa, xb].
inline void limit(float k0, float k, float lo, float hi, float& xa, float& xb) {
    if (std::fabs(k) < 1e-12f) {
        if (!(k0 > lo && k0 < hi)) xb = xa - 1;
        return;
    }
    float a = (lo - k0) / k, b = (hi - k0) / k;
    if (a > b) std::swap(a, b);
    xa = std::max(xa, a);
    xb = std::min(xb, b);
}

const DrawnPixels* SoftRenderer::keptPixels(const Affine& S, Crop c, const Source& src, IRect whole) {
    if (whole.empty() || !g_keepDrawn) return nullptr;
    const size_t pixels = size_t(whole.x1 - whole.x0) * size_t(whole.y1 - whole.y0);
    if (pixels * 4 > kDrawnBytes / 4 || pixels < kDrawnMinPixels) return nullptr;
    DrawKey key;
    key.pic = src.tex->id;
    key.gen = src.tex->gen;
    const float place[6] = {S.a, S.b, S.c, S.d, S.tx, S.ty}, crop[4] = {c.u0, c.v0, c.u1, c.v1};
    std::memcpy(key.place, place, sizeof place);
    std::memcpy(key.crop, crop, sizeof crop);
    key.mod[0] = src.mr, key.mod[1] = src.mg, key.mod[2] = src.mb, key.mod[3] = src.ma;
    const uint64_t h = key.hash();
    auto it = drawn_.find(h);
    if (it == drawn_.end() || !(it->second.key == key)) {
        // Kept only once the same draw comes again on another frame. Draws
        // that change every frame (a draining ring) are seen only once each:
        // past a bound their records go, the oldest first.
        if (seen_.size() >= kSeenDraws) {
            for (auto s = seen_.begin(); s != seen_.end();) {
                if (frame_ - s->second > 2) s = seen_.erase(s);
                else ++s;
            }
            if (seen_.size() >= kSeenDraws) seen_.clear();
        }
        auto [s, fresh] = seen_.try_emplace(h, frame_);
        if (fresh || s->second == frame_) return nullptr;
        seen_.erase(s);
        if (it != drawn_.end()) {
            drawnBytes_ -= it->second.bytes();
            drawn_.erase(it);
        }
        const size_t bytes = pixels * 4;
        // Room is made by the least recently used draw, those never drawn
        // again since they were kept first (a dice's roll frame goes before
        // a seat's avatar that comes back every turn).
        while (!drawn_.empty() && drawnBytes_ + bytes > kDrawnBytes) {
            auto oldest = drawn_.begin();
            auto before = [](const DrawnPixels& a, const DrawnPixels& b) {
                return (a.uses > 1) != (b.uses > 1) ? b.uses > 1 : a.lastUse < b.lastUse;
            };
            for (auto d = drawn_.begin(); d != drawn_.end(); ++d)
                if (before(d->second, oldest->second)) oldest = d;
            drawnBytes_ -= oldest->second.bytes();
            drawn_.erase(oldest);
        }
        DrawnPixels& d = drawn_[h];
        d.key = key;
        d.box = whole;
        d.name = src.tex->name;
        d.px.assign(pixels, 0);
        drawnBytes_ += d.bytes();
        // The whole draw over clear pixels: over(s, 0) is s itself.
        const IRect clip = clip_;
        const Target dst = dst_;
        clip_ = whole;
        dst_ = {d.px.data(), whole.x1 - whole.x0, whole.x0, whole.y0};
        filling_ = true;
        raster(S, c, src, nullptr);
        filling_ = false;
        dst_ = dst;
        clip_ = clip;
        it = drawn_.find(h);
    }
    DrawnPixels& d = it->second;
    d.lastUse = ++uses_;
    if (d.lastFrame != frame_ || d.uses == 0) ++d.uses;
    d.lastFrame = frame_;
    return &d;
}

bool SoftRenderer::drawKept(const Affine& S, Crop c, const Source& src, IRect whole) {
    const DrawnPixels* kept = keptPixels(S, c, src, whole);
    if (!kept) return false;
    const DrawnPixels& d = *kept;
    flushClear();
    const IRect b = intersect(d.box, clip_);
    if (b.empty()) return true;
    const int w = d.box.x1 - d.box.x0;
    const __m128i none = _mm_setzero_si128();
    for (int y = b.y0; y < b.y1; ++y)
        sse::overRun<false>(&d.px[size_t(y - d.box.y0) * w + (b.x0 - d.box.x0)], &fb_[size_t(y) * kW + b.x0], b.x1 - b.x0,
                            none);
    return true;
}

void SoftRenderer::raster(const Affine& S, Crop c, const Source& src, const Wedge* wedge) {
    if (!(c.u1 > c.u0) || !(c.v1 > c.v0)) return;
    float det = S.a * S.d - S.b * S.c;
    if (!(std::fabs(det) > 1e-10f) || !std::isfinite(det)) return;
    Affine I = S.inverse();

    Vec2 q[4] = {S.apply({c.u0, c.v0}), S.apply({c.u1, c.v0}), S.apply({c.u1, c.v1}), S.apply({c.u0, c.v1})};
    float minx = q[0].x, maxx = q[0].x, miny = q[0].y, maxy = q[0].y;
    for (auto& p : q) {
        minx = std::min(minx, p.x); maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y); maxy = std::max(maxy, p.y);
    }
    if (!std::isfinite(minx + maxx + miny + maxy)) return;
    IRect box{int(std::floor(std::max(minx, -1.f))) - 1, int(std::floor(std::max(miny, -1.f))) - 1,
              int(std::ceil(std::min(maxx, float(kW + 1)))) + 1, int(std::ceil(std::min(maxy, float(kH + 1)))) + 1};
    box = intersect(box, clip_);
    if (box.empty()) return;

    // Texel units per screen pixel across each pair of edges.
    const float gu = std::sqrt(I.a * I.a + I.c * I.c), gv = std::sqrt(I.b * I.b + I.d * I.d);
    const float eu = 0.5f * gu, ev = 0.5f * gv;
    const float igu = 1.f / gu, igv = 1.f / gv;

    // Radial fills: two half-planes through the centre, in screen pixels.
    float ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0, flip = 1;
    bool wedgeUnion = false;
    if (wedge) {
        float hw = (c.u1 - c.u0) / 2, hh = (c.v1 - c.v0) / 2;
        Vec2 centre = S.apply({c.u0 + hw, c.v0 + hh});
        cx = centre.x;
        cy = centre.y;
        auto dir = [&](float deg) {
            Vec2 d{std::cos(deg * kDeg) * hw, std::sin(deg * kDeg) * hh};
            Vec2 s{S.a * d.x + S.c * d.y, S.b * d.x + S.d * d.y};
            float l = s.length();
            return l > 0 ? s / l : Vec2{1, 0};
        };
        Vec2 da = dir(wedge->from), db = dir(wedge->from + wedge->sweep);
        ax = da.x; ay = da.y; bx = db.x; by = db.y;
        flip = det > 0 ? 1.f : -1.f;
        wedgeUnion = wedge->sweep > 180;
    }

    const SoftTexture* t = src.tex;
    // Where each logical column is stored, for a texture keeping only some.
    const int32_t* cmap = t && !t->cols.empty() ? t->cols.data() : nullptr;
    const bool plain = src.plainMod();
    const bool noMod = plain && src.ma >= 256;
    // Whole-pixel placement at scale 1: copy texels without filtering.
    const bool aligned = t && std::fabs(I.a - 1) < 1e-4f && std::fabs(I.d - 1) < 1e-4f && std::fabs(I.b) < 1e-6f &&
                         std::fabs(I.c) < 1e-6f && std::fabs(I.tx - std::round(I.tx)) < 1e-3f &&
                         std::fabs(I.ty - std::round(I.ty)) < 1e-3f;
    // A blocky picture at exactly twice its size on whole pixels: texel
    // (x + k) / 2 of a row, no filtering.
    const bool doubled = t && t->doubled && !aligned && std::fabs(I.a - 0.5f) < 1e-5f &&
                         std::fabs(I.d - 0.5f) < 1e-5f && std::fabs(I.b) < 1e-6f && std::fabs(I.c) < 1e-6f &&
                         std::fabs(2 * I.tx - std::round(2 * I.tx)) < 1e-3f &&
                         std::fabs(2 * I.ty - std::round(2 * I.ty)) < 1e-3f;
    // Fixed-point (16.16) stepping needs the texture to fit in 15 bits.
    const bool fixedOk = t && t->w < 32768 && t->h < 32768 && std::fabs(I.a) < 32768 && std::fabs(I.b) < 32768;
    auto modulate = [&](uint32_t s) {
        if (noMod) return s;
        if (plain) return scale(s, src.ma);
        return pack(((s & 255) * src.mr) >> 8, (((s >> 8) & 255) * src.mg) >> 8, (((s >> 16) & 255) * src.mb) >> 8,
                    ((s >> 24) * src.ma) >> 8);
    };
    // A radial fill sweeping part of the picture (a turn clock's ring,
    // a little less every frame) keeps the whole one's pixels: where its
    // row lies well inside the sweep they are the very same.
    const DrawnPixels* kept = nullptr;
    if (t && !aligned && !doubled && (!wedge || fixedOk) && !filling_) {
        const IRect whole = intersect({int(std::floor(std::max(minx, -1.f))) - 1, int(std::floor(std::max(miny, -1.f))) - 1,
                                       int(std::ceil(std::min(maxx, float(kW + 1)))) + 1,
                                       int(std::ceil(std::min(maxy, float(kH + 1)))) + 1},
                                      {0, 0, kW, kH});
        if (!wedge && drawKept(S, c, src, whole)) return;
        if (wedge) kept = keptPixels(S, c, src, whole);
    }
    if (clearPending_ && !filling_) {
        const bool coversScreen = (aligned || doubled) && t->opaque && noMod && !wedge && clip_.x0 == 0 && clip_.y0 == 0 &&
                                  clip_.x1 == kW && clip_.y1 == kH && minx <= 0 && miny <= 0 && maxx >= kW &&
                                  maxy >= kH;
        if (coversScreen) clearPending_ = false;
        else flushClear();
    }
    const __m128i mod = _mm_setr_epi16(short(src.mr), short(src.mg), short(src.mb), short(src.ma), short(src.mr),
                                       short(src.mg), short(src.mb), short(src.ma));
    // Texels over the frame, modulated unless there is nothing to modulate.
    auto blend = [&](const uint32_t* texels, uint32_t* out, int n) {
        if (noMod) sse::overRun<false>(texels, out, n, mod);
        else sse::overRun<true>(texels, out, n, mod);
    };

    for (int y = box.y0; y < box.y1; ++y) {
        const float yc = y + 0.5f;
        // u, v at the centre of pixel x are u0r + I.a * x, v0r + I.b * x.
        const float u0r = I.a * 0.5f + I.c * yc + I.tx;
        const float v0r = I.b * 0.5f + I.d * yc + I.ty;
        float xa = -1e30f, xb = 1e30f;
        limit(u0r, I.a, c.u0 - eu, c.u1 + eu, xa, xb);
        limit(v0r, I.b, c.v0 - ev, c.v1 + ev, xa, xb);
        if (xb < xa) continue;
        float ia = xa, ib = xb;  // where the pixel lies wholly inside
        limit(u0r, I.a, c.u0 + eu - 1e-3f, c.u1 - eu + 1e-3f, ia, ib);
        limit(v0r, I.b, c.v0 + ev - 1e-3f, c.v1 - ev + 1e-3f, ia, ib);
        const int x0 = int(std::max(float(box.x0), std::floor(xa) + 1));
        const int x1 = int(std::min(float(box.x1 - 1), std::ceil(xb) - 1));
        if (x1 < x0) continue;
        int in0 = x1 + 1, in1 = x1;  // empty unless the row has an inside part
        if (ib >= ia && !wedge) {
            in0 = int(std::max(float(x0), std::ceil(ia)));
            in1 = int(std::min(float(x1), std::floor(ib)));
            if (in1 < in0) {
                in0 = x1 + 1;
                in1 = x1;
            }
        }
        // Pixel x of this row is row[x - dst_.x0].
        uint32_t* const line = dst_.px + ptrdiff_t(y - dst_.y0) * dst_.stride;
        auto at = [&](int x) -> uint32_t& { return line[x - dst_.x0]; };
        // Pixels on the edges (or in a radial fill): coverage worked out per pixel.
        auto edge = [&](int from, int to) {
            for (int x = from; x <= to; ++x) {
                const float u = u0r + I.a * x, v = v0r + I.b * x;
                float ku = std::min(0.5f, (u - c.u0) * igu) + std::min(0.5f, (c.u1 - u) * igu);
                float kv = std::min(0.5f, (v - c.v0) * igv) + std::min(0.5f, (c.v1 - v) * igv);
                float k = std::clamp(ku, 0.f, 1.f) * std::clamp(kv, 0.f, 1.f);
                if (wedge) {
                    float px = x + 0.5f - cx, py = yc - cy;
                    float ha = std::clamp(0.5f + flip * (ax * py - ay * px), 0.f, 1.f);
                    float hb = std::clamp(0.5f - flip * (bx * py - by * px), 0.f, 1.f);
                    k *= wedgeUnion ? std::max(ha, hb) : std::min(ha, hb);
                }
                uint32_t cov = uint32_t(k * 256 + 0.5f);
                if (cov == 0) continue;
                uint32_t s;
                if (t && !aligned && !doubled) {
                    float su = std::clamp(u - 0.5f, 0.f, float(t->w - 1));
                    float sv = std::clamp(v - 0.5f, 0.f, float(t->h - 1));
                    int iu = int(su), iv = int(sv);
                    __m128i px = sse::bilinear(&t->px[size_t(iv) * t->stride + (cmap ? cmap[iu] : iu)], t->stride,
                                               uint32_t((su - iu) * 256), uint32_t((sv - iv) * 256));
                    __m128i m = cov >= 256 ? mod : _mm_srli_epi16(_mm_mullo_epi16(mod, _mm_set1_epi16(short(cov))), 8);
                    px = _mm_srli_epi16(_mm_mullo_epi16(px, m), 8);
                    if (_mm_extract_epi16(px, 3) == 0) continue;
                    at(x) = sse::over(px, at(x));
                    continue;
                }
                if (t) {
                    int tu = std::clamp(int(std::floor(u)), 0, t->w - 1), tv = std::clamp(int(std::floor(v)), 0, t->h - 1);
                    s = modulate(t->px[size_t(tv) * t->stride + (cmap ? cmap[tu] : tu)]);
                } else {
                    s = src.solid;
                }
                if (cov < 256) s = scale(s, cov);
                if ((s >> 24) == 0) continue;
                at(x) = over(s, at(x));
            }
        };
        // The inside of the row: no coverage, no clamping.
        auto inside = [&](int from, int to) {
            const int n = to - from + 1;
            if (n <= 0) return;
            uint32_t* out = &at(from);

            if (!t) {
                const uint32_t s = src.solid;
                if ((s >> 24) == 255) std::fill_n(out, n, s);
                else sse::solidOver(s, out, n);
            } else if (aligned) {
                int tu = std::clamp(int(std::floor(u0r + I.a * from)), 0, t->w - 1);
                int tv = std::clamp(int(std::floor(v0r + I.b * from)), 0, t->h - 1);
                const int m = std::min(n, t->w - tu);
                const bool copy = t->opaque && noMod;
                if (cmap) {
                    // Gathered four at a time into a run, then copied or blended.
                    const uint32_t* texels = &t->px[size_t(tv) * t->stride];
                    const int32_t* at = cmap + tu;
                    alignas(16) uint32_t run[64];
                    for (int i = 0; i < m; i += 64) {
                        const int k = std::min(64, m - i);
                        for (int j = 0; j < k; ++j) run[j] = texels[at[i + j]];
                        if (copy) std::memcpy(out + i, run, size_t(k) * 4);
                        else blend(run, out + i, k);
                    }
                    return;
                }
                const uint32_t* texels = &t->px[size_t(tv) * t->stride + tu];
                if (copy) std::memcpy(out, texels, size_t(m) * 4);
                else blend(texels, out, m);
            } else if (doubled) {
                // Pixel i shows texel (from + i + k) / 2, clamped to the row.
                const int j = from + int(std::lround(2 * I.tx));
                const int tv = std::clamp(int(std::floor(v0r + I.b * from)), 0, t->h - 1);
                const uint32_t* texels = &t->px[size_t(tv) * t->stride];
                const bool copy = t->opaque && noMod;
                auto one = [&](int i) {
                    const uint32_t s = texels[std::clamp((j + i) >> 1, 0, t->w - 1)];
                    if (copy) out[i] = s;
                    else if (s) out[i] = over(modulate(s), out[i]);
                };
                // The pixels whose texel needs no clamping, from an even j + i.
                int lo = std::clamp(-j, 0, n), hi = std::clamp(2 * t->w - j, lo, n);
                int i = 0;
                for (; i < lo; ++i) one(i);
                if (i < hi && ((j + i) & 1)) one(i++);
                // Eight pixels from four texels, each texel twice.
                alignas(16) uint32_t run[8];
                for (; i + 8 <= hi; i += 8) {
                    const __m128i v = sse::load4(texels + ((j + i) >> 1));
                    const __m128i a = _mm_unpacklo_epi32(v, v), b = _mm_unpackhi_epi32(v, v);
                    if (copy) {
                        sse::store4(out + i, a);
                        sse::store4(out + i + 4, b);
                    } else {
                        sse::store4(run, a);
                        sse::store4(run + 4, b);
                        blend(run, out + i, 8);
                    }
                }
                for (; i < n; ++i) one(i);
            } else if (fixedOk) {
                // Stepping starts where the row's inside starts on the whole
                // screen, so a clipped redraw lands on the very same texels.
                const int anchor = int(std::ceil(ia));
                const float us = u0r + I.a * anchor - 0.5f, vs = v0r + I.b * anchor - 0.5f;
                const int32_t du = int32_t(std::lround(I.a * 65536)), dv = int32_t(std::lround(I.b * 65536));
                int32_t fu = int32_t(std::lround(std::clamp(us, -1.f, float(t->w)) * 65536)) + (from - anchor) * du;
                int32_t fv = int32_t(std::lround(std::clamp(vs, -1.f, float(t->h)) * 65536)) + (from - anchor) * dv;
                const int32_t maxU = (t->w - 1) << 16, maxV = (t->h - 1) << 16;
                const uint32_t* base = t->px.data();
                const int stride = t->stride;
                // The stored column of a 16.16 u: its own, or looked up.
                auto steps = [&](auto lookup) {
                    auto col = [&](int32_t cu) {
                        if constexpr (decltype(lookup)::value) return cmap[cu >> 16];
                        else return cu >> 16;
                    };
                    int i = 0;
                    for (; i + 1 < n; i += 2, fu += 2 * du, fv += 2 * dv) {
                        const int32_t cu0 = std::clamp(fu, 0, maxU), cv0 = std::clamp(fv, 0, maxV);
                        const int32_t cu1 = std::clamp(fu + du, 0, maxU), cv1 = std::clamp(fv + dv, 0, maxV);
                        const uint32_t* p = base + size_t(cv0 >> 16) * stride + col(cu0);
                        const uint32_t* q = base + size_t(cv1 >> 16) * stride + col(cu1);
                        if ((p[0] | p[1] | p[stride] | p[stride + 1] | q[0] | q[1] | q[stride] | q[stride + 1]) == 0)
                            continue;
                        __m128i s2 = sse::bilinear2(p, q, stride, (uint32_t(cu0) >> 8) & 255, (uint32_t(cv0) >> 8) & 255,
                                                    (uint32_t(cu1) >> 8) & 255, (uint32_t(cv1) >> 8) & 255);
                        if (!noMod) s2 = _mm_srli_epi16(_mm_mullo_epi16(s2, mod), 8);
                        sse::over2(s2, out + i);
                    }
                    for (; i < n; ++i, fu += du, fv += dv) {
                        const int32_t cu = std::clamp(fu, 0, maxU), cv = std::clamp(fv, 0, maxV);
                        const uint32_t* p = base + size_t(cv >> 16) * stride + col(cu);
                        if ((p[0] | p[1] | p[stride] | p[stride + 1]) == 0) continue;  // clear texels
                        __m128i s = sse::bilinear(p, stride, (uint32_t(cu) >> 8) & 255, (uint32_t(cv) >> 8) & 255);
                        if (!noMod) s = _mm_srli_epi16(_mm_mullo_epi16(s, mod), 8);
                        out[i] = _mm_extract_epi16(s, 3) == 255 ? sse::narrow(s) : sse::over(s, out[i]);
                    }
                };
                if (cmap) steps(std::true_type{});
                else steps(std::false_type{});
            } else {
                edge(from, to);
            }
        };
        if (wedge && (aligned || !t || fixedOk)) {
            // Each half-plane's coverage is linear along the row: pixels well
            // inside the wedge take the fast path, those well outside are
            // skipped, and only those near its two edges are worked out one
            // by one (to the same result they would get there).
            const int c0 = ib >= ia ? int(std::max(float(x0), std::ceil(ia))) : x1 + 1;
            const int c1 = ib >= ia ? int(std::min(float(x1), std::floor(ib))) : x1;
            const float py = yc - cy;
            const float pa = 0.5f + flip * (ax * py - ay * (0.5f - cx)), qa = -flip * ay;
            const float pb = 0.5f - flip * (bx * py - by * (0.5f - cx)), qb = flip * by;
            enum { Skip, Work, Fast };
            auto kind = [&](int x) {
                const float ha = pa + qa * float(x), hb = pb + qb * float(x);
                const bool fullA = ha >= 1.01f, fullB = hb >= 1.01f, noneA = ha <= -0.01f, noneB = hb <= -0.01f;
                const bool none = wedgeUnion ? noneA && noneB : noneA || noneB;
                if (none) return Skip;
                const bool full = wedgeUnion ? fullA || fullB : fullA && fullB;
                return full && x >= c0 && x <= c1 ? Fast : Work;
            };
            // Each of the four tests above is monotonic along the row (a
            // linear function, rounded), so each flips at most once: where,
            // is worked out and then checked against the test itself, a
            // pixel or so either way. Between those places and c0, c1 the
            // kind stays the same; runs of one kind are then handled whole.
            int cuts[8], nc = 0;
            auto flip = [&](float p, float q, float at, auto test) {
                const bool first = test(x0);
                if (test(x1) == first) return;
                const float guess = (at - p) / q;
                int h = std::isfinite(guess) ? int(std::clamp(guess, float(x0 + 1), float(x1))) : x0 + 1;
                while (h < x1 && test(h) == first) ++h;
                while (h > x0 + 1 && test(h - 1) != first) --h;
                cuts[nc++] = h;  // the first pixel where the test differs from x0's
            };
            flip(pa, qa, 1.01f, [&](int x) { return pa + qa * float(x) >= 1.01f; });
            flip(pa, qa, -0.01f, [&](int x) { return pa + qa * float(x) <= -0.01f; });
            flip(pb, qb, 1.01f, [&](int x) { return pb + qb * float(x) >= 1.01f; });
            flip(pb, qb, -0.01f, [&](int x) { return pb + qb * float(x) <= -0.01f; });
            if (c0 > x0 && c0 <= x1) cuts[nc++] = c0;
            if (c1 + 1 > x0 && c1 + 1 <= x1) cuts[nc++] = c1 + 1;
            for (int i = 1; i < nc; ++i)  // at most six: in order by insertion
                for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
            cuts[nc++] = x1 + 1;
            for (int x = x0, i = 0; x <= x1;) {
                const int k = kind(x);
                int e = x;
                // The run goes on through every piece of the same kind.
                while (i < nc && cuts[i] <= e) ++i;
                while (i < nc && cuts[i] <= x1 && kind(cuts[i]) == k) ++i;
                e = std::min(x1, cuts[i] - 1);
                if (k == Fast && kept)
                    sse::overRun<false>(&kept->px[size_t(y - kept->box.y0) * (kept->box.x1 - kept->box.x0) + (x - kept->box.x0)],
                                        &at(x), e - x + 1, mod);
                else if (k == Fast) inside(x, e);
                else if (k == Work) edge(x, e);
                x = e + 1;
            }
            continue;
        }
        edge(x0, in0 - 1);
        if (in1 < in0) continue;
        edge(in1 + 1, x1);
        inside(in0, in1);
    }
}

// ======================================================================
// SDL_Renderer back end: the window (GPU or SDL's software renderer).
// ======================================================================

// Cuts a convex polygon to the screen plus a margin, so that no vertex is
// far outside (SDL's software rasteriser works in fixed point), and turns
// it into triangles. Texture coordinates are interpolated along: exact for
// an affine placement.
void clipToTriangles(const std::vector<SDL_Vertex>& poly, std::vector<SDL_Vertex>& out) {
    for (auto& v : poly)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) return;
    constexpr float m = 64;
    const float lim[4] = {-m, kW + m, -m, kH + m};
    std::vector<SDL_Vertex> cur = poly, next;
    for (int side = 0; side < 4 && cur.size() >= 3; ++side) {
        auto coord = [side](const SDL_Vertex& v) { return side < 2 ? v.position.x : v.position.y; };
        auto inside = [&](const SDL_Vertex& v) { return side % 2 == 0 ? coord(v) >= lim[side] : coord(v) <= lim[side]; };
        next.clear();
        for (size_t i = 0; i < cur.size(); ++i) {
            const SDL_Vertex& a = cur[i];
            const SDL_Vertex& b = cur[(i + 1) % cur.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) next.push_back(a);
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
    for (size_t i = 1; i + 1 < cur.size(); ++i) {
        out.push_back(cur[0]);
        out.push_back(cur[i]);
        out.push_back(cur[i + 1]);
    }
}

class SdlRenderer final : public Renderer {
public:
    SdlRenderer(SDL_Renderer* r, SDL_Surface* surface, bool window) : r_(r), surface_(surface), window_(window) {
        // Premultiplied textures filter without dark fringes; SDL's own
        // software renderer cannot blend them, so it gets straight ones.
        premulBlend_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        SDL_RendererInfo info{};
        premul_ = window && SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
        if (premul_) {
            // Try the blend mode once; some back ends refuse custom ones.
            SDL_Texture* probe = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
            premul_ = probe && SDL_SetTextureBlendMode(probe, premulBlend_) == 0;
            if (probe) SDL_DestroyTexture(probe);
        }
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    }

    ~SdlRenderer() override {
        for (auto& [id, e] : cache_) SDL_DestroyTexture(e.tex);
        SDL_DestroyRenderer(r_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    void beginFrame(Color clear) override {
        ++frame_;
        clips_.clear();
        clip_ = {0, 0, kW, kH};
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);  // letterbox bars
        SDL_RenderClear(r_);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, clear.r, clear.g, clear.b, clear.a);
        SDL_Rect all{0, 0, kW, kH};
        SDL_RenderFillRect(r_, &all);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    }

    void drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint, float alpha,
                     const FillSpec& fill) override {
        alpha = clampAlpha(alpha) * (tint.a / 255.f);
        if (!usable(pic) || !drawable(local, alpha) || clip_.empty()) return;
        if (fill.method != FillMethod::None && !(fill.amount > 0)) return;
        SDL_Texture* tex = texture(pic);
        if (!tex) return;
        float w = float(pic.width), h = float(pic.height);
        Affine S = placement(world, local, w, h);
        SDL_Color col = vertexColor(tint, alpha);
        auto vert = [&](float u, float v) {
            Vec2 p = S.apply({u, v});
            return SDL_Vertex{{p.x, p.y}, col, {u / w, v / h}};
        };
        if (fill.method == FillMethod::Radial360 && wedgeFor(fill).sweep < 360) {
            Wedge wd = wedgeFor(fill);
            std::vector<float> angles{wd.from};
            for (float corner = -315; corner < wd.from + wd.sweep; corner += 90)
                if (corner > wd.from) angles.push_back(corner);
            angles.push_back(wd.from + wd.sweep);
            SDL_Vertex centre = vert(w / 2, h / 2), prev{};
            tris_.clear();
            for (size_t i = 0; i < angles.size(); ++i) {
                Vec2 sq = squarePoint(angles[i]);
                SDL_Vertex p = vert(w / 2 * (1 + sq.x), h / 2 * (1 + sq.y));
                if (i > 0) clipToTriangles({centre, prev, p}, tris_);
                prev = p;
            }
            submit(tex);
            return;
        }
        Crop c = cropFor(fill, w, h);
        if (!(c.u1 > c.u0) || !(c.v1 > c.v0)) return;
        tris_.clear();
        clipToTriangles({vert(c.u0, c.v0), vert(c.u1, c.v0), vert(c.u1, c.v1), vert(c.u0, c.v1)}, tris_);
        submit(tex);
    }

    void fillRect(const Affine& world, Rect local, Color c, float alpha) override {
        alpha = clampAlpha(alpha);
        if (!drawable(local, alpha) || clip_.empty() || c.a == 0) return;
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
        clips_.push_back(clip_);
        clip_ = intersect(clip_, clipRectFrom(logical));
        applyClip();
    }

    void popClip() override {
        if (clips_.empty()) return;
        clip_ = clips_.back();
        clips_.pop_back();
        applyClip();
    }

    void endFrame() override {
        SystemAllocations systemOnly;
        if (window_) SDL_RenderPresent(r_);
        else SDL_RenderFlush(r_);
    }

    PicturePtr capture() override {
        auto out = std::make_shared<Picture>(kW, kH, "frame");
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(r_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return out;
        // What is read is the logical area, at the output's resolution.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r_, &sx, &sy);
        int vw = std::clamp(int(kW * sx), 1, ow), vh = std::clamp(int(kH * sy), 1, oh);
        Picture raw(ow, oh);
        if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, raw.pixels.data(), ow * 4) != 0) {
            Log::error(std::string("Could not read the frame back: ") + SDL_GetError());
            return out;
        }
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
            if (frame_ - it->second.lastFrame > kKeepFrames) {
                SDL_DestroyTexture(it->second.tex);
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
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
    std::vector<IRect> clips_;
    IRect clip_{0, 0, kW, kH};
    uint64_t frame_ = 0;
    bool reportedTexture_ = false;
    std::vector<uint8_t> scratch_;
    std::vector<SDL_Vertex> tris_;

    void submit(SDL_Texture* tex) {
        if (tris_.empty()) return;
        SDL_RenderGeometry(r_, tex, tris_.data(), int(tris_.size()), nullptr, 0);
    }

    SDL_Color vertexColor(Color tint, float alpha) const {
        uint8_t a = uint8_t(std::clamp(alpha * 255.f + 0.5f, 0.f, 255.f));
        if (!premul_) return SDL_Color{tint.r, tint.g, tint.b, a};
        auto m = [&](uint8_t c) { return uint8_t((c * a + 127) / 255); };
        return SDL_Color{m(tint.r), m(tint.g), m(tint.b), a};
    }

    void applyClip() {
        if (clips_.empty()) {
            SDL_RenderSetClipRect(r_, nullptr);
            return;
        }
        SDL_Rect rc{clip_.x0, clip_.y0, std::max(0, clip_.x1 - clip_.x0), std::max(0, clip_.y1 - clip_.y0)};
        SDL_RenderSetClipRect(r_, &rc);
    }

    SDL_Texture* texture(const Picture& pic) {
        Entry& e = cache_[pic.id];
        e.lastFrame = frame_;
        if (e.tex && e.version == pic.version && e.data == pic.pixels.data() && e.w == pic.width && e.h == pic.height)
            return e.tex;
        if (e.tex && (e.w != pic.width || e.h != pic.height)) {
            SDL_DestroyTexture(e.tex);
            e.tex = nullptr;
        }
        if (!e.tex) {
            SystemAllocations systemOnly;
            e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pic.width, pic.height);
            if (!e.tex) {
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

}  // namespace

std::unique_ptr<Renderer> makeSoftwareRenderer() { return std::make_unique<SoftRenderer>(); }

void setCompactTextures(bool on) { g_compactTextures = on; }
void setKeepDrawnPictures(bool on) { g_keepDrawn = on; }

namespace {
// Draws with the game's own rasteriser straight into the window's pixels,
// scaled smoothly and letterboxed. Only the regions redrawn are copied and
// shown, so a still screen costs nothing and a moving dice costs its own
// pixels. Needs no graphics driver.
class SurfaceWindowRenderer final : public Renderer {
public:
    explicit SurfaceWindowRenderer(SDL_Window* w) : win_(w) {}
    void beginFrame(Color clear) override { soft_.beginFrame(clear); }
    bool beginRegions(Color clear, const std::vector<Rect>& regions) override {
        return soft_.beginRegions(clear, regions);
    }
    void showWholeNextFrame() override { whole_ = true; }
    bool keepBackdrop(Rect box) override { return soft_.keepBackdrop(box); }
    bool putBackdrop(Rect region) override { return soft_.putBackdrop(region); }
    void drawPicture(const Picture& pic, const Affine& world, Rect local, Color tint, float alpha,
                     const FillSpec& fill) override {
        soft_.drawPicture(pic, world, local, tint, alpha, fill);
    }
    void fillRect(const Affine& world, Rect local, Color c, float alpha) override { soft_.fillRect(world, local, c, alpha); }
    void pushClip(Rect logical) override { soft_.pushClip(logical); }
    void popClip() override { soft_.popClip(); }
    bool savePNG(const std::string& path) override { return soft_.savePNG(path); }
    PicturePtr capture() override { return soft_.capture(); }
    void collectGarbage() override { soft_.collectGarbage(); }
    void keepAlive(const Picture& pic) override { soft_.keepAlive(pic); }
    void prepare(const Picture& pic) override { soft_.prepare(pic); }
    void heldByName(std::map<std::string, size_t>& out) const override { soft_.heldByName(out); }
    size_t heldBytes() const override {
        SDL_Surface* s = SDL_GetWindowSurface(win_);
        return soft_.heldBytes() + (s ? size_t(s->pitch) * s->h : 0);
    }
    void endFrame() override {
        SystemAllocations systemOnly;
        SDL_Surface* s = SDL_GetWindowSurface(win_);
        if (!s || s->format->BytesPerPixel != 4) return;
        if (s != surface_ || s->w != layoutW_ || s->h != layoutH_) {
            layout(s);
            whole_ = true;
        }
        const uint32_t* fb = soft_.pixels();
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        shown_.clear();
        if (whole_ || soft_.regions().empty()) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            copy(s, fb, {vx0_, vy0_, vx1_, vy1_});
            shown_.push_back({0, 0, s->w, s->h});
            whole_ = false;
        } else {
            for (const IRect& r : soft_.regions()) {
                IRect d{int(std::floor(ox_ + r.x0 * scale_)) - 1, int(std::floor(oy_ + r.y0 * scale_)) - 1,
                        int(std::ceil(ox_ + r.x1 * scale_)) + 1, int(std::ceil(oy_ + r.y1 * scale_)) + 1};
                d = intersect(d, {vx0_, vy0_, vx1_, vy1_});
                if (d.empty()) continue;
                copy(s, fb, d);
                shown_.push_back({d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0});
            }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (!shown_.empty()) SDL_UpdateWindowSurfaceRects(win_, shown_.data(), int(shown_.size()));
    }

private:
    // Where each window pixel of the picture area samples the frame.
    struct Tap {
        int i0, i1;
        uint32_t f;  // weight of i1, 0..256
    };
    SDL_Window* win_;
    SDL_Surface* surface_ = nullptr;
    SoftRenderer soft_;
    bool whole_ = true;
    int layoutW_ = 0, layoutH_ = 0, vx0_ = 0, vy0_ = 0, vx1_ = 0, vy1_ = 0;
    float scale_ = 1, ox_ = 0, oy_ = 0;
    std::vector<Tap> cols_, rows_;
    std::vector<SDL_Rect> shown_;

    void layout(SDL_Surface* s) {
        surface_ = s;
        layoutW_ = s->w;
        layoutH_ = s->h;
        scale_ = std::max(1e-3f, std::min(float(s->w) / kW, float(s->h) / kH));
        ox_ = (s->w - kW * scale_) / 2;
        oy_ = (s->h - kH * scale_) / 2;
        vx0_ = std::max(0, int(std::lround(ox_)));
        vy0_ = std::max(0, int(std::lround(oy_)));
        vx1_ = std::min(s->w, int(std::lround(ox_ + kW * scale_)));
        vy1_ = std::min(s->h, int(std::lround(oy_ + kH * scale_)));
        auto taps = [&](std::vector<Tap>& out, int n, float o, int size) {
            out.assign(size_t(std::max(n, 0)), Tap{0, 0, 0});
            for (int i = 0; i < n; ++i) {
                float src = std::clamp((i + 0.5f - o) / scale_ - 0.5f, 0.f, float(size - 1));
                int i0 = int(src);
                out[size_t(i)] = {i0, std::min(i0 + 1, size - 1), uint32_t((src - float(i0)) * 256)};
            }
        };
        taps(cols_, s->w, ox_, kW);
        taps(rows_, s->h, oy_, kH);
    }

    // Window pixels `d` from the frame, filtered where the scale is not 1.
    // Each channel is (a * (256 - w) + b * w) >> 8, across then down; a
    // weight of 0 gives the frame's pixel itself.
    void copy(SDL_Surface* s, const uint32_t* fb, IRect d) {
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
            __m128i v = _mm_add_epi16(_mm_mullo_epi16(lo, _mm_sub_epi16(k256, w)), _mm_mullo_epi16(hi, w));
            return _mm_srli_epi16(v, 8);
        };
        auto pair = [&](const uint32_t* row, int a, int b) {
            return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[a])), _mm_cvtsi32_si128(int(row[b]))), zero);
        };
        for (int y = d.y0; y < d.y1; ++y) {
            const Tap& ty = rows_[size_t(y)];
            const uint32_t* r0 = fb + size_t(ty.i0) * kW;
            const uint32_t* r1 = fb + size_t(ty.i1) * kW;
            uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
            int x = d.x0;
            if (bgr || rgb) {
                const __m128i wy = _mm_set1_epi16(short(ty.f));
                for (; x + 2 <= d.x1; x += 2) {
                    const Tap& ta = cols_[size_t(x)];
                    const Tap& tb = cols_[size_t(x) + 1];
                    const __m128i wx = weights(ta.f, tb.f);
                    __m128i top = lerp(pair(r0, ta.i0, tb.i0), pair(r0, ta.i1, tb.i1), wx);
                    __m128i bottom = lerp(pair(r1, ta.i0, tb.i0), pair(r1, ta.i1, tb.i1), wx);
                    __m128i p = lerp(top, bottom, wy);
                    if (bgr) {
                        p = _mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 0, 1, 2));
                        p = _mm_shufflehi_epi16(p, _MM_SHUFFLE(3, 0, 1, 2));
                    }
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
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->format->BytesPerPixel != 4) {
        Log::error(std::string("The window has no 32-bit surface to draw on: ") + (s ? "" : SDL_GetError()));
        return nullptr;
    }
    return std::make_unique<SurfaceWindowRenderer>(window);
}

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
    return std::make_unique<SdlRenderer>(r, s, false);
}

std::unique_ptr<Renderer> makeWindowRenderer(SDL_Window* window) {
    SystemAllocations systemOnly;
    if (!window) return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::error(std::string("The window has no renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RenderSetLogicalSize(r, kW, kH);
    return std::make_unique<SdlRenderer>(r, nullptr, true);
}

}  // namespace engine
