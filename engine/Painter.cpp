/*
 * Paints shapes, pictures and shadows into a picture of four bytes a pixel with straight alpha.
 * Simple shapes go through paintCoverage, which takes a pixel box, a function giving the covered
 * share at a pixel centre, and row spans that let it skip empty or full stretches. Polygons, arcs,
 * stars and polylines become contours, then edges, and rasterEdges adds up their coverage over
 * sub-rows. Both routes take colours from Sampler and lay them over what is there. Public methods
 * check the picture and numbers first, return quietly when they are unfit, and call touch() after
 * painting.
 */
#include "engine/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// The pixel loops index without further checks, so every painting method must pass here first. The
// product is taken in size_t, as large sides would overflow int.
bool usable(const Picture& p) {
    p.ensure();  // a picture made by later() is painted when first read
    return p.width > 0 && p.height > 0 && p.pixels.size() == size_t(p.width) * size_t(p.height) * 4;
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(Rect r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h); }

// Whole pixels [x0,x1) x [y0,y1) touched by a box, clipped to the picture.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Rounds outwards: 1.2 to 3.5 becomes columns 1 to 3, that is [1, 4). A box wholly off the picture
// clamps to nothing and gives false.
bool pixelBox(const Picture& p, float fx0, float fy0, float fx1, float fy1, PixelBox& out) {
    if (!(fx1 > fx0) || !(fy1 > fy0)) return false;  // also false for NaN
    // Clamped while still float, because converting a float beyond int's range is undefined.
    auto clampTo = [](float v, int hi) { return std::clamp(v, 0.f, float(hi)); };
    out.x0 = int(std::floor(clampTo(fx0, p.width)));
    out.x1 = int(std::ceil(clampTo(fx1, p.width)));
    out.y0 = int(std::floor(clampTo(fy0, p.height)));
    out.y1 = int(std::ceil(clampTo(fy1, p.height)));
    return out.x1 > out.x0 && out.y1 > out.y0;
}

// Source-over of a straight colour with alpha a (0..255) onto a straight-alpha pixel.
inline void blendPixel(uint8_t* d, int r, int g, int b, int a) {
    if (a <= 0) return;
    int da = d[3];
    // A fully transparent pixel takes the source as it is, so its leftover colour does not mix in.
    if (a >= 255 || da == 0) {
        d[0] = uint8_t(r); d[1] = uint8_t(g); d[2] = uint8_t(b); d[3] = uint8_t(std::min(a, 255));
        return;
    }
    // Red 255 at a = 128 over opaque black: dw = 255 * 127 = 32385, oa = 32640 + 32385 = 65025,
    // red = (8323200 + 32512) / 65025 = 128, alpha 255. Adding half of the divisor rounds to
    // nearest.
    int dw = da * (255 - a);  // destination weight, x255
    int oa = a * 255 + dw;    // resulting alpha, x255
    int half = oa / 2;
    d[0] = uint8_t((r * a * 255 + d[0] * dw + half) / oa);
    d[1] = uint8_t((g * a * 255 + d[1] * dw + half) / oa);
    d[2] = uint8_t((b * a * 255 + d[2] * dw + half) / oa);
    d[3] = uint8_t((oa + 127) / 255);
}

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// How much of a pixel (its footprint [d-0.5, d+0.5] along the distance
// field) falls into the band [lo, hi].
inline float bandCover(float d, float lo, float hi) {
    // For a band from -1 to 1 and d = 1.2, the footprint 0.7 to 1.7 overlaps by 0.3. A band
    // narrower than a pixel gives at most its own width, so thin lines turn faint instead of
    // vanishing.
    return clamp01(std::min(d + 0.5f, hi) - std::max(d - 0.5f, lo));
}

Color premulMix(Color a, Color b, float t);

// A paint evaluated per pixel: gradients through a table of 1024 steps.
class Sampler {
public:
    // Keeps a reference, so the paint must outlive the sampler. The table has kSteps + 1 entries,
    // which gives t = 0 and t = 1 one each.
    explicit Sampler(const Paint& p) : p_(p) {
        if (p.kind == Paint::Solid) return;
        lut_.resize(kSteps + 1);
        for (int i = 0; i <= kSteps; ++i) lut_[size_t(i)] = premulMix(p.a, p.b, float(i) / kSteps);
        if (p.kind == Paint::Linear) {
            Vec2 d = p.p1 - p.p0;
            float len2 = d.x * d.x + d.y * d.y;
            // Coinciding or overflowing end points would make the division below meaningless; the
            // paint then counts as plain colour a. The negated comparison catches NaN too.
            degenerate_ = !(len2 > 1e-12f) || !std::isfinite(len2);
            if (!degenerate_) {
                // With the direction divided by its squared length, t is a mere dot product. From
                // (0,0) to (0,100) gy_ is 0.01, so y = 25.5 gives t = 0.255 and table entry 261.
                gx_ = d.x / len2;
                gy_ = d.y / len2;
            }
        } else {
            degenerate_ = !(p.radius > 0) || !std::isfinite(p.radius);
            if (!degenerate_) inv_ = 1.f / p.radius;
        }
    }
    bool solid() const { return p_.kind == Paint::Solid; }
    // A top-to-bottom gradient: one colour across each row.
    bool sameAlongRows() const { return p_.kind == Paint::Linear && (degenerate_ || gx_ == 0); }
    Color at(float x, float y) const {
        if (p_.kind == Paint::Solid || degenerate_) return p_.a;
        float t;
        if (p_.kind == Paint::Linear) {
            t = (x - p_.p0.x) * gx_ + (y - p_.p0.y) * gy_;
        } else {
            float dx = x - p_.p0.x, dy = y - p_.p0.y;
            t = std::sqrt(dx * dx + dy * dy) * inv_;
        }
        // Points before the start, and a NaN t, take the first colour; points past the end take
        // the last.
        if (!(t > 0)) return lut_.front();
        if (t >= 1) return lut_.back();
        return lut_[size_t(t * kSteps + 0.5f)];
    }

private:
    static constexpr int kSteps = 1024;
    const Paint& p_;
    std::vector<Color> lut_;
    bool degenerate_ = false;
    float gx_ = 0, gy_ = 0, inv_ = 0;
};

