/*
 * Renders small scenes off screen, reads the pixels back and compares them with colours worked out
 * by hand, with a reference drawing or with a second back end. A parameterised fixture runs the
 * shared drawing tests once per back end, each frame going through beginFrame, the draws, endFrame
 * and capture. Further tests use the software rasteriser alone and switch its process-wide
 * settings, which are put back afterwards because later tests run in the same process. The text
 * tests check that measuring and rasterising agree, and the window tests push synthetic SDL events
 * through the window into Input under SDL's dummy video driver. Helpers near the top build
 * pictures with known or seeded contents, so a failure repeats from run to run.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/Font.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/Renderer.h"
#include "engine/Window.h"

using namespace engine;

namespace {

const Color kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0), kWhite(255, 255, 255),
    kBlack(0, 0, 0);

// Reads the four bytes as red, green, blue, alpha. It does no range check of its own, so callers
// keep x and y inside the picture.
Color at(const Picture& p, int x, int y) {
    const uint8_t* d = p.at(x, y);
    return Color(d[0], d[1], d[2], d[3]);
}

::testing::AssertionResult near(Color got, Color want, int tol = 6) {
    // The uint8_t channels widen to int here, so a difference below zero stays negative until abs
    // takes it instead of wrapping round.
    auto close = [tol](int a, int b) { return std::abs(a - b) <= tol; };
    if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) && close(got.a, want.a))
        return ::testing::AssertionSuccess();
    // The int casts make the channels print as numbers; a uint8_t sent to a stream comes out as a
    // character.
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

// The alpha of c ends up in the pixels too, which is how the tests get an evenly half-transparent
// picture.
PicturePtr solid(int w, int h, Color c) {
    auto p = std::make_shared<Picture>(w, h);
    Painter(*p).clear(c);
    return p;
}

// 100x100: red top-left, green top-right, blue bottom-left, yellow bottom-right.
PicturePtr quadrants() {
    auto p = std::make_shared<Picture>(100, 100);
    Painter pt(*p);
    pt.fillRect({0, 0, 50, 50}, kRed);
    pt.fillRect({50, 0, 50, 50}, kGreen);
    pt.fillRect({0, 50, 50, 50}, kBlue);
    pt.fillRect({50, 50, 50, 50}, kYellow);
    return p;
}

// Centres a 100x100 picture on the origin, so the translation of a world transform is the
// picture's centre on screen. Moved to (200, 300) it covers x 150 to 250 and y 250 to 350, which
// is where the probe positions further down come from.
const Rect kCentred{-50, -50, 100, 100};

// One renderer implementation under test. The name becomes part of the test's name and of the PNG
// file it writes, so it has to be unique among the back ends.
struct Backend {
    std::string name;
    std::function<std::unique_ptr<Renderer>()> make;
};

class RendererTest : public ::testing::TestWithParam<Backend> {
protected:
    // googletest builds a new fixture object for each test, and this initialiser runs with it.
    // Each test therefore starts with a renderer of its own, holding no textures from the test
    // before.
    std::unique_ptr<Renderer> r = GetParam().make();
    // One frame over black with `draw`, returned as pixels.
    PicturePtr frame(const std::function<void(Renderer&)>& draw, Color clear = kBlack) {
        // The capture comes after endFrame, so the pixels returned are those of the finished
        // frame.
        r->beginFrame(clear);
        draw(*r);
        r->endFrame();
        return r->capture();
    }
};

// Seeded noise; alpha 255 when opaque, else some clear, some solid, some in between.
PicturePtr noise(int w, int h, uint32_t seed, bool opaque) {
    auto p = std::make_shared<Picture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Mixes position and seed with unsigned arithmetic, whose overflow is defined to wrap,
            // so the same arguments give the same picture on any platform. The shifts and the
            // multiplication below spread the bits, so that neighbouring pixels differ in all
            // channels and a draw shifted by one pixel shows up.
            uint32_t v = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (seed * 83492791u);
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            v ^= v >> 15;
            uint8_t* d = p->at(x, y);
            d[0] = uint8_t(v), d[1] = uint8_t(v >> 8), d[2] = uint8_t(v >> 16);
            // The clear test comes first and wins over the solid one. For example (0, 0) meets
            // both conditions and gets alpha 0, (5, 0) fails the first (5 % 7) but meets the
            // second (0 % 5) and gets 255, and (1, 1) meets neither and takes the top byte of the
            // hash.
            d[3] = opaque ? 255 : (x + 2 * y) % 7 == 0 ? 0 : (x * y) % 5 == 0 ? 255 : uint8_t(v >> 24);
        }
    // The bytes were written directly through at(), so the picture has to be told that its pixels
    // changed.
    p->touch();
    return p;
}

// Counts pixels, not channels: a pixel counts once if one or more of its four bytes differ, alpha
// included. The loop runs over the size of a, so b must be at least as large; the callers compare
// frames of equal size.
int differingPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4) n += std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0;
    return n;
}

// One way of drawing a picture, placed about its centre.
struct DrawCase {
    const char* what;
    // Not owned: the shared pointer in the test that builds the table must outlive the case.
    const Picture* pic;
    Affine world;
    Color tint;
    float alpha;
    FillSpec fill;
    // The local rectangle that puts the picture's centre at the origin, so that world turns and
    // scales it about its middle. A 420x260 picture gives {-210, -130, 420, 260}.
    Rect centred() const { return {-pic->width / 2.f, -pic->height / 2.f, float(pic->width), float(pic->height)}; }
};

}  // namespace

TEST_P(RendererTest, ClearsAndCapturesTheLogicalFrame) {
    auto f = frame([](Renderer&) {}, Color(10, 20, 30));
    ASSERT_EQ(f->width, Renderer::kLogicalWidth);
    ASSERT_EQ(f->height, Renderer::kLogicalHeight);
    // Compared exactly, without a tolerance, since a clear involves no blending or filtering. The
    // two probes are opposite corners, the second being the last pixel of a 720x1280 frame.
    EXPECT_EQ(at(*f, 0, 0), Color(10, 20, 30));
    EXPECT_EQ(at(*f, 719, 1279), Color(10, 20, 30));
}

TEST_P(RendererTest, AFullScreenBackgroundReplacesTheClearOnlyWhenItCoversAll) {
    auto bg = solid(720, 1280, Color(40, 80, 120));
    // Exactly the logical frame, so the opaque picture leaves no pixel of the red clear colour to
    // be seen. Red is far from the picture's blue, so a wrong decision to skip the clear or the
    // draw is easy to tell.
    Rect full{0, 0, 720, 1280};
    auto f = frame([&](Renderer& rr) { rr.drawPicture(*bg, Affine{}, full, kWhite, 1); }, kRed);
    EXPECT_EQ(at(*f, 0, 0), Color(40, 80, 120));
    EXPECT_EQ(at(*f, 719, 1279), Color(40, 80, 120));
    // One pixel short on the left, or see-through: the clear colour shows.
    auto g = frame([&](Renderer& rr) { rr.drawPicture(*bg, Affine::trs({1, 0}, 0, {1, 1}), full, kWhite, 1); }, kRed);
    // Column 0 is the one the shifted picture leaves free, column 1 is its first. A renderer that
    // skips the clear for a nearly full cover would show old pixels in column 0.
    EXPECT_EQ(at(*g, 0, 640), kRed);
    EXPECT_EQ(at(*g, 1, 640), Color(40, 80, 120));
    auto h = frame([&](Renderer& rr) { rr.drawPicture(*bg, Affine{}, full, kWhite, 0.5f); }, kRed);
    // Half of each: red 40 * 0.5 + 255 * 0.5 = 147.5, green 80 * 0.5 = 40, blue 120 * 0.5 = 60.
    EXPECT_TRUE(near(at(*h, 360, 640), Color(148, 40, 60)));
    // Nothing drawn at all: the clear colour.
    EXPECT_EQ(at(*frame([](Renderer&) {}, kGreen), 360, 640), kGreen);
}

// A blocky half-size picture shown at twice its size is, pixel for pixel, the
// full-size picture made by doubling each of its pixels: opaque or see-through,
// faded, and placed on whole pixels anywhere (the game's own rasteriser; a
// graphics driver scales it its own way).
TEST(Renderers, ABlockyPictureShownDoubledIsItsDoubledCopy) {
    auto r = makeSoftwareRenderer();
    // The same steps as the fixture's frame, repeated because this test is not parameterised and
    // uses only the software renderer.
    auto frame = [&](const std::function<void(Renderer&)>& draw, Color clear) {
        r->beginFrame(clear);
        draw(*r);
        r->endFrame();
        return r->capture();
    };
    auto half = std::make_shared<Picture>(360, 640);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 360; ++x) {
            uint8_t* d = half->at(x, y);
            // A position hash gives neighbouring pixels unrelated colours, so reading the source
            // one pixel off changes the result nearly everywhere. Alpha is fixed at 255 to make
            // this the opaque variant.
            const uint32_t h = uint32_t(x * 73856093u) ^ uint32_t(y * 19349663u);
            d[0] = uint8_t(h), d[1] = uint8_t(h >> 8), d[2] = uint8_t(h >> 16), d[3] = 255;
        }
    half->doubled = true;
    auto full = std::make_shared<Picture>(720, 1280);
    // Builds the reference by integer division: pixels (4, 6), (5, 6), (4, 7) and (5, 7) all come
    // from (2, 3) of the half-size picture.
    for (int y = 0; y < 1280; ++y)
        for (int x = 0; x < 720; ++x) std::memcpy(full->at(x, y), half->at(x / 2, y / 2), 4);
    // Copies the colours and replaces the alpha below with a ramp that wraps at 256; column 40 of
    // row 0 gets 280 - 256 = 24. A copy keeps the id of its source, so touch() is needed for the
    // renderer to tell the two apart.
    auto seeThrough = std::make_shared<Picture>(*half);
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 360; ++x) seeThrough->at(x, y)[3] = uint8_t(x * 7 + y);
    seeThrough->doubled = true;
    seeThrough->touch();
    auto seeThroughFull = std::make_shared<Picture>(*full);
    // Takes the alpha from the doubled position in the half-size picture, so the two see-through
    // pictures correspond in the same way as the opaque pair.
    for (int y = 0; y < 1280; ++y)
        for (int x = 0; x < 720; ++x) seeThroughFull->at(x, y)[3] = seeThrough->at(x / 2, y / 2)[3];
    seeThroughFull->touch();
    struct Case {
        const char* what;
        Affine world;
        Rect local;
        float alpha;
        bool opaque;
    };
    // The translations are whole pixels, while -37, 51 and 13 are odd, so the two-pixel blocks
    // start on odd screen columns or rows. The negative ones also push part of the picture off the
    // screen, where the first visible column may be the second half of a block.
    const Case cases[] = {
        {"the whole screen", Affine{}, {0, 0, 720, 1280}, 1, true},
        {"faded", Affine{}, {0, 0, 720, 1280}, 0.6f, true},
        {"from a centred parent", Affine::trs({360, 640}, 0, {1, 1}), {-360, -640, 720, 1280}, 1, true},
        {"moved by an odd pixel", Affine::trs({-37, 51}, 0, {1, 1}), {0, 0, 720, 1280}, 1, true},
        {"see-through", Affine{}, {0, 0, 720, 1280}, 1, false},
        {"see-through, faded and moved", Affine::trs({13, -8}, 0, {1, 1}), {0, 0, 720, 1280}, 0.7f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture& small = c.opaque ? *half : *seeThrough;
        const Picture& big = c.opaque ? *full : *seeThroughFull;
        // Both draws get the same transform, rectangle and alpha; only the source picture differs.
        // The red clear colour makes an error in blending visible where the picture is faded or
        // see-through.
        auto got = frame([&](Renderer& rr) { rr.drawPicture(small, c.world, c.local, kWhite, c.alpha); }, kRed);
        auto want = frame([&](Renderer& rr) { rr.drawPicture(big, c.world, c.local, kWhite, c.alpha); }, kRed);
        EXPECT_EQ(differingPixels(*got, *want), 0);
    }
}

// Panels and bars are mostly runs of equal columns; the game's own
// rasteriser keeps only two of each run. Drawn anyhow (on whole pixels,
// scaled, turned, faded, tinted, cropped, swept), such a picture gives the
// very frame it gives when stored whole, for less memory.
TEST(Renderers, PicturesWithRunsOfEqualColumnsDrawAsIfStoredWhole) {
    // A see-through panel with a vertical gradient and a border, two plain
    // runs split by a stripe, a run at the right edge; and an opaque bar.
    auto panel = std::make_shared<Picture>(420, 260);
    {
        // The inner scope ends the painter's life before touch() is called on the picture.
        Painter p(*panel);
        p.fillRoundRect({0, 6, 420, 254}, 28, Color(0, 0, 0, 90));
        p.fillRoundRect({0, 0, 400, 250}, 28, Paint::linear({0, 0}, Color(250, 240, 200), {0, 250}, Color(200, 150, 90)));
        p.strokeRoundRect({0, 0, 400, 250}, 28, 4, Color(120, 60, 20));
        // Columns 190 to 192 differ from the panel on either side, so the flat middle is broken
        // into two runs and the renderer must find its place again after the stripe.
        p.fillRect({190, 20, 3, 210}, Color(30, 90, 200, 200));
    }
    panel->touch();
    auto bar = std::make_shared<Picture>(600, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 600; ++x) {
            uint8_t* d = bar->at(x, y);
            // Only the ends vary from column to column: 0 to 6 on the left and 591 to 599 on the
            // right. Columns 7 to 590 depend on y alone, which makes one run of 584 equal columns
            // that still has a vertical gradient.
            const bool end = x < 7 || x > 590;
            d[0] = uint8_t(end ? x * 31 : 40 + y * 5), d[1] = uint8_t(y * 6), d[2] = uint8_t(end ? 255 - x : 90), d[3] = 255;
        }
    bar->touch();
    const FillSpec whole{};
    // Keeps the left 63 percent of the bar, 378 of its 600 columns, so the crop edge falls in the
    // middle of the long run instead of at one of its ends.
    const FillSpec across{FillMethod::Horizontal, 0.63f, 0, true};
    const FillSpec swept{FillMethod::Radial360, 0.71f, 2, true};
    // Each entry is drawn alone in its own frame. The fractional scales and positions make the
    // sampling fall between source columns, where a compacted run must give the same neighbours to
    // the filter as the whole picture does.
    const DrawCase cases[] = {
        {"on whole pixels", panel.get(), Affine::trs({300, 400}, 0, {1, 1}), kWhite, 1, whole},
        {"on whole pixels, opaque", bar.get(), Affine::trs({360, 900}, 0, {1, 1}), kWhite, 1, whole},
        {"on whole pixels, faded and tinted", panel.get(), Affine::trs({300, 400}, 0, {1, 1}), Color(200, 255, 120), 0.6f, whole},
        {"scaled up", panel.get(), Affine::trs({360, 640}, 0, {1.37f, 1.21f}), kWhite, 1, whole},
        {"scaled down, opaque", bar.get(), Affine::trs({351.5f, 700.25f}, 0, {0.73f, 0.9f}), kWhite, 1, whole},
        {"popping in", panel.get(), Affine::trs({360.3f, 640.7f}, 0, {0.42f, 0.42f}), kWhite, 0.8f, whole},
        {"turned", panel.get(), Affine::trs({360, 640}, 17, {1.1f, 1.1f}), kWhite, 1, whole},
        {"turned, opaque", bar.get(), Affine::trs({360, 640}, -33, {1, 1}), Color(255, 180, 180), 0.9f, whole},
        {"cropped", bar.get(), Affine::trs({360, 300}, 0, {1.05f, 1}), kWhite, 1, across},
        {"swept", panel.get(), Affine::trs({360, 640}, 0, {1.2f, 1.2f}), kWhite, 1, swept},
        {"swept on whole pixels", panel.get(), Affine::trs({360, 640}, 0, {1, 1}), kWhite, 1, swept},
    };
    // Draws all the cases with one setting and reports through held what the renderer then holds.
    // The setting is made before the renderer is created, and the renderer is local to the call,
    // so no texture stored one way is reused in the other pass.
    auto frames = [&](bool compact, size_t& held) {
        setCompactTextures(compact);
        auto r = makeSoftwareRenderer();
        std::vector<PicturePtr> out;
        for (const DrawCase& c : cases) {
            r->beginFrame(kBlue);
            r->drawPicture(*c.pic, c.world, c.centred(), c.tint, c.alpha, c.fill);
            r->endFrame();
            out.push_back(r->capture());
        }
        held = r->heldBytes();
        return out;
    };
    size_t wholeBytes = 0, compactBytes = 0;
    const auto want = frames(false, wholeBytes);
    const auto got = frames(true, compactBytes);
    // The setting is global, so it goes back to on for the tests that follow; both passes are
    // finished by now.
    setCompactTextures(true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(differingPixels(*got[i], *want[i]), 0);
    }
    // Both pictures' textures shrink to a small part of their whole size.
    const size_t frame = size_t(Renderer::kLogicalWidth) * Renderer::kLogicalHeight * 4;
    const size_t wholeTextures = wholeBytes - frame, compactTextures = compactBytes - frame;
    // The bare pixels of the two pictures come to (109200 + 24000) * 4 = 532800 bytes. This lower
    // bound makes sure the first pass really stored them whole; otherwise the comparison below
    // would prove little.
    EXPECT_GT(wholeTextures, size_t(420 * 260 + 600 * 40) * 4);
    // Less than a quarter of the whole size is required.
    EXPECT_LT(compactTextures * 4, wholeTextures);
}


// A picture let go once drawn can still be read (what covers a label, say)
// from the texture the rasteriser holds, compacted columns and all, without
// being painted again; a picture changed since, or never drawn, has none.
TEST(Renderers, ALetGoPictureIsReadFromItsTexture) {
    // The panel is 400 wide in a 420 wide picture, so its right edge is a run of fully clear
    // columns, and the stripe splits the flat part. Both fills are translucent, so the alpha under
    // the stripe is a blended value and not one of the two given.
    auto paintPanel = [](Picture& out) {
        Painter p(out);
        p.fillRoundRect({0, 0, 400, 250}, 28, Color(200, 150, 90, 230));
        p.fillRect({190, 20, 3, 210}, Color(30, 90, 200, 120));
    };
    auto paintDot = [](Picture& out) { Painter(out).fillCircle({20, 20}, 14, Color(255, 255, 255, 180)); };
    struct Case {
        const char* what;
        int w, h;
        std::function<void(Picture&)> paint;
    };
    const Case cases[] = {
        {"a wide panel, its runs of equal columns stored once", 420, 260, paintPanel},
        {"a small picture, stored whole", 40, 40, paintDot},
    };
    auto r = makeSoftwareRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hands over the paint function instead of pixels, so the picture can be painted when it
        // is needed and again after its pixels were let go.
        auto shown = Picture::later(c.w, c.h, "panel", c.paint);
        Picture& pic = *shown;
        // A renderer that has not drawn the picture has no texture to read, and -1 cannot be
        // mistaken for an alpha between 0 and 255.
        EXPECT_EQ(r->alphaAt(pic, 0, 0), -1) << "not drawn yet";
        r->beginFrame(kBlack);
        r->drawPicture(pic, Affine::trs({360, 640}, 0, {1, 1}), {-pic.width / 2.f, -pic.height / 2.f, float(pic.width), float(pic.height)},
                       kWhite, 1);
        r->endFrame();
        // An ASSERT, because the rest of the case means nothing if the picture still has its own
        // pixels.
        ASSERT_TRUE(pic.released());
        // Runs the same paint function on a separate picture, so the expected alphas are known
        // without touching the released one.
        Picture painted(pic.width, pic.height);
        c.paint(painted);
        int wrong = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) wrong += r->alphaAt(pic, x, y) != painted.at(x, y)[3];
        EXPECT_EQ(wrong, 0);
        // Checked after the reading loop: had one of the reads brought the pixels back, the
        // picture would no longer be released.
        EXPECT_TRUE(pic.released()) << "read without being painted again";
        // One step outside each of the four sides must give -1 too. The first pair is spelled out
        // so that the list has a type; the others are converted to it.
        for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {pic.width, 0}, {0, pic.height}}) EXPECT_EQ(r->alphaAt(pic, x, y), -1);
        // The pixels have to be back before the picture can count as changed. The texture then
        // belongs to an older state and must not answer for the new one.
        pic.ensure();
        pic.touch();  // changed since it was drawn
        EXPECT_EQ(r->alphaAt(pic, 0, 0), -1);
    }
}

// Every way the game's own rasteriser fills a picture (on whole pixels,
// doubled, filtered up and down, turned, swept, cropped, tinted, faded),
// drawn again frame after frame, whole and through odd clip boxes, with the
// finished pixels of repeated draws kept and without: inside the clip the
// very pixels of one fresh whole draw, outside it the frame untouched.
TEST(Renderers, RepeatedAndClippedDrawsGiveTheVeryPixelsOfAFreshWholeDraw) {
    // Opaque noise under the tested picture makes each blended pixel depend on its position, so
    // blending twice or restoring the wrong background shows up as a difference.
    auto background = noise(720, 1280, 1, true);
    auto seeThrough = noise(150, 150, 2, false);
    auto opaque = noise(174, 174, 3, true);
    auto frame = noise(300, 300, 4, false);
    // Clears a 120x120 square in the middle of the 300x300 picture. All four bytes become zero, so
    // this region must leave the background as it was, also when filtered.
    for (int y = 90; y < 210; ++y)  // a clear middle, as a frame has
        for (int x = 90; x < 210; ++x) std::memset(frame->at(x, y), 0, 4);
    frame->touch();
    auto panel = std::make_shared<Picture>(330, 132);
    {
        Painter p(*panel);
        p.fillRoundRect({0, 0, 330, 132}, 24, Paint::linear({0, 0}, Color(250, 240, 200), {0, 132}, Color(30, 90, 160, 170)));
        p.fillRect({160, 10, 3, 112}, Color(200, 40, 40, 220));
    }
    panel->touch();
    auto blocky = noise(90, 70, 5, false);
    blocky->doubled = true;
    blocky->touch();
    const FillSpec whole{};
    // The fill sides are numbered: a horizontal fill starts from the left at 0 and the right at 1,
    // a vertical one from the bottom at 0 and the top at 1. This one keeps 58 percent measured
    // from the right.
    const FillSpec across{FillMethod::Horizontal, 0.58f, 1, true};
    const FillSpec down{FillMethod::Vertical, 0.41f, 0, true};
    const FillSpec swept{FillMethod::Radial360, 0.37f, 2, true};
    const FillSpec sweptBack{FillMethod::Radial360, 0.83f, 1, false};
    const Color tint(90, 231, 120);
    // Whether a draw falls on whole pixels depends on size and position together. The 150 wide
    // picture centred at x 301 starts at 301 - 75 = 226, and the 330 wide panel centred at 365
    // starts at 200. Change a picture's size and its position has to be checked again, or the case
    // tests the filtered path instead.
    const DrawCase cases[] = {
        {"on whole pixels, see-through", seeThrough.get(), Affine::trs({301, 403}, 0, {1, 1}), kWhite, 1, whole},
        {"on whole pixels, opaque", opaque.get(), Affine::trs({300, 400}, 0, {1, 1}), kWhite, 1, whole},
        {"on whole pixels, tinted and faded", seeThrough.get(), Affine::trs({301, 403}, 0, {1, 1}), tint, 0.7f, whole},
        {"on whole pixels, opaque and faded", opaque.get(), Affine::trs({300, 400}, 0, {1, 1}), kWhite, 0.55f, whole},
        {"a panel of equal columns on whole pixels", panel.get(), Affine::trs({365, 600}, 0, {1, 1}), kWhite, 1, whole},
        {"a panel, tinted", panel.get(), Affine::trs({365, 600}, 0, {1, 1}), tint, 1, whole},
        {"doubled", blocky.get(), Affine::trs({300, 500}, 0, {2, 2}), kWhite, 1, whole},
        {"doubled from an odd pixel, faded", blocky.get(), Affine::trs({300.5f, 499.5f}, 0, {2, 2}), kWhite, 0.6f, whole},
        {"scaled down (an avatar)", seeThrough.get(), Affine::trs({100.3f, 200.6f}, 0, {0.4375f, 0.4375f}), kWhite, 1, whole},
        {"scaled down (a frame)", frame.get(), Affine::trs({97.59f, 200.59f}, 0, {0.4828f, 0.4828f}), kWhite, 1, whole},
        {"scaled up, opaque", opaque.get(), Affine::trs({360, 640}, 0, {1.1333f, 1.1333f}), kWhite, 1, whole},
        {"scaled, tinted and faded", frame.get(), Affine::trs({360.25f, 640.75f}, 0, {0.73f, 0.91f}), tint, 0.8f, whole},
        {"turned", seeThrough.get(), Affine::trs({360, 640}, 23, {1.2f, 1.2f}), kWhite, 1, whole},
        {"mirrored", opaque.get(), Affine::trs({360, 640}, 0, {-0.9f, 0.9f}), kWhite, 1, whole},
        {"cropped across", panel.get(), Affine::trs({360.4f, 640}, 0, {0.78f, 0.78f}), kWhite, 1, across},
        {"cropped down, on whole pixels", opaque.get(), Affine::trs({360, 640}, 0, {1, 1}), kWhite, 1, down},
        {"swept (a ring)", seeThrough.get(), Affine::trs({360, 640}, 0, {1.1333f, 1.1333f}), tint, 1, swept},
        {"swept the other way, faded", frame.get(), Affine::trs({360, 640}, 0, {0.5f, 0.5f}), kWhite, 0.5f, sweptBack},
        {"swept on whole pixels", opaque.get(), Affine::trs({360, 640}, 0, {1, 1}), kWhite, 1, swept},
        {"partly off the screen", frame.get(), Affine::trs({700.5f, 20.25f}, 0, {0.6f, 0.6f}), kWhite, 1, whole},
    };
    // The same expectations hold with and without kept pixels, so a failure in only the first pass
    // points at the keeping and one in both at the drawing itself.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "finished pixels kept" : "drawn afresh");
        // Set before the renderers of this pass are created and left alone until the pass is over.
        setKeepDrawnPictures(keep);
        std::unique_ptr<Renderer> fresh;   // one per case: nothing repeats in it
        // Lives through all the cases, so whatever it kept for earlier pictures is still around
        // when a later case draws at an overlapping place.
        auto r = makeSoftwareRenderer();  // every case frame after frame
        for (const DrawCase& c : cases) {
            SCOPED_TRACE(c.what);
            const Rect local = c.centred();
            // The background is drawn before the clip is pushed, so the clip limits only the
            // tested picture. Passing null draws it whole, which is how the reference is made.
            auto drawn = [&](Renderer& rr, const Rect* clip) {
                rr.beginFrame(kBlue);
                rr.drawPicture(*background, Affine{}, {0, 0, 720, 1280}, kWhite, 1);
                if (clip) rr.pushClip(*clip);
                rr.drawPicture(*c.pic, c.world, local, c.tint, c.alpha, c.fill);
                if (clip) rr.popClip();
                rr.endFrame();
                return rr.capture();
            };
            // A new renderer for each case, so the reference cannot come from an earlier draw of
            // the same picture.
            fresh = makeSoftwareRenderer();
            const auto want = drawn(*fresh, nullptr);
            // Draws the background alone to learn what the frame must look like outside the clip.
            // It comes after the reference, so the fresh renderer draws the tested picture just
            // once.
            fresh->beginFrame(kBlue);
            fresh->drawPicture(*background, Affine{}, {0, 0, 720, 1280}, kWhite, 1);
            const auto under = fresh->capture();
            // The local rectangle is centred on the origin, so this is the picture's centre on
            // screen. The clip boxes are placed around it and so cut through the picture in each
            // case.
            const Vec2 o = c.world.apply({0, 0});
            const int cx = int(o.x), cy = int(o.y);
            // Whole, then clipped at odd places and sizes (the last a single
            // pixel), then whole again.
            const Rect clips[] = {{0, 0, 720, 1280},
                                  {float(cx - 41), float(cy - 17), 37, 23},
                                  {float(cx - 3), float(cy - 60), 83, 121},
                                  {float(cx - 70), float(cy + 1), 141, 5},
                                  {float(cx + 5), float(cy + 3), 1, 1},
                                  {0, 0, 720, 1280}};
            // The first frame is drawn whole and the later ones repeat the same draw through
            // changing boxes. The last box equals the first, which shows that partial draws in
            // between have not damaged what was kept.
            for (size_t k = 0; k < std::size(clips); ++k) {
                SCOPED_TRACE("frame " + std::to_string(k));
                const Rect& b = clips[k];
                const auto got = drawn(*r, &b);
                int differing = 0;
                for (int y = 0; y < 1280; ++y)
                    for (int x = 0; x < 720; ++x) {
                        // The box includes its left and top edge and excludes its right and bottom
                        // one. The 1x1 box at cx + 5 thus contains the single column cx + 5.
                        const bool in = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                        // Inside the box a pixel must equal the unclipped reference, outside it
                        // the background. The comparison is by bytes with no tolerance.
                        differing += std::memcmp(got->at(x, y), (in ? want : under)->at(x, y), 4) != 0;
                    }
                EXPECT_EQ(differing, 0);
            }
        }
    }
    // Back to on, as the last pass turned the keeping off for the whole process.
    setKeepDrawnPictures(true);
}

// A turn clock's ring drains a little every frame, from every starting side
// and both ways round, drawn whole and through the boxes its sliver
// damages: once its whole picture is kept, each frame is still pixel for
// pixel the fresh draw of that sweep.
TEST(Renderers, ADrainingRingFromKeptPixelsIsEachFrameDrawnAfresh) {
    auto background = noise(720, 1280, 11, true);
    auto ring = noise(150, 150, 12, false);
    const Rect local{-75, -75, 150, 150};
    // Scale and position are both fractional, so the ring is filtered and none of its edges falls
    // exactly on a pixel boundary.
    const Affine at = Affine::trs({360.5f, 640.25f}, 0, {1.1333f, 1.1333f});
    auto drawn = [&](Renderer& r, const FillSpec& fill, const Rect* clip) {
        r.beginFrame(kBlue);
        r.drawPicture(*background, Affine{}, {0, 0, 720, 1280}, kWhite, 1);
        if (clip) r.pushClip(*clip);
        r.drawPicture(*ring, at, local, Color(90, 231, 120), 0.9f, fill);
        if (clip) r.popClip();
        r.endFrame();
        return r.capture();
    };
    // One renderer for all sides and directions, so the kept pixels of one sweep are still there
    // when the next begins. The fresh renderer inside the loop is replaced for each frame.
    auto kept = makeSoftwareRenderer();
    for (int origin = 0; origin < 4; ++origin)
        for (bool clockwise : {true, false}) {
            SCOPED_TRACE("from side " + std::to_string(origin) + (clockwise ? ", clockwise" : ", anticlockwise"));
            for (int k = 0; k < 7; ++k) {
                // The amount falls by 0.137 a frame, from 0.97 at k = 0 to 0.148 at k = 6. It
                // therefore passes three quarters, a half and a quarter without landing on one of
                // them.
                const FillSpec fill{FillMethod::Radial360, 0.97f - 0.137f * float(k), origin, clockwise};
                // A box that lies within the ring and shifts with k. Only odd frames use it; at k
                // = 1 it is {311, 567, 63, 94}, while the ring covers roughly x 275 to 446 and y
                // 555 to 725.
                const Rect sliver{float(300 + 11 * k), float(560 + 7 * k), float(61 + 2 * k), float(97 - 3 * k)};
                const Rect* clip = k % 2 ? &sliver : nullptr;
                // The setting is global and would act on both renderers, so it is off only while
                // the reference is drawn and on again before the keeping renderer draws its frame.
                setKeepDrawnPictures(false);
                auto fresh = makeSoftwareRenderer();
                const auto want = drawn(*fresh, fill, clip);
                setKeepDrawnPictures(true);
                EXPECT_EQ(differingPixels(*drawn(*kept, fill, clip), *want), 0) << "frame " << k;
            }
        }
}

// A kept draw never outlives what it shows: the picture's pixels changing
// (also in a copy that keeps its id), another picture in its place, its
// texture swept. And the kept pixels stay within their budget however many
// draws repeat.
TEST(Renderers, KeptDrawsFollowTheirPictureAndStayWithinTheirBudget) {
    auto r = makeSoftwareRenderer();
    auto plain = makeSoftwareRenderer();  // draws with nothing kept
    auto pic = noise(150, 150, 7, false);
    const Affine at = Affine::trs({200.3f, 300.6f}, 0, {0.75f, 0.75f});
    const Rect local{-75, -75, 150, 150};
    auto frameOf = [&](Renderer& rr, const Picture& p) {
        rr.beginFrame(kBlack);
        rr.drawPicture(p, at, local, kWhite, 1);
        rr.endFrame();
        return rr.capture();
    };
    // Draws the reference with the keeping off and turns it on again before returning, so callers
    // can rely on it being on. The renderer is a temporary that is gone after the statement, while
    // the captured frame is used beyond it.
    auto afresh = [&](const Picture& p) {
        setKeepDrawnPictures(false);
        auto f = frameOf(*makeSoftwareRenderer(), p);
        setKeepDrawnPictures(true);
        return f;
    };
    for (int i = 0; i < 3; ++i) frameOf(*r, *pic);  // seen, kept, drawn from what is kept
    {
        SCOPED_TRACE("its pixels changed");
        // Same picture object, same id, same place: only the changed pixels tell the renderer that
        // the kept draw is out of date.
        Painter(*pic).fillRect({20, 30, 90, 40}, Color(250, 20, 200));
        pic->touch();
        EXPECT_EQ(differingPixels(*frameOf(*r, *pic), *afresh(*pic)), 0);
        // One more frame after the change, so that the following block again meets a picture that
        // has been drawn repeatedly.
        frameOf(*r, *pic);
    }
    {
        SCOPED_TRACE("a copy with the same id, changed");
        auto copy = std::make_shared<Picture>(*pic);
        Painter(*copy).fillRect({0, 0, 150, 20}, Color(20, 250, 20));
        copy->touch();
        // The case depends on this: with different ids the two pictures would be told apart
        // without looking at their state.
        ASSERT_EQ(copy->id, pic->id);
        // The changed copy goes first and the original second, so the kept draw must be refused in
        // both directions, not only when the newer pixels arrive.
        EXPECT_EQ(differingPixels(*frameOf(*r, *copy), *afresh(*copy)), 0);
        EXPECT_EQ(differingPixels(*frameOf(*r, *pic), *afresh(*pic)), 0);
    }
    {
        SCOPED_TRACE("another picture in its place");
        // Equal in size and drawn with the same transform, so nothing but the picture itself
        // distinguishes this draw from the kept ones.
        auto other = noise(150, 150, 8, false);
        EXPECT_EQ(differingPixels(*frameOf(*r, *other), *afresh(*other)), 0);
    }
    const size_t frameBytes = size_t(Renderer::kLogicalWidth) * Renderer::kLogicalHeight * 4;
    // Many repeated draws of the same picture at as many places: what is
    // kept beside the texture stays within its budget, and shows in the report.
    auto drawMany = [&](Renderer& rr) {
        for (int f = 0; f < 3; ++f) {
            rr.beginFrame(kBlack);
            for (int i = 0; i < 60; ++i)
                rr.drawPicture(*pic, Affine::trs({100.5f + i * 9, 200.25f + i * 15}, 0, {0.8f, 0.8f}), local, kWhite, 1);
            rr.endFrame();
        }
    };
    auto many = makeSoftwareRenderer();
    drawMany(*many);
    // The second renderer makes the identical draws with the keeping off, so it ends up with the
    // same frame buffer and texture but no kept pixels.
    setKeepDrawnPictures(false);
    drawMany(*plain);
    setKeepDrawnPictures(true);
    // Frame buffer and texture are equal in both renderers and cancel out, which leaves the bytes
    // of the kept draws.
    const size_t kept = many->heldBytes() - plain->heldBytes();
    // At 150 * 0.8 = 120 pixels a side one draw takes about 57600 bytes, so passing 40000 shows
    // that something was kept. Without this bound a renderer that keeps nothing would meet the
    // budget below.
    EXPECT_GT(kept, size_t(100 * 100 * 4));
    EXPECT_LE(kept, kKeptDrawnBytes);
    std::map<std::string, size_t> byName;
    many->heldByName(byName);
    size_t reported = 0;
    // Kept draws are reported under names containing "(drawn)", apart from the textures. Their sum
    // must equal the difference measured above, so no kept bytes are missing from the report or
    // counted twice.
    for (auto& [name, bytes] : byName)
        if (name.find("(drawn)") != std::string::npos) reported += bytes;
    EXPECT_EQ(reported, kept);
    // Not drawn nor kept alive across two sweeps: texture and kept draws go.
    r->beginFrame(kBlack);
    r->collectGarbage();
    r->collectGarbage();
    // Exactly the frame buffer remains, so the textures of the original, the copy and the other
    // picture are gone along with their kept draws.
    EXPECT_EQ(r->heldBytes(), frameBytes);
}

TEST_P(RendererTest, RotatedAndScaledDrawsKeepAreaTintAndAlpha) {
    auto white = solid(50, 50, kWhite);
    auto f = frame([&](Renderer& rr) {
        rr.drawPicture(*white, Affine::trs({200, 300}, 30, {2, 2}), {-25, -25, 50, 50}, kRed, 0.5f);
    });
    // White tinted red gives (255, 0, 0), and half of that over black is 128.
    EXPECT_TRUE(near(at(*f, 200, 300), Color(128, 0, 0)));
    // Adds up coverage: a fully covered pixel has red 128 and counts as 1, a smoothed edge pixel
    // as a fraction. The 50x50 picture at scale 2 should give 10000 within 1 percent whatever its
    // angle. The window reaches 150 pixels from the centre, well beyond the turned square's half
    // diagonal of about 71.
    double area = 0;
    for (int y = 150; y < 450; ++y)
        for (int x = 50; x < 350; ++x) area += at(*f, x, y).r / 128.0;
    EXPECT_NEAR(area, 100 * 100, 100 * 100 * 0.01);
}

// A screen position and the colour expected there, compared with the tolerance of near.
struct Probe {
    int x, y;
    Color want;
};
struct PlacementCase {
    std::string name;
    Affine world;
    std::vector<Probe> probes;
};

TEST_P(RendererTest, PlacesPicturesByTheirWorldTransform) {
    // Probes sit well inside a quarter or just beyond an edge: the unrotated picture spans x 150
    // to 250, so 148 and 252 must be black. Turned by 45 degrees, its sides are 50 from the centre
    // along the diagonals, and (157, 257) is about 61 away and so outside. The parent's 30 degrees
    // and the child's 60 add up to the pattern of the plain 90 degree turn.
    const std::vector<PlacementCase> cases = {
        {"translated", Affine::trs({200, 300}, 0, {1, 1}),
         {{175, 275, kRed}, {225, 275, kGreen}, {175, 325, kBlue}, {225, 325, kYellow}, {148, 300, kBlack},
          {252, 300, kBlack}, {200, 248, kBlack}}},
        // Clockwise on screen: the top-left quarter turns to the top right.
        {"rotated90", Affine::trs({200, 300}, 90, {1, 1}),
         {{225, 275, kRed}, {225, 325, kGreen}, {175, 275, kBlue}, {175, 325, kYellow}}},
        {"rotated45", Affine::trs({200, 300}, 45, {1, 1}),
         {{200, 240, kRed}, {260, 300, kGreen}, {140, 300, kBlue}, {200, 360, kYellow}, {157, 257, kBlack},
          {243, 343, kBlack}}},
        {"mirrored", Affine::trs({200, 300}, 0, {-1, 1}), {{225, 275, kRed}, {175, 275, kGreen}, {175, 325, kYellow}}},
        {"scaledUp", Affine::trs({360, 640}, 0, {2, 2}), {{290, 570, kRed}, {430, 710, kYellow}, {248, 640, kBlack}}},
        {"parentAndChild", Affine::trs({360, 640}, 30, {1, 1}) * Affine::trs({0, 0}, 60, {1, 1}),
         {{385, 615, kRed}, {335, 615, kBlue}}},
    };
    auto pic = quadrants();
    for (auto& c : cases) {
        auto f = frame([&](Renderer& rr) { rr.drawPicture(*pic, c.world, kCentred, kWhite, 1); });
        for (auto& p : c.probes) EXPECT_TRUE(near(at(*f, p.x, p.y), p.want)) << c.name << " at " << p.x << "," << p.y;
    }
}

TEST_P(RendererTest, AppliesAlphaAndTint) {
    auto white = solid(64, 64, kWhite);
    Affine at100 = Affine::trs({100, 100}, 0, {1, 1});
    Rect local{-32, -32, 64, 64};
    // The opacity comes from the alpha argument in the first draw, from the tint's alpha in the
    // second and from both in the third. They multiply: 128 / 255 * 0.5 is about 0.25, hence 64 in
    // the third.
    auto f = frame([&](Renderer& rr) {
        rr.drawPicture(*white, at100, local, kRed, 0.5f);
        rr.drawPicture(*white, Affine::trs({300, 100}, 0, {1, 1}), local, Color(0, 255, 0, 128), 1);
        rr.drawPicture(*white, Affine::trs({500, 100}, 0, {1, 1}), local, Color(255, 255, 255, 128), 0.5f);
    });
    EXPECT_TRUE(near(at(*f, 100, 100), Color(128, 0, 0)));
    EXPECT_TRUE(near(at(*f, 300, 100), Color(0, 128, 0)));
    EXPECT_TRUE(near(at(*f, 500, 100), Color(64, 64, 64)));

    // A quarter of white over blue: red and green rise to 64, while blue stays at 255 because both
    // layers have it in full.
    auto g = frame([&](Renderer& rr) { rr.drawPicture(*white, at100, local, kWhite, 0.25f); }, kBlue);
    EXPECT_TRUE(near(at(*g, 100, 100), Color(64, 64, 255)));

    // A half-transparent picture keeps its colour over what lies below.
    auto halfRed = solid(64, 64, kRed.withAlpha(128));
    // Red stays at 255, since both layers have it in full, and green and blue keep 255 * (1 - 128
    // / 255) = 127 of the white. Multiplying the colour by its alpha twice would bring red down to
    // about 191.
    auto h = frame([&](Renderer& rr) { rr.drawPicture(*halfRed, at100, local, kWhite, 1); }, kWhite);
    EXPECT_TRUE(near(at(*h, 100, 100), Color(255, 127, 127)));
}

// A fill with the positions that must be lit or dark under it. The spec holds the method, the
// amount from 0 to 1, the side it starts from and whether a sweep runs clockwise.
struct FillCase {
    std::string name;
    FillSpec fill;
    std::vector<Probe> probes;
};

// A 100x100 white picture centred on (200, 300), over black.
TEST_P(RendererTest, FillsCropAndSweepThePicture) {
    const Color on = kWhite, off = kBlack;
    // Radial fills number their starting sides bottom 0, right 1, top 2, left 3. A quarter from
    // the right, clockwise on screen, therefore lights the bottom right. In the vertical cases a
    // quarter of 100 pixels from the bottom covers y 325 to 350, so 340 is lit and 300 is not. The
    // corner probe (248, 252) is about 68 from the centre, beyond the inscribed circle's 50.
    const std::vector<FillCase> cases = {
        {"horizontalFromLeft", {FillMethod::Horizontal, 0.5f, 0, true}, {{175, 300, on}, {225, 300, off}}},
        {"horizontalFromRight", {FillMethod::Horizontal, 0.5f, 1, true}, {{175, 300, off}, {225, 300, on}}},
        {"verticalFromBottom", {FillMethod::Vertical, 0.25f, 0, true}, {{200, 340, on}, {200, 300, off}, {200, 260, off}}},
        {"verticalFromTop", {FillMethod::Vertical, 0.25f, 1, true}, {{200, 260, on}, {200, 300, off}, {200, 340, off}}},
        // Radial: from the bottom clockwise on screen runs through the left.
        {"radialBottomHalfClockwise", {FillMethod::Radial360, 0.5f, 0, true}, {{160, 300, on}, {240, 300, off}}},
        {"radialBottomHalfCounter", {FillMethod::Radial360, 0.5f, 0, false}, {{160, 300, off}, {240, 300, on}}},
        {"radialTopQuarter", {FillMethod::Radial360, 0.25f, 2, true},
         {{230, 270, on}, {170, 270, off}, {230, 330, off}, {170, 330, off}}},
        {"radialRightQuarter", {FillMethod::Radial360, 0.25f, 1, true},
         {{230, 330, on}, {230, 270, off}, {170, 330, off}}},
        {"radialLeftThreeQuarters", {FillMethod::Radial360, 0.75f, 3, true},
         {{170, 270, on}, {230, 270, on}, {230, 330, on}, {170, 330, off}}},
        {"radialFull", {FillMethod::Radial360, 1, 0, true}, {{170, 270, on}, {230, 330, on}, {170, 330, on}}},
        // Corners count too: the sweep runs to the rect's edge, not a circle.
        {"radialCornerReached", {FillMethod::Radial360, 0.5f, 2, true}, {{248, 252, on}, {248, 348, on}, {152, 252, off}}},
        {"emptyFill", {FillMethod::Radial360, 0, 0, true}, {{170, 270, off}, {230, 330, off}}},
    };
    auto white = solid(100, 100, kWhite);
    for (auto& c : cases) {
        auto f = frame([&](Renderer& rr) { rr.drawPicture(*white, Affine::trs({200, 300}, 0, {1, 1}), kCentred, kWhite, 1, c.fill); });
        for (auto& p : c.probes) EXPECT_TRUE(near(at(*f, p.x, p.y), p.want)) << c.name << " at " << p.x << "," << p.y;
    }

    // Half a turn covers half of the rect.
    auto f = frame([&](Renderer& rr) {
        rr.drawPicture(*white, Affine::trs({200, 300}, 0, {1, 1}), kCentred, kWhite, 1, {FillMethod::Radial360, 0.5f, 1, true});
    });
    // Sums the brightness over a window ten pixels wider than the picture on each side, so a sweep
    // spilling over the edge counts too. Half of 10000 pixels is 5000; the margin of 120 leaves
    // room for the smoothed dividing line.
    double lit = 0;
    for (int y = 240; y < 360; ++y)
        for (int x = 140; x < 260; ++x) lit += at(*f, x, y).r / 255.0;
    EXPECT_NEAR(lit, 5000, 120);
}

TEST_P(RendererTest, FillsATransformedRect) {
    auto f = frame([](Renderer& rr) {
        // Turned by 45 degrees the bar runs from top left to bottom right. (420, 700) is about 85
        // along it, within its half length of 100, while (420, 580) is equally far across it,
        // where it reaches only 10.
        rr.fillRect(Affine::trs({360, 640}, 45, {1, 1}), {-100, -10, 200, 20}, kRed, 1);
        rr.fillRect(Affine::trs({100, 100}, 0, {1, 1}), {0, 0, 50, 50}, kWhite, 0.5f);
    });
    EXPECT_TRUE(near(at(*f, 360, 640), kRed));
    EXPECT_TRUE(near(at(*f, 420, 700), kRed));
    EXPECT_TRUE(near(at(*f, 420, 580), kBlack));
    EXPECT_TRUE(near(at(*f, 125, 125), Color(128, 128, 128)));
    EXPECT_TRUE(near(at(*f, 155, 125), kBlack));
}

TEST_P(RendererTest, ClipsNestAndUnwind) {
    Affine id;
    Rect screen{0, 0, 720, 1280};
    auto f = frame([&](Renderer& rr) {
        // The outer clip covers 100 to 150 on both axes and the inner one starts at 130, so the
        // red fill is limited to 130 to 150. (160, 140) lies in the inner box only and must stay
        // black, which shows that a nested clip narrows the outer one and does not replace it.
        rr.pushClip({100, 100, 50, 50});
        rr.fillRect(id, screen, kWhite, 1);
        rr.pushClip({130, 130, 100, 100});
        rr.fillRect(id, screen, kRed, 1);
        rr.popClip();
        rr.popClip();
        rr.popClip();  // one too many is ignored
        // Lies outside both earlier clips, so it shows only if the pops really restored the whole
        // frame and the extra one did not upset the stack.
        rr.fillRect(id, {300, 300, 10, 10}, kGreen, 1);
        rr.pushClip({0, 0, 10, 10});
        rr.pushClip({500, 500, 10, 10});  // nothing left
        rr.fillRect(id, screen, kBlue, 1);
        rr.popClip();
        rr.popClip();
    });
    EXPECT_TRUE(near(at(*f, 120, 120), kWhite));
    EXPECT_TRUE(near(at(*f, 140, 140), kRed));
    EXPECT_TRUE(near(at(*f, 160, 140), kBlack));
    EXPECT_TRUE(near(at(*f, 90, 120), kBlack));
    EXPECT_TRUE(near(at(*f, 305, 305), kGreen));
    EXPECT_TRUE(near(at(*f, 5, 5), kBlack));
    EXPECT_TRUE(near(at(*f, 505, 505), kBlack));
}

TEST_P(RendererTest, RedrawsPicturesThatChanged) {
    // The frame that follows gives the renderer a texture of the red pixels. The picture is then
    // repainted through a Painter, and the same object must come out blue in the next frame.
    auto pic = solid(40, 40, kRed);
    Affine place = Affine::trs({100, 100}, 0, {1, 1});
    Rect local{-20, -20, 40, 40};
    EXPECT_TRUE(near(at(*frame([&](Renderer& rr) { rr.drawPicture(*pic, place, local, kWhite, 1); }), 100, 100), kRed));
    Painter(*pic).clear(kBlue);
    EXPECT_TRUE(near(at(*frame([&](Renderer& rr) { rr.drawPicture(*pic, place, local, kWhite, 1); }), 100, 100), kBlue));

    // A copy shares the id but not the pixels: each shows its own.
    Picture copy = *pic;
    Painter(copy).clear(kGreen);
    // Both are drawn within one frame, the copy first, so one texture per id would show the same
    // colour at both places.
    auto f = frame([&](Renderer& rr) {
        rr.drawPicture(copy, place, local, kWhite, 1);
        rr.drawPicture(*pic, Affine::trs({300, 100}, 0, {1, 1}), local, kWhite, 1);
    });
    EXPECT_TRUE(near(at(*f, 100, 100), kGreen));
    EXPECT_TRUE(near(at(*f, 300, 100), kBlue));

    // Textures let go while unused come back when drawn again.
    for (int i = 0; i < 400; ++i) {
        // Empty frames let the picture go unused for long enough before the sweep. Its pixels have
        // not changed since, so only a texture made anew can show it again.
        r->beginFrame(kBlack);
        r->endFrame();
    }
    r->collectGarbage();
    EXPECT_TRUE(near(at(*frame([&](Renderer& rr) { rr.drawPicture(*pic, place, local, kWhite, 1); }), 100, 100), kBlue));
}

TEST_P(RendererTest, DegenerateDrawsLeaveTheFrameAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto pic = solid(16, 16, kRed);
    Picture empty(0, 0), broken(16, 16);
    // Claims 16x16 but holds three bytes, less than one pixel. The renderer has to compare the
    // size with the data before reading.
    broken.pixels.resize(3);
    Rect local{0, 0, 16, 16};
    Affine place = Affine::trs({100, 100}, 0, {1, 1});
    // Each entry must leave a black frame black: transforms that are not finite or have no area,
    // empty or negative rectangles, alphas that are zero, negative or not a number, pictures
    // without usable pixels, fills that show nothing, a place off the screen and a clip that is
    // not a number. New entries must draw in a colour other than black to prove anything.
    std::vector<std::function<void(Renderer&)>> draws = {
        [&](Renderer& rr) { rr.drawPicture(*pic, Affine::trs({nan, 100}, 0, {1, 1}), local, kWhite, 1); },
        [&](Renderer& rr) { rr.drawPicture(*pic, Affine::trs({100, 100}, 0, {0, 1}), local, kWhite, 1); },
        [&](Renderer& rr) { rr.drawPicture(*pic, place, {0, 0, 0, 16}, kWhite, 1); },
        [&](Renderer& rr) { rr.drawPicture(*pic, place, {0, 0, -5, 16}, kWhite, 1); },
        [&](Renderer& rr) { rr.drawPicture(*pic, place, local, kWhite, nan); },
        [&](Renderer& rr) { rr.drawPicture(*pic, place, local, kWhite, -1); },
        [&](Renderer& rr) { rr.drawPicture(*pic, place, local, Color(255, 255, 255, 0), 1); },
        [&](Renderer& rr) { rr.drawPicture(empty, place, local, kWhite, 1); },
        [&](Renderer& rr) { rr.drawPicture(broken, place, local, kWhite, 1); },
        [&](Renderer& rr) { rr.drawPicture(*pic, place, local, kWhite, 1, {FillMethod::Horizontal, 0, 0, true}); },
        [&](Renderer& rr) { rr.drawPicture(*pic, place, local, kWhite, 1, {FillMethod::Vertical, nan, 0, true}); },
        [&](Renderer& rr) { rr.drawPicture(*pic, Affine::trs({-5000, 100}, 0, {1, 1}), local, kWhite, 1); },
        [&](Renderer& rr) { rr.fillRect(Affine::trs({nan, nan}, 0, {1, 1}), local, kWhite, 1); },
        [&](Renderer& rr) { rr.fillRect(place, {0, 0, 0, 0}, kWhite, 1); },
        [&](Renderer& rr) { rr.pushClip({nan, 0, 100, 100}); rr.fillRect(place, local, kWhite, 1); rr.popClip(); },
    };
    for (size_t i = 0; i < draws.size(); ++i) {
        auto f = frame(draws[i]);
        bool clean = true;
        // Looks at the colour channels only and stops at the first one that is not zero. The index
        // printed on failure is the position in the list above.
        for (size_t k = 0; k < f->pixels.size() && clean; k += 4)
            clean = f->pixels[k] == 0 && f->pixels[k + 1] == 0 && f->pixels[k + 2] == 0;
        EXPECT_TRUE(clean) << "case " << i;
    }
    // Enormous but valid: covers the screen, no crash.
    auto f = frame([&](Renderer& rr) { rr.drawPicture(*pic, Affine::trs({0, 0}, 10, {1e6f, 1e6f}), {-8, -8, 16, 16}, kWhite, 1); });
    // The 16 unit picture grows to 16 million pixels a side around the top left corner of the
    // screen. Coordinates that large must not overflow on the way to pixel positions.
    EXPECT_TRUE(near(at(*f, 360, 640), kRed));
}

TEST_P(RendererTest, SavesAReloadablePNG) {
    auto pic = quadrants();
    r->beginFrame(Color(10, 20, 30));
    r->drawPicture(*pic, Affine::trs({200, 300}, 0, {1, 1}), kCentred, kWhite, 1);
    r->endFrame();
    // The back end's name is in the file name, so the two runs of this test do not overwrite each
    // other's file when they run at the same time.
    std::string path = testing::TempDir() + "/frame-" + GetParam().name + ".png";
    ASSERT_TRUE(r->savePNG(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loaded surface may have another layout. RGBA32 fixes the bytes in memory as red, green,
    // blue, alpha on either byte order, which is what the reader below relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 720);
    EXPECT_EQ(rgba->h, 1280);
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch, since SDL may pad them beyond four bytes a pixel.
        const uint8_t* d = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Color(d[0], d[1], d[2], d[3]);
    };
    // Exact comparisons work here because PNG is lossless and the picture sits on whole pixels.
    EXPECT_EQ(pixel(175, 275), kRed);
    EXPECT_EQ(pixel(225, 325), kYellow);
    EXPECT_EQ(pixel(5, 5), Color(10, 20, 30));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::remove(path.c_str());

    // Created only now, so it counts the error of the failing save and nothing from the drawing
    // before. A save that cannot open its file must return false and log exactly once.
    LogCapture log;
    EXPECT_FALSE(r->savePNG("/nonexistent-dir/for/sure/frame.png"));
    EXPECT_EQ(log.errors(), 1);
}

// Runs each TEST_P above once for each of the two back ends. The names become part of the test
// names, where googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, RendererTest,
                         ::testing::Values(Backend{"Software", [] { return makeSoftwareRenderer(); }},
                                           Backend{"SdlSurface", [] { return makeSdlSurfaceRenderer(); }}),
                         [](const auto& info) { return info.param.name; });

// Both back ends agree on a busy scene, pixel for pixel within filtering noise.
TEST(Renderers, SoftwareAndSdlAgree) {
    auto soft = makeSoftwareRenderer(), sdl = makeSdlSurfaceRenderer();
    auto pic = quadrants();
    // Twelve overlapping pictures step down the screen from (80, 150) to (630, 1030), each turned
    // 30 degrees further, and a translucent turned bar lies near the bottom. Blending order and
    // transforms thus both matter to the result.
    auto draw = [&](Renderer& rr) {
        rr.beginFrame(Color(30, 30, 60));
        for (int i = 0; i < 12; ++i)
            rr.drawPicture(*pic, Affine::trs({80.f + 50 * i, 150.f + 80 * i}, 30.f * i, {1, 1}), kCentred, kWhite, 0.8f);
        rr.fillRect(Affine::trs({360, 1100}, -20, {1, 1}), {-200, -40, 400, 80}, Color(0, 200, 100), 0.7f);
        rr.endFrame();
        return rr.capture();
    };
    auto a = draw(*soft), b = draw(*sdl);
    int differ = 0;
    for (size_t i = 0; i < a->pixels.size(); i += 4) {
        // Takes the largest difference among red, green and blue and leaves alpha out. A pixel
        // counts as different from 25 upwards, so small rounding differences do not add up.
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a->pixels[i + k]) - int(b->pixels[i + k])));
        if (d > 24) ++differ;
    }
    // Only edge pixels may differ (SDL samples the nearest texel, no edge smoothing).
    EXPECT_LT(differ, 720 * 1280 / 100);
}

// ---------------------------------------------------------------- text

namespace {

int inkCount(const Picture& p, const std::function<bool(Color)>& pred) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (pred(at(p, x, y))) ++n;
    return n;
}

TextStyle style(std::string text, int size = 32) {
    TextStyle s;
    s.text = std::move(text);
    s.size = size;
    return s;
}

// Leftmost and rightmost inked column within rows [y0, y1).
std::pair<int, int> inkColumns(const Picture& p, int y0, int y1) {
    // These starting values mean no ink: if no pixel passes the alpha test, the result is {width,
    // -1}, with the left end beyond the right one. The threshold of 64 ignores the faint fringe of
    // smoothed glyph edges.
    int lo = p.width, hi = -1;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = 0; x < p.width; ++x)
            if (at(p, x, y).a > 64) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

}  // namespace

TEST(Text, PictureHasTheMeasuredSizeAndInk) {
    std::vector<TextStyle> styles;
    styles.push_back(style("Hello, Ludo!"));
    styles.push_back(style("Grüße 123", 20));
    auto bold = style("Bold");
    bold.bold = true;
    styles.push_back(bold);
    auto wrapped = style("the quick brown fox jumps over the lazy dog");
    wrapped.wrapWidth = 180;
    styles.push_back(wrapped);
    styles.push_back(style("two\nlines"));
    auto outlined = style("Outline");
    outlined.outline = 3;
    styles.push_back(outlined);
    styles.push_back(style("<color=#FF0000>rich</color> <b>text</b>"));
    // Plain, accented, bold, wrapped, multi-line, outlined and tagged texts all go through the
    // same check. The measured size must be the size of the picture, because layout code can use
    // the one without making the other.
    for (auto& s : styles) {
        auto pic = rasterizeText(s);
        Vec2 m = measureText(s);
        EXPECT_EQ(pic->width, int(m.x)) << s.text;
        EXPECT_EQ(pic->height, int(m.y)) << s.text;
        EXPECT_GT(pic->width, 10) << s.text;
        EXPECT_GT(inkCount(*pic, [](Color c) { return c.a > 128; }), 20) << s.text;
    }
}

TEST(Text, ColourSizeAndLines) {
    auto s = style("Ludo", 40);
    s.color = Color(0, 255, 0);
    auto pic = rasterizeText(s);
    // Counts inked pixels whose colour is not exactly the style's. Smoothing may only lower the
    // alpha; a darkened edge colour would show as a fringe over other backgrounds.
    EXPECT_EQ(inkCount(*pic, [](Color c) { return c.a > 0 && (c.r != 0 || c.g != 255 || c.b != 0); }), 0);
    EXPECT_GE(pic->height, 40);
    EXPECT_LT(pic->height, 60);

    // The width is that of the widest line, so repeating the same line leaves it unchanged. The
    // empty line in the third text still takes up its height, which makes that text nearly three
    // lines tall.
    Vec2 one = measureText(style("line")), two = measureText(style("line\nline")), three = measureText(style("a\n\nb"));
    EXPECT_EQ(one.x, two.x);
    EXPECT_GT(two.y, one.y * 1.7f);
    EXPECT_GT(three.y, one.y * 2.6f);
    EXPECT_GT(measureText(style("Ludo", 64)).x, measureText(style("Ludo", 32)).x * 1.8f);
    auto b = style("Ludo");
    b.bold = true;
    EXPECT_GT(measureText(b).x, measureText(style("Ludo")).x);
}

TEST(Text, WrapsWordsWithinTheWidth) {
    auto s = style("the quick brown fox jumps over the lazy dog", 28);
    // Measured before a wrap width is set, so it is the height of one line and the yardstick for
    // the checks below. More than 2.5 times that height means at least three lines.
    Vec2 single = measureText(s);
    s.wrapWidth = 200;
    Vec2 wrapped = measureText(s);
    EXPECT_GT(single.x, 200);
    EXPECT_LE(wrapped.x, 200);
    EXPECT_GE(wrapped.y, single.y * 2.5f);

    // A word longer than the width is broken rather than left sticking out.
    auto longWord = style("Supercalifragilisticexpialidocious", 28);
    longWord.wrapWidth = 120;
    Vec2 m = measureText(longWord);
    EXPECT_LE(m.x, 120);
    EXPECT_GT(m.y, single.y * 2.5f);

    // No width left: one glyph a line, and still terminates.
    auto narrow = style("abc", 28);
    // Narrower than any of the three glyphs. A layout that waited for a fitting piece would loop
    // for ever; it has to place at least one glyph on each line.
    narrow.wrapWidth = 1;
    EXPECT_GT(measureText(narrow).y, single.y * 2.5f);
}

TEST(Text, AlignsLinesInsideTheBlock) {
    // The first line is wide and fixes the width of the block, so the narrow second line has room
    // to move. Only the rows of the second line are measured below.
    auto s = style("WWWWWWWW\ni", 32);
    s.align = TextAlign::Left;
    auto left = rasterizeText(s);
    s.align = TextAlign::Right;
    auto right = rasterizeText(s);
    s.align = TextAlign::Center;
    auto centre = rasterizeText(s);
    // The lower half holds the second line. Two rows more are skipped to stay clear of ink from
    // the first one near the middle.
    int half = left->height / 2;
    auto l = inkColumns(*left, half + 2, left->height);
    auto r = inkColumns(*right, half + 2, right->height);
    auto c = inkColumns(*centre, half + 2, centre->height);
    EXPECT_LT(l.second, left->width / 4);
    EXPECT_GT(r.first, right->width * 3 / 4);
    EXPECT_GT(c.first, centre->width / 3);
    EXPECT_LT(c.second, centre->width * 2 / 3);
}

TEST(Text, RichTagsColourRunsAndUnknownTagsStay) {
    auto s = style("<color=#FF0000>RRRR</color><color=blue>BBBB</color>", 32);
    auto pic = rasterizeText(s);
    // Four glyphs on each side put the change of colour close to the middle. The checks for absent
    // colour leave two pixels of margin, as R and B need not be equally wide.
    int mid = pic->width / 2;
    auto redAt = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < pic->height; ++y)
            for (int x = x0; x < x1; ++x) {
                Color c = at(*pic, x, y);
                if (c.a > 128 && c.r > 200 && c.b < 50) ++n;
            }
        return n;
    };
    auto blueAt = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < pic->height; ++y)
            for (int x = x0; x < x1; ++x) {
                Color c = at(*pic, x, y);
                if (c.a > 128 && c.b > 200 && c.r < 50) ++n;
            }
        return n;
    };
    EXPECT_GT(redAt(0, mid), 50);
    EXPECT_EQ(redAt(mid + 2, pic->width), 0);
    EXPECT_GT(blueAt(mid, pic->width), 50);
    EXPECT_EQ(blueAt(0, mid - 2), 0);
    // The tags themselves take no room: the width is that of the eight visible letters.
    EXPECT_EQ(pic->width, int(measureText(style("RRRRBBBB", 32)).x));

    // #RRGGBBAA carries its own alpha; text after a closing tag gets the base colour back.
    auto translucent = rasterizeText(style("<color=#00FF0080>GG</color>"));
    // Smoothed edges are fainter than the inside of the glyphs, so the largest alpha stands for
    // the text's own. Hex 80 is 128.
    int maxA = 0;
    for (size_t i = 3; i < translucent->pixels.size(); i += 4) maxA = std::max<int>(maxA, translucent->pixels[i]);
    EXPECT_NEAR(maxA, 128, 2);
    // The first letter is red by its tag. The second comes after the closing tag and must be
    // green, the base colour of the style.
    auto back = style("<color=red>A</color>A");
    back.color = kGreen;
    auto pb = rasterizeText(back);
    EXPECT_GT(inkCount(*pb, [](Color c) { return c.a > 200 && c.g > 200 && c.r < 50; }), 20);

    // <b> matches the bold style; tags it does not know are shown as written.
    auto boldStyle = style("WWW");
    // Compares widths, as bold glyphs are wider and a tag shown as text adds to the line. The
    // unknown tag, the closing tag without an opening one, the malformed colour and the lone
    // bracket must each be wider than the bare "ab".
    boldStyle.bold = true;
    EXPECT_EQ(measureText(style("<b>WWW</b>")).x, measureText(boldStyle).x);
    EXPECT_GT(measureText(style("<i>ab</i>")).x, measureText(style("ab")).x);
    EXPECT_GT(measureText(style("ab</color>")).x, measureText(style("ab")).x);
    EXPECT_GT(measureText(style("<color=#12>ab")).x, measureText(style("ab")).x);
    EXPECT_GT(measureText(style("a<b")).x, measureText(style("ab")).x);
    auto plain = style("<b>ab</b>");
    // With rich text switched off even a known tag is shown as written, so the line is wider than
    // its interpreted twin.
    plain.rich = false;
    EXPECT_GT(measureText(plain).x, measureText(style("<b>ab</b>")).x);
}

// A label's picture lets go of its pixels once the renderer holds its copy and
// draws the same ones again when asked, outline and colours included.
TEST(Text, ALabelLetGoOfDrawsTheSamePixelsAgain) {
    auto s = style("<color=#FF8000>Ludo</color> night 42", 36);
    s.outline = 2;
    s.outlineColor = Color(10, 20, 60, 220);
    auto pic = rasterizeText(s);
    ASSERT_FALSE(pic->pixels.empty());  // painted at once
    // A copy of the bytes and not a reference, since the picture is about to give up its own.
    const std::vector<uint8_t> first = pic->pixels;
    EXPECT_GT(inkCount(*pic, [](Color c) { return c.a > 200; }), 200);
    // A process-wide count of pixel bytes. Releasing must lower it by exactly this picture's size,
    // so nothing else may create or free pictures between the two readings.
    const int64_t held = Picture::liveBytes();
    ASSERT_TRUE(pic->release());
    EXPECT_EQ(Picture::liveBytes(), held - int64_t(first.size()));
    // Paints the label again from its stored style. The result is compared byte for byte, so the
    // outline, its alpha and the tag's colour all have to come back.
    pic->ensure();
    EXPECT_EQ(pic->pixels, first);
}

// Texts of many sizes, weights and outlines in any order: each is measured
// and drawn as it is alone, whatever size was asked for before it.
TEST(Text, SizesInAnyOrderDrawAsEachDoesAlone) {
    struct Ask {
        int size;
        bool bold;
        int outline;
    };
    // Neighbouring entries differ in size and mostly in weight or outline too, so a size, weight
    // or outline left over from the previous text would change the next one.
    const Ask asks[] = {{32, false, 0}, {48, true, 0}, {17, false, 2}, {32, true, 2}, {90, false, 0}, {11, true, 1}};
    auto styled = [](const Ask& a) {
        auto s = style("Gg Ludo 1234", a.size);
        s.bold = a.bold;
        s.outline = a.outline;
        s.outlineColor = Color(0, 0, 0, 255);
        return s;
    };
    // The first pass records bytes and sizes in table order. The later passes ask in other orders
    // and must match these records exactly.
    std::vector<std::vector<uint8_t>> first;
    std::vector<Vec2> sizes;
    for (const Ask& a : asks) {
        first.push_back(rasterizeText(styled(a))->pixels);
        sizes.push_back(measureText(styled(a)));
    }
    // Backwards, then each between two others.
    for (size_t i = std::size(asks); i-- > 0;) {
        SCOPED_TRACE(asks[i].size);
        EXPECT_EQ(rasterizeText(styled(asks[i]))->pixels, first[i]);
    }
    for (size_t i = 0; i < std::size(asks); ++i) {
        SCOPED_TRACE(asks[i].size);
        // Another style is measured and later another one rasterised just before entry i is asked
        // for. The remainder wraps the index, so the last entry, 5, is preceded by entries 0 and
        // 1.
        measureText(styled(asks[(i + 1) % std::size(asks)]));
        EXPECT_EQ(measureText(styled(asks[i])).x, sizes[i].x);
        EXPECT_EQ(measureText(styled(asks[i])).y, sizes[i].y);
        rasterizeText(styled(asks[(i + 2) % std::size(asks)]));
        EXPECT_EQ(rasterizeText(styled(asks[i]))->pixels, first[i]);
    }
    // 90 against 32 points. If all the texts came out in one size, the comparisons above would
    // pass without testing anything.
    EXPECT_GT(sizes[4].y, sizes[0].y * 2);  // the sizes really differ
}

TEST(Text, OutlineIsDrawnBeneathAroundTheGlyphs) {
    auto s = style("O", 48);
    s.color = kWhite;
    // Measured before the outline is set, as the reference for how much the outline adds.
    Vec2 plain = measureText(s);
    s.outline = 3;
    s.outlineColor = Color(0, 0, 0, 255);
    auto pic = rasterizeText(s);
    // Three pixels of outline on both sides make 6 more in each direction.
    EXPECT_EQ(pic->width, int(plain.x) + 6);
    EXPECT_EQ(pic->height, int(plain.y) + 6);
    // Counts nearly opaque dark and light pixels separately. Had the outline been drawn over the
    // fill, few light ones would remain.
    int dark = inkCount(*pic, [](Color c) { return c.a > 200 && c.r < 40; });
    int light = inkCount(*pic, [](Color c) { return c.a > 200 && c.r > 215; });
    EXPECT_GT(dark, 100);
    EXPECT_GT(light, 100);  // the fill stays on top
}

// A text laid out once is laid out again when the fonts change: the same
// words in another face measure and draw as that face has them.
TEST(Text, AnotherFontDirectoryLaysTextOutAgain) {
    const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (::access(mono.c_str(), R_OK) != 0) GTEST_SKIP() << "no DejaVu Sans Mono to stand in";
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char dir[] = "/tmp/mono-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The regular and the bold name both lead to the monospaced face, so the program finds the
    // names it looks for but gets other glyphs.
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        ASSERT_EQ(symlink(mono.c_str(), (std::string(dir) + "/" + name).c_str()), 0);
    // Narrow and wide letters together: in a monospaced face they share one width, so the line is
    // measured differently than in the proportional face.
    const auto s = style("iiii WWWW");
    // Both calls come before the directory changes, so that a layout of this very style has
    // already been made and could wrongly be used again.
    const Vec2 sans = measureText(s);
    const int sansWidth = rasterizeText(s)->width;
    setFontDirectory(dir);
    const Vec2 fixed = measureText(s);
    EXPECT_NE(fixed.x, sans.x);
    EXPECT_EQ(rasterizeText(s)->width, int(fixed.x));
    setFontDirectory("");
    // After the switch back the original measurements must return, so a layout from the other face
    // may not survive in this direction either.
    EXPECT_EQ(measureText(s), sans);
    EXPECT_EQ(rasterizeText(s)->width, sansWidth);
    // The links go first, because rmdir removes only empty directories. Unlinking a symlink leaves
    // the font file it points to alone.
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) unlink((std::string(dir) + "/" + name).c_str());
    rmdir(dir);
}

TEST(Text, MissingFontGivesAnEmptyPictureAndOneLogLine) {
    // In place before the font directory changes, so it sees the first failed lookup.
    LogCapture log;
    char dir[] = "/tmp/no-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setFontDirectory(dir);
    EXPECT_EQ(fontPath(false), "");
    // Two different texts and one measurement all fail to find a font. They fall back to a 1x1
    // size, so callers still get a picture, and together they log a single error.
    auto a = rasterizeText(style("hello"));
    auto b = rasterizeText(style("again", 20));
    EXPECT_EQ(a->width, 1);
    EXPECT_EQ(a->height, 1);
    EXPECT_EQ(b->width, 1);
    EXPECT_EQ(measureText(style("hello")), Vec2(1, 1));
    EXPECT_EQ(log.errors(), 1);
    setFontDirectory("");
    rmdir(dir);
    // The missing font must not be remembered: after the directory is set again, the path is found
    // and the same word gets real ink.
    EXPECT_NE(fontPath(true), "");
    EXPECT_GT(rasterizeText(style("hello"))->width, 10);
}

// ---------------------------------------------------------------- window

// SDL's dummy video driver: a real window object without a display.
class WindowTest : public ::testing::Test {
protected:
    // Not null inside a test body, since SetUp skips the test when no window could be made.
    std::unique_ptr<Window> win;
    void SetUp() override {
        // Set before the window is created, as SDL reads the hint when it starts its video system.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // Half the logical 720x1280, so the window is 360x640 and one window pixel stands for two
        // logical ones.
        win = Window::create("test", 0.5f);
        if (!win) GTEST_SKIP() << "no dummy video driver";
    }
    // Takes the event by value and stamps the window's id on the kinds that carry one, as SDL
    // would for real input. SDL_PushEvent copies the event into the queue, so the caller may
    // change and push the same one again.
    void push(SDL_Event e) {
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) e.button.windowID = SDL_GetWindowID(win->sdl());
        if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION)
            e.tfinger.windowID = SDL_GetWindowID(win->sdl());
        if (e.type == SDL_KEYDOWN) e.key.windowID = SDL_GetWindowID(win->sdl());
        SDL_PushEvent(&e);
    }
    static SDL_Event mouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        // A real mouse. SDL marks mouse events it makes up from touches with SDL_TOUCH_MOUSEID,
        // which is a different value.
        e.button.which = 0;
        return e;
    }
};

TEST_F(WindowTest, MapsWindowPixelsToLogicalOnesWithLetterboxing) {
    float lx = 0, ly = 0;
    win->toLogical(180, 320, lx, ly);
    EXPECT_FLOAT_EQ(lx, 360);
    EXPECT_FLOAT_EQ(ly, 640);
    // At 720x640 the height decides the scale: 640 / 1280 = 0.5. The picture is then 360 wide with
    // a bar of 180 on each side, so window x 180 is logical 0 and 540 is logical 720.
    SDL_SetWindowSize(win->sdl(), 720, 640);  // wider: bars left and right
    win->toLogical(180, 0, lx, ly);
    EXPECT_FLOAT_EQ(lx, 0);
    EXPECT_FLOAT_EQ(ly, 0);
    win->toLogical(540, 640, lx, ly);
    EXPECT_FLOAT_EQ(lx, 720);
    EXPECT_FLOAT_EQ(ly, 1280);
}

TEST_F(WindowTest, PumpsPointerKeysAndTextIntoInput) {
    Input input;
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 180, 320));
    // Input arrives in steps: pump moves SDL's events into input, dispatch makes them take effect,
    // and endFrame closes the frame. The state is checked between the last two.
    ASSERT_TRUE(win->pump(input));
    input.dispatch(nullptr);
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), Vec2(360, 640));
    input.endFrame();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    push(key);
    // The same event with another key. Escape is expected to act as the back button, backspace to
    // be counted.
    key.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The bounded write fits SDL's fixed text buffer. The text is "h" and an accented letter of
    // two UTF-8 bytes, which must come through whole.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "h\xc3\xa9");
    push(text);
    push(mouseButton(SDL_MOUSEBUTTONUP, 90, 160));
    ASSERT_TRUE(win->pump(input));
    input.dispatch(nullptr);
    EXPECT_TRUE(input.backPressed());
    EXPECT_EQ(input.backspaces(), 1);
    EXPECT_EQ(input.typedText(), "h\xc3\xa9");
    EXPECT_FALSE(input.pointerHeld());
    input.endFrame();

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // A quit event is the case where pump returns false.
    EXPECT_FALSE(win->pump(input));
}

TEST_F(WindowTest, WithARendererMouseAndFingersArriveInLogicalPixels) {
    auto renderer = makeWindowRenderer(win->sdl());
    ASSERT_NE(renderer, nullptr);
    Input input;
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 90, 160));  // a quarter of the 360x640 window
    ASSERT_TRUE(win->pump(input));
    input.dispatch(nullptr);
    // 90 of 360 pixels is a quarter of the width, and a quarter of 720 is 180; likewise 160 of 640
    // gives 320. These are the positions expected without a renderer too, so the scaling must not
    // be applied twice once one is attached to the window.
    EXPECT_NEAR(input.pointerPosition().x, 180, 1);
    EXPECT_NEAR(input.pointerPosition().y, 320, 1);
    // The mouse is let go first, so the finger that follows starts a press of its own.
    push(mouseButton(SDL_MOUSEBUTTONUP, 90, 160));
    win->pump(input);
    input.dispatch(nullptr);
    input.endFrame();

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window: 0.75 * 720 = 540 and 0.25 * 1280 =
    // 320.
    f.tfinger.x = 0.75f;
    f.tfinger.y = 0.25f;
    push(f);
    SDL_Event other = f;  // a second finger is not a second pointer
    other.tfinger.fingerId = 8;
    // Would be logical x 72, far from the first finger's 540, so the position check below shows
    // which of the two is followed.
    other.tfinger.x = 0.1f;
    push(other);
    ASSERT_TRUE(win->pump(input));
    input.dispatch(nullptr);
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_NEAR(input.pointerPosition().x, 540, 1);
    EXPECT_NEAR(input.pointerPosition().y, 320, 1);
    input.endFrame();
    // Still finger 7, the one that began the press, so the pointer must come up even though finger
    // 8 was never lifted.
    f.type = SDL_FINGERUP;
    push(f);
    win->pump(input);
    input.dispatch(nullptr);
    EXPECT_FALSE(input.pointerHeld());

    // Draws an empty blue frame through the window's own renderer and reads it back, which shows
    // that capture works on this back end as well.
    renderer->beginFrame(kBlue);
    renderer->endFrame();
    auto shot = renderer->capture();
    EXPECT_TRUE(near(at(*shot, 360, 640), Color(0, 0, 255)));
}
