/*
 * Drives a popup through showing and hiding and checks where its panel ends up, which values it
 * records and when it sounds. The fixture builds a small tree in a live engine: a sound player, a
 * popup at (100, 200) and a panel inside it that the popup animates. Each test sets the popup's
 * public fields first, then calls AnimateShow or AnimateHide, and steps frames where the result
 * takes time. Sounds are judged by the engine's record of played clips.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/BasePopup.h"
#include "ui/UIAudioSource.h"

namespace {

// Counts before it throws, so started also includes openings that fail.
class TestPopup : public BasePopup {
public:
    TestPopup() : BasePopup("TestPopup") {}
    bool failOnShow = false;
    int started = 0;
    void OnStartShowing() override {
        ++started;
        if (failOnShow) throw std::runtime_error("no panel art");
    }
};

class PopupTest : public ::testing::Test {
protected:
    engine::Engine eng;
    UIAudioSource* sound = nullptr;
    TestPopup* popup = nullptr;
    engine::Node* panel = nullptr;
    void SetUp() override {
        sound = eng.root()->make<UIAudioSource>();
        popup = eng.root()->make<TestPopup>();
        popup->position = {100, 200};
        panel = popup->make<engine::Node>("Panel");
        popup->target = panel;
        popup->m_AudioClipOut = engine::clip("popup");
        // Comes last so that the first AnimateShow of a test opens a hidden popup.
        popup->Deactivate();
    }
    int popupSounds() {
        int n = 0;
        // Matches on the clip name given in SetUp, so other clips do not disturb the count.
        for (auto& p : eng.audio().played()) n += p.clip == "popup";
        return n;
    }
};

}  // namespace

TEST_F(PopupTest, NewPopupValues) {
    TestPopup fresh;
    EXPECT_EQ(fresh.m_AnimationType, BasePopup::Event::DOLocalMove);
    EXPECT_EQ(fresh.target, nullptr);
    EXPECT_EQ(fresh.mShowVector, (engine::Vec3{0, 2000, 0}));
    EXPECT_EQ(fresh.mHideVector, (engine::Vec3{0, -2000, 0}));
    EXPECT_FLOAT_EQ(fresh.mDuration, 0.5f);
    EXPECT_EQ(fresh.defaultVector, (engine::Vec3{0, 0, 0}));
}

TEST_F(PopupTest, ShowRecordsThePanelPlacementOfItsKind) {
    using E = BasePopup::Event;
    struct Case {
        E type;
        engine::Vec3 recorded;
        engine::Vec2 positionAfter;  // local
    };
    // Panel at local (10, 20) inside a popup at (100, 200), scaled 2x1, turned 30 degrees.
    const Case cases[] = {
        {E::DOLocalMove, {10, 20, 0}, {10, 20}},
        {E::DOMove, {110, 220, 0}, {110, 220}},  // taken on screen, put back as local
        {E::DOScale, {2, 1, 1}, {10, 20}},
        {E::DOShake, {2, 1, 1}, {10, 20}},
        {E::DORotate, {0, 0, 30}, {10, 20}},
        {E::DOLocalRotate, {0, 0, 30}, {10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The cases share one popup, so the previous case must be closed before the panel is
        // placed afresh.
        popup->InstantHide();
        panel->position = {10, 20};
        panel->scale = {2, 1};
        panel->rotation = 30;
        popup->m_AnimationType = c.type;

        popup->AnimateShow();
        EXPECT_TRUE(popup->isShown());
        // DOMove records 100 + 10 and 200 + 20, the panel's place on screen. Written back as a
        // local position, (110, 220) then puts the panel at (210, 420) on screen.
        EXPECT_EQ(popup->defaultVector, c.recorded);
        EXPECT_NEAR(panel->position.x, c.positionAfter.x, 1e-3);
        EXPECT_NEAR(panel->position.y, c.positionAfter.y, 1e-3);
        EXPECT_NEAR(panel->rotation, 30, 1e-3);
        eng.runFor(0.5f);  // the pop-in ends at the resting scale
        EXPECT_NEAR(panel->scale.x, 2, 1e-3);
        EXPECT_NEAR(panel->scale.y, 1, 1e-3);
    }
}

TEST_F(PopupTest, PopsInOverAQuarterSecondOfRealTime) {
    // With game time stopped, the scale can reach 1 only if the pop-in runs on real time.
    eng.time.timeScale = 0;
    popup->AnimateShow();
    EXPECT_NEAR(panel->scale.x, BasePopup::kPopInScale, 1e-3);
    EXPECT_EQ(popupSounds(), 1);
    eng.runFor(0.4f);
    EXPECT_NEAR(panel->scale.x, 1, 1e-3);
    EXPECT_EQ(popup->started, 1);
}

TEST_F(PopupTest, OpeningAgainMidPopInKeepsTheFullSize) {
    popup->m_AnimationType = BasePopup::Event::DOScale;
    popup->AnimateShow();
    // Two frames make 0.1 s, so the panel is still below full size when it is opened again.
    // Recording that scale as the resting one would leave the panel too small for good.
    eng.step(0.05f);
    eng.step(0.05f);
    popup->AnimateShow();
    EXPECT_EQ(popup->defaultVector, (engine::Vec3{1, 1, 1}));
    eng.runFor(0.5f);
    EXPECT_NEAR(panel->scale.x, 1, 1e-3);
}

TEST_F(PopupTest, NoneShowsNothingButStillSounds) {
    popup->m_AnimationType = BasePopup::Event::DONone;
    popup->AnimateShow();
    EXPECT_FALSE(popup->isShown());
    EXPECT_EQ(popup->started, 0);
    EXPECT_EQ(popupSounds(), 1);

    // Without a panel nothing opens either.
    popup->m_AnimationType = BasePopup::Event::DOLocalMove;
    // The animation type is valid again, so the missing target alone keeps the popup closed.
    popup->target = nullptr;
    popup->AnimateShow();
    EXPECT_FALSE(popup->isShown());
}

TEST_F(PopupTest, FailedOpeningPutsThePanelAtTheShowPlaceVisible) {
    engine::LogCapture log;
    popup->failOnShow = true;
    // Starts the panel inactive so that the later activeSelf check proves the failure path
    // switched it on.
    panel->setActive(false);
    popup->AnimateShow();
    // This is the x and y of the default mShowVector, (0, 2000, 0). The exception itself stays
    // inside AnimateShow, and its text goes to the log.
    EXPECT_EQ(panel->position, (engine::Vec2{0, 2000}));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(popupSounds(), 1);
    EXPECT_TRUE(log.contains("no panel art"));
}

TEST_F(PopupTest, AnimateHideHides) {
    popup->AnimateShow();
    popup->AnimateHide();
    eng.step(0.016f);
    eng.step(0.016f);
    EXPECT_FALSE(popup->isShown());
}

TEST_F(PopupTest, NoSoundPlayerNoSound) {
    sound->destroy();
    // destroy() takes effect when a frame ends, so m_Instance is cleared only after this step.
    eng.step(0.016f);
    ASSERT_EQ(UIAudioSource::m_Instance, nullptr);
    popup->AnimateShow();
    EXPECT_TRUE(popup->isShown());
    EXPECT_EQ(popupSounds(), 0);
}
