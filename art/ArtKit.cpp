/*
 * Supplies the pixel work behind the drawn pictures: colour ramps, compositing, blur, rims and
 * halos, outline points and repeatable noise. Pictures hold four bytes per pixel with straight
 * alpha, so averaging steps first move to premultiplied floats and then convert back. Shadow,
 * outline and glow share one path: an alpha plane is taken from the picture, grown or blurred, and
 * then laid beneath the existing pixels in a single colour. They change the picture in place, so
 * each effect sees the alpha left by the one before it. The only state kept between calls is the
 * cache lock.
 */
#include "art/ArtKit.h"

#include <algorithm>
#include <cmath>

namespace Art::kit {

// Converts by sixths of the colour wheel: the whole part of h picks the sector and the fraction f
// slides one channel up or down. Hue 90 with s and v at 1 gives h = 1.5, sector 1, q = 0.5, and so
// (128, 255, 0).
Color hsv(float h, float s, float v, uint8_t a) {
    // The double fmod brings negative hues into range before the sector is taken: -30 becomes 330,
    // then 5.5. A single fmod would keep the sign and leave the switch without a matching case.
    h = std::fmod(std::fmod(h, 360.f) + 360.f, 360.f) / 60.f;
    const int i = int(h);
    const float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r = v, g = t, b = p;
    switch (i) {
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        case 5: r = v; g = p; b = q; break;
        default: break;
    }
    auto c8 = [](float x) { return uint8_t(std::clamp(x * 255.f + 0.5f, 0.f, 255.f)); };
    return Color(c8(r), c8(g), c8(b), a);
}

// Finds the first stop at or past t and blends from the stop before it. Values outside the stops
// take the nearest end colour, and an empty list gives a default Color. Two stops at one position
// make a hard edge: the first one's colour holds at that position, the second one's just past it.
Color ramp(std::initializer_list<Stop> stops, float t) {
    if (stops.size() == 0) return Color();
    const Stop* s = stops.begin();
    if (t <= s[0].t) return s[0].c;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= s[i].t) {
            float span = s[i].t - s[i - 1].t;
            return blend(s[i - 1].c, s[i].c, span > 0 ? (t - s[i - 1].t) / span : 1.f);
        }
    return s[stops.size() - 1].c;
}

PicturePtr make(int w, int h, std::string name) { return std::make_shared<Picture>(w, h, std::move(name)); }

// Source-over for straight alpha, in place on four bytes. Only `a` sets the coverage; c.a is not
// read, so callers must multiply it in beforehand, as shade does.
void blendPixel(uint8_t* d, Color c, float a) {
    // Less than half an alpha step would round to nothing, so the pixel is left untouched.
    if (a <= 0.5f / 255) return;
    // An opaque source or an empty destination needs no mixing. Copying the colour also keeps
    // whatever colour an empty pixel holds out of the result. Coverage above 1 lands here and is
    // capped.
    if (a >= 254.5f / 255 || d[3] == 0) {
        d[0] = c.r; d[1] = c.g; d[2] = c.b;
        d[3] = uint8_t(std::min(a, 1.f) * 255.f + 0.5f);
        return;
    }
    const float da = d[3] / 255.f;
    const float oa = a + da * (1 - a);
    if (oa <= 0) return;
    // Colours are weighted by their share of the final alpha. With a and da both 0.5, oa is 0.75,
    // so the new colour counts two thirds and the old one a third.
    const float kd = da * (1 - a) / oa, ks = a / oa;
    d[0] = uint8_t(c.r * ks + d[0] * kd + 0.5f);
    d[1] = uint8_t(c.g * ks + d[1] * kd + 0.5f);
    d[2] = uint8_t(c.b * ks + d[2] * kd + 0.5f);
    d[3] = uint8_t(oa * 255.f + 0.5f);
}

void over(Picture& dst, const Picture& src, int dx, int dy, float alpha) {
    // Looping over the overlap alone keeps both pictures in bounds: dx = -5 starts at destination
    // column 0 and source column 5. Without an overlap the loops do not run.
    const int x0 = std::max(0, dx), y0 = std::max(0, dy);
    const int x1 = std::min(dst.width, dx + src.width), y1 = std::min(dst.height, dy + src.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* s = src.at(x - dx, y - dy);
            if (!s[3]) continue;
            blendPixel(dst.at(x, y), Color(s[0], s[1], s[2]), s[3] / 255.f * alpha);
        }
}

