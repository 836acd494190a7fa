// Drawing only what changed: a tracked frame must have the very pixels of a
// whole redraw, a still screen draws nothing, and the loop knows how long it
// may sleep.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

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
    whole->setDensity(eng.renderer()->density());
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
// The logical frame, a phone's frame drawn at twice its pixels, and one whose
// logical pixels' edges fall between device pixels.
constexpr float kDensities[] = {1, 2, 1.625f};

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
    PicturePtr background = gradient(720, 1280);
    // Painted again at a density: the tracked frames draw that copy too.
    background->paintDense = [](float d) { return gradient(int(std::lround(720 * d)), int(std::lround(1280 * d))); };
    s.background = root->make<Image>("Background", background, Vec2{720, 1280});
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

static void trackedFramesMatchAWholeRedraw(float density) {
    Engine eng;
    ASSERT_TRUE(eng.setDensity(density));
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

TEST(Damage, TrackedFramesMatchAWholeRedrawPixelForPixel) {
    for (float density : kDensities) {
        SCOPED_TRACE("density " + std::to_string(density));
        trackedFramesMatchAWholeRedraw(density);
    }
}

// A layer of places that is never drawn (the board's squares): what moves
// or changes inside it costs no frame, and the screen stays as a whole
// redraw draws it.
TEST(Damage, ALayerThatDrawsNothingIsPassedBy) {
    Engine eng;
    eng.setDamageTracking(true);
    Scene s = build(eng);
    Node* places = eng.root()->make<Node>("Places");
    places->drawsNothing = true;
    Image* spot = places->make<Image>("Spot", s.art, Vec2{80, 80});
    spot->position = {300, 500};
    ASSERT_TRUE(eng.render());
    ASSERT_TRUE(sameAsWholeRedraw(eng));
    spot->position += Vec2{40, 12};
    spot->color = Color(255, 0, 0);
    places->make<Image>("Another", s.art, Vec2{50, 50});
    EXPECT_FALSE(eng.render());
    EXPECT_EQ(eng.lastRedrawnPixels(), 0);
    EXPECT_TRUE(sameAsWholeRedraw(eng));
}

// A ring draining frame after frame over layers of pictures: once it has
// changed alone twice, what lies under it is kept and put back instead of
// drawn again. Whatever changes under it, over it or next to it, every
// frame keeps the very pixels of a whole redraw.
static void pictureChangingInPlaceKeepsWhatLiesUnderIt(float density) {
    Engine eng;
    ASSERT_TRUE(eng.setDensity(density));
    eng.setDamageTracking(true);
    Scene s = build(eng);
    // A plate under the ring, a badge over it.
    Image* plate = eng.root()->make<Image>("Plate", gradient(40, 40), Vec2{170, 150});
    plate->position = {515, 905};
    plate->setSiblingIndex(s.ring->siblingIndex());
    Image* badge = eng.root()->make<Image>("Badge", s.art, Vec2{40, 30}, Color(255, 255, 255, 200));
    badge->position = {560, 940};
    ASSERT_TRUE(eng.render());

    float fill = 0.8f;
    auto drain = [&] { fill -= 0.01f; s.ring->fillAmount = fill; };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"drains", drain},
        {"drains again", drain},
        {"drains with its backdrop kept", drain},
        {"drains once more", drain},
        {"new tint", [&] { drain(); s.ring->color = Color(240, 70, 60); }},
        {"the plate under it changes", [&] { drain(); plate->color = Color(120, 200, 255); }},
        {"drains after that", drain},
        {"drains, kept again", drain},
        {"drains, from the kept pixels", drain},
        {"the badge over it moves", [&] { drain(); badge->position.x -= 3.5f; }},
        {"drains under the badge", drain},
        {"drains again under the badge", drain},
        {"something far away moves", [&] { drain(); s.card->position.x += 2; }},
        {"the picture under it repainted", [&] { drain(); Painter(*plate->picture).fillRect({0, 0, 20, 20}, Color(255, 0, 0)); plate->picture->touch(); }},
        {"drains, once more kept", drain},
        {"drains, kept anew", drain},
        {"a picture comes between", [&] { drain(); eng.root()->make<Image>("Between", s.art, Vec2{50, 50})->setSiblingIndex(s.ring->siblingIndex()); }},
        {"drains over it", drain},
        {"drains over it again", drain},
        {"the ring itself moves", [&] { drain(); s.ring->position.y += 1.25f; }},
        {"drains where it is now", drain},
        {"drains where it is now again", drain},
        {"the ring goes", [&] { s.ring->setActive(false); }},
    };
    long still = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        EXPECT_TRUE(eng.render());
        EXPECT_TRUE(sameAsWholeRedraw(eng));
        if (std::string(st.what) == "drains, from the kept pixels") still = eng.lastRedrawnPixels();
    }
    // A kept backdrop costs no extra pixels: a frame of the ring alone redraws
    // only the sliver it lost.
    EXPECT_GT(still, 0);
    EXPECT_LT(still, 120L * 120 / 4);
}