// Per row, what a shape can skip: outside [outer0, outer1) coverage is 0;
// inside [solid0, solid1) it is 1 (or 0 for a hole).
struct RowSpan {
    int outer0, outer1;
    // Left at 0, 0 the full stretch is empty and the whole outer range is evaluated pixel by
    // pixel.
    int solid0 = 0, solid1 = 0;
    bool hole = false;
};

// For shapes that offer no shortcut. It refers to the caller's box and must not outlive it.
struct WholeRow {
    const PixelBox& box;
    RowSpan operator()(int) const { return {box.x0, box.x1}; }
};

// Pixels whose whole square lies within the circle, on row y.
inline void circleSolid(float cx, float cy, float r, int y, int& s0, int& s1) {
    s0 = s1 = 0;
    if (!(r > 0)) return;
    // The row edge farther from the centre has the shorter chord, so a pixel inside that chord has
    // all its corners in the circle. With r = 10, centre 0 and y = 5, dy is 6 and the half chord
    // 8, giving [-8, 8).
    float dy = std::max(std::fabs(y - cy), std::fabs(y + 1 - cy));
    if (dy >= r) return;
    float hw = std::sqrt(r * r - dy * dy);
    // The limits keep the float within int's range for far-off or huge circles.
    s0 = int(std::ceil(std::max(cx - hw, -1e7f)));
    s1 = int(std::floor(std::min(cx + hw, 1e7f)));
}

// Outside the circle's chord on row y (plus a pixel), nothing is covered.
inline void circleOuter(float cx, float cy, float r, int y, const PixelBox& box, int& o0, int& o1) {
    // Here the nearer row edge counts, as the widest chord in the row decides what might be
    // touched. If the centre lies in the row, that is the full radius.
    float dy = std::min(std::fabs(y - cy), std::fabs(y + 1 - cy));
    if (y <= cy && cy <= y + 1) dy = 0;
    if (dy >= r) {
        o0 = o1 = box.x0;
        return;
    }
    float hw = std::sqrt(r * r - dy * dy);
    o0 = std::max(box.x0, int(std::floor(std::max(cx - hw, -1e7f))) - 1);
    o1 = std::min(box.x1, int(std::ceil(std::min(cx + hw, 1e7f))) + 1);
}

// One colour over [x0, x1): opaque is a copy; a blend onto runs of the same
// pixel (a shadow, an earlier fill) is worked out once per run.
inline void fillColourRun(uint8_t* row, int x0, int x1, Color c) {
    if (c.a == 255) {
        uint8_t px[4] = {c.r, c.g, c.b, 255};
        for (int x = x0; x < x1; ++x) std::memcpy(row + x * 4, px, 4);
        return;
    }
    uint32_t lastIn = 0, lastOut = 0;
    bool have = false;
    for (int x = x0; x < x1; ++x) {
        uint8_t* d = row + x * 4;
        uint32_t in;
        std::memcpy(&in, d, 4);
        // The colour is fixed for the run, so equal pixels in give equal pixels out. Comparing all
        // four bytes as one word makes the test cheap.
        if (have && in == lastIn) {
            std::memcpy(d, &lastOut, 4);
            continue;
        }
        blendPixel(d, c.r, c.g, c.b, c.a);
        lastIn = in;
        std::memcpy(&lastOut, d, 4);
        have = true;
    }
}

inline void fillSolidRun(uint8_t* row, int x0, int x1, const Sampler& s, int y) {
    float cy = y + 0.5f;
    // A colour constant across the row needs just one sample and can use the run shortcut; other
    // gradients are sampled pixel by pixel.
    if (s.solid() || s.sameAlongRows()) return fillColourRun(row, x0, x1, s.at(x0 + 0.5f, cy));
    for (int x = x0; x < x1; ++x) {
        Color c = s.at(x + 0.5f, cy);
        blendPixel(row + x * 4, c.r, c.g, c.b, c.a);
    }
}

// Fills every pixel of `box` with paint `p`, weighted by cov(centre x, centre y);
// span(y) tells which parts of a row need no coverage evaluation.
template <class Cov, class Span>
void paintCoverage(Picture& pic, const PixelBox& box, const Paint& p, Cov&& cov, Span&& span) {
    // Just a solid paint can be dismissed this way: a gradient with a transparent start may still
    // end visible.
    if (p.kind == Paint::Solid && p.a.a == 0) return;
    Sampler sampler(p);
    const bool solid = sampler.solid();
    Color c = p.a;
    for (int y = box.y0; y < box.y1; ++y) {
        float cy = y + 0.5f;
        uint8_t* row = pic.at(0, y);
        RowSpan rs = span(y);
        int o0 = std::max(rs.outer0, box.x0), o1 = std::min(rs.outer1, box.x1);
        // Spans may reach outside the box or be empty, and std::clamp needs its low bound not
        // above its high one. Afterwards the stretches before s0, up to s1 and up to o1 do not
        // overlap, so no pixel is blended twice.
        int s0 = std::clamp(rs.solid0, o0, std::max(o0, o1)), s1 = std::clamp(rs.solid1, s0, std::max(s0, o1));
        auto evaluate = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                float cx = x + 0.5f;
                float k = cov(cx, cy);
                // Written negated so that a NaN from the coverage function paints nothing.
                if (!(k > 0.f)) continue;
                if (k > 1.f) k = 1.f;
                if (!solid) c = sampler.at(cx, cy);
                // Coverage scales alpha and leaves the colour alone: alpha 200 with k = 0.25
                // blends at 50.
                blendPixel(row + x * 4, c.r, c.g, c.b, int(c.a * k + 0.5f));
            }
        };
        if (s1 <= s0) {
            evaluate(o0, o1);
            continue;
        }
        evaluate(o0, s0);
        // For a stroke the inner stretch has no coverage, so it is stepped over rather than
        // filled.
        if (!rs.hole) fillSolidRun(row, s0, s1, sampler, y);
        evaluate(s1, o1);
    }
}

