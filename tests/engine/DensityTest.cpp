// Frames drawn at a density: the logical 720x1280 frame at s device pixels
// per logical pixel. The game still places everything in logical units; the
// frame is that logical frame scaled up, and its labels are rasterised at
// the density instead of being scaled up.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Painter.h"
#include "engine/Renderer.h"
#include "engine/Text.h"
#include "engine/Window.h"

using namespace engine;

namespace {

constexpr int kW = Renderer::kLogicalWidth, kH = Renderer::kLogicalHeight;

PicturePtr checkered(int w, int h) {
    auto p = std::make_shared<Picture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = p->at(x, y);
            const bool on = ((x / 4) + (y / 4)) % 2 == 0;
            d[0] = on ? 250 : 30, d[1] = uint8_t(x * 255 / w), d[2] = uint8_t(y * 255 / h);
            d[3] = uint8_t(120 + (x + y) % 136);
        }
    p->touch();
    return p;
}

Affine scaled(float s, const Affine& m) { return Affine{s, 0, 0, s, 0, 0} * m; }

// A few draws of every kind inside the frame's top-left 280x500 logical
// pixels, each placed by `place` (the world transform a node would have).
void drawScene(Renderer& r, const Picture& art, const std::function<Affine(const Affine&)>& place,
               const std::function<Rect(Rect)>& clipRect) {
    r.fillRect(place(Affine{}), {10, 20, 30, 40}, Color(255, 0, 0), 1);
    r.drawPicture(art, place(Affine::trs({150, 120}, 27, {1.3f, 0.9f})), {-40, -30, 80, 60}, Color(255, 255, 255), 0.9f);
    r.pushClip(clipRect({20, 200, 180, 90}));
    r.drawPicture(art, place(Affine::trs({110, 240}, -12, {1, 1})), {-90, -70, 180, 140}, Color(200, 255, 160), 1);
    r.popClip();
    FillSpec ring{FillMethod::Radial360, 0.62f, 2, true};
    r.drawPicture(art, place(Affine::trs({200.5f, 400.25f}, 0, {1, 1})), {-50, -50, 100, 100}, Color(255, 220, 90), 1, ring);
}

// Ink share: of the pixels a label covers at all, those only partly
// covered (its soft edge). A sharp label has fewer.
double softEdgeShare(const Picture& frame) {
    long ink = 0, soft = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int v = frame.at(x, y)[0];  // white over the clear colour's red of 20
            if (v > 40) ++ink;
            if (v > 40 && v < 235) ++soft;
        }
    return ink ? double(soft) / double(ink) : 1.0;
}

}  // namespace

// At density s the frame has round(720 s) x round(1280 s) pixels and holds
// what the logical frame's draws would give placed s times as large: the
// transforms, the clips and the fills all scale.
TEST(Density, AFrameIsTheLogicalFrameScaledUp) {
    const PicturePtr art = checkered(64, 48);
    for (float s : {2.f, 1.5f, 2.5f}) {
        SCOPED_TRACE("density " + std::to_string(s));
        auto dense = makeSoftwareRenderer();
        ASSERT_TRUE(dense->setDensity(s));
        EXPECT_EQ(dense->frameWidth(), int(std::lround(kW * s)));
        EXPECT_EQ(dense->frameHeight(), int(std::lround(kH * s)));
        dense->beginFrame(Color(0, 0, 0));
        drawScene(*dense, *art, [](const Affine& m) { return m; }, [](Rect r) { return r; });
        dense->endFrame();
        PicturePtr got = dense->capture();
        ASSERT_EQ(got->width, dense->frameWidth());
        ASSERT_EQ(got->height, dense->frameHeight());

        // The same draws at density 1, placed and clipped s times as large.
        auto logical = makeSoftwareRenderer();
        logical->beginFrame(Color(0, 0, 0));
        drawScene(*logical, *art, [s](const Affine& m) { return scaled(s, m); },
                  [s](Rect r) { return Rect{r.x * s, r.y * s, r.w * s, r.h * s}; });
        PicturePtr want = logical->capture();
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 4; ++c) differ += std::abs(got->at(x, y)[c] - want->at(x, y)[c]) > 2;
        EXPECT_EQ(differ, 0);

        // The filled rect (10, 20) 30 x 40 covers exactly its device pixels.
        auto red = [&](int x, int y) { return got->at(x, y)[0] == 255 && got->at(x, y)[1] == 0; };
        const int x0 = int(std::lround(10 * s)), y0 = int(std::lround(20 * s));
        const int x1 = int(std::lround(40 * s)), y1 = int(std::lround(60 * s));
        EXPECT_TRUE(red(x0, y0) && red(x1 - 1, y1 - 1));
        EXPECT_FALSE(red(x0 - 1, y0) || red(x0, y0 - 1) || red(x1, y1 - 1) || red(x1 - 1, y1));
    }
}

