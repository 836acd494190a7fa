// Drawing only what changed: a tracked frame must have the very pixels of a
// whole redraw, a still screen draws nothing, and the loop knows how long it
// may sleep.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Painter.h"
#include "engine/Text.h"

using namespace engine;

namespace {

PicturePtr gradient(int w, int h) {
    auto p = std::make_shared<Picture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* d = p->at(x, y);
            d[0] = uint8_t(x * 255 / w);
            d[1] = uint8_t(y * 255 / h);
            d[2] = uint8_t((x + y) & 255);
            d[3] = uint8_t(128 + (x * y) % 128);
        }
    p->touch();
    return p;
}

// Compares the tracked frame the engine just drew with a whole redraw.
::testing::AssertionResult sameAsWholeRedraw(Engine& eng) {
    PicturePtr tracked = eng.renderer()->capture();
    auto whole = makeSoftwareRenderer();
    eng.drawTree(*whole);
    PicturePtr want = whole->capture();
    for (int y = 0; y < want->height; ++y)
        for (int x = 0; x < want->width; ++x)
            for (int c = 0; c < 4; ++c)
                if (tracked->at(x, y)[c] != want->at(x, y)[c])
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << "," << y << ") channel " << c << ": " << int(tracked->at(x, y)[c])
                           << " instead of " << int(want->at(x, y)[c]);
    return ::testing::AssertionSuccess();
}

constexpr long kScreenPixels = long(Renderer::kLogicalWidth) * Renderer::kLogicalHeight;

struct Scene {
    Image* background;
    Image* card;
    Image* ring;
    Text* label;
    Node* clipper;
    Image* clipped;
    Image* glass;
    PicturePtr art;
};

Scene build(Engine& eng) {
    Scene s;
    Node* root = eng.root();
    s.art = gradient(64, 48);
    s.background = root->make<Image>("Background", gradient(720, 1280), Vec2{720, 1280});
    s.background->position = {360, 640};
    s.card = root->make<Image>("Card", s.art, Vec2{150, 110});
    s.card->position = {200, 300};
    s.ring = root->make<Image>("Ring", s.art, Vec2{120, 120}, Color(255, 200, 60));
    s.ring->position = {520, 900};
    s.ring->fillMethod = FillMethod::Radial360;
    s.ring->fillAmount = 0.8f;
    s.label = root->make<Text>("Label", "Your turn", 40, Color(250, 250, 250));
    s.label->size = {400, 60};
    s.label->position = {360, 120};
    s.clipper = root->make<Node>("Clipper");
    s.clipper->size = {300, 200};
    s.clipper->position = {360, 620};
    s.clipper->clipChildren = true;
    s.clipped = s.clipper->make<Image>("Inside", s.art, Vec2{260, 260});
    s.clipped->rotation = 20;
    s.glass = root->make<Image>("Glass", nullptr, Vec2{500, 90}, Color(0, 0, 0, 110));
    s.glass->position = {360, 1100};
    return s;
}

}  // namespace

TEST(Damage, TrackedFramesMatchAWholeRedrawPixelForPixel) {
    Engine eng;
    eng.setDamageTracking(true);
    Scene s = build(eng);
    ASSERT_TRUE(eng.render());
    ASSERT_TRUE(sameAsWholeRedraw(eng));

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    Node* added = nullptr;
    const Step steps[] = {
        {"move by a fraction of a pixel", [&] { s.card->position += Vec2{7.35f, -3.6f}; }},
        {"scale and turn", [&] { s.card->scale = {1.3f, 0.8f}; s.card->rotation = 33; }},
        {"fade", [&] { s.card->alpha = 0.45f; }},
        {"ring fill shrinks", [&] { s.ring->fillAmount = 0.37f; }},
        {"tint", [&] { s.ring->color = Color(90, 255, 120); }},
        {"text changes", [&] { s.label->text = "3 4 5 6!"; }},
        {"hide", [&] { s.glass->setActive(false); }},
        {"show", [&] { s.glass->setActive(true); }},
        {"add", [&] { added = eng.root()->make<Image>("New", s.art, Vec2{90, 90}); added->position = {210, 320}; }},
        {"bring to back", [&] { added->setAsFirstSibling(); }},
        {"bring to front", [&] { added->setAsLastSibling(); }},
        {"destroy", [&] { added->destroy(); eng.step(0); }},
        {"pixels of a shared picture change", [&] { Painter(*s.art).fillRect({10, 10, 20, 20}, Color(255, 0, 0)); s.art->touch(); }},
        {"clipping parent moves", [&] { s.clipper->position += Vec2{-40.5f, 25}; }},
        {"child slides under the clip", [&] { s.clipped->position.x += 90; }},
        {"picture swapped", [&] { s.card->picture = gradient(30, 30); }},
        {"background faded", [&] { s.background->alpha = 0.8f; }},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        EXPECT_TRUE(eng.render());
        EXPECT_TRUE(sameAsWholeRedraw(eng));
    }
    // Still: nothing drawn at all.
    EXPECT_FALSE(eng.render());
    EXPECT_EQ(eng.lastRedrawnPixels(), 0);
    // The ring alone: its own pixels, not the screen.
    s.ring->fillAmount = 0.2f;
    EXPECT_TRUE(eng.render());
    EXPECT_GT(eng.lastRedrawnPixels(), 0);
    EXPECT_LT(eng.lastRedrawnPixels(), kScreenPixels / 40);
    EXPECT_TRUE(sameAsWholeRedraw(eng));
}