template <class Cov>
void paintCoverage(Picture& pic, const PixelBox& box, const Paint& p, Cov&& cov) {
    paintCoverage(pic, box, p, std::forward<Cov>(cov), WholeRow{box});
}

// ---- polygon scan conversion: exact horizontal coverage, 16 sub-rows ----

struct Edge {
    float x0, y0, y1, dxdy;
    int dir;
};

constexpr int kSubRows = 16;

// The last point joins the first by itself. Fewer than three points, or a single non-finite one,
// drops the whole contour.
void addContour(std::vector<Edge>& edges, const std::vector<Vec2>& pts) {
    size_t n = pts.size();
    if (n < 3) return;
    for (auto& q : pts)
        if (!finite(q)) return;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        // A level edge bounds no horizontal span, and its slope would divide by zero.
        if (a.y == b.y) continue;
        // Edges are stored top to bottom; dir remembers which way the outline ran, which the
        // winding count needs.
        int dir = 1;
        if (a.y > b.y) {
            std::swap(a, b);
            dir = -1;
        }
        edges.push_back({a.x, a.y, b.y, (b.x - a.x) / (b.y - a.y), dir});
    }
}

// Each pixel row is cut by 16 horizontal lines. Crossings on a line are sorted, the winding count
// turns them into filled spans, and the spans add their share to acc before the row is blended
// once.
void rasterEdges(Picture& pic, std::vector<Edge>& edges, const Paint& paint, bool evenOdd) {
    if (edges.empty()) return;
    if (paint.kind == Paint::Solid && paint.a.a == 0) return;
    float minx = 1e30f, maxx = -1e30f, miny = 1e30f, maxy = -1e30f;
    for (auto& e : edges) {
        // The lower end's x is not stored, so it is worked out again from the slope.
        float xa = e.x0, xb = e.x0 + (e.y1 - e.y0) * e.dxdy;
        minx = std::min({minx, xa, xb});
        maxx = std::max({maxx, xa, xb});
        miny = std::min(miny, e.y0);
        maxy = std::max(maxy, e.y1);
    }
    PixelBox box;
    if (!pixelBox(pic, minx, miny, maxx, maxy, box)) return;
    // Sorted by top, so next moves forward once through the whole list. Active edges point into
    // this vector, which must not change from here on.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    const int width = box.x1 - box.x0;
    // A span may end at width exactly, and addSpan also writes one place beyond that, hence the
    // two extra cells.
    std::vector<float> acc(size_t(width) + 2);
    std::vector<const Edge*> active;
    std::vector<std::pair<float, int>> xs;
    size_t next = 0;
    const float w = 1.f / kSubRows;
    Sampler sampler(paint);
    const bool solid = sampler.solid();
    Color c = paint.a;
    // Notes changes of coverage, not coverage itself; a running sum restores it later. A span from
    // 1.25 to 3.5 adds 0.75w and 0.25w at cells 1 and 2 and takes 0.5w off cells 3 and 4, so the
    // sums are 0.75w, w, 0.5w and 0.
    auto addSpan = [&](float xa, float xb) {
        float a = std::clamp(xa - box.x0, 0.f, float(width));
        float b = std::clamp(xb - box.x0, 0.f, float(width));
        if (!(b > a)) return;
        int i0 = int(a), i1 = int(b);
        float f0 = a - i0, f1 = b - i1;
        acc[i0] += w * (1 - f0);
        acc[i0 + 1] += w * f0;
        acc[i1] -= w * (1 - f1);
        acc[i1 + 1] -= w * f1;
    };

    for (int y = box.y0; y < box.y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        bool any = false;
        for (int s = 0; s < kSubRows; ++s) {
            // Lines run through sub-row centres: row 10 starts at 10.03125.
            float sy = y + (s + 0.5f) * w;
            while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
            // An edge counts from y0 up to but not including y1, so a corner shared by an upper
            // and a lower edge is crossed once and not twice.
            active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge* e) { return e->y1 <= sy; }),
                         active.end());
            if (active.empty()) continue;
            xs.clear();
            for (const Edge* e : active) xs.push_back({e->x0 + (sy - e->y0) * e->dxdy, e->dir});
            std::sort(xs.begin(), xs.end(), [](auto& a, auto& b) { return a.first < b.first; });
            int wind = 0;
            float start = 0;
            for (auto& [x, dir] : xs) {
                // Two nested squares drawn the same way reach a count of 2 inside: filled by the
                // nonzero rule, a hole by even-odd.
                bool was = evenOdd ? (wind & 1) != 0 : wind != 0;
                wind += dir;
                bool now = evenOdd ? (wind & 1) != 0 : wind != 0;
                if (!was && now) start = x;
                else if (was && !now) {
                    addSpan(start, x);
                    any = true;
                }
            }
        }
        if (!any) continue;
        uint8_t* row = pic.at(0, y);
        float sum = 0;
        for (int i = 0; i < width; ++i) {
            sum += acc[i];
            // Adding and subtracting floats leaves tiny remainders. Below 1/512 even alpha 255
            // gives 0.498, which rounds to 0, so nothing visible is lost.
            if (sum <= 1.f / 512) continue;
            float k = std::min(sum, 1.f);
            int x = box.x0 + i;
            if (!solid) c = sampler.at(x + 0.5f, y + 0.5f);
            blendPixel(row + x * 4, c.r, c.g, c.b, int(c.a * k + 0.5f));
        }
    }
}

// Summed in double because large coordinates nearly cancel. With y pointing down, a positive area
// means clockwise on screen.
float signedArea(const std::vector<Vec2>& pts) {
    double a = 0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        const Vec2& p = pts[i];
        const Vec2& q = pts[(i + 1) % n];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return float(a / 2);
}