// A screen's density is drawn at 1 when it is hardly more, else taken up to
// the next half (where the art lands on whole pixels), within the range.
TEST(Density, AScreenIsDrawnAtAWholeOrHalfDensityAtLeastItsOwn) {
    const struct { float need, most, drawn; } cases[] = {
        {0.5f, 4, 1},  {1, 4, 1},      {1.05f, 4, 1},  {1.07f, 4, 1.5f}, {1.5f, 4, 1.5f}, {1.5001f, 4, 1.5f},
        {1.625f, 4, 2}, {2, 4, 2},     {2.2f, 2, 2},   {3.4f, 4, 3.5f},  {9, 4, 4},       {NAN, 4, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Renderer::densityFor(c.need, c.most), c.drawn) << c.need;
}

TEST(Density, OnlyItsRangeIsTakenAndTheOldFrameSizeStaysOtherwise) {
    auto r = makeSoftwareRenderer();
    EXPECT_EQ(r->density(), 1);
    for (float bad : {0.5f, 0.f, -2.f, 9.f, NAN, INFINITY}) EXPECT_FALSE(r->setDensity(bad)) << bad;
    EXPECT_EQ(r->frameWidth(), kW);
    ASSERT_TRUE(r->setDensity(2));
    ASSERT_TRUE(r->setDensity(1));  // and back: the logical frame again
    r->beginFrame(Color(10, 20, 30));
    r->fillRect(Affine{}, {0, 0, 1, 1}, Color(255, 255, 255), 1);
    PicturePtr f = r->capture();
    EXPECT_EQ(f->width, kW);
    EXPECT_EQ(f->height, kH);
    EXPECT_EQ(f->at(1, 0)[0], 10);
    EXPECT_EQ(f->at(0, 0)[0], 255);
}

// A label on a frame of density 2 is rasterised at twice its font size:
// its glyphs are those of a label twice as large, not the small ones
// scaled up, and it keeps its place and its lines.
TEST(Density, LabelsAreRasterisedAtTheDensity) {
    TextStyle style;
    style.text = "Your turn: 6";
    style.size = 32;
    TextStyle twice = style;
    twice.size = 64;
    PicturePtr dense = rasterizeText(style, 2), big = rasterizeText(twice);
    ASSERT_EQ(dense->width, big->width);
    ASSERT_EQ(dense->height, big->height);
    EXPECT_EQ(dense->pixels, big->pixels);

    // Drawn in a scene: sharper than the logical label scaled up.
    auto frameOf = [](bool asText) {
        Engine eng;
        EXPECT_TRUE(eng.setDensity(2));
        eng.setDamageTracking(true);
        auto* label = eng.root()->make<Text>("Label", "Your turn: 6", 32, Color(255, 255, 255));
        label->size = {400, 60};
        label->position = {360, 200};
        if (!asText) {
            // The logical label's own picture, where the label puts it.
            auto* img = eng.root()->make<Image>("Scaled", label->picture(), Vec2{});
            const Rect r = label->textRect();
            img->size = {r.w, r.h};
            img->position = label->position + Vec2{r.x + r.w / 2, r.y + r.h / 2};
            label->setActive(false);
        }
        eng.render();
        return eng.renderer()->capture();
    };
    PicturePtr sharp = frameOf(true), blurred = frameOf(false);
    const double s = softEdgeShare(*sharp), b = softEdgeShare(*blurred);
    EXPECT_LT(s, b * 0.75) << "soft edge share " << s << " against " << b << " scaled up";

    // A wrapped label breaks its lines where it does at its own size.
    TextStyle wrapped = style;
    wrapped.text = "Roll a six to bring a pawn out of the yard, then race it home";
    wrapped.wrapWidth = 300;
    const Vec2 logical = measureText(wrapped);
    PicturePtr lines = rasterizeText(wrapped, 2);
    EXPECT_NEAR(lines->height, 2 * logical.y, 4);
    EXPECT_NEAR(lines->width, 2 * logical.x, 12);
}

// A window twice the logical frame's size (SDL's dummy video driver: a
// real window without a display) gets frames of its own pixels, and a tap
// at a window pixel reaches the button drawn there; so does one of a size
// that puts logical pixels' edges between the window's.
TEST(Density, AWindowLargerThanTheFrameDrawsAtItsPixelsAndTapsLandWhereButtonsAre) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    for (float scale : {2.f, 1.625f}) {
        SCOPED_TRACE("window scale " + std::to_string(scale));
        EngineOptions o;
        o.window = true;
        o.windowScale = scale;
        Engine eng(o);
        if (!eng.window()) GTEST_SKIP() << "no dummy video driver";
        // One turn of the window's loop, without waiting for events.
        auto turn = [&eng] { return eng.window()->pump(eng.input, 0) && eng.loopTurn(0); };
        int clicked[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            Button* b = Button::create(eng.root(), "B" + std::to_string(i), "TAP", {120, 60},
                                       i ? Color(200, 40, 90) : Color(40, 200, 90));
            b->position = {200, 300 + 70.f * i};  // 10 logical pixels apart
            b->addListener([&clicked, i] { ++clicked[i]; });
        }
        ASSERT_TRUE(turn());
        // 1.625 is drawn at 2 and shrunk into the window.
        EXPECT_FLOAT_EQ(eng.renderer()->density(), 2.f);
        SDL_Surface* shown = SDL_GetWindowSurface(eng.window()->sdl());
        ASSERT_NE(shown, nullptr);
        if (scale == 2.f) {
            EXPECT_EQ(shown->w, eng.renderer()->frameWidth()) << "a frame of the window's own pixels";
        }
        // Near the lower edge of the first button, in window pixels.
        const int x = int(std::lround(200 * scale)), y = int(std::lround(327 * scale));
        const uint32_t px = static_cast<const uint32_t*>(shown->pixels)[size_t(y) * shown->pitch / 4 + x];
        Uint8 r = 0, g = 0, bl = 0;
        SDL_GetRGB(px, shown->format, &r, &g, &bl);
        EXPECT_GT(g, r) << "the first button's green is shown there";
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(eng.window()->sdl());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            ASSERT_TRUE(turn());
        }
        for (int i = 0; i < 10; ++i) turn();
        EXPECT_EQ(clicked[0], 1);
        EXPECT_EQ(clicked[1], 0);
    }
}

