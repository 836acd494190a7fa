// Frame cost of the headless renderers, and of painting a picture in code.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/Painter.h"
#include "engine/Renderer.h"

using namespace engine;

namespace {

// The pictures a frame is drawn from, painted once and then only read, so that frames measure
// drawing and not painting.
struct Scene {
    PicturePtr background;
    std::vector<PicturePtr> sprites;
    std::vector<PicturePtr> labels;
};

const Scene& scene() {
    // Built on the first call and shared by both renderer benchmarks. That call comes from the
    // untimed first frame in runFrames, which keeps the painting out of the measured loop.
    static Scene s = [] {
        Scene sc;
        sc.background = std::make_shared<Picture>(Renderer::kLogicalWidth, Renderer::kLogicalHeight, "background");
        Painter(*sc.background)
            .fillRect({0, 0, 720, 1280}, Paint::linear({0, 0}, Color(30, 40, 90), {0, 1280}, Color(10, 10, 30)));
        const Color colours[] = {Color(220, 40, 40), Color(40, 180, 60), Color(240, 200, 30), Color(40, 90, 220)};
        for (int i = 0; i < 8; ++i) {
            auto p = std::make_shared<Picture>(64, 64, "sprite");
            Painter pt(*p);
            // Eight sprites share four colours, so 0 and 4 are both red; the star's angle, 9
            // degrees more each time, still makes each one different.
            pt.fillCircle({32, 32}, 28, Paint::radial({26, 24}, 30, Color(255, 255, 255), colours[i % 4]));
            pt.fillStar({32, 32}, 14, 6, 5, float(i * 9), Color(255, 255, 255, 200));
            sc.sprites.push_back(p);
        }
        for (int i = 0; i < 30; ++i) {
            TextStyle t;
            // The colour tag puts two colours in one label, and every third label has an outline,
            // 10 of the 30, so both kinds of text are in the frame.
            t.text = "Player " + std::to_string(i + 1) + ": <color=yellow>" + std::to_string(i * 125) + "</color>";
            t.size = 28;
            t.outline = i % 3 == 0 ? 2 : 0;
            sc.labels.push_back(rasterizeText(t));
        }
        return sc;
    }();
    return s;
}

void drawFrame(Renderer& r, int frame) {
    const Scene& sc = scene();
    r.beginFrame(Color(0, 0, 0));
    r.drawPicture(*sc.background, Affine{}, {0, 0, 720, 1280}, Color(255, 255, 255), 1);
    for (int i = 0; i < 100; ++i) {
        // Ten columns by ten rows: sprite 0 is at 40, 80 and sprite 99 at 688, 1160.
        Vec2 pos{40.f + (i % 10) * 72, 80.f + (i / 10) * 120};
        // Each sprite has its own angle and turns 3 degrees a frame, so the picture repeats after
        // 120 frames. The rectangle starting at -32, -32 puts the sprite's centre on its position,
        // so it turns about its middle.
        float rot = float((i * 37 + frame * 3) % 360);
        r.drawPicture(*sc.sprites[size_t(i) % sc.sprites.size()], Affine::trs(pos, rot, {1, 1}), {-32, -32, 64, 64},
                      Color(255, 255, 255), 1);
    }
    for (int i = 0; i < 30; ++i) {
        const Picture& l = *sc.labels[size_t(i)];
        // Two columns by fifteen rows, drawn over the sprites: the last label is at 380, 1178.
        // Each is drawn at its own size, unscaled.
        Vec2 pos{float(20 + (i % 2) * 360), float(30 + (i / 2) * 82)};
        r.drawPicture(l, Affine::trs(pos, 0, {1, 1}), {0, 0, float(l.width), float(l.height)}, Color(255, 255, 255), 1);
    }
    r.endFrame();
}

void runFrames(benchmark::State& state, Renderer& r) {
    int frame = 0;
    drawFrame(r, frame++);  // textures made once, as in the game
    for (auto _ : state) {
        drawFrame(r, frame++);
        // Makes the compiler treat memory as read here, so the frame's writes can't be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
}

// 720x1280: a full-screen background, 100 rotated 64x64 sprites, 30 labels.
void BM_SoftwareFrame(benchmark::State& state) {
    auto r = makeSoftwareRenderer();
    runFrames(state, *r);
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

// The same frame through SDL's own software renderer (the window's code path).
void BM_SdlSurfaceFrame(benchmark::State& state) {
    auto r = makeSdlSurfaceRenderer();
    runFrames(state, *r);
}
BENCHMARK(BM_SdlSurfaceFrame)->Unit(benchmark::kMillisecond);

// A 512x512 picture with a dozen shapes, as the game's dice, boards and badges are made.
void BM_PaintPicture(benchmark::State& state) {
    for (auto _ : state) {
        // Made afresh each time, so allocating the picture is part of the cost and no pass paints
        // over the last one's shapes.
        Picture pic(512, 512);
        Painter p(pic);
        p.fillRoundRect({16, 16, 480, 480}, 48, Paint::linear({0, 0}, Color(250, 250, 250), {0, 512}, Color(200, 200, 210)));
        p.strokeRoundRect({16, 16, 480, 480}, 48, 6, Color(60, 60, 60));
        p.fillCircle({256, 256}, 120, Paint::radial({220, 220}, 140, Color(255, 120, 120), Color(180, 0, 0)));
        p.strokeCircle({256, 256}, 150, 10, Color(40, 40, 40));
        p.fillArc({256, 256}, 200, 170, 30, 300, Color(30, 160, 60));
        p.fillStar({256, 256}, 80, 35, 5, 0, Color(255, 220, 0));
        p.fillEllipse({256, 430}, {150, 30}, Color(0, 0, 0, 80));
        p.fillPolygon({{60, 60}, {200, 80}, {120, 200}, {90, 120}}, Color(0, 120, 255));
        p.strokePolyline({{60, 300}, {140, 260}, {220, 320}, {300, 250}, {380, 330}}, 8, Color(255, 255, 255), false, true);
        p.line({40, 470}, {470, 40}, 4, Color(0, 0, 0, 120));
        p.fillRect({300, 60, 150, 100}, Color(120, 0, 200, 160));
        p.dropShadow(8, {4, 6}, Color(0, 0, 0, 120));
        // Nothing else reads the pixels, so this keeps the painting from being optimised away.
        benchmark::DoNotOptimize(pic.pixels.data());
    }
}
BENCHMARK(BM_PaintPicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