// Walks the destination and maps each pixel back through the inverse, so enlarging leaves no
// holes. The matrix therefore has to be invertible.
void drawTransformed(Picture& dst, const Picture& src, const Affine& m, float alpha, Color tint) {
    if (src.width <= 0 || src.height <= 0) return;
    const Affine inv = m.inverse();
    // The transformed corners bound the area to visit, since an affine map keeps the picture
    // inside the hull of its corners.
    const Vec2 corners[4] = {m.apply({0, 0}), m.apply({float(src.width), 0}), m.apply({0, float(src.height)}),
                             m.apply({float(src.width), float(src.height)})};
    float minx = corners[0].x, maxx = minx, miny = corners[0].y, maxy = miny;
    for (auto& c : corners) {
        minx = std::min(minx, c.x); maxx = std::max(maxx, c.x);
        miny = std::min(miny, c.y); maxy = std::max(maxy, c.y);
    }
    const int x0 = std::max(0, int(std::floor(minx))), x1 = std::min(dst.width, int(std::ceil(maxx)) + 1);
    const int y0 = std::max(0, int(std::floor(miny))), y1 = std::min(dst.height, int(std::ceil(maxy)) + 1);
    const float tr = tint.r / 255.f, tg = tint.g / 255.f, tb = tint.b / 255.f;
    // Adds one source pixel with weight w, its colour scaled by its alpha so transparent pixels do
    // not tint the edge. Positions outside the source add nothing, which makes the border fade out
    // softly.
    auto px = [&](int x, int y, float* acc, float w) {
        if (x < 0 || y < 0 || x >= src.width || y >= src.height) return;
        const uint8_t* s = src.at(x, y);
        const float a = s[3] / 255.f * w;
        acc[0] += s[0] * a; acc[1] += s[1] * a; acc[2] += s[2] * a; acc[3] += a;
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Samples at pixel centres: under an identity matrix x = 3 maps to 3.5 and then sx = 3
            // with fx = 0, so the source pixel comes through unchanged.
            Vec2 s = inv.apply({x + 0.5f, y + 0.5f});
            float sx = s.x - 0.5f, sy = s.y - 0.5f;
            // One pixel of slack is kept on the near side because at sx = -0.5 the right-hand
            // neighbour, column 0, still contributes half.
            if (sx < -1 || sy < -1 || sx > src.width || sy > src.height) continue;
            int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            float fx = sx - ix, fy = sy - iy;
            float acc[4] = {0, 0, 0, 0};
            px(ix, iy, acc, (1 - fx) * (1 - fy));
            px(ix + 1, iy, acc, fx * (1 - fy));
            px(ix, iy + 1, acc, (1 - fx) * fy);
            px(ix + 1, iy + 1, acc, fx * fy);
            if (acc[3] <= 0.001f) continue;
            // Dividing by the summed alpha undoes the weighting from px before the tint is
            // multiplied in.
            Color c(uint8_t(std::min(255.f, acc[0] / acc[3] * tr)), uint8_t(std::min(255.f, acc[1] / acc[3] * tg)),
                    uint8_t(std::min(255.f, acc[2] / acc[3] * tb)));
            blendPixel(dst.at(x, y), c, acc[3] * alpha * tint.a / 255.f);
        }
}

