// The table drawn frame by frame with damage tracking has the very pixels of
// whole redraws.
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "match/OfflineConfigrationController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"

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
        if (frames % 4 == 0) ASSERT_TRUE(sameAsWholeRedraw(eng)) << "frame " << frames;
    }
    // Most frames redraw a small part of the screen.
    EXPECT_LT(redrawn / frames, kScreenPixels / 4);
    GameManager::Instance()->resetAllData();
    Log::setStderr(true);
}

