#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/Base.h"
#include "framework/CanvasElement.h"

namespace {

// A screen that writes its hooks into a journal.
class JournalScreen : public CanvasElement {
public:
    std::vector<std::string> journal;
    JournalScreen() : CanvasElement("JournalScreen") {}
    void OnStartShowing() override { journal.push_back("StartShowing"); }
    void OnFinishShowing() override { journal.push_back("FinishShowing"); }
    void OnStartHiding() override { journal.push_back("StartHiding"); }
    void OnFinishHiding() override { journal.push_back("FinishHiding"); }
};

using Journal = std::vector<std::string>;

class ScreenTest : public ::testing::Test {
protected:
    engine::Engine eng;
    JournalScreen* screen = nullptr;
    void SetUp() override {
        screen = eng.root()->make<JournalScreen>();
        // Hides the screen without running a hook, so journals start empty.
        screen->Deactivate();
    }
    // Runs `seconds` of real time in 0.05 s frames.
    void run(float seconds) {
        // The small margin absorbs rounding in the repeated additions. Without it, t could stop
        // just short of the limit and add an extra frame: run(0.4f) is meant to take 8 steps.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) eng.step(0.05f);
    }
};

}  // namespace

TEST_F(ScreenTest, HidingAHiddenScreenRunsNoHook) {
    screen->Hide();
    screen->InstantHide();
    run(0.5f);
    EXPECT_TRUE(screen->journal.empty());
    EXPECT_FALSE(screen->isShown());
}

TEST_F(ScreenTest, ShowFinishesAfterShowTimeOfRealTimeEvenWhenPaused) {
    eng.time.timeScale = 0;
    screen->showTime = 0.5f;
    screen->Show();
    EXPECT_TRUE(screen->isShown());
    EXPECT_EQ(screen->journal, Journal{"StartShowing"});

    run(0.4f);
    EXPECT_EQ(screen->journal, Journal{"StartShowing"});
    // Brings the total to 0.6 s, past the showTime of 0.5 s, while game time stands still
    // throughout.
    run(0.2f);
    EXPECT_EQ(screen->journal, (Journal{"StartShowing", "FinishShowing"}));
    EXPECT_FALSE(screen->showPending);
}

TEST_F(ScreenTest, HideFinishesAfterHideTimeThenDeactivates) {
    screen->InstantShow();
    // Drops the two entries written by InstantShow, leaving only what the hide adds.
    screen->journal.clear();
    screen->hideTime = 0.3f;
    screen->Hide();
    EXPECT_EQ(screen->journal, Journal{"StartHiding"});
    EXPECT_TRUE(screen->isShown());  // still on screen while it hides
    run(0.5f);
    EXPECT_EQ(screen->journal, (Journal{"StartHiding", "FinishHiding"}));
    EXPECT_FALSE(screen->isShown());
}

TEST_F(ScreenTest, InstantShowAndHideRunBothHooksAtOnce) {
    screen->InstantShow();
    EXPECT_EQ(screen->journal, (Journal{"StartShowing", "FinishShowing"}));
    EXPECT_TRUE(screen->isShown());
    screen->InstantHide();
    EXPECT_EQ(screen->journal, (Journal{"StartShowing", "FinishShowing", "StartHiding", "FinishHiding"}));
    EXPECT_FALSE(screen->isShown());
    // Gives a delayed finish left over from either call time to show itself; the journal must stay
    // at four entries.
    run(0.5f);
    EXPECT_EQ(screen->journal.size(), 4u);
}

TEST_F(ScreenTest, TheLaterOfShowAndHideWins) {
    // A show during a running hide: the screen stays, the hide never finishes.
    screen->InstantShow();
    screen->hideTime = 0.5f;
    screen->Hide();
    run(0.2f);
    screen->Show();
    // The first hide was due 0.5 s after it began, and this runs to 1.2 s. A hide that was still
    // pending would have added FinishHiding and closed the screen.
    run(1.0f);
    EXPECT_TRUE(screen->isShown());
    EXPECT_EQ(screen->journal, (Journal{"StartShowing", "FinishShowing", "StartHiding", "StartShowing", "FinishShowing"}));

    // A hide during a running show: the show never finishes.
    screen->InstantHide();
    // Clears what the first half and the InstantHide wrote, so the second half is judged alone.
    screen->journal.clear();
    screen->showTime = 0.5f;
    screen->hideTime = 0;
    screen->Show();
    run(0.2f);
    screen->Hide();
    run(1.0f);
    EXPECT_FALSE(screen->isShown());
    // FinishShowing is absent although 1.2 s have passed since a show that needed 0.5 s.
    EXPECT_EQ(screen->journal, (Journal{"StartShowing", "StartHiding", "FinishHiding"}));
}

TEST_F(ScreenTest, PendingStepNeverRunsOnADestroyedScreen) {
    screen->showTime = 0.2f;
    screen->Show();
    // The show still has a finish pending 0.2 s ahead, and the run below goes well past that
    // moment.
    screen->destroy();
    eng.step(0.016f);  // swept at the end of this frame
    run(0.5f);
    SUCCEED();  // reaching here without touching the dead screen is the point
}

namespace {
// Asks for a delayed step from inside a frame, once.
class Delayer : public Base {
public:
    // Set delay and timeIndependent before the first frame, since update() reads them only once.
    float delay = 0;
    bool timeIndependent = false;
    bool asked = false;
    int ran = 0;
    uint64_t askedFrame = 0, ranFrame = 0;
    void update() override {
        if (asked) return;
        // Set before the request so that later frames return early and ran can count just this one
        // step.
        asked = true;
        askedFrame = engine::Engine::get().time.frameCount;
        DelayAction(delay, [this] {
            ++ran;
            ranFrame = engine::Engine::get().time.frameCount;
        }, timeIndependent);
    }
};
}  // namespace