// Same winding direction for every piece, so overlapping pieces unite.
void orientPositive(std::vector<Vec2>& pts) {
    if (signedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
}

// Enough segments that a chord strays less than 1/20 pixel from the circle.
int circleSegments(float r) {
    // The gap between chord and arc is about r * (pi / n)^2 / 2; set to 0.05 and solved for n it
    // gives this formula. Radius 10 needs 32 segments, and the cap of 720 takes hold a little
    // above radius 5250.
    float n = kPi * std::sqrt(std::max(r, 0.f) / 0.1f);
    return std::clamp(int(std::ceil(n)), 8, 720);
}

std::vector<Vec2> circlePoints(Vec2 c, float r) {
    int n = circleSegments(r);
    std::vector<Vec2> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float t = 2 * kPi * i / n;
        pts[size_t(i)] = {c.x + r * std::cos(t), c.y + r * std::sin(t)};
    }
    return pts;
}

// Angle in degrees, 0 = up, clockwise on screen.
Vec2 polar(Vec2 c, float r, float deg) {
    // Sine goes with x and minus cosine with y, so 90 degrees lies to the right of the centre.
    float t = deg * kPi / 180.f;
    return {c.x + r * std::sin(t), c.y - r * std::cos(t)};
}

// Colours are weighted by alpha, so a transparent end lends no tint. Opaque red to transparent
// black at t = 0.5 gives 127.5 / 0.5 = 255 red at alpha 128, not a dark red.
Color premulMix(Color a, Color b, float t) {
    float aa = a.a / 255.f, ba = b.a / 255.f;
    float oa = aa + (ba - aa) * t;
    if (oa <= 0.f) return Color(a.r, a.g, a.b, 0);
    auto ch = [&](uint8_t x, uint8_t y) {
        float v = (x * aa + (y * ba - x * aa) * t) / oa;
        return uint8_t(std::clamp(v, 0.f, 255.f) + 0.5f);
    };
    return Color(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), uint8_t(std::clamp(oa * 255.f, 0.f, 255.f) + 0.5f));
}

// Filter taps along one axis: for each destination pixel, which source
// texels contribute and by how much, plus how much of the pixel the
// destination rect covers.
struct Taps {
    std::vector<int> start;  // n+1 offsets into idx/weight
    std::vector<int> idx;
    std::vector<float> weight;
    std::vector<float> cover;
};

// Builds the taps for pixels p0 to p1 of a rect starting at pos. len must be above zero and srcLen
// at least 1. Every pixel gets at least one tap, and its weights add up to 1 apart from rounding.
Taps buildTaps(int p0, int p1, float pos, float len, int srcLen) {
    Taps t;
    float s = srcLen / len;  // source texels per destination pixel
    t.start.reserve(size_t(p1 - p0) + 1);
    for (int i = p0; i < p1; ++i) {
        t.start.push_back(int(t.idx.size()));
        t.cover.push_back(clamp01(std::min(float(i + 1), pos + len) - std::max(float(i), pos)));
        float u = (i + 0.5f - pos) * s;
        if (s <= 1.f) {  // magnifying: bilinear
            // Texel centres lie at halves, hence the shift. Two texels over four pixels: pixel 1
            // has u = 0.75, uu = 0.25, so texel 0 weighs 0.75 and texel 1 weighs 0.25. Clamping
            // repeats the edge texels.
            float uu = std::clamp(u - 0.5f, 0.f, float(srcLen - 1));
            int k = std::min(int(uu), srcLen - 1);
            float f = uu - k;
            t.idx.push_back(k);
            t.weight.push_back(1 - f);
            if (f > 0 && k + 1 < srcLen) {
                t.idx.push_back(k + 1);
                t.weight.push_back(f);
            }
        } else {  // minifying: average the footprint
            // Eight texels over two pixels: s = 4, and pixel 0 averages texels 0 to 3 at 0.25
            // each.
            float lo = std::clamp(u - s / 2, 0.f, float(srcLen));
            float hi = std::clamp(u + s / 2, 0.f, float(srcLen));
            // A footprint clamped to nothing would divide by zero below; the nearest texel stands
            // in.
            if (!(hi > lo)) {
                t.idx.push_back(std::clamp(int(u), 0, srcLen - 1));
                t.weight.push_back(1);
                continue;
            }
            int k0 = int(lo), k1 = std::min(int(std::ceil(hi)), srcLen);
            float total = hi - lo;
            for (int k = k0; k < k1; ++k) {
                float wgt = std::min(hi, float(k + 1)) - std::max(lo, float(k));
                if (wgt <= 0) continue;
                t.idx.push_back(k);
                t.weight.push_back(wgt / total);
            }
        }
    }
    // The closing offset lets the last pixel read its end from start[i + 1] like the others.
    t.start.push_back(int(t.idx.size()));
    return t;
}

