/*
 * Draws into small in-memory pictures and checks the result by reading bytes back, so no reference
 * images are needed. Two helpers carry the checks: one reads a pixel as four integers, the other
 * sums alpha into an area that can be compared with plain geometry. A table of shapes runs through
 * one shared parameterised test, while winding, blending, gradients, scaling, shadows and masks
 * have tests of their own. A Painter works directly on the Picture it is given, so a test keeps
 * the picture and inspects it after drawing. Order matters for the shadow and the mask, which act
 * on what the picture already holds.
 */
#include "engine/Painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace engine;

namespace {

constexpr float kPi = 3.14159265358979f;

// Channels are widened to int so that a failed expectation prints numbers; gtest would print
// uint8_t values as characters.
struct Px {
    int r, g, b, a;
};

// Reads four consecutive bytes as red, green, blue, alpha. The coordinates must lie inside the
// picture, as nothing is checked here.
Px px(const Picture& p, int x, int y) {
    const uint8_t* d = p.at(x, y);
    return {d[0], d[1], d[2], d[3]};
}

// Sum of alpha over the picture, in whole pixels.
double inkArea(const Picture& p) {
    double s = 0;
    // Starts at byte 3, the first alpha, and steps over whole pixels. An edge pixel covered by
    // half has alpha near 128 and adds about 0.5, so the sum approaches the shape's exact area
    // even when its edges fall between pixels.
    for (size_t i = 3; i < p.pixels.size(); i += 4) s += p.pixels[i] / 255.0;
    return s;
}

// Both are opaque, so a fully covered pixel must read alpha 255 and lowered alpha can only come
// from partial coverage.
const Color kRed(255, 0, 0), kBlue(0, 0, 255);

}  // namespace

// Each shape's anti-aliased coverage adds up to its true area, its inside is
// solid and its outside untouched.
struct ShapeCase {
    std::string name;
    std::function<void(Painter&)> draw;
    // Expected area in pixels, worked out from the geometry and never from the painter's own
    // output.
    double area;
    // One point well within the shape and one clear of it, both away from the anti-aliased edge,
    // where alpha would be partial. For the circle of radius 20 at (64, 64) the outside point (64,
    // 40) is 24 away.
    Vec2 inside, outside;
};

class PainterShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PainterShapes, CoverageMatchesAreaInsideSolidOutsideClear) {
    const ShapeCase& c = GetParam();
    Picture pic(128, 128);
    Painter p(pic);
    c.draw(p);
    // The tolerance is 1% of the area but at least 2 pixels, since rounding of edge alpha weighs
    // more on small shapes. The circle of area 1257 may be off by about 12.6, the fractional
    // rectangle of area 221 by about 2.2.
    EXPECT_NEAR(inkArea(pic), c.area, std::max(2.0, c.area * 0.01)) << c.name;
    Px in = px(pic, int(c.inside.x), int(c.inside.y));
    EXPECT_EQ(in.a, 255) << c.name;
    EXPECT_EQ(in.r, 255) << c.name;
    EXPECT_EQ(px(pic, int(c.outside.x), int(c.outside.y)).a, 0) << c.name;
}

// Corners of a pentagram of radius 40 round (64, 64), starting at the top. Steps of 144 degrees
// visit every second corner, so the outline crosses itself and winds twice round the centre. Steps
// of 72 degrees would give a plain pentagon, on which both fill rules agree.
static std::vector<Vec2> starPoints() {
    std::vector<Vec2> pts;
    for (int i = 0; i < 5; ++i) {
        float t = (-90 + 144.f * i) * kPi / 180;
        pts.push_back({64 + 40 * std::cos(t), 64 + 40 * std::sin(t)});
    }
    return pts;
}