struct Spinner : Node {
    using Node::Node;
    void update() override { rotation += 1; }
};

TEST(IdleLoop, SleepsUntilTheNextDueTimerOrRoutineAndNotWhileSomethingMoves) {
    Engine eng;
    Node* n = eng.root()->make<Node>("Still");
    eng.step(1.f / 60);
    EXPECT_GT(eng.idleSeconds(), 100);  // nothing at all is due
    auto h = eng.scheduler.delay(2.5f, [] {});
    EXPECT_NEAR(eng.idleSeconds(), 2.5, 1e-3);
    eng.time.timeScale = 0.5f;  // game time runs slower: further away in real time
    EXPECT_NEAR(eng.idleSeconds(), 5.0, 1e-3);
    eng.time.timeScale = 1;
    eng.scheduler.delay(0.75f, [] {}, true);
    EXPECT_NEAR(eng.idleSeconds(), 0.75, 1e-3);
    tween::move(n, {100, 0}, 1);
    EXPECT_EQ(eng.idleSeconds(), 0);
    eng.runFor(1.2f);
    EXPECT_NEAR(eng.idleSeconds(), 2.5 - 1.2 - 1.f / 60, 0.05);
    // A node polling time in its update gets frames now and then.
    eng.root()->make<Spinner>("Spinner");
    eng.step(1.f / 60);
    EXPECT_LE(eng.idleSeconds(), 0.1 + 1e-9);
    h->cancel();
}

TEST(IdleLoop, NodesWithoutUpdateHooksLeaveTheFrameWalkButStillStart) {
    struct Plain : Node {
        using Node::Node;
        int starts = 0;
        void start() override { ++starts; }
    };
    struct Ticking : Node {
        using Node::Node;
        int updates = 0;
        void update() override { ++updates; }
    };
    Engine eng;
    auto* plain = eng.root()->make<Plain>("Plain");
    auto* ticking = plain->make<Ticking>("Ticking");
    eng.runFor(0.5f);
    EXPECT_EQ(plain->starts, 1);
    EXPECT_EQ(ticking->updates, 30);
    // Shown again after a while: still updated every frame, started once.
    plain->setActive(false);
    eng.runFor(0.5f);
    plain->setActive(true);
    eng.runFor(0.5f);
    EXPECT_EQ(plain->starts, 1);
    EXPECT_EQ(ticking->updates, 60);
}

TEST(LazyPictures, PaintedOnceWhenFirstDrawnOrRead) {
    int painted = 0;
    auto lazy = Picture::later(16, 8, "later", [&](Picture& p) {
        ++painted;
        Painter(p).clear(Color(255, 0, 0));
    });
    EXPECT_FALSE(lazy->painted());
    EXPECT_TRUE(lazy->pixels.empty());  // no memory until it shows
    Engine eng;
    auto* img = eng.root()->make<Image>("Img", lazy, Vec2{16, 8});
    img->position = {100, 100};
    img->setActive(false);
    eng.render();
    EXPECT_EQ(painted, 0);  // hidden: still not painted
    img->setActive(true);
    eng.render();
    EXPECT_EQ(painted, 1);
    PicturePtr frame = eng.renderer()->capture();
    EXPECT_EQ(frame->at(100, 100)[0], 255);

    // Drawn, it is held once: by the renderer. Frames that draw it again,
    // moved, use that copy.
    EXPECT_TRUE(lazy->released());
    EXPECT_TRUE(lazy->pixels.empty());
    const uint32_t version = lazy->version;
    for (int i = 0; i < 3; ++i) {
        img->position.x += 10;
        eng.render();
    }
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(eng.renderer()->capture()->at(130, 100)[0], 255);
    // Read again, it is painted again, the same picture (no new version).
    EXPECT_EQ(lazy->at(3, 3)[0], 255);
    EXPECT_EQ(painted, 2);
    EXPECT_EQ(lazy->version, version);

    // Changed after it was painted, it is no longer what its painting makes:
    // it keeps its pixels.
    Painter(*lazy).clear(Color(0, 255, 0));
    lazy->touch();
    img->position.x += 10;
    eng.render();
    EXPECT_FALSE(lazy->released());
    EXPECT_EQ(lazy->at(3, 3)[1], 255);
    EXPECT_EQ(eng.renderer()->capture()->at(140, 100)[1], 255);
    EXPECT_EQ(painted, 2);

    // Read before it is ever drawn: painted then.
    int read = 0;
    auto other = Picture::later(4, 4, "read", [&](Picture& p) { ++read; Painter(p).clear(Color(0, 0, 255)); });
    EXPECT_EQ(other->at(1, 1)[2], 255);
    EXPECT_EQ(read, 1);
}