// Gaussian-like blur by three box passes (zero outside the picture), on
// alpha scaled to 0..65535.
void boxBlur(std::vector<uint32_t>& a, int w, int h, float sigma) {
    // So small a blur is skipped and the values stay as they are; NaN ends here as well.
    if (!(sigma > 0.2f)) return;
    const int n = 3;
    // Picks two odd widths whose three passes together spread about as much as sigma asks; odd
    // keeps a box centred on its pixel. Sigma 2 gives 4.12, so wl = 3, wu = 5 and m = lround(1.5)
    // = 2: passes of 3, 3 and 5.
    float wIdeal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0) --wl;
    int wu = wl + 2;
    int m = int(std::lround((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.f * wl - 4)));
    std::vector<uint32_t> tmp(a.size()), sums(static_cast<size_t>(w));
    auto horizontal = [&](int r) {
        const float inv = 1.f / float(2 * r + 1);
        for (int y = 0; y < h; ++y) {
            const uint32_t* src = &a[size_t(y) * w];
            uint32_t* dst = &tmp[size_t(y) * w];
            uint32_t sum = 0;
            // The window at x = 0 reaches r pixels to the right; what lies to the left counts as
            // zero.
            for (int k = 0; k <= std::min(r, w - 1); ++k) sum += src[k];
            for (int x = 0; x < w; ++x) {
                // The divisor stays the full width at the borders too, so values fade there as if
                // the picture were surrounded by nothing.
                dst[x] = uint32_t(float(sum) * inv);
                if (x + r + 1 < w) sum += src[x + r + 1];
                if (x - r >= 0) sum -= src[x - r];
            }
        }
        // The result moves into a, where the next pass expects its input.
        a.swap(tmp);
    };
    // Row by row with a running sum per column, to stay in cache.
    auto vertical = [&](int r) {
        const float inv = 1.f / float(2 * r + 1);
        std::fill(sums.begin(), sums.end(), 0u);
        // Seeds every column's sum with the first r + 1 rows; below, one row enters and one leaves
        // per step.
        for (int k = 0; k <= std::min(r, h - 1); ++k)
            for (int x = 0; x < w; ++x) sums[size_t(x)] += a[size_t(k) * w + x];
        for (int y = 0; y < h; ++y) {
            uint32_t* dst = &tmp[size_t(y) * w];
            for (int x = 0; x < w; ++x) dst[x] = uint32_t(float(int32_t(sums[size_t(x)])) * inv);
            if (y + r + 1 < h) {
                const uint32_t* add = &a[size_t(y + r + 1) * w];
                for (int x = 0; x < w; ++x) sums[size_t(x)] += add[x];
            }
            if (y - r >= 0) {
                const uint32_t* drop = &a[size_t(y - r) * w];
                for (int x = 0; x < w; ++x) sums[size_t(x)] -= drop[x];
            }
        }
        a.swap(tmp);
    };
    for (int i = 0; i < n; ++i) {
        int size = i < m ? wl : wu;
        int r = (size - 1) / 2;
        if (r <= 0) continue;
        horizontal(r);
        vertical(r);
    }
}

}  // namespace

// Gives one point's colour directly, without Sampler's table. Gradients without length or radius
// give a, and points beyond the ends take the end colours.
Color Paint::at(Vec2 p) const {
    switch (kind) {
        case Solid: return a;
        case Linear: {
            Vec2 d = p1 - p0;
            float len2 = d.x * d.x + d.y * d.y;
            if (!(len2 > 1e-12f)) return a;
            float t = ((p.x - p0.x) * d.x + (p.y - p0.y) * d.y) / len2;
            return premulMix(a, b, clamp01(t));
        }
        case Radial: {
            if (!(radius > 0)) return a;
            float t = (p - p0).length() / radius;
            return premulMix(a, b, clamp01(t));
        }
    }
    return a;
}

// The function is called with pixel centres and returns the covered share; results above 1 count
// as 1, and zero, negative or NaN paints nothing.
void Painter::coverage(Rect bounds, const Paint& p, const std::function<float(float, float)>& cov) {
    PixelBox box;
    if (!usable(pic_) || !cov || !pixelBox(pic_, bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h, box))
        return;
    paintCoverage(pic_, box, p, cov);
    pic_.touch();
}

// Overwrites alpha as well instead of blending, so a transparent colour empties the picture.
void Painter::clear(Color c) {
    if (!usable(pic_)) return;
    uint8_t px[4] = {c.r, c.g, c.b, c.a};
    uint8_t* d = pic_.pixels.data();
    for (size_t i = 0, n = size_t(pic_.width) * pic_.height; i < n; ++i) std::memcpy(d + i * 4, px, 4);
    pic_.touch();
}

void Painter::fillRect(Rect r, const Paint& p) {
    PixelBox box;
    if (!usable(pic_) || !finite(r) || !pixelBox(pic_, r.x, r.y, r.x + r.w, r.y + r.h, box)) return;
    float x0 = r.x, x1 = r.x + r.w, y0 = r.y, y1 = r.y + r.h;
    // Columns wholly inside: from 1.3 to 5.3 these are 2 to 4, while columns 1 and 5 get 0.7 and
    // 0.3.
    const int sx0 = int(std::ceil(std::max(x0, -1e7f))), sx1 = int(std::floor(std::min(x1, 1e7f)));
    paintCoverage(
        pic_, box, p,
        [=](float x, float y) {
            // Overlap in x times overlap in y is the exact shared area, since the sides are
            // parallel to the pixels.
            return clamp01(std::min(x + 0.5f, x1) - std::max(x - 0.5f, x0)) *
                   clamp01(std::min(y + 0.5f, y1) - std::max(y - 0.5f, y0));
        },
        [&](int y) {
            RowSpan rs{box.x0, box.x1};
            // Rows cut by the top or bottom side have no full pixels and are evaluated throughout.
            if (y >= y0 && y + 1 <= y1) {
                rs.solid0 = sx0;
                rs.solid1 = sx1;
            }
            return rs;
        });
    pic_.touch();
}

namespace {
// Signed distance to a rounded rect (negative inside).
struct RoundRectDist {
    float cx, cy, hx, hy, rad;
    float operator()(float x, float y) const {
        // Measured from the inner box spanned by the corner centres. In a corner both parts are
        // positive and the distance is round; elsewhere the nearer side decides. At the middle of
        // a 20 by 20 rect with radius 4: -6 - 4 = -10.
        float qx = std::fabs(x - cx) - (hx - rad), qy = std::fabs(y - cy) - (hy - rad);
        float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - rad;
    }
};
RoundRectDist roundRectDist(Rect r, float radius) {
    float hx = r.w / 2, hy = r.h / 2;
    // A radius above half the shorter side is cut to it, which gives a pill; a non-finite one
    // gives square corners.
    float rad = std::clamp(std::isfinite(radius) ? radius : 0.f, 0.f, std::min(hx, hy));
    return {r.x + hx, r.y + hy, hx, hy, rad};
}
// Pixels of row y lying wholly inside the rounded rect `sd` grown by `grow`
// (negative shrinks).
void roundRectSolid(const RoundRectDist& sd, float grow, int y, int& s0, int& s1) {
    s0 = s1 = 0;
    // Sides and radius move together, so the grown or shrunk outline keeps the same distance all
    // round.
    float hx = sd.hx + grow, hy = sd.hy + grow, rad = std::max(sd.rad + grow, 0.f);
    if (!(hx > 0 && hy > 0)) return;
    rad = std::min(rad, std::min(hx, hy));
    float top = sd.cy - hy, bottom = sd.cy + hy;
    if (y < top || y + 1 > bottom) return;
    float inset = 0;
    // Uses the row edge farther into the corner, where the arc cuts in most. With radius 5 and the
    // top at 0, row 1 has dy = 4 and inset 5 - 3 = 2.
    float dy = std::max(top + rad - y, float(y + 1) - (bottom - rad));  // depth into a corner band
    if (dy > 0) inset = rad - std::sqrt(std::max(rad * rad - dy * dy, 0.f));
    s0 = int(std::ceil(std::max(sd.cx - hx + inset, -1e7f)));
    s1 = int(std::floor(std::min(sd.cx + hx - inset, 1e7f)));
}
}  // namespace