// The areas follow from simple pieces. The rounded rectangle loses (4 - pi) * 100, about 86, at
// its four corners of radius 10. A stroke of width 4 lies half on each side of the edge, so a 60 x
// 40 outline gives 64 * 44 - 56 * 36 = 800. The star is ten triangles of sides 40 and 16 with 36
// degrees between them. The concave polygon is an 80 x 80 square less a triangular notch of base
// 80 and height 40. The names become test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PainterShapes,
    ::testing::Values(
        ShapeCase{"circle", [](Painter& p) { p.fillCircle({64, 64}, 20, kRed); }, kPi * 400, {64, 64}, {64, 40}},
        ShapeCase{"ellipse", [](Painter& p) { p.fillEllipse({64, 64}, {30, 12}, kRed); }, kPi * 360, {64, 64}, {64, 80}},
        ShapeCase{"fractionalRect", [](Painter& p) { p.fillRect({10.25f, 20.5f, 30.5f, 7.25f}, kRed); }, 30.5 * 7.25,
                  {20, 24}, {20, 29}},
        ShapeCase{"roundRect", [](Painter& p) { p.fillRoundRect({20, 30, 60, 40}, 10, kRed); },
                  60 * 40 - (4 - kPi) * 100, {50, 50}, {20, 30}},
        ShapeCase{"strokeRoundRectCentredOnEdge", [](Painter& p) { p.strokeRoundRect({20, 20, 60, 40}, 0, 4, kRed); },
                  64 * 44 - 56 * 36, {20, 40}, {50, 40}},
        ShapeCase{"ring", [](Painter& p) { p.strokeCircle({64, 64}, 30, 6, kRed); }, kPi * (33 * 33 - 27 * 27),
                  {94, 64}, {64, 64}},
        ShapeCase{"fullArc", [](Painter& p) { p.fillArc({64, 64}, 40, 20, 0, 360, kRed); }, kPi * 1200, {64, 34},
                  {64, 64}},
        // 0 = up, clockwise: 0..180 is the right half.
        ShapeCase{"rightHalfArc", [](Painter& p) { p.fillArc({64, 64}, 40, 20, 0, 180, kRed); }, kPi * 600, {94, 64},
                  {34, 64}},
        ShapeCase{"pieQuarter", [](Painter& p) { p.fillArc({64, 64}, 40, 0, 90, 180, kRed); }, kPi * 400, {80, 80},
                  {48, 80}},
        ShapeCase{"star", [](Painter& p) { p.fillStar({64, 64}, 40, 16, 5, 0, kRed); },
                  5 * 40 * 16 * std::sin(kPi / 5), {64, 30}, {40, 30}},
        ShapeCase{"concavePolygon",
                  [](Painter& p) { p.fillPolygon({{20, 20}, {100, 20}, {100, 100}, {60, 60}, {20, 100}}, kRed); },
                  80 * 80 - 80 * 40 / 2.0, {30, 30}, {60, 90}},
        ShapeCase{"buttLine", [](Painter& p) { p.line({20, 64}, {100, 64}, 8, kRed); }, 80 * 8, {60, 64}, {104, 64}},
        ShapeCase{"roundCapLine", [](Painter& p) { p.line({20, 64}, {100, 64}, 8, kRed, true); },
                  80 * 8 + kPi * 16, {102, 64}, {106, 64}},
        // Round joins on a closed square: the corner pieces overlap and must
        // unite, not cancel or add up.
        ShapeCase{"closedSquareStroke",
                  [](Painter& p) { p.strokePolyline({{30, 30}, {90, 30}, {90, 90}, {30, 90}}, 6, kRed, true); },
                  4 * 60 * 6 - 36 * (1 - kPi / 4), {30, 60}, {60, 60}}),
    [](const auto& info) { return info.param.name; });

TEST(Painter, WindingRulesAndHoles) {
    Picture nz(128, 128), eo(128, 128), holed(128, 128);
    Painter(nz).fillPolygon(starPoints(), kRed);
    Painter(eo).fillContours({starPoints()}, kRed, true);
    EXPECT_EQ(px(nz, 64, 66).a, 255);  // the pentagram's centre counts twice: filled by non-zero
    EXPECT_EQ(px(eo, 64, 66).a, 0);    // and left open by even-odd
    // A tip of the star is wound round once only, so it is filled under even-odd as well.
    EXPECT_EQ(px(eo, 64, 30).a, 255);

    std::vector<Vec2> outer{{20, 20}, {100, 20}, {100, 100}, {20, 100}};
    // Under the non-zero rule the outer contour counts one way and this one the other, which sums
    // to 0 inside it and leaves a hole. Wound the same way, the count would be 2 and the area 6400
    // instead of 4800.
    std::vector<Vec2> inner{{40, 40}, {40, 80}, {80, 80}, {80, 40}};  // opposite direction
    Painter(holed).fillContours({outer, inner}, kRed);
    EXPECT_EQ(px(holed, 60, 60).a, 0);
    EXPECT_EQ(px(holed, 30, 60).a, 255);
    EXPECT_NEAR(inkArea(holed), 80 * 80 - 40 * 40, 2);
}

