// The game's own rasteriser: draws pictures placed by affine transforms
// into a frame in memory, filtered, clipped and with exact edge coverage,
// and needs no display. Pixels are premultiplied RGBA, R in the low byte.
#include "engine/SoftRenderer.h"

#include <emmintrin.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/RenderSupport.h"

namespace engine {
using namespace rendering;
namespace {

static_assert(std::endian::native == std::endian::little, "pixel packing assumes a little-endian machine");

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
#ifdef __wasm_simd128__
// WebAssembly has a test for any bit set, and no unsigned compare of 32-bit
// lanes (the compiler turns the test of the alpha bits into one, four
// instructions where it is emulated): the alpha bytes are compared instead.
inline bool allZero(__m128i v) { return !wasm_v128_any_true(v); }
inline bool allOpaque(__m128i v) {
    return (wasm_i8x16_bitmask(wasm_i8x16_eq(v, wasm_i8x16_splat(-1))) & 0x8888) == 0x8888;
}
#else
inline bool allZero(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }
inline bool allOpaque(__m128i v) {
    const __m128i a = _mm_set1_epi32(int(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, a), a)) == 0xFFFF;
}
#endif

// out[i] = over(s[i] times mod, out[i]) for n pixels; what the scalar loop
// does a pixel at a time, four at a time. Fully clear sources leave out as
// it is and fully opaque unmodulated ones replace it (what over gives).
template <bool modded>
inline void overRun(const uint32_t* s, uint32_t* out, int n, __m128i mod) {
    auto four = [&](__m128i v, int at) {
        if (allZero(v)) return;
        if (!modded && allOpaque(v)) store4(out + at, v);
        else store4(out + at, over4<modded>(v, load4(out + at), mod));
    };
    int i = 0;
    // Clear and opaque stretches (a picture's margins, its body) go eight
    // pixels at a time.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = load4(s + i), w = load4(s + i + 4);
        if (allZero(_mm_or_si128(v, w))) continue;
        if (!modded && allOpaque(_mm_and_si128(v, w))) {
            store4(out + i, v);
            store4(out + i + 4, w);
            continue;
        }
        four(v, i);
        four(w, i + 4);
    }
    for (; i + 4 <= n; i += 4) four(load4(s + i), i);
    if (i < n) {
        alignas(16) uint32_t sv[4] = {0, 0, 0, 0}, dv[4] = {0, 0, 0, 0};
        const int m = n - i;
        std::memcpy(sv, s + i, size_t(m) * 4);
        std::memcpy(dv, out + i, size_t(m) * 4);
        store4(dv, over4<modded>(load4(sv), load4(dv), mod));
        std::memcpy(out + i, dv, size_t(m) * 4);
    }
}

// std::min, std::max and std::clamp of floats, to the same result (NaN
// and all). WebAssembly's own min and max propagate NaN and cost a dozen
// instructions, and the compiler reaches for them; its pmin and pmax are
// these very operations, one instruction each.
#ifdef __wasm_simd128__
inline float min(float a, float b) {
    return wasm_f32x4_extract_lane(wasm_f32x4_pmin(wasm_f32x4_splat(a), wasm_f32x4_splat(b)), 0);
}
inline float max(float a, float b) {
    return wasm_f32x4_extract_lane(wasm_f32x4_pmax(wasm_f32x4_splat(a), wasm_f32x4_splat(b)), 0);
}
// v < lo ? lo : hi < v ? hi : v, as std::clamp
inline float clamp(float v, float lo, float hi) { return max(min(v, hi), lo); }
// uint32_t(x) for x in [0, 2^31) or NaN (0 either way): the signed
// conversion is the cheaper one there.
inline uint32_t toUint(float x) { return uint32_t(int(x)); }
#else
inline float min(float a, float b) { return std::min(a, b); }
inline float max(float a, float b) { return std::max(a, b); }
inline float clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline uint32_t toUint(float x) { return uint32_t(x); }
#endif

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
    PixelBox box;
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

class SoftRaster final : public SoftRenderer {
public:
    SoftRaster() : fb_(size_t(kW) * kH, 0) {
        resetClip();
        dst_ = {fb_.data(), kW, 0, 0};
    }