void Painter::fillRoundRect(Rect r, float radius, const Paint& p) {
    PixelBox box;
    if (!usable(pic_) || !finite(r) || !(r.w > 0 && r.h > 0)) return;
    // The soft edge reaches half a pixel outside the shape, so the box is widened to include it.
    if (!pixelBox(pic_, r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1, box)) return;
    RoundRectDist sd = roundRectDist(r, radius);
    // Coverage is 0.5 right on the outline, 1 from half a pixel inside and 0 from half a pixel
    // outside.
    paintCoverage(
        pic_, box, p, [&](float x, float y) { return clamp01(0.5f - sd(x, y)); },
        [&](int y) {
            RowSpan rs{box.x0, box.x1};
            roundRectSolid(sd, 0, y, rs.solid0, rs.solid1);
            return rs;
        });
    pic_.touch();
}

void Painter::strokeRoundRect(Rect r, float radius, float width, const Paint& p) {
    PixelBox box;
    // Zero width or height is allowed here, unlike in the fill: the stroke around it still has
    // area.
    if (!usable(pic_) || !finite(r) || !(r.w >= 0 && r.h >= 0) || !(width > 0) || !std::isfinite(width)) return;
    float hw = width / 2;
    if (!pixelBox(pic_, r.x - hw - 1, r.y - hw - 1, r.x + r.w + hw + 1, r.y + r.h + hw + 1, box)) return;
    RoundRectDist sd = roundRectDist(r, radius);
    paintCoverage(
        pic_, box, p, [&](float x, float y) { return bandCover(sd(x, y), -hw, hw); },
        [&](int y) {
            RowSpan rs{box.x0, box.x1};
            // Half a pixel deeper than the stroke's inner side, bandCover is already 0. For width
            // 4 the hole starts 2.5 pixels inside the outline.
            roundRectSolid(sd, -hw - 0.5f, y, rs.solid0, rs.solid1);
            rs.hole = true;
            return rs;
        });
    pic_.touch();
}

void Painter::fillCircle(Vec2 c, float radius, const Paint& p) {
    PixelBox box;
    if (!usable(pic_) || !finite(c) || !(radius > 0) || !std::isfinite(radius)) return;
    if (!pixelBox(pic_, c.x - radius - 1, c.y - radius - 1, c.x + radius + 1, c.y + radius + 1, box)) return;
    paintCoverage(
        pic_, box, p,
        [&](float x, float y) {
            float dx = x - c.x, dy = y - c.y;
            return clamp01(radius + 0.5f - std::sqrt(dx * dx + dy * dy));
        },
        [&](int y) {
            RowSpan rs{box.x0, box.x1};
            // The outer limit includes the half pixel of soft edge; the full stretch uses the true
            // radius, as pixels wholly inside have coverage 1.
            circleOuter(c.x, c.y, radius + 0.5f, y, box, rs.outer0, rs.outer1);
            circleSolid(c.x, c.y, radius, y, rs.solid0, rs.solid1);
            return rs;
        });
    pic_.touch();
}

void Painter::fillEllipse(Vec2 c, Vec2 radii, const Paint& p) {
    if (!finite(radii) || !(radii.x > 0 && radii.y > 0)) return;
    // Nearly equal radii go to the circle, which can skip and fill whole stretches; the ellipse
    // below evaluates its entire box.
    if (std::fabs(radii.x - radii.y) < 1e-3f) return fillCircle(c, radii.x, p);
    PixelBox box;
    if (!usable(pic_) || !finite(c)) return;
    if (!pixelBox(pic_, c.x - radii.x - 1, c.y - radii.y - 1, c.x + radii.x + 1, c.y + radii.y + 1, box)) return;
    float rx = radii.x, ry = radii.y, rmin = std::min(rx, ry);
    paintCoverage(pic_, box, p, [&](float x, float y) {
        float px = x - c.x, py = y - c.y;
        float ax = px / rx, ay = py / ry;
        float k0 = std::sqrt(ax * ax + ay * ay);
        float bx = px / (rx * rx), by = py / (ry * ry);
        float k1 = std::sqrt(bx * bx + by * by);
        // Estimates the distance by dividing by the slope of the ellipse equation. With radii 10
        // and 5 and px = 11 on the axis, k0 = 1.1 and k1 = 0.11, so d = 1. At the centre k1 is 0,
        // hence the fixed value.
        float d = k1 > 1e-9f ? k0 * (k0 - 1) / k1 : -rmin;
        return clamp01(0.5f - d);
    });
    pic_.touch();
}