TEST(Damage, APictureChangingInPlaceKeepsWhatLiesUnderItExact) {
    for (float density : kDensities) {
        SCOPED_TRACE("density " + std::to_string(density));
        pictureChangingInPlaceKeepsWhatLiesUnderIt(density);
    }
}

// A ring that changes colour redraws only the part its arc covers (from
// every starting side, both ways round), and that part exactly.
TEST(Damage, ARingChangingColourRedrawsOnlyItsArc) {
    Engine eng;
    eng.setDamageTracking(true);
    Scene s = build(eng);
    ASSERT_TRUE(eng.render());
    // Draining alone, it gets what lies under it kept (its whole box once).
    for (float f : {0.7f, 0.69f, 0.68f}) {
        s.ring->fillAmount = f;
        ASSERT_TRUE(eng.render());
    }
    const long box = 124L * 124;  // the ring's 120 x 120 with its edge pixels
    struct Case {
        float amount;
        long most;  // pixels the colour change may redraw
    };
    const Case cases[] = {{0.1f, box / 3}, {0.2f, box / 3}, {0.4f, box * 2 / 3}, {0.6f, box * 7 / 8}, {0.95f, box + box / 8}};
    int flip = 0;
    for (int origin = 0; origin < 4; ++origin)
        for (bool clockwise : {true, false})
            for (const Case& c : cases) {
                SCOPED_TRACE("origin " + std::to_string(origin) + (clockwise ? " clockwise " : " anticlockwise ") +
                             std::to_string(c.amount));
                s.ring->fillOrigin = origin;
                s.ring->fillClockwise = clockwise;
                s.ring->fillAmount = c.amount;
                ASSERT_TRUE(eng.render());
                // A new colour as the ring drains on, then a new colour alone.
                s.ring->color = ++flip % 2 ? Color(240, 70, 60) : Color(90, 255, 120);
                s.ring->fillAmount = c.amount - 0.004f;
                ASSERT_TRUE(eng.render());
                EXPECT_TRUE(sameAsWholeRedraw(eng));
                EXPECT_LE(eng.lastRedrawnPixels(), c.most);
                s.ring->color = ++flip % 2 ? Color(240, 70, 60) : Color(90, 255, 120);
                ASSERT_TRUE(eng.render());
                EXPECT_TRUE(sameAsWholeRedraw(eng));
                EXPECT_LE(eng.lastRedrawnPixels(), c.most);
            }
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
    // Gone again, or only a node that needs no calls: the loop sleeps on.
    eng.root()->find("Spinner")->destroy();
    eng.root()->make<Node>("Plain");
    eng.step(1.f / 60);
    eng.step(1.f / 60);
    EXPECT_GT(eng.idleSeconds(), 1.0);
    h->cancel();
}