TEST(Painter, BlendsSourceOverWithStraightAlpha) {
    Picture pic(8, 8);
    Painter p(pic);
    p.fillRect({0, 0, 4, 8}, kRed);
    // The half-transparent layer crosses opaque red on the left and clear pixels on the right, so
    // one call exercises both cases. On the left, red keeps 255 * (1 - 128/255) = 127 and blue
    // gains 128.
    p.fillRect({0, 0, 8, 8}, kBlue.withAlpha(128));
    Px mixed = px(pic, 1, 1), overClear = px(pic, 6, 1);
    EXPECT_NEAR(mixed.r, 127, 2);
    EXPECT_NEAR(mixed.b, 128, 2);
    EXPECT_EQ(mixed.a, 255);
    // Over a clear pixel the colour stays pure: only alpha is partial.
    EXPECT_EQ(overClear.b, 255);
    // Mixing with the zero bytes of the clear pixel would darken the blue; the stored colour has
    // to be divided by the resulting alpha.
    EXPECT_EQ(overClear.r, 0);
    EXPECT_NEAR(overClear.a, 128, 1);
    // Two half-transparent layers over clear: alpha 1 - (1-a)^2.
    p.fillRect({4, 0, 4, 8}, kBlue.withAlpha(128));
    // With a = 128/255 the result is 1 - 0.498 * 0.498 = 0.752, or about 192.
    EXPECT_NEAR(px(pic, 6, 1).a, 192, 2);
}

TEST(Painter, GradientsInterpolateAndClamp) {
    // The axis runs from x = 10 to x = 30. At x = 0 the position is -0.5 and is held at 0, at x =
    // 50 it is 2 and is held at 1, and at x = 20 it is 0.5, which gives about 128 of red and of
    // blue.
    Paint lin = Paint::linear({10, 0}, Color(255, 0, 0), {30, 0}, Color(0, 0, 255));
    EXPECT_EQ(lin.at({0, 5}), Color(255, 0, 0));
    EXPECT_EQ(lin.at({50, 5}), Color(0, 0, 255));
    Color mid = lin.at({20, 99});  // only the distance along the axis counts
    EXPECT_NEAR(mid.r, 128, 1);
    EXPECT_NEAR(mid.b, 128, 1);

    Paint rad = Paint::radial({0, 0}, 10, Color(255, 255, 255), Color(0, 0, 0));
    EXPECT_EQ(rad.at({0, 0}), Color(255, 255, 255));
    // The distance from the centre is sqrt(36 + 64) = 10, exactly the radius, so the last colour
    // applies. The point (3, 4) is 5 away, hence half way.
    EXPECT_EQ(rad.at({6, 8}), Color(0, 0, 0));
    EXPECT_NEAR(rad.at({3, 4}).r, 128, 1);

    // Fading to transparent keeps the hue instead of going grey.
    Paint fade = Paint::linear({0, 0}, Color(255, 0, 0), {10, 0}, Color(0, 0, 0, 0));
    // Plain interpolation of the channels would halve red to 128 here. The clear end has no
    // visible colour to contribute, so red stays at 255 and only alpha drops to half.
    Color f = fade.at({5, 0});
    EXPECT_EQ(f.r, 255);
    EXPECT_NEAR(f.a, 128, 1);

    // Degenerate gradients give their first colour.
    EXPECT_EQ(Paint::linear({3, 3}, kRed, {3, 3}, kBlue).at({9, 9}), kRed);
    EXPECT_EQ(Paint::radial({3, 3}, 0, kRed, kBlue).at({9, 9}), kRed);

    Picture pic(40, 4);
    Painter(pic).fillRect({0, 0, 40, 4}, Paint::linear({0, 0}, kRed, {40, 0}, kBlue));
    // The same kind of gradient, now sampled through a fill: pixels near the ends are almost pure,
    // and column 20 of 40 is about an even mix.
    EXPECT_GT(px(pic, 1, 1).r, 240);
    EXPECT_GT(px(pic, 38, 1).b, 240);
    EXPECT_NEAR(px(pic, 20, 1).r, 121, 8);
}

