// The screen box of a placed quad, shared by the rasteriser and the damage list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/PixelBox.h"

using namespace engine;

TEST(PixelBox, BoundsHoldEveryPlacedCornerGrownByTheMargin) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    struct Case {
        const char* what;
        Affine world;
        Rect local;
        int margin;
        PixelBox want;
    };
    const Case cases[] = {
        {"whole pixels", Affine{}, {10, 20, 30, 40}, 1, {9, 19, 41, 61}},
        {"fractions round outwards", Affine{}, {10.5f, 20.25f, 1, 1}, 2, {8, 18, 14, 24}},
        {"a quarter turn", Affine::trs({100, 100}, 90, {1, 1}), {0, 0, 10, 20}, 0, {80, 100, 100, 110}},
        {"far off is held to a million pixels", Affine{}, {-1e9f, 0, 2e9f, 1}, 0, {-1000000, 0, 1000000, 1}},
        {"a corner at infinity", Affine{inf, 0, 0, 1, 0, 0}, {0, 0, 1, 1}, 1, {}},
        {"a corner not a number", Affine{}, {nan, 0, 1, 1}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect& r = c.local;
        EXPECT_EQ(bounds(c.world, {{r.x, r.y}, {r.x + r.w, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}}, c.margin),
                  c.want);
    }
}