void Painter::strokeCircle(Vec2 c, float radius, float width, const Paint& p) {
    PixelBox box;
    if (!usable(pic_) || !finite(c) || !(radius > 0) || !(width > 0) || !std::isfinite(radius + width)) return;
    float hw = width / 2, ro = radius + hw + 1;
    if (!pixelBox(pic_, c.x - ro, c.y - ro, c.x + ro, c.y + ro, box)) return;
    paintCoverage(
        pic_, box, p,
        [&](float x, float y) {
            float dx = x - c.x, dy = y - c.y;
            return bandCover(std::sqrt(dx * dx + dy * dy) - radius, -hw, hw);
        },
        [&](int y) {
            RowSpan rs{box.x0, box.x1};
            circleOuter(c.x, c.y, radius + hw + 0.5f, y, box, rs.outer0, rs.outer1);
            // A stroke wide enough to cover the centre makes this radius zero or negative;
            // circleSolid then returns an empty range and no hole is left out.
            circleSolid(c.x, c.y, radius - hw - 0.5f, y, rs.solid0, rs.solid1);
            rs.hole = true;
            return rs;
        });
    pic_.touch();
}

// All contours share one edge list, so nested or overlapping ones act on each other and a
// translucent paint is laid down once.
void Painter::fillContours(const std::vector<std::vector<Vec2>>& contours, const Paint& p, bool evenOdd) {
    if (!usable(pic_)) return;
    std::vector<Edge> edges;
    for (auto& c : contours) addContour(edges, c);
    rasterEdges(pic_, edges, p, evenOdd);
    pic_.touch();
}

void Painter::fillArc(Vec2 c, float rOuter, float rInner, float a0Deg, float a1Deg, const Paint& p) {
    if (!usable(pic_) || !finite(c) || !(rOuter > 0) || !std::isfinite(rOuter)) return;
    if (!std::isfinite(a0Deg) || !std::isfinite(a1Deg)) return;
    rInner = std::isfinite(rInner) ? std::clamp(rInner, 0.f, rOuter) : 0.f;
    if (rInner >= rOuter) return;
    // Order does not matter, but nothing wraps: 350 and 10 cover the 340 degrees between them. A
    // short arc across the top needs 350 and 370.
    if (a1Deg < a0Deg) std::swap(a0Deg, a1Deg);
    float sweep = a1Deg - a0Deg;
    if (!(sweep > 0)) return;
    if (sweep >= 360) {
        std::vector<std::vector<Vec2>> ring{circlePoints(c, rOuter)};
        if (rInner > 0) {
            ring.push_back(circlePoints(c, rInner));
            // The inner circle runs the other way, so the count inside is 1 - 1 = 0 and the middle
            // stays open.
            std::reverse(ring.back().begin(), ring.back().end());
        }
        return fillContours(ring, p);
    }
    // The arc gets its share of a full circle's segments: radius 10 over 90 degrees takes 32 / 4 +
    // 1 = 9.
    int n = std::max(2, int(std::ceil(circleSegments(rOuter) * sweep / 360.f)) + 1);
    std::vector<Vec2> pts;
    pts.reserve(size_t(n) * 2);
    for (int i = 0; i <= n; ++i) pts.push_back(polar(c, rOuter, a0Deg + sweep * i / n));
    if (rInner > 0) {
        // Coming back along the inner arc closes the band into one outline; without an inner
        // radius the centre closes it into a slice.
        for (int i = n; i >= 0; --i) pts.push_back(polar(c, rInner, a0Deg + sweep * i / n));
    } else {
        pts.push_back(c);
    }
    fillContours({pts}, p);
}

void Painter::fillPolygon(const std::vector<Vec2>& pts, const Paint& p) {
    if (pts.size() < 3) return;
    fillContours({pts}, p);
}

void Painter::strokePolyline(const std::vector<Vec2>& in, float width, const Paint& p, bool closed, bool roundCaps) {
    if (!usable(pic_) || !(width > 0) || !std::isfinite(width)) return;
    std::vector<Vec2> pts;
    pts.reserve(in.size());
    for (auto& q : in) {
        if (!finite(q)) return;
        // Repeated points are dropped because a segment of no length would divide by zero when its
        // normal is made.
        if (pts.empty() || (q - pts.back()).length() > 1e-4f) pts.push_back(q);
    }
    // A closed line may repeat its first point at the end; the closing segment is added below
    // anyway.
    if (closed && pts.size() > 2 && (pts.front() - pts.back()).length() <= 1e-4f) pts.pop_back();
    float hw = width / 2;
    std::vector<std::vector<Vec2>> parts;
    // A single point becomes a dot with round caps; otherwise parts is empty and nothing is drawn.
    if (pts.size() < 2) {
        if (roundCaps && pts.size() == 1) parts.push_back(circlePoints(pts[0], hw));
        return fillContours(parts, p);
    }
    size_t segs = closed && pts.size() > 2 ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < segs; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        Vec2 d = b - a;
        float len = d.length();
        // The segment's normal, scaled to half the width; both sides of the quad are offset by it.
        Vec2 n{-d.y / len * hw, d.x / len * hw};
        std::vector<Vec2> quad{a + n, b + n, b - n, a - n};
        orientPositive(quad);
        parts.push_back(std::move(quad));
    }
    // Joints between segments are filled by a circle in any case; the two ends of an open line get
    // one just with roundCaps.
    for (size_t i = 0; i < pts.size(); ++i) {
        bool end = !closed && (i == 0 || i + 1 == pts.size());
        if (end && !roundCaps) continue;
        auto dot = circlePoints(pts[i], hw);
        orientPositive(dot);
        parts.push_back(std::move(dot));
    }
    fillContours(parts, p);
}

void Painter::line(Vec2 a, Vec2 b, float width, const Paint& p, bool roundCaps) {
    strokePolyline({a, b}, width, p, false, roundCaps);
}

void Painter::fillStar(Vec2 c, float rOuter, float rInner, int points, float rotationDeg, const Paint& p) {
    if (points < 2 || points > 1000 || !(rOuter > 0) || !std::isfinite(rOuter) || !std::isfinite(rInner)) return;
    if (!std::isfinite(rotationDeg)) return;
    rInner = std::clamp(rInner, 0.f, rOuter);
    std::vector<Vec2> pts;
    // Tips and notches alternate, 180 / points degrees apart: 36 for five points. The first tip
    // points along rotationDeg.
    for (int i = 0; i < points * 2; ++i)
        pts.push_back(polar(c, i % 2 == 0 ? rOuter : rInner, rotationDeg + 180.f * i / points));
    fillContours({pts}, p);
}