TEST(Painter, BlitScalesTintsAndFilters) {
    Picture quad(2, 2);
    // Writes texels directly, so the blit's source does not depend on the drawing calls under
    // test.
    auto set = [&](int x, int y, Color c) {
        uint8_t* d = quad.at(x, y);
        d[0] = c.r; d[1] = c.g; d[2] = c.b; d[3] = c.a;
    };
    set(0, 0, kRed);
    set(1, 0, Color(0, 255, 0));
    set(0, 1, kBlue);
    set(1, 1, Color(255, 255, 255));

    Picture pic(64, 64);
    Painter p(pic);
    // Each texel covers 20 x 20 pixels. Pixel 12 lies before the first texel's centre at 20, and
    // pixel 47 beyond the second's at 40, so there is nothing to blend with and the corners stay
    // pure. Pixels 9 and 50 are just outside the target, which spans 10 to 49.
    p.blit(quad, {10, 10, 40, 40});
    EXPECT_EQ(px(pic, 12, 12).r, 255);
    EXPECT_EQ(px(pic, 47, 12).g, 255);
    EXPECT_EQ(px(pic, 12, 47).b, 255);
    EXPECT_EQ(px(pic, 9, 30).a, 0);
    EXPECT_EQ(px(pic, 50, 30).a, 0);
    Px centre = px(pic, 29, 29);  // bilinear: between all four
    EXPECT_GT(centre.r, 60);
    EXPECT_GT(centre.g, 60);
    EXPECT_GT(centre.b, 60);

    Picture white(4, 4), out(4, 4);
    Painter(white).clear(Color(255, 255, 255));
    // Tint multiplies the colour channels and opacity scales alpha only: white becomes (255, 128,
    // 0) with alpha 0.5 * 255, about 128.
    Painter(out).blit(white, {0, 0, 4, 4}, Color(255, 128, 0), 0.5f);
    Px t = px(out, 2, 2);
    EXPECT_EQ(t.r, 255);
    EXPECT_NEAR(t.g, 128, 1);
    EXPECT_EQ(t.b, 0);
    EXPECT_NEAR(t.a, 128, 1);

    // Shrinking a fine checkerboard averages it instead of picking one colour.
    Picture checker(64, 64), small(8, 8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t v = (x + y) % 2 ? 255 : 0;
            uint8_t* d = checker.at(x, y);
            d[0] = d[1] = d[2] = v;
            d[3] = 255;
        }
    // Each target pixel covers 8 x 8 texels, half of them white, so the average is 127.5. Sampling
    // single texels would give 0 or 255.
    Painter(small).blit(checker, {0, 0, 8, 8});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_NEAR(px(small, x, y).r, 128, 3);

    // Transparent texels do not darken the edge of what is scaled up.
    Picture dot(3, 3), big(30, 30);
    uint8_t* d = dot.at(1, 1);
    d[0] = 255; d[1] = 255; d[2] = 255; d[3] = 255;
    Painter(big).blit(dot, {0, 0, 30, 30});
    // Row 15 crosses the one opaque texel, which covers columns 10 to 19 before filtering. Around
    // it alpha fades, but the colour must stay white: averaging straight colours without weighting
    // by alpha would pull in the black of the clear texels.
    for (int x = 0; x < 30; ++x) {
        Px q = px(big, x, 15);
        if (q.a > 0) {
            EXPECT_GE(q.r, 250) << x;
        }
    }
}

TEST(Painter, BlitOfAPictureIntoItself) {
    Picture pic(16, 16);
    Painter p(pic);
    p.fillRect({0, 0, 8, 8}, kRed);
    // The source must be read as it was before the call. Written in place from the top left, (8,
    // 8) would turn red first, (12, 12) would read it back, and (14, 14) would read that in turn
    // and end up red instead of clear.
    p.blit(pic, {8, 8, 8, 8});  // the whole picture, at half size, into its corner
    EXPECT_EQ(px(pic, 9, 9).r, 255);
    EXPECT_EQ(px(pic, 9, 9).a, 255);
    EXPECT_EQ(px(pic, 14, 14).a, 0);
}