// Three box passes per axis over `ch` interleaved float channels.
static void boxBlur(std::vector<float>& buf, int w, int h, int r, int ch) {
    if (r <= 0 || w <= 0 || h <= 0) return;
    // The divisor is the full window width even near the border, so whatever lies outside counts
    // as zero and shapes fade towards the picture's edge.
    const float inv = 1.f / (2 * r + 1);
    const size_t rowLen = size_t(w) * ch;
    // Each direction reads from a copy, because the window still has to subtract old values at
    // positions already overwritten in buf.
    std::vector<float> src(buf.size()), sum(rowLen);
    for (int it = 0; it < 3; ++it) {
        // along each row: a sliding window per channel
        src = buf;
        for (int y = 0; y < h; ++y) {
            const float* in = &src[size_t(y) * rowLen];
            float* out = &buf[size_t(y) * rowLen];
            for (int k = 0; k < ch; ++k) {
                float s = 0;
                // The window at x = 0 reaches from -r to r, but only columns 0 to r exist, or
                // fewer in a narrow picture.
                for (int i = 0; i <= std::min(r, w - 1); ++i) s += in[size_t(i) * ch + k];
                for (int x = 0; x < w; ++x) {
                    out[size_t(x) * ch + k] = s * inv;
                    // Moves the window on to x + 1 after the output is written. With r = 1 at x =
                    // 1 it holds columns 0 to 2; adding 3 and dropping 0 leaves 1 to 3.
                    if (x + r + 1 < w) s += in[size_t(x + r + 1) * ch + k];
                    if (x - r >= 0) s -= in[size_t(x - r) * ch + k];
                }
            }
        }
        // down each column, a whole row of windows at a time (cache friendly)
        src = buf;
        // The column sums must restart from zero in each pass, or the previous pass would leak
        // into this one.
        std::fill(sum.begin(), sum.end(), 0.f);
        for (int i = 0; i <= std::min(r, h - 1); ++i) {
            const float* in = &src[size_t(i) * rowLen];
            for (size_t j = 0; j < rowLen; ++j) sum[j] += in[j];
        }
        for (int y = 0; y < h; ++y) {
            float* out = &buf[size_t(y) * rowLen];
            for (size_t j = 0; j < rowLen; ++j) out[j] = sum[j] * inv;
            if (y + r + 1 < h) {
                const float* in = &src[size_t(y + r + 1) * rowLen];
                for (size_t j = 0; j < rowLen; ++j) sum[j] += in[j];
            }
            if (y - r >= 0) {
                const float* in = &src[size_t(y - r) * rowLen];
                for (size_t j = 0; j < rowLen; ++j) sum[j] -= in[j];
            }
        }
    }
    // Besides tiny leftovers this also removes small negative values, which repeated adding and
    // subtracting of floats can produce.
    for (auto& v : buf)
        if (v < 1e-6f) v = 0;  // running sums leave tiny residues
}

static std::vector<float> premul(const Picture& p) {
    // Colour stays on the 0..255 scale while alpha becomes 0..1, so unpremul recovers the colour
    // with one division.
    std::vector<float> b(p.pixels.size());
    for (size_t i = 0; i < p.pixels.size(); i += 4) {
        float a = p.pixels[i + 3] / 255.f;
        b[i] = p.pixels[i] * a; b[i + 1] = p.pixels[i + 1] * a; b[i + 2] = p.pixels[i + 2] * a;
        b[i + 3] = a;
    }
    return b;
}

static void unpremul(const std::vector<float>& b, Picture& p) {
    for (size_t i = 0; i < p.pixels.size(); i += 4) {
        float a = b[i + 3];
        // Almost empty pixels are cleared whole, as dividing by such a small alpha would blow up
        // rounding noise into random colours.
        if (a <= 1e-4f) {
            p.pixels[i] = p.pixels[i + 1] = p.pixels[i + 2] = p.pixels[i + 3] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k) p.pixels[i + k] = uint8_t(std::clamp(b[i + k] / a, 0.f, 255.f));
        p.pixels[i + 3] = uint8_t(std::clamp(a * 255.f + 0.5f, 0.f, 255.f));
    }
}

void blur(Picture& p, int radius) {
    // three passes of radius r give roughly a gaussian of sigma ~ r
    auto b = premul(p);
    // The floor of 1 means that a radius of 0 or 1 still softens the picture a little. A radius of
    // 8 runs the passes with 4.
    boxBlur(b, p.width, p.height, std::max(1, radius / 2), 4);
    unpremul(b, p);
}

// Puts a layer of colour c with per-pixel coverage `a` (0..1) beneath p.
static void layerBeneath(Picture& p, const std::vector<float>& a, Color c, float strength) {
    // Strength may exceed 1; the cap on la below then holds the layer at full opacity.
    const float ca = c.a / 255.f * strength;
    for (size_t i = 0, n = a.size(); i < n; ++i) {
        uint8_t* d = &p.pixels[i * 4];
        if (d[3] == 255) continue;  // fully covered already
        const float la = std::min(1.f, a[i] * ca);
        if (la <= 0.5f / 255) continue;
        // An empty pixel has no colour worth mixing, so it takes the layer's colour outright.
        if (d[3] == 0) {
            d[0] = c.r; d[1] = c.g; d[2] = c.b;
            d[3] = uint8_t(la * 255.f + 0.5f);
            continue;
        }
        const float ta = d[3] / 255.f;
        // The picture lies on top, so the layer only fills the remaining 1 - ta. With both at 0.5
        // the result is 0.75 opaque, two thirds of it the picture's own colour.
        const float oa = ta + la * (1 - ta);
        const float kt = ta / oa, kl = la * (1 - ta) / oa;
        d[0] = uint8_t(d[0] * kt + c.r * kl + 0.5f);
        d[1] = uint8_t(d[1] * kt + c.g * kl + 0.5f);
        d[2] = uint8_t(d[2] * kt + c.b * kl + 0.5f);
        d[3] = uint8_t(oa * 255.f + 0.5f);
    }
}