void Painter::blit(const Picture& srcIn, Rect dst, Color tint, float alpha) {
    if (!usable(pic_) || !usable(srcIn) || !finite(dst) || !(dst.w > 0 && dst.h > 0)) return;
    if (!(alpha > 0) || tint.a == 0) return;
    alpha = std::min(alpha, 1.f);
    PixelBox box;
    if (!pixelBox(pic_, dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, box)) return;
    Picture copy(0, 0);
    const Picture* src = &srcIn;
    if (src == &pic_) {  // drawing a picture into itself: read from a copy
        copy = srcIn;
        src = &copy;
    }
    // The filter splits into columns and rows, so taps are worked out once per axis and combined
    // for each pixel.
    Taps tx = buildTaps(box.x0, box.x1, dst.x, dst.w, src->width);
    Taps ty = buildTaps(box.y0, box.y1, dst.y, dst.h, src->height);
    const float tr = tint.r / 255.f, tg = tint.g / 255.f, tb = tint.b / 255.f;
    const float ta = tint.a / 255.f * alpha;
    for (int y = box.y0; y < box.y1; ++y) {
        int iy = y - box.y0;
        float covY = ty.cover[size_t(iy)];
        if (covY <= 0) continue;
        uint8_t* row = pic_.at(0, y);
        for (int x = box.x0; x < box.x1; ++x) {
            int ix = x - box.x0;
            float cov = covY * tx.cover[size_t(ix)];
            if (cov <= 0) continue;
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = ty.start[size_t(iy)]; j < ty.start[size_t(iy) + 1]; ++j) {
                const uint8_t* srow = src->at(0, ty.idx[size_t(j)]);
                float wy = ty.weight[size_t(j)];
                for (int i = tx.start[size_t(ix)]; i < tx.start[size_t(ix) + 1]; ++i) {
                    const uint8_t* s = srow + tx.idx[size_t(i)] * 4;
                    // Colours are weighted by their own alpha, so transparent texels do not bleed
                    // into edges; the division by a below turns the sum back into straight colour.
                    float wa = wy * tx.weight[size_t(i)] * s[3];
                    r += s[0] * wa; g += s[1] * wa; b += s[2] * wa; a += wa;
                }
            }
            if (a <= 0) continue;
            int outA = int(a * ta * cov + 0.5f);
            if (outA <= 0) continue;
            float inv = 1.f / a;
            blendPixel(row + x * 4, int(std::min(r * inv * tr, 255.f) + 0.5f), int(std::min(g * inv * tg, 255.f) + 0.5f),
                       int(std::min(b * inv * tb, 255.f) + 0.5f), std::min(outA, 255));
        }
    }
    pic_.touch();
}

void Painter::dropShadow(float blurRadius, Vec2 offset, Color c) {
    if (!usable(pic_) || !finite(offset) || !std::isfinite(blurRadius) || c.a == 0) return;
    const int w = pic_.width, h = pic_.height;
    std::vector<uint32_t> a(size_t(w) * h);
    // 255 * 257 = 65535, so alpha fills the finer range in which the blur loses less to rounding.
    // It is copied before any pixel changes, so the shadow cannot feed on itself.
    for (size_t i = 0; i < a.size(); ++i) a[i] = pic_.pixels[i * 4 + 3] * 257u;
    boxBlur(a, w, h, std::max(blurRadius, 0.f) / 2);
    // A shift by the full size already moves the shadow out of view, and the limit keeps the
    // rounding in range.
    long ox = std::lround(std::clamp(offset.x, -float(w), float(w)));
    long oy = std::lround(std::clamp(offset.y, -float(h), float(h)));
    for (int y = 0; y < h; ++y) {
        // Looks back from the target: with an offset of 5 down, row 12 reads row 7 of the blur.
        long sy = y - oy;
        if (sy < 0 || sy >= h) continue;
        uint8_t* row = pic_.at(0, y);
        for (int x = 0; x < w; ++x) {
            long sx = x - ox;
            if (sx < 0 || sx >= w) continue;
            // Shadow alpha 0..255, then the picture drawn over it.
            int s = int((uint64_t(a[size_t(sy) * w + size_t(sx)]) * c.a + 32767) / 65535);
            if (s <= 0) continue;
            uint8_t* d = row + x * 4;
            int da = d[3];
            if (da == 255) continue;
            if (da == 0) {
                d[0] = c.r; d[1] = c.g; d[2] = c.b; d[3] = uint8_t(s);
                continue;
            }
            // The picture lies on top, so the shadow gets what its alpha leaves free. With da =
            // 128 and s = 100: ws = 12700, oa = 45340, alpha 178.
            int ws = s * (255 - da);         // shadow weight, x255
            int oa = da * 255 + ws;          // resulting alpha, x255
            int half = oa / 2;
            d[0] = uint8_t((d[0] * da * 255 + c.r * ws + half) / oa);
            d[1] = uint8_t((d[1] * da * 255 + c.g * ws + half) / oa);
            d[2] = uint8_t((d[2] * da * 255 + c.b * ws + half) / oa);
            d[3] = uint8_t((oa + 127) / 255);
        }
    }
    pic_.touch();
}

void Painter::maskCircle(Vec2 c, float radius) {
    if (!usable(pic_) || !finite(c) || std::isnan(radius)) return;
    for (int y = 0; y < pic_.height; ++y) {
        uint8_t* row = pic_.at(0, y);
        float dy = y + 0.5f - c.y;
        for (int x = 0; x < pic_.width; ++x) {
            float dx = x + 0.5f - c.x;
            // Just alpha is scaled; colours stay. A radius of zero or less empties the picture, an
            // infinite one leaves it as it was.
            float k = radius > 0 ? clamp01(radius + 0.5f - std::sqrt(dx * dx + dy * dy)) : 0.f;
            uint8_t& a = row[x * 4 + 3];
            a = uint8_t(a * k + 0.5f);
        }
    }
    pic_.touch();
}

}  // namespace engine