TEST(Painter, DropShadowIsBlurredOffsetAndBeneath) {
    Picture pic(64, 64);
    Painter p(pic);
    p.fillRect({20, 20, 16, 16}, kRed);
    // The shape covers 20 to 35 on both axes, so its shadow is centred on 26 to 41. Pixel 38 is
    // inside the shadow but clear of the shape, and pixel 46 lies beyond the shadow's edge, where
    // only the blur reaches.
    p.dropShadow(6, {6, 6}, Color(0, 0, 0, 200));
    EXPECT_EQ(px(pic, 28, 28).r, 255);  // the shape stays on top, unchanged
    EXPECT_EQ(px(pic, 28, 28).a, 255);
    Px shadow = px(pic, 38, 38);
    EXPECT_GT(shadow.a, 40);
    // So near the corner the blur has already spread some of the alpha outwards, so it stays below
    // the full 200.
    EXPECT_LT(shadow.a, 200);
    EXPECT_EQ(shadow.r, 0);
    EXPECT_EQ(px(pic, 10, 10).a, 0);  // up-left of the shape: no shadow there
    EXPECT_LT(px(pic, 34 + 12, 34 + 12).a, px(pic, 38, 38).a);  // fades with distance
}

TEST(Painter, MaskCircleCutsToARoundShape) {
    Picture pic(40, 40);
    Painter p(pic);
    p.clear(kRed);
    p.maskCircle({20, 20}, 15);
    EXPECT_EQ(px(pic, 20, 20).a, 255);
    EXPECT_EQ(px(pic, 1, 1).a, 0);
    EXPECT_NEAR(inkArea(pic), kPi * 225, 225 * kPi * 0.01);
    // A radius of 0 is a valid, empty mask and clears the picture, unlike a centre that is not a
    // number, which leaves the picture as it was.
    p.maskCircle({20, 20}, 0);  // a closed mask hides everything
    EXPECT_EQ(inkArea(pic), 0);
}

TEST(Painter, EveryDrawMarksThePictureChanged) {
    Picture pic(8, 8);
    Painter p(pic);
    // The version must rise with a draw so that a holder of the picture can tell its pixels
    // changed. It is read again before the second draw, so each call has to raise it by itself.
    uint32_t v = pic.version;
    p.fillCircle({4, 4}, 2, kRed);
    EXPECT_GT(pic.version, v);
    v = pic.version;
    p.fillPolygon({{0, 0}, {8, 0}, {0, 8}}, kRed);
    EXPECT_GT(pic.version, v);
}