static std::vector<float> halfAlpha(const Picture& p, Vec2 offset, int& hw, int& hh);
static std::vector<float> upsample(const std::vector<float>& a, int hw, int hh, int w, int h);

void shadow(Picture& p, int blurRadius, Vec2 offset, Color c) {
    // soft shadows are blurred at half size: four times fewer pixels, no visible loss
    int hw = 0, hh = 0;
    auto a = halfAlpha(p, offset, hw, hh);
    // Matches the softness of blur: a radius of 8 gives box radius 2 at half size, which covers 4
    // full pixels, the same as blur uses for 8.
    boxBlur(a, hw, hh, std::max(1, blurRadius / 4), 1);
    layerBeneath(p, upsample(a, hw, hh, p.width, p.height), c, 1);
}

// Grey-scale dilation of an alpha plane: alternating square and cross
// steps grow it by about one pixel each, into an octagon.
static std::vector<uint8_t> dilate(const Picture& p, int width) {
    // Works on alpha bytes alone, one pass per pixel of width. A width of 0 returns the plane
    // unchanged.
    const int w = p.width, h = p.height;
    std::vector<uint8_t> a(size_t(w) * h), hm(a.size()), out(a.size());
    for (size_t i = 0; i < a.size(); ++i) a[i] = p.pixels[i * 4 + 3];
    for (int it = 0; it < width; ++it) {
        // The first pass is a cross, so width 3 runs cross, square, cross. Crosses alone would
        // grow a diamond and squares alone a box.
        const bool square = it % 2 == 1;
        // horizontal max of three
        for (int y = 0; y < h; ++y) {
            const uint8_t* r = &a[size_t(y) * w];
            uint8_t* o = &hm[size_t(y) * w];
            for (int x = 0; x < w; ++x) {
                uint8_t m = r[x];
                if (x > 0) m = std::max(m, r[x - 1]);
                if (x + 1 < w) m = std::max(m, r[x + 1]);
                o[x] = m;
            }
        }
        // vertical max of three, of the row maxima (square) or of the plane (cross)
        const std::vector<uint8_t>& src = square ? hm : a;
        for (int y = 0; y < h; ++y) {
            // Rows past the top or bottom repeat the edge row, which cannot alter a maximum.
            const uint8_t* up = &src[size_t(std::max(0, y - 1)) * w];
            const uint8_t* mid = &src[size_t(y) * w];
            const uint8_t* dn = &src[size_t(std::min(h - 1, y + 1)) * w];
            const uint8_t* hr = &hm[size_t(y) * w];
            uint8_t* o = &out[size_t(y) * w];
            // The row maximum is always included: in a cross pass, up and dn come from the
            // unwidened plane, leaving the diagonal neighbours out.
            for (int x = 0; x < w; ++x) o[x] = std::max({up[x], mid[x], dn[x], hr[x]});
        }
        // The result becomes the next pass's input. The swapped-out buffer is overwritten in full,
        // so it needs no clearing.
        a.swap(out);
    }
    return a;
}

// The alpha plane of p at half size (2x2 averages), shifted by offset.
static std::vector<float> halfAlpha(const Picture& p, Vec2 offset, int& hw, int& hh) {
    // Rounds up so an odd size keeps its last column and row: a width of 5 gives 3 cells.
    hw = (p.width + 1) / 2;
    hh = (p.height + 1) / 2;
    std::vector<float> a(size_t(hw) * hh, 0.f);
    const int ox = int(std::lround(offset.x)), oy = int(std::lround(offset.y));
    for (int y = 0; y < p.height; ++y) {
        // Reads from y - oy, so a positive offset moves the plane down, and likewise right for x.
        // Parts pushed beyond the picture are dropped.
        const int sy = y - oy;
        if (sy < 0 || sy >= p.height) continue;
        for (int x = 0; x < p.width; ++x) {
            const int sx = x - ox;
            if (sx < 0 || sx >= p.width) continue;
            // Up to four pixels land in one cell at a quarter weight each, which yields their
            // average on a 0..1 scale.
            a[size_t(y / 2) * hw + x / 2] += p.at(sx, sy)[3] * (0.25f / 255.f);
        }
    }
    return a;
}

