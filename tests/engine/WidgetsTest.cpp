/*
 * Drives an Engine with made-up pointer, wheel and key input and checks the widgets' state,
 * callbacks and pixels. Most tests follow one pattern: build nodes under the root, feed eng.input,
 * step a frame so that the engine acts on it, then compare. Layout, text and shape checks often
 * call the widget directly and need no frame. Google Test builds a new fixture for each test, so
 * the node tree starts afresh, but Button::clickSound is static and has to be reset by the test
 * that sets it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Layout.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiShapes.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.f;

struct Widgets : ::testing::Test {
    Engine eng;
    Node* root() { return eng.root(); }

    // The step between press and release gives the widgets one frame in which the pointer is held;
    // the second step lets them act on the release before the caller checks.
    void tap(Vec2 p) {
        eng.input.pointerDown(p);
        eng.step(kFrame);
        eng.input.pointerUp(p);
        eng.step(kFrame);
    }
    // Press, move in even steps (one per frame), release.
    void drag(Vec2 from, Vec2 to, int steps = 8) {
        // The last move lands exactly on the end point, so the release adds no movement. From x
        // 260 to 460 in 4 steps the pointer visits 310, 360, 410 and 460.
        eng.input.pointerDown(from);
        eng.step(kFrame);
        for (int i = 1; i <= steps; ++i) {
            eng.input.pointerMove(lerp(from, to, float(i) / steps));
            eng.step(kFrame);
        }
        eng.input.pointerUp(to);
        eng.step(kFrame);
    }
    Button* button(const std::string& name, Vec2 at, Vec2 sz, int* clicks) {
        auto* b = Button::create(root(), name, name, sz, Color(40, 120, 220));
        b->position = at;
        // The listener keeps the raw pointer, so the counter must live as long as the button can
        // be clicked.
        b->addListener([clicks] { ++*clicks; });
        return b;
    }
    Color pixel(int x, int y) {
        // Renders without stepping, so a property set just before shows up with no engine time
        // passing.
        eng.render();
        PicturePtr frame = eng.renderer()->capture();
        const uint8_t* p = frame->at(x, y);
        return Color(p[0], p[1], p[2], p[3]);
    }
};

// Top-left corner of a child in its parent's space.
Vec2 topLeft(const Node* n) { return {n->position.x - n->pivot.x * n->size.x, n->position.y - n->pivot.y * n->size.y}; }

void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    // The tolerance absorbs float rounding in sizes such as 280 / 3.
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

}  // namespace

// ---------------------------------------------------------------- buttons

TEST_F(Widgets, ButtonTapsReachTheTopmostInteractableButtonOnly) {
    int backClicks = 0, frontClicks = 0, sounds = 0;
    // All buttons share this callback, and the lambda refers to a local counter, so it is cleared
    // at the end of the test; otherwise a later test's click would use a dead variable.
    Button::clickSound = [&] { ++sounds; };
    auto* back = button("back", {200, 200}, {200, 100}, &backClicks);   // x 100..300
    auto* front = button("front", {300, 200}, {200, 100}, &frontClicks);  // x 200..400, drawn on top

    tap({250, 200});  // where both lie
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    tap({120, 200});
    EXPECT_EQ(backClicks, 1);
    tap({600, 600});  // nothing there
    // One sound for each of the two clicks; the tap on empty space adds none.
    EXPECT_EQ(sounds, 2);

    front->interactable = false;  // still covers the back button, but does nothing
    tap({250, 200});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(sounds, 2);
    // The return value tells whether the click went through, so a click made from code obeys
    // interactable just as a tap does.
    EXPECT_FALSE(front->invokeClick());
    EXPECT_TRUE(back->invokeClick());
    EXPECT_EQ(backClicks, 2);

    back->removeAllListeners();
    tap({120, 200});
    EXPECT_EQ(backClicks, 2);
    // The click sound does not depend on listeners: the last tap raises the count although nobody
    // is told of it.
    EXPECT_EQ(sounds, 4);  // the invoked click and this tap
    Button::clickSound = nullptr;
}

TEST_F(Widgets, ButtonShrinksWhileHeldAndAReleaseNearItsEdgeStillClicks) {
    int clicks = 0;
    auto* b = button("b", {200, 200}, {200, 100}, &clicks);
    // The point is 98 of the 100 units from the centre to the right side, so a pressed scale below
    // 0.98 leaves it outside the drawn button. The release must therefore be judged by the
    // unscaled size, or clicks near the edge would be lost.
    Vec2 edge{298, 248};  // inside the rest rect, outside the pressed one
    eng.input.pointerDown(edge);
    eng.step(kFrame);
    EXPECT_TRUE(b->isPressed());
    EXPECT_FLOAT_EQ(b->scale.x, Button::kPressedScale);
    eng.input.pointerUp(edge);
    eng.step(kFrame);
    EXPECT_FLOAT_EQ(b->scale.x, 1);
    EXPECT_EQ(clicks, 1);

    // Hidden while held: it does not come back shrunk.
    eng.input.pointerDown({200, 200});
    eng.step(kFrame);
    // No release is sent, so hiding the button has to undo the pressed scale by itself.
    b->setActive(false);
    eng.step(kFrame);
    EXPECT_FLOAT_EQ(b->scale.x, 1);
}

TEST_F(Widgets, NonInteractableControlsAreDrawnDimmed) {
    int clicks = 0;
    auto* b = button("b", {200, 200}, {200, 100}, &clicks);
    // Without its label the button's centre shows plain background colour, so the sampled pixel
    // cannot fall on a letter.
    b->label->text.clear();
    Color lit = pixel(200, 200);
    b->interactable = false;
    Color dim = pixel(200, 200);
    EXPECT_NEAR(lit.b, 220, 2);
    // Asks for a clear drop from 220 and not for an exact dimming factor, which leaves the shade
    // free to change.
    EXPECT_LT(dim.b, 200);
}

// ---------------------------------------------------------------- scrolling

struct ScrollList : Widgets {
    ScrollRect* view = nullptr;
    VerticalLayout* list = nullptr;
    int clicks = 0;
    // Ten items of height 100 make a list 1000 high in a view of 400, so offsets run from 0 to
    // 600. At offset 0 item i starts at screen y 440 + 100 * i; the tests below count on these
    // numbers.
    void SetUp() override {
        view = root()->make<ScrollRect>("view");
        view->position = {360, 640};
        view->size = {400, 400};  // y 440..840
        list = view->makeContent<VerticalLayout>("list");
        list->fitHeight = true;
        list->childForceExpandWidth = true;
        for (int i = 0; i < 10; ++i) {
            auto* b = Button::create(list, "item" + std::to_string(i), "Item", {100, 100}, Color(200, 80, 80));
            b->addListener([this] { ++clicks; });
        }
        // One frame lays the list out, so sizes and item positions are valid when the test body
        // starts.
        eng.step(kFrame);
    }
};

TEST_F(ScrollList, TheMouseWheelScrollsTheListUnderThePointer) {
    struct Step { const char* what; Vec2 at; float notches; float offset; };
    // The rows act on the same view in turn, so each offset carries on from the row before: two
    // notches down and one up leave one wheel step, and the turn outside the view must keep it.
    // Negative notches raise the offset.
    const Step steps[] = {
        {"down, over an item", {360, 700}, -2, 2 * ScrollRect::kWheelStep},
        {"back up one", {360, 500}, 1, ScrollRect::kWheelStep},
        {"outside the list: nothing", {360, 200}, -3, ScrollRect::kWheelStep},
        {"far down stops at the end", {360, 640}, -40, 600},
        {"far up stops at the top", {360, 640}, 40, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        eng.input.wheel(s.at, s.notches);
        eng.step(kFrame);
        EXPECT_FLOAT_EQ(view->scrollOffset().y, s.offset);
    }
    EXPECT_EQ(clicks, 0) << "a wheel turn is no tap";
}

TEST_F(ScrollList, DragOnAButtonScrollsTheListAndDoesNotClick) {
    // These are assertions that stop the test, because the distances below mean nothing if the
    // list has another height.
    ASSERT_FLOAT_EQ(list->size.y, 1000);
    ASSERT_FLOAT_EQ(view->maxOffset().y, 600);
    Vec2 before = list->child(2)->worldPosition();
    eng.input.pointerDown({360, 700});  // on item 2
    eng.step(kFrame);
    // Eight moves of 25 make 200 in all. The offset checked below is the full 700 - 500, so no
    // part of the drag is lost while the view works out that it is not a tap.
    for (int y = 675; y >= 500; y -= 25) {
        eng.input.pointerMove({360, float(y)});
        eng.step(kFrame);
    }
    EXPECT_FLOAT_EQ(view->scrollOffset().y, 200);  // the content follows the finger
    EXPECT_FLOAT_EQ(list->child(2)->worldPosition().y, before.y - 200);
    EXPECT_FLOAT_EQ(list->child(2)->scale.x, 1);  // no longer looks pressed
    eng.input.pointerUp({360, 500});
    eng.step(kFrame);
    EXPECT_EQ(clicks, 0);

    // Two seconds cover both the glide and any spring back, so the offset must again lie within
    // the range by then.
    eng.runFor(2);
    EXPECT_GT(view->scrollOffset().y, 300);  // glided on after the flick, and settled at the end
    EXPECT_LE(view->scrollOffset().y, 600);

    tap({360, 640});  // a plain tap on an item still clicks
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollList, PastTheEndsTheContentStretchesAndSpringsBack) {
    eng.input.pointerDown({360, 500});
    eng.step(kFrame);
    // Fifteen moves of 20 pull the content down by 300. The offset is already 0, so all of it goes
    // past the top and shows as a negative offset.
    for (int y = 520; y <= 800; y += 20) {
        eng.input.pointerMove({360, float(y)});
        eng.step(kFrame);
    }
    float stretched = view->scrollOffset().y;
    EXPECT_LT(stretched, -20);   // pulled down past the top
    EXPECT_GT(stretched, -150);  // but by much less than the 300 dragged
    eng.input.pointerUp({360, 800});
    eng.runFor(1.5f);
    // The spring eases towards the end, so half a unit is allowed here.
    EXPECT_NEAR(view->scrollOffset().y, 0, 0.5f);
    // The normalized position runs against the offset: 1 is the top of the list and 0 the bottom.
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
}

TEST_F(ScrollList, ScrollToAndNormalizedPosition) {
    // The view moves only as far as it must: item 7 ends at 800, and 800 - 400 gives offset 400.
    // That shows 400..800, so item 1 at 100..200 is above it and the next call goes up to 100.
    view->scrollTo(list->child(7));  // y 700..800 in the list: brought up to the bottom edge
    EXPECT_FLOAT_EQ(view->scrollOffset().y, 400);
    view->scrollTo(list->child(1));  // above the view now: aligned with the top edge
    EXPECT_FLOAT_EQ(view->scrollOffset().y, 100);
    // Centring item 9, whose middle is at 950, would need 950 - 200 = 750, which is held to the
    // largest offset, 600.
    view->scrollTo(list->child(9), true);  // centring would pass the end: stops there
    EXPECT_FLOAT_EQ(view->scrollOffset().y, 600);
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);
    view->setVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(view->scrollOffset().y, 300);
    // The list sits in the view's local space, where its top edge is localRect().y; a growing
    // offset moves the list up from there.
    EXPECT_FLOAT_EQ(list->position.y, view->localRect().y - 300);
}

// ---------------------------------------------------------------- toggles

TEST_F(Widgets, ToggleGroupKeepsOneOnAndTellsEveryToggleThatChanged) {
    auto* group = root()->make<ToggleGroup>("group");
    std::vector<Toggle*> t;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        auto* tg = Toggle::create(root(), "t" + std::to_string(i), {80, 80}, Color(230, 230, 230), Color(40, 160, 60),
                                  group);
        // Centres at x 100, 200 and 300 with a width of 80 leave gaps of 20, so a tap hits just
        // one toggle.
        tg->position = {100.f + 100 * i, 300};
        // The index is copied because the loop variable is gone by the time the listener runs. The
        // entry "1+" means toggle 1 went on, "1-" that it went off.
        tg->onValueChanged.addListener([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
        t.push_back(tg);
    }
    // The group makes its choice during a frame and tells listeners about it, which is why they
    // are added before this step.
    eng.step(kFrame);  // the group switches its first toggle on
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_EQ(heard, std::vector<std::string>{"0+"});
    heard.clear();

    tap({200, 300});
    EXPECT_EQ(group->activeToggles(), std::vector<Toggle*>{t[1]});
    // The toggle going off is reported before the one coming on.
    EXPECT_EQ(heard, (std::vector<std::string>{"0-", "1+"}));
    EXPECT_FALSE(t[0]->graphic->activeSelf());
    EXPECT_TRUE(t[1]->graphic->activeSelf());

    heard.clear();
    tap({200, 300});  // the one that is on stays on
    // The rule holds for code as well as for taps: the group refuses to let its last toggle go
    // off.
    t[1]->setIsOn(false);
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_TRUE(heard.empty());

    // Silence covers the whole switch: toggle 1 goes off to make room and is not reported either.
    t[2]->setIsOnWithoutNotify(true);
    EXPECT_EQ(group->activeToggles(), std::vector<Toggle*>{t[2]});
    EXPECT_TRUE(heard.empty());

    group->allowSwitchOff = true;
    // This taps toggle 2, the one that is on, which may now leave the group with none on.
    tap({300, 300});
    EXPECT_FALSE(group->anyTogglesOn());
    EXPECT_EQ(heard, std::vector<std::string>{"2-"});

    // The group may go first; its toggles carry on alone.
    group->destroy();
    // By the end of this frame the toggles must have dropped their pointer to the group, since the
    // taps below would otherwise reach a destroyed node.
    eng.step(kFrame);
    EXPECT_EQ(t[0]->group(), nullptr);
    tap({100, 300});
    tap({200, 300});
    // With no group left, switching toggle 1 on no longer switches toggle 0 off.
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_TRUE(t[1]->isOn());
}

// ---------------------------------------------------------------- sliders

TEST_F(Widgets, SliderTapsAndDragsMapToValues) {
    auto* s = Slider::create(root(), "s", {400, 40}, Color(60, 60, 80), Color(80, 200, 120));  // x 160..560
    s->position = {360, 600};
    s->maxValue = 10;
    std::vector<float> heard;
    s->onValueChanged.addListener([&](float v) { heard.push_back(v); });

    // A tap sets the value from its place on the track: (260 - 160) / 400 * 10 = 2.5. In the same
    // way x 460 gives 7.5.
    tap({260, 600});
    EXPECT_FLOAT_EQ(s->value(), 2.5f);
    drag({260, 600}, {460, 600}, 4);
    EXPECT_FLOAT_EQ(s->value(), 7.5f);
    // The slider follows the pointer even after it leaves the track at x 560, and holds the value
    // at the maximum.
    drag({460, 600}, {700, 600}, 2);  // past the end
    EXPECT_FLOAT_EQ(s->value(), 10);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
    size_t told = heard.size();
    tap({600, 600});  // already at the end: nobody is told again
    EXPECT_EQ(heard.size(), told);

    s->wholeNumbers = true;
    // (278 - 160) / 400 * 10 is 2.95. Rounding gives 3, while cutting off the fraction would give
    // 2, so the point tells the two apart.
    tap({278, 600});  // 2.95
    EXPECT_FLOAT_EQ(s->value(), 3);
    s->interactable = false;
    tap({460, 600});
    EXPECT_FLOAT_EQ(s->value(), 3);
}

TEST_F(Widgets, SliderDirections) {
    struct Case {
        Slider::Direction dir;
        // Measured from the slider's centre: in a 200 wide box, -50 lies 50 in from the left side.
        // Y grows downwards, so -50 in y is near the top, which is three quarters of the way for
        // BottomToTop.
        Vec2 at;  // a quarter of the way from the left / the top
        float want;
    };
    const Case cases[] = {
        {Slider::Direction::LeftToRight, {-50, 0}, 0.25f},
        {Slider::Direction::RightToLeft, {-50, 0}, 0.75f},
        {Slider::Direction::BottomToTop, {0, -50}, 0.75f},
        {Slider::Direction::TopToBottom, {0, -50}, 0.25f},
    };
    auto* s = root()->make<Slider>("s");
    s->position = {300, 300};
    s->size = {200, 200};
    for (const Case& c : cases) {
        s->direction = c.dir;
        // valueAt() is asked directly, without input or a frame. The slider keeps its default
        // range, in which the value equals the fraction of the way along.
        EXPECT_FLOAT_EQ(s->valueAt(s->position + c.at), c.want) << int(c.dir);
    }
}

// ---------------------------------------------------------------- input fields

TEST_F(Widgets, InputFieldTakesTypedTextWhileFocusedWithinItsLimit) {
    auto* f = InputField::create(root(), "name", {400, 80}, "Your name");
    f->position = {360, 300};
    // The limit counts characters and not bytes, which the two-byte letters below bring out.
    f->characterLimit = 5;
    std::vector<std::string> changes, ends;
    f->onValueChanged.addListener([&](std::string s) { changes.push_back(s); });
    f->onEndEdit.addListener([&](std::string s) { ends.push_back(s); });

    // Text typed without focus is dropped and not kept for later: it does not turn up once the
    // field gains focus either.
    eng.input.textTyped("ignored");  // not focused yet
    eng.step(kFrame);
    EXPECT_EQ(f->text(), "");
    EXPECT_TRUE(f->placeholder->activeSelf());

    tap({360, 300});
    EXPECT_TRUE(f->isFocused());
    EXPECT_EQ(eng.input.focus, f);
    EXPECT_TRUE(f->caretVisible());
    eng.input.textTyped("h\xC3\xA9llo w\xC3\xB6rld");  // "héllo wörld": five characters fit, seven bytes
    eng.step(kFrame);
    EXPECT_EQ(f->text(), "h\xC3\xA9llo");
    // The é takes two bytes, so the text kept is six bytes long but counts as five characters.
    EXPECT_EQ(f->characterCount(), 5u);
    EXPECT_FALSE(f->placeholder->activeSelf());

    // Three keys arrive in one frame. All of them take effect, yet the listener hears a single
    // change, from "héllo" straight to "hé"; the list of changes below has no steps in between.
    eng.input.keyBackspace();
    eng.input.keyBackspace();
    eng.input.keyBackspace();
    eng.step(kFrame);
    EXPECT_EQ(f->text(), "h\xC3\xA9");
    eng.input.keyBackspace();  // a two-byte character goes whole
    eng.step(kFrame);
    EXPECT_EQ(f->text(), "h");
    EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9llo", "h\xC3\xA9", "h"}));

    // Losing the focus ends the edit, and onEndEdit hears the final text once.
    tap({360, 900});  // elsewhere
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(eng.input.focus, nullptr);
    EXPECT_EQ(ends, std::vector<std::string>{"h"});
    eng.input.textTyped("x");
    eng.step(kFrame);
    EXPECT_EQ(f->text(), "h");
}

TEST_F(Widgets, InputFieldFiltersByContentType) {
    using CT = InputField::ContentType;
    struct Case {
        CT type;
        // What is typed in, what the field stores, and what its text component draws. The last two
        // differ only for the password, where the stored text stays readable.
        std::string in, text, shown;
    };
    // Email keeps one @ and folds doubled dots into one. Password draws a star per character, so
    // the four bytes of "péw" give three. The Alphanumeric literal is split before the 2 because a
    // hex escape takes in every hex digit that follows and would swallow it.
    const Case cases[] = {
        {CT::Standard, "a\nb\tc", "abc", "abc"},                       // one line, no control characters
        {CT::Standard, "ok\xFF\xC3!", "ok!", "ok!"},                   // broken UTF-8 bytes are dropped
        {CT::Standard, "<color=red>x</color>", "<color=red>x</color>", "<color=red>x</color>"},
        {CT::Alphanumeric, "ab c_1\xC3\xA9" "2", "abc12", "abc12"},
        {CT::Email, "a..b@@c.d", "a.b@c.d", "a.b@c.d"},
        {CT::Password, "p\xC3\xA9w", "p\xC3\xA9w", "***"},
    };
    auto* f = root()->make<InputField>("f");
    for (const Case& c : cases) {
        // The type is set before the text so that setText() filters by it.
        f->contentType = c.type;
        f->setText(c.in);
        EXPECT_EQ(f->text(), c.text) << c.in;
        EXPECT_EQ(f->textComponent->text, c.shown) << c.in;
    }
    EXPECT_FALSE(f->textComponent->richText);  // typed tags are shown, not obeyed
}

// ---------------------------------------------------------------- layouts

TEST_F(Widgets, VerticalLayoutAlignsPadsAndFits) {
    struct Case {
        ChildAlignment align;
        // For MiddleCenter the spare height is 260 - 85 = 175, so the first child starts at 20 +
        // 87.5 = 107.5 and the second 55 lower, at 162.5. Each child is centred across by its own
        // width: 10 + (180 - 100) / 2 = 50 and 10 + (180 - 60) / 2 = 70.
        Vec2 first, second;  // top-left corners
    };
    // Inner area: x 10..190, y 20..280; the children stack 50 + 5 + 30 = 85 high.
    const Case cases[] = {
        {ChildAlignment::UpperLeft, {10, 20}, {10, 75}},
        {ChildAlignment::MiddleCenter, {50, 107.5f}, {70, 162.5f}},
        {ChildAlignment::LowerRight, {90, 195}, {130, 250}},
    };
    auto* v = root()->make<VerticalLayout>("v");
    // With the pivot in the corner, the children's coordinates count from the layout's top-left,
    // so the table can be read as plain offsets.
    v->pivot = {0, 0};
    v->size = {200, 300};
    v->padding = Padding(10, 10, 20, 20);
    v->spacing = 5;
    auto* a = v->make<Node>("a");
    a->size = {100, 50};
    auto* hidden = v->make<Node>("hidden");
    hidden->size = {500, 500};
    // An inactive child must take no room and no spacing. At 500 x 500 it would upset each
    // expected number if it were counted.
    hidden->setActive(false);
    auto* b = v->make<Node>("b");
    b->size = {60, 30};
    for (const Case& c : cases) {
        v->childAlignment = c.align;
        v->layout();
        expectNear(topLeft(a), c.first, "first");
        expectNear(topLeft(b), c.second, "second");
    }
    v->fitHeight = v->fitWidth = true;
    eng.step(kFrame);
    // Width is the widest child plus padding, 100 + 20 = 120; height is the stack plus padding, 85
    // + 40 = 125.
    expectNear(v->size, {120, 125}, "fitted");
}

TEST_F(Widgets, HorizontalLayoutSharesTheWidthAndNestsInsideAVerticalOne) {
    auto* v = root()->make<VerticalLayout>("v");
    v->pivot = {0, 0};
    v->fitHeight = true;
    v->size = {300, 0};
    auto* row = v->make<HorizontalLayout>("row");
    row->spacing = 10;
    row->fitHeight = true;
    row->size = {300, 0};
    row->childForceExpandWidth = true;
    // The heights are 40, 50 and 60. The row fits the tallest, and childForceExpandHeight then
    // stretches the others to 60 as well.
    for (int i = 0; i < 3; ++i) row->make<Node>("c" + std::to_string(i))->size = {10, 40 + 10.f * i};
    row->childForceExpandHeight = true;
    auto* below = v->make<Node>("below");
    below->size = {300, 20};

    // One frame has to settle both levels: the row's height must be known before the outer layout
    // can place what comes below it and fit its own height, 60 + 20 = 80.
    eng.step(kFrame);
    for (int i = 0; i < 3; ++i) {
        Node* c = row->child(i);
        // Two gaps of 10 leave 280 of the 300 for three children; their own width of 10 is
        // overridden.
        expectNear(c->size, {280 / 3.f, 60}, c->name);
        expectNear(topLeft(c), {-150 + i * (280 / 3.f + 10), -30}, c->name);  // row pivot is its centre
    }
    expectNear(topLeft(below), {0, 60}, "below the fitted row");
    EXPECT_FLOAT_EQ(v->size.y, 80);
}

TEST_F(Widgets, GridLayoutFillsRowsOfCells) {
    auto* g = root()->make<GridLayout>("g");
    g->pivot = {0, 0};
    g->size = {330, 0};
    g->cellSize = {100, 100};
    g->spacing = {10, 10};
    g->fitHeight = true;
    // The odd size shows that the grid sets its children to cellSize whatever they had before.
    for (int i = 0; i < 7; ++i) g->make<Node>("c" + std::to_string(i))->size = {5, 5};
    g->layout();
    // Three cells and two gaps take 320 of the 330; a fourth would need 430.
    EXPECT_EQ(g->columns(7), 3);  // as many as fit the width
    expectNear(g->child(6)->size, {100, 100}, "cell size");
    // Child 4 is in the second row and second column, one cell plus one gap from either side.
    // Seven cells fill three rows, hence the height 3 * 100 + 2 * 10 = 320.
    expectNear(topLeft(g->child(4)), {110, 110}, "flexible");
    EXPECT_FLOAT_EQ(g->size.y, 320);

    g->constraint = GridLayout::Constraint::FixedColumnCount;
    // A fixed count takes the place of the fit to width: child 4 now opens the third row at y 220,
    // and four rows come to 430.
    g->constraintCount = 2;
    g->layout();
    expectNear(topLeft(g->child(4)), {0, 220}, "two columns");
    EXPECT_FLOAT_EQ(g->size.y, 430);
}

// ---------------------------------------------------------------- text, images, shapes

TEST_F(Widgets, TextRasterisesOnlyWhenItsLookChanges) {
    auto* t = root()->make<Text>("t", "Hello", 32);
    t->position = {360, 300};
    t->size = {400, 60};
    // The picture is made on request, before anything has been rendered. Comparing pointers from
    // here on shows whether the text was rasterised again or the same picture reused.
    PicturePtr first = t->picture();
    ASSERT_TRUE(first);
    eng.step(kFrame);
    eng.render();
    eng.render();
    EXPECT_EQ(t->picture(), first);

    t->color = t->color.withAlpha(100);  // a fade only retints
    t->size = {500, 60};                  // no wrapping: the size does not matter
    eng.render();
    EXPECT_EQ(t->picture(), first);

    t->text = "Hello there";
    eng.render();
    PicturePtr second = t->picture();
    EXPECT_NE(second, first);
    EXPECT_GT(second->width, first->width);

    // Turning wrapping on counts as a new look by itself, before the width changes.
    t->wrap = true;
    PicturePtr wrapped = t->picture();
    EXPECT_NE(wrapped, second);
    // While wrapping, the width decides where lines break, so a picture kept from the old width
    // would be wrong.
    t->size = {80, 60};  // now the width counts
    EXPECT_NE(t->picture(), wrapped);
    EXPECT_LE(t->picture()->width, 80);
}

TEST_F(Widgets, TextBestFitShrinksTheFontUntilItFits) {
    auto* t = root()->make<Text>("t", "A rather long line of text", 40);
    t->size = {200, 50};
    t->bestFit = true;
    t->minFontSize = 8;
    // The size is worked out on request too, so no frame is needed after changing the box.
    EXPECT_LT(t->appliedFontSize(), 40);
    EXPECT_GE(t->appliedFontSize(), 8);
    EXPECT_LE(t->picture()->width, 200);
    // The shrunken size does not replace the requested one: given room, the text returns to 40.
    t->size = {2000, 100};
    EXPECT_EQ(t->appliedFontSize(), 40);
}

TEST_F(Widgets, ImageDrawsItsColourPictureAndFill) {
    auto* img = root()->make<Image>("img");
    img->position = {100, 100};
    img->size = {100, 100};  // 50..150
    img->color = Color(255, 0, 0);
    EXPECT_EQ(pixel(100, 100), Color(255, 0, 0, 255));

    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.5f;  // left half only
    // The filled half covers x 50..100, so 75 lies inside it and 125 in the part left undrawn.
    EXPECT_EQ(pixel(75, 100), Color(255, 0, 0, 255));
    EXPECT_NE(pixel(125, 100), Color(255, 0, 0, 255));

    // Only the shape matters here, so the picture stays blank. A 200 x 100 picture scaled by 0.5
    // fits the box as 100 x 50, and centred on the pivot it runs from y -25 to 25.
    img->picture = std::make_shared<Picture>(200, 100);
    img->preserveAspect = true;
    Rect r = img->drawRect();
    EXPECT_FLOAT_EQ(r.w, 100);
    EXPECT_FLOAT_EQ(r.h, 50);
    EXPECT_FLOAT_EQ(r.y, -25);
}

// Shapes are plain pictures made without an Engine, so this test uses no fixture.
TEST(UiShapes, OnePicturePerParametersDrawnInsideItsBounds) {
    PicturePtr a = ui::roundedRect(100, 60, 20, Color(255, 0, 0), 4, Color(0, 0, 255));
    // Compares pointers, not pixels: equal parameters must give back the very same picture, and a
    // different fill colour another one.
    EXPECT_EQ(a, ui::roundedRect(100, 60, 20, Color(255, 0, 0), 4, Color(0, 0, 255)));
    EXPECT_NE(a, ui::roundedRect(100, 60, 20, Color(0, 255, 0), 4, Color(0, 0, 255)));
    ASSERT_EQ(a->width, 100);
    ASSERT_EQ(a->height, 60);
    EXPECT_EQ(a->at(0, 0)[3], 0);                      // rounded corner is clear
    EXPECT_EQ(Color(a->at(50, 30)[0], a->at(50, 30)[1], a->at(50, 30)[2], a->at(50, 30)[3]), Color(255, 0, 0));
    // Row 1 lies within the 4 wide border, so it is blue. The loose bounds leave room for smoothed
    // edges.
    EXPECT_GT(a->at(50, 1)[2], 200);                    // the border runs inside the edge
    EXPECT_LT(a->at(50, 1)[0], 60);

    PicturePtr c = ui::circle(50, Color(255, 255, 255));
    EXPECT_EQ(c->at(25, 25)[3], 255);
    // The circle is 50 across. Pixel (2, 2) is about 32 from the centre, beyond the radius of 25,
    // and so stays clear.
    EXPECT_EQ(c->at(2, 2)[3], 0);
    // A negative width is raised to 1 and a huge height cut to 4096, so a bad size cannot ask for
    // an enormous picture.
    PicturePtr silly = ui::pill(-5, 1e9f, Color(255, 255, 255));  // nonsense sizes stay within bounds
    EXPECT_EQ(silly->width, 1);
    EXPECT_EQ(silly->height, 4096);
}