// Shapes off the edge, degenerate or not finite: no write outside the
// picture (run under the sanitiser), and nothing drawn for the degenerate.
TEST(Painter, DegenerateAndOffPictureInputsAreSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::function<void(Painter&)>> degenerate = {
        [](Painter& p) { p.fillCircle({4, 4}, 0, kRed); },
        [](Painter& p) { p.fillCircle({4, 4}, -3, kRed); },
        [&](Painter& p) { p.fillCircle({nan, 4}, 3, kRed); },
        [&](Painter& p) { p.fillCircle({4, 4}, nan, kRed); },
        [](Painter& p) { p.fillRect({2, 2, 0, 5}, kRed); },
        [](Painter& p) { p.fillRect({2, 2, -4, 5}, kRed); },
        [&](Painter& p) { p.fillRect({nan, 2, 4, 5}, kRed); },
        [](Painter& p) { p.fillRoundRect({2, 2, 0, 0}, 3, kRed); },
        [](Painter& p) { p.strokeRoundRect({2, 2, 5, 5}, 3, 0, kRed); },
        [](Painter& p) { p.fillEllipse({4, 4}, {0, 3}, kRed); },
        [](Painter& p) { p.strokeCircle({4, 4}, 3, -1, kRed); },
        [](Painter& p) { p.fillArc({4, 4}, 3, 1, 10, 10, kRed); },
        [](Painter& p) { p.fillArc({4, 4}, 3, 3, 0, 90, kRed); },
        [](Painter& p) { p.fillPolygon({{1, 1}, {5, 5}}, kRed); },
        [&](Painter& p) { p.fillPolygon({{1, 1}, {nan, 5}, {3, 7}}, kRed); },
        [](Painter& p) { p.fillPolygon({{1, 1}, {5, 1}, {9, 1}}, kRed); },  // no area
        [](Painter& p) { p.strokePolyline({{1, 1}}, 2, kRed); },
        [](Painter& p) { p.line({3, 3}, {3, 3}, 2, kRed); },
        [](Painter& p) { p.line({1, 1}, {6, 6}, 0, kRed); },
        [](Painter& p) { p.fillStar({4, 4}, 3, 1, 1, 0, kRed); },
        [](Painter& p) { p.fillCircle({4, 4}, 3, Color(255, 0, 0, 0)); },
        [](Painter& p) { p.blit(Picture(0, 0), {0, 0, 8, 8}); },
        [](Painter& p) { p.blit(Picture(4, 4), {0, 0, 8, 8}, Color(255, 255, 255), 0); },
        [&](Painter& p) { p.dropShadow(nan, {1, 1}, kRed); },
        [&](Painter& p) { p.maskCircle({nan, 1}, 3); },
    };
    for (size_t i = 0; i < degenerate.size(); ++i) {
        Picture pic(8, 8);
        Painter p(pic);
        // A partly transparent, uneven colour makes a stray write show up, whether it adds ink,
        // clears or only blends. The picture is new for each case, so one failure cannot spill
        // into the next.
        p.fillRect({0, 0, 8, 8}, Color(10, 20, 30, 40));
        auto before = pic.pixels;
        degenerate[i](p);
        EXPECT_EQ(pic.pixels, before) << "case " << i;
    }

    // These inputs may legitimately draw something, so no pixel values are expected. Values such
    // as 1e30 do not fit an int, and converting them before clipping to the picture would be
    // undefined behaviour.
    std::vector<std::function<void(Painter&)>> offEdge = {
        [](Painter& p) { p.fillCircle({-10, -10}, 14, kRed); },
        [](Painter& p) { p.fillCircle({1e9f, 1e9f}, 1e9f + 50, kRed); },
        [&](Painter& p) { p.fillCircle({4, 4}, inf, kRed); },
        [](Painter& p) { p.fillRect({-1e30f, -1e30f, 2e30f, 2e30f}, kRed); },
        [](Painter& p) { p.fillRoundRect({-20, 5, 40, 40}, 100, kRed); },
        [](Painter& p) { p.fillEllipse({8, 8}, {30, 2}, kRed); },
        [](Painter& p) { p.fillPolygon({{-50, -50}, {60, -10}, {4, 90}}, kRed); },
        [](Painter& p) { p.fillPolygon({{-1e20f, 0}, {1e20f, 0}, {0, 1e20f}}, kRed); },
        [](Painter& p) { p.strokePolyline({{-5, 4}, {4, 4}, {4, 20}, {12, 2}}, 3, kRed, true, true); },
        [](Painter& p) { p.fillArc({8, 0}, 12, 4, -720, 720, kRed); },
        [](Painter& p) { p.fillStar({0, 8}, 30, 10, 7, 13, kRed); },
        [](Painter& p) {
            Picture src(16, 16);
            Painter(src).clear(kBlue);
            p.blit(src, {-6, 5, 300, 3});
            p.blit(src, {7.5f, 7.5f, 0.25f, 0.25f});
        },
        [](Painter& p) { p.dropShadow(40, {-300, 500}, kRed); },
        [](Painter& p) { p.dropShadow(3, {2, 2}, kRed); },
    };
    for (size_t i = 0; i < offEdge.size(); ++i) {
        Picture pic(8, 8);
        Painter p(pic);
        offEdge[i](p);
        EXPECT_EQ(pic.pixels.size(), 8u * 8 * 4) << "case " << i;
    }

    // A picture whose pixel buffer does not match its size is left alone.
    Picture broken(8, 8);
    // The picture still claims 8 x 8, which needs 256 bytes, while its buffer holds 10. Trusting
    // the size would write past the end, so the draws, the clear and the shadow must all leave the
    // zero bytes alone.
    broken.pixels.resize(10);
    Painter b(broken);
    b.fillCircle({4, 4}, 3, kRed);
    b.clear(kRed);
    b.dropShadow(2, {1, 1}, kRed);
    EXPECT_EQ(broken.pixels, std::vector<uint8_t>(10, 0));
}