// Bilinear upsampling of a half-size plane back to w x h.
static std::vector<float> upsample(const std::vector<float>& a, int hw, int hh, int w, int h) {
    std::vector<float> out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Lines up the pixel centres of the two sizes: y = 3 maps to 1.25, three quarters of row 1
        // and a quarter of row 2. The clamp repeats the border rows.
        float fy = std::clamp((y + 0.5f) / 2 - 0.5f, 0.f, float(hh - 1));
        int y0 = int(fy), y1 = std::min(y0 + 1, hh - 1);
        float ty = fy - y0;
        for (int x = 0; x < w; ++x) {
            float fx = std::clamp((x + 0.5f) / 2 - 0.5f, 0.f, float(hw - 1));
            int x0 = int(fx), x1 = std::min(x0 + 1, hw - 1);
            float tx = fx - x0;
            float top = a[size_t(y0) * hw + x0] * (1 - tx) + a[size_t(y0) * hw + x1] * tx;
            float bot = a[size_t(y1) * hw + x0] * (1 - tx) + a[size_t(y1) * hw + x1] * tx;
            out[size_t(y) * w + x] = top * (1 - ty) + bot * ty;
        }
    }
    return out;
}

// Lays the widened alpha beneath the picture. Half-transparent edge pixels get the rim colour
// behind them too, so no light seam shows between shape and rim.
void outline(Picture& p, int width, Color c) {
    auto d = dilate(p, width);
    std::vector<float> a(d.size());
    for (size_t i = 0; i < d.size(); ++i) a[i] = d[i] / 255.f;
    layerBeneath(p, a, c, 1);
}

void glow(Picture& p, int radius, Color c, float strength) {
    int hw = 0, hh = 0;
    // A carrier for the widened alpha, since halfAlpha takes a Picture; its colours are not used.
    Picture grown(p.width, p.height);
    // Growing the shape before blurring keeps the halo strong next to the edge. A radius of 12
    // grows it by 4 pixels and then blurs with box radius 3 at half size.
    auto d = dilate(p, std::max(1, radius / 3));
    for (size_t i = 0; i < d.size(); ++i) grown.pixels[i * 4 + 3] = d[i];
    auto a = halfAlpha(grown, {0, 0}, hw, hh);
    boxBlur(a, hw, hh, std::max(1, radius / 4), 1);
    layerBeneath(p, upsample(a, hw, hh, p.width, p.height), c, strength);
}

// Averages in premultiplied form so transparent pixels do not darken the trail. With one sample or
// fewer the picture stays as it is.
void smear(Picture& p, Vec2 dir, int samples) {
    if (samples <= 1) return;
    auto src = premul(p);
    std::vector<float> acc(src.size(), 0.f);
    const int w = p.width, h = p.height;
    for (int s = 0; s < samples; ++s) {
        // Shifts are centred on the original place: 5 samples along dir.x = 8 move by -4, -2, 0, 2
        // and 4 pixels.
        float t = samples == 1 ? 0 : float(s) / (samples - 1) - 0.5f;
        int ox = int(std::lround(dir.x * t)), oy = int(std::lround(dir.y * t));
        for (int y = 0; y < h; ++y) {
            int sy = y - oy;
            if (sy < 0 || sy >= h) continue;
            for (int x = 0; x < w; ++x) {
                int sx = x - ox;
                if (sx < 0 || sx >= w) continue;
                const float* q = &src[(size_t(sy) * w + sx) * 4];
                float* d = &acc[(size_t(y) * w + x) * 4];
                d[0] += q[0]; d[1] += q[1]; d[2] += q[2]; d[3] += q[3];
            }
        }
    }
    // Copies shifted out of bounds still count in the divisor, so the smear thins out at the
    // picture's border.
    for (auto& v : acc) v /= samples;
    unpremul(acc, p);
}

// Areas the mask does not cover count as transparent. Only alpha changes; a pixel at 128 under a
// mask of 128 ends at 64.
void clipTo(Picture& p, const Picture& mask) {
    const int w = std::min(p.width, mask.width), h = std::min(p.height, mask.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint8_t* d = p.at(x, y);
            uint8_t m = (x < w && y < h) ? mask.at(x, y)[3] : 0;
            d[3] = uint8_t(d[3] * m / 255);
        }
}