    float density() const override { return density_; }
    bool setDensity(float s) override {
        if (!(s >= kMinDensity && s <= kMaxDensity)) return false;
        if (s == density_) return true;
        density_ = s;
        fw_ = frameSize(kW, s);
        fh_ = frameSize(kH, s);
        fb_.assign(size_t(fw_) * fh_, 0);
        fb_.shrink_to_fit();
        dst_ = {fb_.data(), fw_, 0, 0};
        clips_.clear();
        resetClip();
        regions_.clear();
        clearPending_ = true;
        // Kept pixels are device pixels of the old size.
        kept_ = {};
        std::vector<uint32_t>().swap(keptPx_);
        dropDrawn([](const DrawnPixels&) { return true; });
        seen_.clear();
        return true;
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
            PixelBox b = intersect(device(pixelsOf(r)), clip_);
            if (b.empty()) continue;
            regions_.push_back(b);
            for (int y = b.y0; y < b.y1; ++y) std::fill_n(&fb_[size_t(y) * fw_ + b.x0], b.x1 - b.x0, clearColor_);
        }
        return true;
    }

    const std::vector<PixelBox>& regions() const override { return regions_; }

    bool keepBackdrop(Rect box) override {
        flushClear();
        const PixelBox b = intersect(device(pixelsOf(box)), {0, 0, fw_, fh_});
        kept_ = b;
        if (b.empty()) return false;
        const int w = b.x1 - b.x0;
        keptPx_.resize(size_t(w) * (b.y1 - b.y0));
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(&keptPx_[size_t(y - b.y0) * w], &fb_[size_t(y) * fw_ + b.x0], size_t(w) * 4);
        return true;
    }
    bool putBackdrop(Rect region) override {
        const PixelBox r = device(pixelsOf(region));
        if (kept_.empty() || r.empty() || r.x0 < kept_.x0 || r.y0 < kept_.y0 || r.x1 > kept_.x1 || r.y1 > kept_.y1)
            return false;
        flushClear();
        const int w = kept_.x1 - kept_.x0;
        for (int y = r.y0; y < r.y1; ++y)
            std::memcpy(&fb_[size_t(y) * fw_ + r.x0], &keptPx_[size_t(y - kept_.y0) * w + (r.x0 - kept_.x0)],
                        size_t(r.x1 - r.x0) * 4);
        return true;
    }

    void keepAlive(const Picture& shown) override {
        const Picture& pic = shown.atDensity(density_);
        auto it = cache_.find(pic.id);
        if (it != cache_.end()) {
            it->second.lastFrame = frame_;
            it->second.lastSweep = sweep_;
        }
    }

    void prepare(const Picture& pic) override { texture(pic.atDensity(density_)); }

    int alphaAt(const Picture& pic, int x, int y) const override {
        auto it = cache_.find(pic.id);
        if (it == cache_.end()) return -1;
        const SoftTexture& t = it->second;
        if (t.px.empty() || t.w != pic.width || t.h != pic.height || t.version != pic.version || t.data != pic.dataKey() ||
            x < 0 || y < 0 || x >= t.w || y >= t.h)
            return -1;
        const int col = t.cols.empty() ? x : t.cols[size_t(x)];
        return int(t.px[size_t(y) * t.stride + col] >> 24);  // premultiplied: alpha as it is
    }

    size_t heldBytes() const override {
        size_t n = fb_.size() * 4 + keptPx_.capacity() * 4 + drawnBytes_;
        for (auto& [id, t] : cache_) n += t.px.capacity() * 4 + t.cols.capacity() * 4;
        return n;
    }
    void heldByName(std::map<std::string, size_t>& out) const override {
        for (auto& [id, t] : cache_) out[t.name] += t.px.capacity() * 4 + t.cols.capacity() * 4;
        for (auto& [h, d] : drawn_) out[d.name + " (drawn)"] += d.bytes();
    }

    void drawPicture(const Picture& shown, const Affine& world, Rect local, Color tint, float alpha,
                     const FillSpec& fill) override {
        const Picture& pic = shown.atDensity(density_);  // art painted at the density, where it can be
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
        Affine S = onDevice(placement(world, local, w, h));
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
        Affine S = onDevice(world * Affine{1, 0, 0, 1, local.x, local.y});
        raster(S, Crop{0, 0, local.w, local.h}, src, nullptr);
    }

    void pushClip(Rect logical) override {
        clips_.push_back(clip_);
        clip_ = intersect(clip_, device(pixelsOf(logical)));
    }

    void popClip() override {
        if (clips_.empty()) return;
        clip_ = clips_.back();
        clips_.pop_back();
    }

    void endFrame() override {}

    PicturePtr capture() override {
        flushClear();
        auto pic = std::make_shared<Picture>(fw_, fh_, "frame");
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

    const uint32_t* pixels() override {
        flushClear();
        return fb_.data();
    }

private:
    std::vector<uint32_t> fb_;
    std::unordered_map<uint64_t, SoftTexture> cache_;
    std::vector<PixelBox> clips_, regions_;
    PixelBox clip_;
    std::vector<uint32_t> keptPx_;  // the kept backdrop, rows of kept_'s width
    PixelBox kept_;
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
    const DrawnPixels* keptPixels(const Affine& S, Crop c, const Source& src, PixelBox whole);
    // Draws a filtered draw from its kept pixels. False: draw it afresh.
    bool drawKept(const Affine& S, Crop c, const Source& src, PixelBox whole);

    // The frame's size and its device pixels per logical pixel.
    float density_ = 1;
    int fw_ = kW, fh_ = kH;
    // A logical box's device pixels: each edge at its nearest device pixel,
    // the same for every box, so boxes that share an edge still share it and
    // disjoint ones stay disjoint (each device pixel is redrawn once).
    PixelBox device(PixelBox b) const {
        if (density_ == 1) return b;
        auto at = [this](int v) { return int(std::lround(double(v) * density_)); };
        return {at(b.x0), at(b.y0), at(b.x1), at(b.y1)};
    }
    // A placement on the logical frame, on the device frame.
    Affine onDevice(const Affine& S) const {
        if (density_ == 1) return S;
        return Affine{density_, 0, 0, density_, 0, 0} * S;
    }
    void resetClip() { clip_ = {0, 0, fw_, fh_}; }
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

// std::lround, inline (WebAssembly has no such instruction: the library's
// is a call on every row): halves away from zero.
// REQUIRES: |x| < 2^31.
inline int roundHalfAway(float x) {
    const int i = int(x);          // toward zero
    const float f = x - float(i);  // exactly what that dropped
    return i + (f >= 0.5f) - (f <= -0.5f);
}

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

const DrawnPixels* SoftRaster::keptPixels(const Affine& S, Crop c, const Source& src, PixelBox whole) {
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
        const PixelBox clip = clip_;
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

bool SoftRaster::drawKept(const Affine& S, Crop c, const Source& src, PixelBox whole) {
    const DrawnPixels* kept = keptPixels(S, c, src, whole);
    if (!kept) return false;
    const DrawnPixels& d = *kept;
    flushClear();
    const PixelBox b = intersect(d.box, clip_);
    if (b.empty()) return true;
    const int w = d.box.x1 - d.box.x0;
    const __m128i none = _mm_setzero_si128();
    for (int y = b.y0; y < b.y1; ++y)
        sse::overRun<false>(&d.px[size_t(y - d.box.y0) * w + (b.x0 - d.box.x0)], &fb_[size_t(y) * fw_ + b.x0], b.x1 - b.x0,
                            none);
    return true;
}

// How a draw samples the pixels that lie wholly inside its quad, chosen
// once per draw.
enum class Sampling {
    Solid,     // one colour
    Copy,      // whole-pixel placement at scale 1: texels as they are
    Doubled,   // a blocky picture at exactly twice its size on whole pixels
    Stepped,   // filtered, stepping along the row in 16.16 fixed point
    Filtered,  // filtered, each pixel worked out on its own
};

// What a draw works out once, before its rows.
struct Quad {
    Affine I;  // screen -> texel space
    Crop c;
    const Source* src = nullptr;
    const SoftTexture* t = nullptr;
    // Where each logical column is stored, for a texture keeping only some.
    const int32_t* cmap = nullptr;
    Sampling inside = Sampling::Solid;
    bool filtered = false;  // a texture drawn neither as Copy nor Doubled
    bool plain = false, noMod = false;
    // Half a pixel and one pixel in texels, across each pair of edges.
    float eu = 0, ev = 0, igu = 0, igv = 0;
    __m128i mod{};
    // A radial fill: two half-planes through the centre, in screen pixels.
    const Wedge* wedge = nullptr;
    float ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0, flip = 1;
    bool wedgeUnion = false;
    // The wedge's rows go in runs of pixels well inside, near an edge and
    // outside (unless the inside has no fast path of its own).
    bool wedgeRuns = false;
    // The whole picture's finished pixels, for a radial fill sweeping part of it.
    const DrawnPixels* kept = nullptr;
};

// One row of a draw.
struct Row {
    int y = 0;
    float yc = 0;          // the row's centre
    float u0r = 0, v0r = 0;  // u, v at the centre of pixel x are u0r + I.a * x, v0r + I.b * x
    float ia = 0, ib = -1;   // where pixels lie wholly inside the quad (none when ib < ia)
    uint32_t* line = nullptr;
    int lineX0 = 0;  // pixel x of the row is line[x - lineX0]
    uint32_t& at(int x) const { return line[x - lineX0]; }
};

inline uint32_t modulate(const Quad& q, uint32_t s) {
    const Source& src = *q.src;
    if (q.noMod) return s;
    if (q.plain) return scale(s, src.ma);
    return pack(((s & 255) * src.mr) >> 8, (((s >> 8) & 255) * src.mg) >> 8, (((s >> 16) & 255) * src.mb) >> 8,
                ((s >> 24) * src.ma) >> 8);
}

// Texels over the frame, modulated unless there is nothing to modulate.
inline void blend(const Quad& q, const uint32_t* texels, uint32_t* out, int n) {
    if (q.noMod) sse::overRun<false>(texels, out, n, q.mod);
    else sse::overRun<true>(texels, out, n, q.mod);
}

// Pixels from..to on the edges (or in a radial fill): coverage worked out
// per pixel.
void edgeRun(const Quad& q, const Row& r, int from, int to) {
    const Affine& I = q.I;
    const Crop& c = q.c;
    const SoftTexture* t = q.t;
    for (int x = from; x <= to; ++x) {
        const float u = r.u0r + I.a * x, v = r.v0r + I.b * x;
        float ku = sse::min(0.5f, (u - c.u0) * q.igu) + sse::min(0.5f, (c.u1 - u) * q.igu);
        float kv = sse::min(0.5f, (v - c.v0) * q.igv) + sse::min(0.5f, (c.v1 - v) * q.igv);
        float k = sse::clamp(ku, 0.f, 1.f) * sse::clamp(kv, 0.f, 1.f);
        if (q.wedge) {
            float px = x + 0.5f - q.cx, py = r.yc - q.cy;
            float ha = sse::clamp(0.5f + q.flip * (q.ax * py - q.ay * px), 0.f, 1.f);
            float hb = sse::clamp(0.5f - q.flip * (q.bx * py - q.by * px), 0.f, 1.f);
            k *= q.wedgeUnion ? sse::max(ha, hb) : sse::min(ha, hb);
        }
        uint32_t cov = sse::toUint(k * 256 + 0.5f);
        if (cov == 0) continue;
        if (q.filtered) {
            float su = sse::clamp(u - 0.5f, 0.f, float(t->w - 1));
            float sv = sse::clamp(v - 0.5f, 0.f, float(t->h - 1));
            int iu = int(su), iv = int(sv);
            __m128i px = sse::bilinear(&t->px[size_t(iv) * t->stride + (q.cmap ? q.cmap[iu] : iu)], t->stride,
                                       sse::toUint((su - iu) * 256), sse::toUint((sv - iv) * 256));
            __m128i m = cov >= 256 ? q.mod : _mm_srli_epi16(_mm_mullo_epi16(q.mod, _mm_set1_epi16(short(cov))), 8);
            px = _mm_srli_epi16(_mm_mullo_epi16(px, m), 8);
            if (_mm_extract_epi16(px, 3) == 0) continue;
            r.at(x) = sse::over(px, r.at(x));
            continue;
        }
        uint32_t s;
        if (t) {
            int tu = std::clamp(int(std::floor(u)), 0, t->w - 1), tv = std::clamp(int(std::floor(v)), 0, t->h - 1);
            s = modulate(q, t->px[size_t(tv) * t->stride + (q.cmap ? q.cmap[tu] : tu)]);
        } else {
            s = q.src->solid;
        }
        if (cov < 256) s = scale(s, cov);
        if ((s >> 24) == 0) continue;
        r.at(x) = over(s, r.at(x));
    }
}

void solidRun(const Quad& q, uint32_t* out, int n) {
    const uint32_t s = q.src->solid;
    if ((s >> 24) == 255) std::fill_n(out, n, s);
    else sse::solidOver(s, out, n);
}

void copyRun(const Quad& q, const Row& r, int from, uint32_t* out, int n) {
    const SoftTexture* t = q.t;
    int tu = std::clamp(int(std::floor(r.u0r + q.I.a * from)), 0, t->w - 1);
    int tv = std::clamp(int(std::floor(r.v0r + q.I.b * from)), 0, t->h - 1);
    const int m = std::min(n, t->w - tu);
    const bool copy = t->opaque && q.noMod;
    if (q.cmap) {
        // Gathered four at a time into a run, then copied or blended.
        const uint32_t* texels = &t->px[size_t(tv) * t->stride];
        const int32_t* at = q.cmap + tu;
        alignas(16) uint32_t run[64];
        for (int i = 0; i < m; i += 64) {
            const int k = std::min(64, m - i);
            for (int j = 0; j < k; ++j) run[j] = texels[at[i + j]];
            if (copy) std::memcpy(out + i, run, size_t(k) * 4);
            else blend(q, run, out + i, k);
        }
        return;
    }
    const uint32_t* texels = &t->px[size_t(tv) * t->stride + tu];
    if (copy) std::memcpy(out, texels, size_t(m) * 4);
    else blend(q, texels, out, m);
}

void doubledRun(const Quad& q, const Row& r, int from, uint32_t* out, int n) {
    const SoftTexture* t = q.t;
    // Pixel i shows texel (from + i + k) / 2, clamped to the row.
    const int j = from + roundHalfAway(2 * q.I.tx);  // the quad is on screen: a small offset
    const int tv = std::clamp(int(std::floor(r.v0r + q.I.b * from)), 0, t->h - 1);
    const uint32_t* texels = &t->px[size_t(tv) * t->stride];
    const bool copy = t->opaque && q.noMod;
    // By value: a lambda left out of line would otherwise keep the row's
    // values in memory, read again at every step of the loop below.
    auto one = [=, &q](int i) {
        const uint32_t s = texels[std::clamp((j + i) >> 1, 0, t->w - 1)];
        if (copy) out[i] = s;
        else if (s) out[i] = over(modulate(q, s), out[i]);
    };
    // The pixels whose texel needs no clamping, from an even j + i.
    int lo = std::clamp(-j, 0, n), hi = std::clamp(2 * t->w - j, lo, n);
    int i = 0;
    for (; i < lo; ++i) one(i);
    if (i < hi && ((j + i) & 1)) one(i++);
    // Eight pixels from four texels, each texel twice; the copy in a loop
    // of its own, with little to keep in registers.
    const int whole = i + (hi - i) / 8 * 8;
    if (copy) {
        for (int k = i; k < whole; k += 8) {
            const __m128i v = sse::load4(texels + ((j + k) >> 1));
            sse::store4(out + k, _mm_unpacklo_epi32(v, v));
            sse::store4(out + k + 4, _mm_unpackhi_epi32(v, v));
        }
    } else {
        alignas(16) uint32_t run[8];
        for (int k = i; k < whole; k += 8) {
            const __m128i v = sse::load4(texels + ((j + k) >> 1));
            sse::store4(run, _mm_unpacklo_epi32(v, v));
            sse::store4(run + 4, _mm_unpackhi_epi32(v, v));
            blend(q, run, out + k, 8);
        }
    }
    for (i = whole; i < n; ++i) one(i);
}

// Bilinear filtering stepped in 16.16 fixed point; `lookup`: the texture
// stores only some columns. Stepping starts where the row's inside starts
// on the whole screen, so a clipped redraw lands on the very same texels.
template <bool lookup>
void steppedRun(const Quad& q, const Row& r, int from, uint32_t* out, int n) {
    const Affine& I = q.I;
    const SoftTexture* t = q.t;
    const int anchor = int(std::ceil(r.ia));
    const float us = r.u0r + I.a * anchor - 0.5f, vs = r.v0r + I.b * anchor - 0.5f;
    const int32_t du = roundHalfAway(I.a * 65536), dv = roundHalfAway(I.b * 65536);
    int32_t fu = roundHalfAway(sse::clamp(us, -1.f, float(t->w)) * 65536) + (from - anchor) * du;
    int32_t fv = roundHalfAway(sse::clamp(vs, -1.f, float(t->h)) * 65536) + (from - anchor) * dv;
    const int32_t maxU = (t->w - 1) << 16, maxV = (t->h - 1) << 16;
    const uint32_t* base = t->px.data();
    const int stride = t->stride;
    const int32_t* cmap = q.cmap;
    // The stored column of a 16.16 u: its own, or looked up.
    auto col = [&](int32_t cu) {
        if constexpr (lookup) return cmap[cu >> 16];
        else return cu >> 16;
    };
    int i = 0;
    for (; i + 1 < n; i += 2, fu += 2 * du, fv += 2 * dv) {
        const int32_t cu0 = std::clamp(fu, 0, maxU), cv0 = std::clamp(fv, 0, maxV);
        const int32_t cu1 = std::clamp(fu + du, 0, maxU), cv1 = std::clamp(fv + dv, 0, maxV);
        const uint32_t* p = base + size_t(cv0 >> 16) * stride + col(cu0);
        const uint32_t* s = base + size_t(cv1 >> 16) * stride + col(cu1);
        if ((p[0] | p[1] | p[stride] | p[stride + 1] | s[0] | s[1] | s[stride] | s[stride + 1]) == 0) continue;
        __m128i s2 = sse::bilinear2(p, s, stride, (uint32_t(cu0) >> 8) & 255, (uint32_t(cv0) >> 8) & 255,
                                    (uint32_t(cu1) >> 8) & 255, (uint32_t(cv1) >> 8) & 255);
        if (!q.noMod) s2 = _mm_srli_epi16(_mm_mullo_epi16(s2, q.mod), 8);
        sse::over2(s2, out + i);
    }
    for (; i < n; ++i, fu += du, fv += dv) {
        const int32_t cu = std::clamp(fu, 0, maxU), cv = std::clamp(fv, 0, maxV);
        const uint32_t* p = base + size_t(cv >> 16) * stride + col(cu);
        if ((p[0] | p[1] | p[stride] | p[stride + 1]) == 0) continue;  // clear texels
        __m128i s = sse::bilinear(p, stride, (uint32_t(cu) >> 8) & 255, (uint32_t(cv) >> 8) & 255);
        if (!q.noMod) s = _mm_srli_epi16(_mm_mullo_epi16(s, q.mod), 8);
        out[i] = _mm_extract_epi16(s, 3) == 255 ? sse::narrow(s) : sse::over(s, out[i]);
    }
}

// Pixels from..to of the row's inside: no coverage, no clamping.
void insideRun(const Quad& q, const Row& r, int from, int to) {
    const int n = to - from + 1;
    if (n <= 0) return;
    uint32_t* out = &r.at(from);
    switch (q.inside) {
        case Sampling::Solid: return solidRun(q, out, n);
        case Sampling::Copy: return copyRun(q, r, from, out, n);
        case Sampling::Doubled: return doubledRun(q, r, from, out, n);
        case Sampling::Stepped:
            if (q.cmap) return steppedRun<true>(q, r, from, out, n);
            return steppedRun<false>(q, r, from, out, n);
        case Sampling::Filtered: return edgeRun(q, r, from, to);
    }
}

// Pixels x0..x1 of a radial fill's row. Each half-plane's coverage is
// linear along the row: pixels well inside the wedge take the fast path,
// those well outside are skipped, and only those near its two edges are
// worked out one by one (to the same result they would get there).
void wedgeRow(const Quad& q, const Row& r, int x0, int x1) {
    const int c0 = r.ib >= r.ia ? int(std::max(float(x0), std::ceil(r.ia))) : x1 + 1;
    const int c1 = r.ib >= r.ia ? int(std::min(float(x1), std::floor(r.ib))) : x1;
    const float py = r.yc - q.cy;
    const float pa = 0.5f + q.flip * (q.ax * py - q.ay * (0.5f - q.cx)), qa = -q.flip * q.ay;
    const float pb = 0.5f - q.flip * (q.bx * py - q.by * (0.5f - q.cx)), qb = q.flip * q.by;
    const bool wedgeUnion = q.wedgeUnion;
    enum { Skip, Work, Fast };
    auto kind = [&](int x) {
        const float ha = pa + qa * float(x), hb = pb + qb * float(x);
        const bool fullA = ha >= 1.01f, fullB = hb >= 1.01f, noneA = ha <= -0.01f, noneB = hb <= -0.01f;
        const bool none = wedgeUnion ? noneA && noneB : noneA || noneB;
        if (none) return Skip;
        const bool full = wedgeUnion ? fullA || fullB : fullA && fullB;
        return full && x >= c0 && x <= c1 ? Fast : Work;
    };
    // Each of the four tests above is monotonic along the row (a linear
    // function, rounded), so each flips at most once: where, is worked out
    // and then checked against the test itself, a pixel or so either way.
    // Between those places and c0, c1 the kind stays the same; runs of one
    // kind are then handled whole.
    int cuts[8], nc = 0;
    auto flip = [&](float p, float s, float at, auto test) {
        const bool first = test(x0);
        if (test(x1) == first) return;
        const float guess = (at - p) / s;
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
    const DrawnPixels* kept = q.kept;
    for (int x = x0, i = 0; x <= x1;) {
        const int k = kind(x);
        int e = x;
        // The run goes on through every piece of the same kind.
        while (i < nc && cuts[i] <= e) ++i;
        while (i < nc && cuts[i] <= x1 && kind(cuts[i]) == k) ++i;
        e = std::min(x1, cuts[i] - 1);
        if (k == Fast && kept)
            sse::overRun<false>(&kept->px[size_t(r.y - kept->box.y0) * (kept->box.x1 - kept->box.x0) + (x - kept->box.x0)],
                                &r.at(x), e - x + 1, q.mod);
        else if (k == Fast) insideRun(q, r, x, e);
        else if (k == Work) edgeRun(q, r, x, e);
        x = e + 1;
    }
}

// How a draw of the part `c` of texel space, placed on screen by S (whose
// determinant is det), samples and covers its pixels.
Quad planQuad(const Affine& S, float det, Crop c, const Source& src, const Wedge* wedge) {
    Quad q;
    const Affine I = q.I = S.inverse();
    q.c = c;
    q.src = &src;
    const SoftTexture* t = q.t = src.tex;
    q.cmap = t && !t->cols.empty() ? t->cols.data() : nullptr;
    q.plain = src.plainMod();
    q.noMod = q.plain && src.ma >= 256;
    q.mod = _mm_setr_epi16(short(src.mr), short(src.mg), short(src.mb), short(src.ma), short(src.mr), short(src.mg),
                           short(src.mb), short(src.ma));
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
    q.filtered = t && !aligned && !doubled;
    q.inside = !t ? Sampling::Solid
               : aligned ? Sampling::Copy
               : doubled ? Sampling::Doubled
               : fixedOk ? Sampling::Stepped
                         : Sampling::Filtered;

    // Texel units per screen pixel across each pair of edges.
    const float gu = std::sqrt(I.a * I.a + I.c * I.c), gv = std::sqrt(I.b * I.b + I.d * I.d);
    q.eu = 0.5f * gu;
    q.ev = 0.5f * gv;
    q.igu = 1.f / gu;
    q.igv = 1.f / gv;
    if (!wedge) return q;

    const float hw = (c.u1 - c.u0) / 2, hh = (c.v1 - c.v0) / 2;
    const Vec2 centre = S.apply({c.u0 + hw, c.v0 + hh});
    auto dir = [&](float deg) {
        Vec2 d{std::cos(deg * kDeg) * hw, std::sin(deg * kDeg) * hh};
        Vec2 s{S.a * d.x + S.c * d.y, S.b * d.x + S.d * d.y};
        float l = s.length();
        return l > 0 ? s / l : Vec2{1, 0};
    };
    const Vec2 da = dir(wedge->from), db = dir(wedge->from + wedge->sweep);
    q.wedge = wedge;
    q.cx = centre.x;
    q.cy = centre.y;
    q.ax = da.x; q.ay = da.y; q.bx = db.x; q.by = db.y;
    q.flip = det > 0 ? 1.f : -1.f;
    q.wedgeUnion = wedge->sweep > 180;
    q.wedgeRuns = aligned || !t || fixedOk;
    return q;
}

// Row y of a draw, inside `box`, into `dst`.
void drawRow(const Quad& q, PixelBox box, const Target& dst, int y) {
    const Affine& I = q.I;
    const Crop& c = q.c;
    Row r;
    r.y = y;
    r.yc = y + 0.5f;
    r.u0r = I.a * 0.5f + I.c * r.yc + I.tx;
    r.v0r = I.b * 0.5f + I.d * r.yc + I.ty;
    float xa = -1e30f, xb = 1e30f;
    limit(r.u0r, I.a, c.u0 - q.eu, c.u1 + q.eu, xa, xb);
    limit(r.v0r, I.b, c.v0 - q.ev, c.v1 + q.ev, xa, xb);
    if (xb < xa) return;
    r.ia = xa;
    r.ib = xb;
    limit(r.u0r, I.a, c.u0 + q.eu - 1e-3f, c.u1 - q.eu + 1e-3f, r.ia, r.ib);
    limit(r.v0r, I.b, c.v0 + q.ev - 1e-3f, c.v1 - q.ev + 1e-3f, r.ia, r.ib);
    const int x0 = int(std::max(float(box.x0), std::floor(xa) + 1));
    const int x1 = int(std::min(float(box.x1 - 1), std::ceil(xb) - 1));
    if (x1 < x0) return;
    r.line = dst.px + ptrdiff_t(y - dst.y0) * dst.stride;
    r.lineX0 = dst.x0;
    if (q.wedgeRuns) return wedgeRow(q, r, x0, x1);
    int in0 = x1 + 1, in1 = x1;  // empty unless the row has an inside part
    if (r.ib >= r.ia && !q.wedge) {
        in0 = int(std::max(float(x0), std::ceil(r.ia)));
        in1 = int(std::min(float(x1), std::floor(r.ib)));
        if (in1 < in0) {
            in0 = x1 + 1;
            in1 = x1;
        }
    }
    edgeRun(q, r, x0, in0 - 1);
    if (in1 < in0) return;
    edgeRun(q, r, in1 + 1, x1);
    insideRun(q, r, in0, in1);
}

void SoftRaster::raster(const Affine& S, Crop c, const Source& src, const Wedge* wedge) {
    if (!(c.u1 > c.u0) || !(c.v1 > c.v0)) return;
    const float det = S.a * S.d - S.b * S.c;
    if (!(std::fabs(det) > 1e-10f) || !std::isfinite(det)) return;
    const Extent ext = extentOf(S, {{c.u0, c.v0}, {c.u1, c.v0}, {c.u1, c.v1}, {c.u0, c.v1}});
    const PixelBox whole = bounds(ext, 1);  // every pixel the quad may touch
    const PixelBox box = intersect(whole, clip_);
    if (box.empty()) return;
    Quad q = planQuad(S, det, c, src, wedge);

    // A radial fill sweeping part of the picture (a turn clock's ring,
    // a little less every frame) keeps the whole one's pixels: where its
    // row lies well inside the sweep they are the very same.
    if (q.filtered && (!wedge || q.inside == Sampling::Stepped) && !filling_) {
        const PixelBox onScreen = intersect(whole, {0, 0, fw_, fh_});
        if (!wedge && drawKept(S, c, src, onScreen)) return;
        if (wedge) q.kept = keptPixels(S, c, src, onScreen);
    }
    if (clearPending_ && !filling_) {
        const bool unfiltered = q.inside == Sampling::Copy || q.inside == Sampling::Doubled;
        const bool coversScreen = unfiltered && q.t->opaque && q.noMod && !wedge && clip_.x0 == 0 && clip_.y0 == 0 &&
                                  clip_.x1 == fw_ && clip_.y1 == fh_ && ext.x0 <= 0 && ext.y0 <= 0 && ext.x1 >= fw_ &&
                                  ext.y1 >= fh_;
        if (coversScreen) clearPending_ = false;
        else flushClear();
    }
    for (int y = box.y0; y < box.y1; ++y) drawRow(q, box, dst_, y);
}
}  // namespace

std::unique_ptr<SoftRenderer> makeSoftRenderer() { return std::make_unique<SoftRaster>(); }
std::unique_ptr<Renderer> makeSoftwareRenderer() { return makeSoftRenderer(); }

void setCompactTextures(bool on) { g_compactTextures = on; }
void setKeepDrawnPictures(bool on) { g_keepDrawn = on; }

}  // namespace engine