TEST(BaseDelayAction, ZeroDelayRunsOnTheNextFrameNotDuringTheCall) {
    engine::Engine eng;
    auto* d = eng.root()->make<Delayer>();
    eng.step(0.016f);
    ASSERT_TRUE(d->asked);
    // The request was made during this very frame, so even a delay of zero has to wait for the
    // next one.
    EXPECT_EQ(d->ran, 0);
    eng.step(0.016f);
    EXPECT_EQ(d->ran, 1);
    EXPECT_EQ(d->ranFrame, d->askedFrame + 1);
    eng.runFor(0.5f);
    EXPECT_EQ(d->ran, 1);  // once only

    // Asked between frames it still never runs at once.
    int direct = 0;
    // The lambda holds a reference to a local variable, so it has to run before the test returns;
    // the runFor below sees to that.
    d->DelayAction(0, [&] { ++direct; }, false);
    EXPECT_EQ(direct, 0);
    eng.runFor(0.1f);
    EXPECT_EQ(direct, 1);
}

TEST(BaseDelayAction, PausedGameTimeHoldsOnlyGameTimeDelays) {
    struct Case {
        bool timeIndependent;
        bool runsWhilePaused;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.timeIndependent ? "real time" : "game time");
        // A new engine for each case keeps the clock, time scale and nodes of one from reaching
        // the other.
        engine::Engine eng;
        eng.time.timeScale = 0;
        auto* d = eng.root()->make<Delayer>();
        d->delay = 0.3f;
        d->timeIndependent = c.timeIndependent;
        eng.runFor(1.0f);
        EXPECT_EQ(d->ran, c.runsWhilePaused ? 1 : 0);
        // The game-time delay has used none of its 0.3 s so far and completes within the next 0.5
        // s. The real-time one has already run and must not run again.
        eng.time.timeScale = 1;
        eng.runFor(0.5f);
        EXPECT_EQ(d->ran, 1);
    }
}

TEST(BaseRepeatAction, BeatsFromTheDelayOnWithoutDrift) {
    // At 32 frames a second the delay of 0.25 s is 8 whole frames, and a beat
    // of 0.26 s is 8.32 frames: counted from the frame each beat ran instead
    // of from when it was due, it would slip a frame every third beat.
    engine::Engine eng;
    auto* b = eng.root()->make<Base>("Beat");
    const uint64_t start = eng.time.frameCount;
    std::vector<uint64_t> frames;
    b->RepeatAction(0.25f, 0.26f, [&] { frames.push_back(eng.time.frameCount - start); });
    eng.runFor(4.0f, 32);
    ASSERT_EQ(frames.size(), 15u);  // due at 0.25 + 14 * 0.26 = 3.89 s the last time
    EXPECT_EQ(frames.front(), 8u);  // the frame the delay is reached, not the one after
    EXPECT_EQ(frames.back(), 125u);
}

TEST(BaseRepeatAction, BeatsWhileHiddenAndEndsWhenCancelledOrGone) {
    engine::Engine eng;
    auto* hidden = eng.root()->make<Base>("Hidden");
    auto* gone = eng.root()->make<Base>("Gone");
    int hiddenBeats = 0, goneBeats = 0;
    engine::DelayHandle h = hidden->RepeatAction(0.1f, 0.1f, [&] { ++hiddenBeats; });
    gone->RepeatAction(0.1f, 0.1f, [&] { ++goneBeats; });
    hidden->Deactivate();
    eng.runFor(0.35f);
    EXPECT_EQ(hiddenBeats, 3);
    EXPECT_EQ(goneBeats, 3);

    h->cancel();
    gone->destroy();
    eng.runFor(0.5f);
    EXPECT_EQ(hiddenBeats, 3);
    EXPECT_EQ(goneBeats, 3);
}

TEST(BasePlacement, WorldAndLocalForwardsAgree) {
    engine::Engine eng;
    auto* box = eng.root()->make<Base>("Box");
    auto* parent = box->make<Base>("Parent");
    parent->SetLocalPosition({100, 50});
    parent->SetLocalRotation(90);
    auto* child = parent->make<Base>("Child");

    // The offset from the parent is (0, 30) on screen. A quarter turn carries local (30, 0) onto
    // (0, 30), so the local position must read x = 30, y = 0.
    child->SetPosition({100, 80});  // 30 below the parent on screen
    EXPECT_NEAR(child->GetPositionX(), 100, 1e-3);
    EXPECT_NEAR(child->GetPositionY(), 80, 1e-3);
    EXPECT_NEAR(child->GetLocalPositionX(), 30, 1e-3);  // parent turned a quarter
    EXPECT_NEAR(child->GetLocalPositionY(), 0, 1e-3);

    // The parent already contributes 90 degrees, which leaves 120 - 90 = 30 for the child itself.
    child->SetRotation(120);
    EXPECT_NEAR(child->GetLocalRotation(), 30, 1e-3);
    EXPECT_NEAR(child->GetRotation(), 120, 1e-3);

    // Added to box after Parent, so it starts at index 1; moving it to the front pushes Parent
    // from 0 to 1.
    auto* other = box->make<Base>("Other");
    EXPECT_EQ(other->GetSiblingIndex(), 1);
    other->SetAsFirstSibling();
    EXPECT_EQ(other->GetSiblingIndex(), 0);
    EXPECT_EQ(parent->GetSiblingIndex(), 1);
}