// Art that can paint itself at a density is drawn from that copy (a sharp
// board instead of the logical one scaled up), made once and kept while
// the picture is on screen; at density 1 the picture itself is drawn.
TEST(Density, ArtPaintedAtTheDensityIsDrawnInsteadOfScaledUp) {
    int painted = 0;
    auto art = std::make_shared<Picture>(10, 10, "art");
    Painter(*art).clear(Color(200, 0, 0));
    art->paintDense = [&painted](float s) {
        const int n = int(std::lround(10 * s));
        return Picture::later(n, n, "art", [&painted](Picture& p) {
            ++painted;
            Painter(p).clear(Color(0, 0, 200));
            Painter(p).fillRect({0, 0, 1, 1}, Color(0, 200, 0));  // one device pixel of its own
        });
    };
    for (float s : {1.f, 2.f}) {
        SCOPED_TRACE("density " + std::to_string(s));
        auto r = makeSoftwareRenderer();
        ASSERT_TRUE(r->setDensity(s));
        for (int frame = 0; frame < 3; ++frame) {
            r->beginFrame(Color(0, 0, 0));
            r->drawPicture(*art, Affine{}, {100, 100, 10, 10}, Color(255, 255, 255), 1);
            r->endFrame();
            // A still screen keeps what it shows through the sweeps.
            for (int sweep = 0; sweep < 3; ++sweep) {
                r->keepAlive(*art);
                r->collectGarbage();
            }
        }
        PicturePtr f = r->capture();
        const int x = int(100 * s), y = int(100 * s);
        if (s == 1) {
            EXPECT_EQ(f->at(x, y)[0], 200);
            EXPECT_EQ(painted, 0);
        } else {
            EXPECT_EQ(f->at(x, y)[1], 200);  // the dense copy's own corner pixel
            EXPECT_EQ(f->at(x + 1, y)[2], 200);
            EXPECT_EQ(f->at(x + 19, y + 19)[2], 200);
            EXPECT_EQ(f->at(x + 20, y + 20)[2], 0);
            EXPECT_EQ(painted, 1);
        }
    }
    // Through the engine's tracked frames the same; the logical picture is
    // then never painted at all.
    Engine eng;
    ASSERT_TRUE(eng.setDensity(2));
    eng.setDamageTracking(true);
    auto lazy = Picture::later(10, 10, "lazy", [](Picture& p) { Painter(p).clear(Color(200, 0, 0)); });
    lazy->paintDense = art->paintDense;
    eng.root()->make<Image>("Art", lazy, Vec2{10, 10})->position = {105, 105};
    ASSERT_TRUE(eng.render());
    EXPECT_FALSE(lazy->painted());
    PicturePtr f = eng.renderer()->capture();
    EXPECT_EQ(f->at(200, 200)[1], 200);
    EXPECT_EQ(f->at(210, 210)[2], 200);
}