// Starts at i = 1 because p0 is expected to be in pts already, which lets curves be chained
// without double points. The last step has u = 0 and lands on p3.
void bezier(std::vector<Vec2>& pts, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n) {
    for (int i = 1; i <= n; ++i) {
        float t = float(i) / n, u = 1 - t;
        pts.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
    }
}

void quad(std::vector<Vec2>& pts, Vec2 p0, Vec2 p1, Vec2 p2, int n) {
    for (int i = 1; i <= n; ++i) {
        float t = float(i) / n, u = 1 - t;
        pts.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
    }
}

std::vector<Vec2> roundRectPts(Vec2 c, Vec2 half, float r, float rotDeg, int perCorner) {
    // The radius may not exceed either half side, or the corner centres would cross over. At the
    // limit the short sides become half circles.
    r = std::min({r, half.x, half.y});
    std::vector<Vec2> pts;
    // Listed from the upper right clockwise, to match the angles polar takes. Each corner adds
    // perCorner + 1 points, and perCorner must be at least 1 because it divides the angle.
    const Vec2 centres[4] = {{half.x - r, -half.y + r}, {half.x - r, half.y - r}, {-half.x + r, half.y - r},
                             {-half.x + r, -half.y + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= perCorner; ++i) {
            float deg = k * 90.f + 90.f * i / perCorner;  // 0 = up, clockwise: corner k spans k*90..k*90+90
            Vec2 p = polar(centres[k], r, deg);
            pts.push_back(rotate(p, {0, 0}, rotDeg) + c);
        }
    return pts;
}

// Appends the reflected points in reverse so the outline runs down one side and back up the other.
// With the axis at 48, x = 30 returns as 66. A point on the axis appears twice, which adds no
// area.
std::vector<Vec2> mirrored(const std::vector<Vec2>& left, float axisX) {
    std::vector<Vec2> pts = left;
    for (auto it = left.rbegin(); it != left.rend(); ++it) pts.push_back({2 * axisX - it->x, it->y});
    return pts;
}

// Scales around `about` first and shifts afterwards, so `by` is not scaled.
std::vector<Vec2> moved(std::vector<Vec2> pts, Vec2 by, float scale, Vec2 about) {
    for (auto& p : pts) p = about + (p - about) * scale + by;
    return pts;
}

std::vector<Vec2> heartPts(Vec2 c, float size) {
    std::vector<Vec2> pts;
    // The curve spans 32 units across, from -16 to 16, so the heart comes out 32/34 of size wide.
    const float s = size / 34.f;
    for (int i = 0; i < 64; ++i) {
        float t = 2 * kPi * i / 64;
        float x = 16 * std::pow(std::sin(t), 3.f);
        float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The curve's y points up and the picture's points down, hence the minus sign. The extra 2
        // units lift the shape relative to c.
        pts.push_back({c.x + x * s, c.y - y * s - 2 * s});
    }
    return pts;
}

// Unsigned arithmetic makes overflow wrap in a defined way and accepts negative coordinates. Equal
// inputs give equal results, so redrawn noise looks the same.
uint32_t hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float valueNoise(float x, float y, int seed) {
    // Floor rather than a plain cast keeps cells regular below zero: -0.3 belongs to cell -1 with
    // a fraction of 0.7.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // Eases the fraction so the slope is zero at cell borders and the grid does not show; 0.25
    // becomes about 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed), c = hash01(ix, iy + 1, seed),
          d = hash01(ix + 1, iy + 1, seed);
    return engine::lerp(engine::lerp(a, b, fx), engine::lerp(c, d, fx), fy);
}

// Adds layers of halving weight and roughly doubling frequency, each with its own seed. Dividing
// by the summed weights, 0.9375 for four octaves, keeps the range of valueNoise. At least one
// octave is needed, or the division has nothing to divide by.
float fbm(float x, float y, int seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y, seed + o * 17) * amp;
        norm += amp;
        x *= 2.03f; y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Recursive because painting can nest: a lazy picture holds the lock while it draws, and drawing a
// pawn icon calls Pawn, which takes the lock again on the same thread.
std::recursive_mutex& cacheLock() {
    static std::recursive_mutex m;
    return m;
}

}  // namespace Art::kit