// A stepped tween holds its value between the idle beats, changes on each
// of them, ends exactly on time, and tells the loop when it next changes.
TEST(IdleLoop, SteppedTweensChangeOnlyOnTheIdleBeatsAndEndOnTime) {
    Engine eng;
    Node* owner = eng.root()->make<Node>("Owner");
    std::vector<std::pair<double, float>> seen;  // (game time, value) on every change
    float value = -1;
    auto t = tween::value(owner, 0, 1, 1.0f, [&](float v) { value = v; }, Ease::Linear);
    t->setStepped();
    // Waiting for it: never "every frame", only up to the next beat.
    EXPECT_GT(eng.idleSeconds(), 0);
    EXPECT_LE(eng.idleSeconds(), 1.0 / kIdleBeatsPerSecond + 1e-9);
    float last = value;
    for (int i = 0; i < 75 && t->isActive(); ++i) {
        eng.step(1.f / 60);
        if (value != last) seen.emplace_back(eng.time.time, value);
        last = value;
        if (t->isActive()) {
            // The loop may sleep until the next beat, no further.
            EXPECT_NEAR(eng.idleSeconds(), std::min(toNextIdleBeat(eng.time.time), t->secondsLeft()), 1e-6)
                << "frame " << i;
        }
    }
    EXPECT_FALSE(t->isActive());
    EXPECT_FLOAT_EQ(value, 1.f);  // ends on its final value
    ASSERT_GE(seen.size(), 15u);
    EXPECT_LE(seen.size(), 22u);  // about 20 beats a second, not 60 frames
    for (size_t i = 1; i + 1 < seen.size(); ++i)
        EXPECT_NE(idleBeat(seen[i].first), idleBeat(seen[i - 1].first)) << "two changes within one beat";
    EXPECT_NEAR(seen.back().first, 1.0, 1.0 / 60 + 1e-6);
    // Game time stopped: it waits for time to run again.
    auto paused = tween::value(owner, 0, 1, 1.0f, [](float) {});
    paused->setStepped();
    eng.step(1.f / 60);
    eng.time.timeScale = 0;
    EXPECT_GT(eng.idleSeconds(), 100);
    eng.time.timeScale = 1;
    // Any tween that is not stepped wants every frame.
    tween::move(owner, {5, 5}, 0.5f);
    EXPECT_EQ(eng.idleSeconds(), 0);
}

// A node asking for a frame some game time from now: the loop wakes then
// (sooner in real time when the game runs fast), whatever asks latest or
// nonsense does not push the earliest back.
TEST(IdleLoop, AFrameAskedForBringsTheWakeUpForward) {
    struct Asker : Node {
        using Node::Node;
        std::vector<double> asks;
        void update() override {
            for (double a : asks) Engine::get().requestFrameIn(a);
        }
        bool pollsTime() const override { return false; }
    };
    Engine eng;
    auto* asker = eng.root()->make<Asker>("Asker");
    auto h = eng.scheduler.delay(3.f, [] {});
    eng.step(1.f / 60);
    EXPECT_NEAR(eng.idleSeconds(), 3 - 1.0 / 60, 1e-3);
    struct Case {
        std::vector<double> asks;
        float timeScale;
        double wake;  // real seconds; < 0: the timer's
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{0.4}, 1, 0.4},
        {{0.9, 0.25, 0.6}, 1, 0.25},
        {{0.4}, 2, 0.2},
        {{-1, nan}, 1, -1},
        {{10}, 1, -1},
        {{0.4}, 0, -1},
        {{}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale) + ", " + std::to_string(c.asks.size()) + " asks");
        asker->asks = c.asks;
        eng.time.timeScale = c.timeScale;
        eng.step(0);
        const double timer = c.timeScale > 0 ? (3 - eng.time.time) / c.timeScale : 1e300;
        if (c.wake >= 0) EXPECT_NEAR(eng.idleSeconds(), c.wake, 1e-6);
        else if (c.timeScale > 0) EXPECT_NEAR(eng.idleSeconds(), timer, 1e-3);
        else EXPECT_GT(eng.idleSeconds(), 100);
    }
    // Asked once: the next frame without an ask forgets it.
    eng.time.timeScale = 1;
    asker->asks = {0.1};
    eng.step(0);
    asker->asks.clear();
    eng.step(0);
    EXPECT_GT(eng.idleSeconds(), 1);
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

// Held pictures (a dice roll's frames) are painted ahead of need, one at a
// time, only once the frame is drawn: no frame on screen waits for them.
TEST(LazyPictures, HeldPicturesArePaintedAfterTheFrameOneAtATime) {
    int painted = 0;
    auto paint = [&](Picture& p) {
        ++painted;
        Painter(p).clear(Color(0, 200, 0));
    };
    std::vector<PicturePtr> held = {Picture::later(32, 32, "roll1", paint), Picture::later(32, 32, "roll2", paint)};
    Engine eng;
    eng.setDamageTracking(true);
    eng.root()->make<Image>("Board", gradient(64, 64), Vec2{64, 64})->position = {200, 200};
    eng.holdPictures(&held, held);
    eng.render();
    EXPECT_EQ(painted, 0) << "the frame itself paints nothing it does not show";
    eng.prepareAhead();
    EXPECT_EQ(painted, 1);
    eng.render();
    eng.prepareAhead();
    EXPECT_EQ(painted, 2);
    eng.prepareAhead();
    EXPECT_EQ(painted, 2) << "each is painted once";
    eng.releasePictures(&held);
}
