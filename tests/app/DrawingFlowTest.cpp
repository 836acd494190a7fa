// The table drawn frame by frame with damage tracking has the very pixels of
// whole redraws.
#include <gtest/gtest.h>

#include "app/AppHarness.h"
#include "app/GameApp.h"
#include "economy/FortuneWheelManager.h"
#include "economy/PlayerData.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "framework/Events.h"
#include "match/HowToPlay.h"
#include "match/OfflineConfigrationController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/RulesRead.h"

using namespace engine;

namespace {

constexpr long kScreenPixels = long(Renderer::kLogicalWidth) * Renderer::kLogicalHeight;

::testing::AssertionResult sameAsWholeRedraw(Engine& eng) {
    PicturePtr tracked = eng.renderer()->capture();
    auto whole = makeSoftwareRenderer();
    eng.drawTree(*whole);
    PicturePtr want = whole->capture();
    if (tracked->pixels == want->pixels) return ::testing::AssertionSuccess();
    for (size_t i = 0; i < want->pixels.size(); ++i)
        if (tracked->pixels[i] != want->pixels[i])
            return ::testing::AssertionFailure() << "pixel (" << (i / 4) % want->width << "," << (i / 4) / want->width
                                                 << ") differs";
    return ::testing::AssertionFailure();
}

}  // namespace

TEST(Damage, AWholeGameOnTheTableMatchesAWholeRedrawFrameByFrame) {
    Log::setStderr(false);
    Random::instance().seed(11);
    Engine eng;
    GameApp::registerScenes(eng);
    GameManager::Instance()->resetAllData();
    RulesRead::MarkAllRead();
    OfflineConfigrationController setup;
    setup.mGameMode = GameMode::Classic;
    setup.mOpponentType = OpponentType::Computer;
    setup.mPlayerCount = static_cast<PlayerCount>(4);
    setup.Play();
    ASSERT_TRUE(eng.runUntil([] { return GameGUIController::Instance != nullptr; }, 5));
    eng.setDamageTracking(true);
    long redrawn = 0;
    int frames = 0;
    // Banners, dice, pawn walks and turn clocks: every frame of 15 seconds.
    for (; frames < 60 * 15; ++frames) {
        if (GameGUIController::Instance) GameGUIController::Instance->mAutoPlay = true;
        eng.step(1.f / 60);
        eng.render();
        redrawn += eng.lastRedrawnPixels();
        if (frames % 4 == 0) { ASSERT_TRUE(sameAsWholeRedraw(eng)) << "frame " << frames; }
    }
    // Most frames redraw a small part of the screen.
    EXPECT_LT(redrawn / frames, kScreenPixels / 4);
    GameManager::Instance()->resetAllData();
    Log::setStderr(true);
}


// The home screen's own screens, opened in turn and closed again, and the
// fortune wheel spinning: every tracked frame has the pixels of a whole redraw.
TEST(Damage, TheHomeScreensAndTheSpinningWheelMatchAWholeRedraw) {
    Log::setStderr(false);
    AppHarness app;
    ASSERT_TRUE(app.untilScene("MenuScene"));
    Engine& eng = app.engine();
    app.run(2);
    eng.setDamageTracking(true);
    int frames = 0;
    auto play = [&](float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i, ++frames) {
            eng.step(1.f / 60);
            eng.render();
            if (frames % 5 == 0) { ASSERT_TRUE(sameAsWholeRedraw(eng)) << "frame " << frames; }
        }
    };
    // Points on the home screen: the tab bar, the round buttons and their
    // popups' close buttons, the play cards and their back or close buttons.
    const Vec2 taps[] = {{360, 1225}, {600, 1225}, {120, 1225}, {186, 205}, {655, 228}, {418, 205},
                         {622, 316},  {190, 560},  {66, 66},    {190, 790}, {624, 326}, {105, 980},
                         {690, 37},   {120, 1225}};
    for (Vec2 p : taps) {
        app.tapAt(p);
        play(1.2f);
        if (HasFatalFailure()) return;
    }
    auto& pd = *GameManager::Instance()->PlayerData;
    pd.Spins(10);
    pd.LastFortuneTime(Ticks::ToText(Ticks::Now() + 5 * Ticks::PerHour));
    Events::RequestFortuneWheel.Call();
    play(1);
    auto* wheel = eng.sceneRoot()->findAs<FortuneWheelManager>("CanvasManager/FortuneWheelManager");
    ASSERT_NE(wheel, nullptr);
    wheel->TurnWheelButtonClick();
    play(2);
    EXPECT_TRUE(wheel->spinning) << "the wheel still turns while it is compared";
    play(5);
    Log::setStderr(true);
}
