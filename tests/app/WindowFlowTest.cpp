// The game in its real window, driven only by pointer and key events pushed
// into SDL's queue at the pixels where things are drawn: the window itself,
// a game against the computer from the home screen to the table and back,
// and a whole game to the results. Without a display these skip.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app/AppHarness.h"
#include "app/ApplicationManager.h"
#include "app/GameApp.h"
#include "app/MainMenu.h"
#include "economy/CurrencyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "match/GameFinishWindowController.h"
#include "match/HowToPlay.h"
#include "match/LevelUp.h"
#include "match/OfflineConfigrationController.h"
#include "services/HouseAd.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LeaveRoomPopup.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "tests/app/WindowDriver.h"
#include "app/ExitPopup.h"

using namespace windowtest;
using engine::Node;

namespace {

const char* kVsComputer = "CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer";

class WindowFlow : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::IsRestarting = false;
        GameDiceController::forcedRolls.clear();
        // Frames are drawn as fast as the virtual clock runs, not paced by
        // the display.
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    }
    void TearDown() override {
        driver.reset();
        eng.reset();
        displayLock.reset();
        GameDiceController::forcedRolls.clear();
        GameManager::Instance()->resetAllDataOnLogout();
        SDL_ResetHint(SDL_HINT_RENDER_VSYNC);
    }

    // A windowed engine on the virtual clock; false when no window opens.
    bool open(const std::string& dataDir) {
        if (!haveDisplay()) return false;
        if (!displayLock) displayLock = std::make_unique<DisplayLock>();
        eng = std::make_unique<engine::Engine>(engine::EngineOptions{
            .window = true, .virtualClock = true, .dataDir = dataDir, .seeded = true, .seed = 7});
        // SDL falls back to its invisible offscreen driver when the display
        // cannot be reached: that is no window to play in.
        const char* driverName = SDL_GetCurrentVideoDriver();
        if (!eng->window() || !driverName || std::string(driverName) == "offscreen" ||
            std::string(driverName) == "dummy") {
            eng.reset();
            return false;
        }
        eng->device.setReachableOverride(true);
        driver = std::make_unique<WindowDriver>(*eng);
        return true;
    }

    Node* scene() { return eng->sceneRoot(); }
    Node* top() { return eng->root(); }
    bool inScene(const std::string& name) {
        return eng->scenes.activeName() == name && !eng->scenes.loading();
    }

    // A house ad in front: tap its close button once it takes taps.
    void closeAdIfShown() {
        auto* ad = findShown<HouseAd>(eng->persistentRoot());
        if (ad && !ad->isClosed() && ad->elapsed > 0.2f && driver->reachable(ad->closeButton)) {
            ++adsClosed;
            driver->tap(ad->closeButton);
        }
    }
    bool untilClosingAds(const std::function<bool()>& pred, float maxSeconds) {
        return driver->runUntil([&] {
            closeAdIfShown();
            return pred();
        }, maxSeconds);
    }
    bool tapClosingAds(const std::function<Node*()>& locate, float maxSeconds) {
        if (!untilClosingAds([&] { return driver->reachable(locate()); }, maxSeconds)) return false;
        return driver->tapWhenReady(locate, 2);
    }

    // From launch (or from a table) to a home screen that takes taps.
    bool reachHome(float maxSeconds) {
        return untilClosingAds([&] { return inScene("MenuScene") && driver->reachable(scene()->find(kVsComputer)); },
                               maxSeconds);
    }

    // Home -> "VS COMPUTER" -> the setup popup, shown and settled.
    OfflineConfigrationController* openOfflineSetup() {
        if (!tapClosingAds([&] { return scene()->find(kVsComputer); }, 5)) return nullptr;
        OfflineConfigrationController* setup = nullptr;
        bool ok = untilClosingAds([&] {
            setup = findShown<OfflineConfigrationController>(scene());
            return setup && setup->BtnPlay && driver->reachable(setup->BtnPlay);
        }, 10);
        return ok ? setup : nullptr;
    }

    // Setup -> Play -> the table scene, open.
    GameGUIController* playAtTable(OfflineConfigrationController* setup) {
        if (!driver->tapWhenReady(setup->BtnPlay, 3)) return nullptr;
        bool ok = untilClosingAds([&] {
            return inScene("GameScene") && GameGUIController::Instance &&
                   GameGUIController::Instance->activeInHierarchy();
        }, 10);
        if (!ok) return nullptr;
        // A first game of a rule set opens with its rules page: read it as a player does.
        if (auto* rules = findShown<HowToPlay>(scene())) {
            if (!driver->tapWhenReady(rules->gotIt, 5)) return nullptr;
            if (!driver->runUntil([&] { return !findShown<HowToPlay>(scene()); }, 3)) return nullptr;
        }
        return GameGUIController::Instance;
    }

    std::unique_ptr<DisplayLock> displayLock;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<WindowDriver> driver;
    int adsClosed = 0;
};

PlayerController* localSeat() {
    auto* t = GameGUIController::Instance;
    return t && !t->mPlayers.empty() ? t->mPlayers.front() : nullptr;
}

LudoPawnController* highlightedPawn(PlayerController* seat, int preferred) {
    if (!seat) return nullptr;
    LudoPawnController* any = nullptr;
    for (int i = 0; i < int(seat->mPawns.size()); ++i) {
        LudoPawnController* p = seat->mPawns[size_t(i)];
        if (!p || !p->highlight || !p->highlight->activeInHierarchy()) continue;
        if (i == preferred) return p;
        if (!any) any = p;
    }
    return any;
}

std::string errorsIn(const engine::LogCapture& log) {
    std::string out;
    for (const engine::LogEntry& e : log.entries())
        if (e.level == engine::LogLevel::Error) out += "\n  " + e.message + (e.trace.empty() ? "" : " | " + e.trace);
    return out;
}

std::string coinsShown() {
    auto* menu = MainMenu::instance;
    auto* bar = menu ? dynamic_cast<CurrencyController*>(menu->CurrencyBar) : nullptr;
    return bar && bar->playerCoins ? bar->playerCoins->text : std::string("<no coin counter>");
}

}  // namespace

TEST_F(WindowFlow, PortraitWindowDrawsTakesTheBackKeyAndClosesCleanly) {
    TempDir dir;
    if (!open(dir.path)) GTEST_SKIP() << "no display to open the game's window on";
    SDL_Window* win = eng->window()->sdl();
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    EXPECT_GT(h, w);
    EXPECT_NEAR(float(w) / float(h), 720.f / 1280.f, 0.005f) << w << "x" << h;

    // The start scene draws a whole frame, not the bare clear colour.
    GameApp::boot(*eng);
    driver->run(0.5f);
    ASSERT_TRUE(driver->screenshot("window_start.png"));
    engine::PicturePtr shot = eng->renderer()->capture();
    ASSERT_EQ(shot->width, 720);
    ASSERT_EQ(shot->height, 1280);
    std::set<uint32_t> colours;
    int clear = 0;
    for (int y = 0; y < shot->height; y += 4)
        for (int x = 0; x < shot->width; x += 4) {
            const uint8_t* p = shot->at(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            if (p[0] == 20 && p[1] == 24 && p[2] == 40) ++clear;
        }
    EXPECT_GT(colours.size(), 100u);
    EXPECT_LT(clear, (shot->width / 4) * (shot->height / 4) / 2);

    // Escape is the back key: on the home screen it asks whether to quit.
    ASSERT_TRUE(reachHome(15));
    EventSpy<> exits(Events::RequestExitGame);
    driver->pushKey(SDL_SCANCODE_ESCAPE);
    driver->frame();
    EXPECT_EQ(exits.count, 1);
    ExitPopup* exit = nullptr;
    ASSERT_TRUE(driver->runUntil([&] { return (exit = findShown<ExitPopup>(top())) != nullptr; }, 2));
    driver->run(0.6f);
    ASSERT_TRUE(driver->screenshot("window_exit_question.png"));

    // A window of another shape letterboxes the game; "NO" is still hit
    // where it is drawn, and the bars take no taps.
    SDL_SetWindowSize(win, 1000, 900);
    ASSERT_TRUE(driver->runUntil([&] {
        int cw = 0, ch = 0;
        SDL_GetWindowSize(win, &cw, &ch);
        return cw == 1000 && ch == 900;
    }, 2)) << "the window was not resized";
    driver->run(0.2f);
    driver->tapPixels({20, 450});  // the bar left of the game
    driver->run(0.3f);
    EXPECT_TRUE(exit->activeInHierarchy());
    EXPECT_EQ(exits.count, 1);
    ASSERT_TRUE(driver->tapWhenReady(exit->mBtnNo, 2));
    EXPECT_TRUE(driver->runUntil([&] { return !exit->activeInHierarchy(); }, 2));
    EXPECT_FALSE(eng->quitRequested());

    // Closing the window ends the pump; the engine then goes away for good.
    driver->pushWindowClose();
    EXPECT_FALSE(driver->frame());
    driver.reset();
    eng.reset();
    EXPECT_FALSE(engine::Engine::exists());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the window left the video subsystem up";

    // A later launch opens a window again; the quit event closes it too.
    GameManager::Instance()->resetAllDataOnLogout();
    ASSERT_TRUE(open(dir.path));
    GameApp::boot(*eng);
    driver->run(0.2f);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(driver->frame());
}

// The window shows the frame smoothly scaled: every window pixel is the
// frame's four nearest pixels mixed by whole 1/256 weights, across then
// down, each channel rounded down, the same at any window size.
TEST_F(WindowFlow, WindowPixelsAreTheFrameFilteredExactly) {
    TempDir dir;
    if (!open(dir.path)) GTEST_SKIP() << "no display to open the game's window on";
    GameApp::boot(*eng);
    ASSERT_TRUE(reachHome(15));
    SDL_Window* win = eng->window()->sdl();
    for (auto [ww, wh] : {std::pair{0, 0}, std::pair{411, 700}}) {
        if (ww) {
            SDL_SetWindowSize(win, ww, wh);
            driver->run(0.3f);
        }
        eng->renderer()->showWholeNextFrame();
        eng->invalidateFrame();
        driver->frame();
        SDL_Surface* s = SDL_GetWindowSurface(win);
        ASSERT_TRUE(s && s->format->BytesPerPixel == 4);
        engine::PicturePtr frame = eng->renderer()->capture();  // opaque: straight = premultiplied
        const float scale = std::min(float(s->w) / 720, float(s->h) / 1280);
        const float ox = (s->w - 720 * scale) / 2, oy = (s->h - 1280 * scale) / 2;
        auto tap = [&](int i, float o, int size, int& i0, int& i1, uint32_t& f) {
            float src = std::clamp((i + 0.5f - o) / scale - 0.5f, 0.f, float(size - 1));
            i0 = int(src);
            i1 = std::min(i0 + 1, size - 1);
            f = uint32_t((src - float(i0)) * 256);
        };
        const int x0 = std::max(0, int(std::lround(ox))), x1 = std::min(s->w, int(std::lround(ox + 720 * scale)));
        const int y0 = std::max(0, int(std::lround(oy))), y1 = std::min(s->h, int(std::lround(oy + 1280 * scale)));
        int wrong = 0, fractional = 0;
        std::string first;
        for (int y = y0; y < y1; ++y) {
            int r0, r1;
            uint32_t fy;
            tap(y, oy, 1280, r0, r1, fy);
            for (int x = x0; x < x1; ++x) {
                int c0, c1;
                uint32_t fx;
                tap(x, ox, 720, c0, c1, fx);
                fractional += fx != 0;
                const uint32_t got = static_cast<const uint32_t*>(s->pixels)[size_t(y) * (s->pitch / 4) + size_t(x)];
                for (int ch = 0; ch < 3; ++ch) {
                    auto mix = [](uint32_t a, uint32_t b, uint32_t w) { return (a * (256 - w) + b * w) >> 8; };
                    auto at = [&](int px, int py) { return uint32_t(frame->at(px, py)[ch]); };
                    const uint32_t want = mix(mix(at(c0, r0), at(c1, r0), fx), mix(at(c0, r1), at(c1, r1), fx), fy);
                    const int shift = ch == 0 ? s->format->Rshift : ch == 1 ? s->format->Gshift : s->format->Bshift;
                    const uint32_t shown = (got >> shift) & 255;
                    if (shown != want && wrong++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(ch) + ": " +
                                std::to_string(shown) + " not " + std::to_string(want);
                }
            }
        }
        EXPECT_GT(fractional, 0) << "the window " << s->w << "x" << s->h << " does not scale";
        EXPECT_EQ(wrong, 0) << s->w << "x" << s->h << ", first at " << first;
    }
}

TEST_F(WindowFlow, VsComputerFromHomeToTheTableAndBack) {
    TempDir dir;
    if (!open(dir.path)) GTEST_SKIP() << "no display to open the game's window on";
    engine::LogCapture log;
    GameApp::boot(*eng);
    ASSERT_TRUE(reachHome(15)) << "the home screen never took taps";
    EXPECT_EQ(adsClosed, 0) << "as shipped, the game opens straight onto home, no app-open ad";
    ASSERT_TRUE(driver->screenshot("window_home.png"));

    OfflineConfigrationController* setup = openOfflineSetup();
    ASSERT_NE(setup, nullptr) << "VS COMPUTER did not open the offline setup";
    ASSERT_EQ(setup->playerCountToggles.size(), 3u);
    // The player count follows the taps.
    ASSERT_TRUE(driver->tapWhenReady(setup->playerCountToggles[2], 2));
    EXPECT_EQ(setup->mPlayerCount, PlayerCount::FourPlayers);
    ASSERT_TRUE(driver->tapWhenReady(setup->playerCountToggles[0], 2));
    EXPECT_EQ(setup->mPlayerCount, PlayerCount::TwoPlayers);

    // The first roll is a six, the second a two.
    GameDiceController::forcedRolls = {6, 2};
    GameGUIController* table = playAtTable(setup);
    ASSERT_NE(table, nullptr) << "Play did not open the table";
    EXPECT_EQ(GameManager::Instance()->mActivePlayers.size(), 2u);
    PlayerController* me = localSeat();
    ASSERT_NE(me, nullptr);
    ASSERT_EQ(me->mPawns.size(), 4u);

    // My dice, once it is my turn: a six lets any pawn out, so all four
    // light up and wait for a tap.
    ASSERT_TRUE(driver->tapWhenReady(me->mDice->mButton, 15))
        << "the local dice never took a tap: " << driver->whyNotReachable(me->mDice->mButton);
    LudoPawnController* chosen = nullptr;
    ASSERT_TRUE(driver->runUntil([&] { return (chosen = highlightedPawn(me, 2)) != nullptr; }, 3));
    ASSERT_TRUE(driver->screenshot("window_table.png"));
    for (LudoPawnController* p : me->mPawns) EXPECT_TRUE(p->highlight->activeInHierarchy()) << p->name;
    ASSERT_TRUE(driver->tapWhenReady(chosen, 2));
    ASSERT_TRUE(driver->runUntil([&] { return chosen->isOnBoard && !chosen->isWalking(); }, 3))
        << "the tapped pawn did not come out";
    for (LudoPawnController* p : me->mPawns) {
        if (p != chosen) { EXPECT_FALSE(p->isOnBoard) << p->name << " moved instead of the tapped pawn"; }
    }
    const int outAt = chosen->currentPosition;

    // The six rolls again; the two moves the only pawn out by itself.
    ASSERT_TRUE(driver->tapWhenReady(me->mDice->mButton, 5))
        << "no second roll after the six: " << driver->whyNotReachable(me->mDice->mButton);
    EXPECT_TRUE(driver->runUntil([&] { return chosen->currentPosition == outAt + 2 && !chosen->isWalking(); }, 5));
    EXPECT_TRUE(driver->runUntil([&] { return !GameManager::Instance()->IsMyTurn; }, 5));
    ASSERT_TRUE(driver->screenshot("window_table_moved.png"));

    // Leave through the menu and the confirmation.
    ASSERT_TRUE(driver->tapWhenReady(scene()->find("MenuButton"), 3));
    ASSERT_TRUE(driver->tapWhenReady([&] { return scene()->find("Menu/Panel/LeaveButton"); }, 3))
        << "the in-game menu has no leave button";
    LeaveRoomPopup* confirm = nullptr;
    ASSERT_TRUE(driver->runUntil([&] { return (confirm = findShown<LeaveRoomPopup>(scene())) != nullptr; }, 2));
    ASSERT_TRUE(driver->tapWhenReady(confirm->mBtnLeave, 3));
    ASSERT_TRUE(reachHome(15)) << "leaving the table did not come back home";
    EXPECT_EQ(GameGUIController::Instance, nullptr);
    EXPECT_EQ(log.errors(), 0) << errorsIn(log);
}

TEST_F(WindowFlow, WholeGameAgainstTheComputerPaysOutOnTheHomeScreen) {
    TempDir dir;
    if (!open(dir.path)) GTEST_SKIP() << "no display to open the game's window on";
    engine::LogCapture log;
    GameApp::boot(*eng);
    ASSERT_TRUE(reachHome(15));
    const int coinsBefore = GameManager::Instance()->PlayerData->Coins();
    const int levelBefore = GameManager::Instance()->PlayerData->PlayerLevel();
    EXPECT_EQ(coinsShown(), CurrencyController::AmountText(coinsBefore));

    OfflineConfigrationController* setup = openOfflineSetup();
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(driver->tapWhenReady(setup->playerCountToggles[0], 2));
    GameGUIController* table = playAtTable(setup);
    ASSERT_NE(table, nullptr);
    const int fee = GameManager::Instance()->PayoutCoins;

    // Nobody touches the table: after a few turns the clock plays for me.
    // The long middle of the game is drawn at a few frames a second.
    driver->setRenderEvery(30);
    bool autoPlayShown = false;
    GameFinishWindowController* results = GameFinishWindowController::Of(table->mGameFinishWindow);
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(driver->runUntil([&] {
        autoPlayShown = autoPlayShown || (table->autoPlay && table->autoPlay->activeInHierarchy());
        return results->activeInHierarchy() && table->resultsOpened;
    }, 1500)) << "the game did not reach its results";
    EXPECT_TRUE(autoPlayShown) << "automatic play never showed";
    ASSERT_EQ(table->playersFinished.size(), 2u);
    const bool iWon = table->playersFinished.front()->mId == table->myId;
    const int prize = iWon ? table->firstPlacePrize : table->secondPlacePrize;
    driver->setRenderEvery(1);

    // The window counts out the result; a new level brings its popup,
    // which is closed by its button.
    bool leveledUp = false;
    ASSERT_TRUE(untilClosingAds([&] {
        if (auto* up = findShown<LevelUp>(scene()); up && driver->reachable(up->mCloseButton)) {
            leveledUp = true;
            driver->tapWhenReady(up->mCloseButton, 2);
        }
        return results->levelChecked() && !findShown<LevelUp>(scene()) && driver->reachable(results->mBackButton);
    }, 15)) << "the results window never finished its count";
    ASSERT_TRUE(driver->screenshot("window_results.png"));

    ASSERT_TRUE(driver->tapWhenReady(results->mBackButton, 3));
    ASSERT_TRUE(reachHome(15));
    const bool levelRose = GameManager::Instance()->PlayerData->PlayerLevel() > levelBefore;
    EXPECT_EQ(levelRose, leveledUp);
    const int expected = coinsBefore - fee + prize + (levelRose ? LevelUp::kRewardCoins : 0);
    EXPECT_EQ(GameManager::Instance()->PlayerData->Coins(), expected);
    EXPECT_TRUE(driver->runUntil([&] { return coinsShown() == CurrencyController::AmountText(expected); }, 5))
        << "home shows " << coinsShown() << "; the results paid " << prize << " after a fee of " << fee
        << (levelRose ? ", and a new level its reward" : "");
    ASSERT_TRUE(driver->screenshot("window_home_after_game.png"));
    EXPECT_EQ(log.errors(), 0) << errorsIn(log);
}

// Game time runs at full speed while the window is on screen, focused or
// not; only a window put out of sight slows it, until it comes back.
TEST_F(WindowFlow, OnlyAWindowOutOfSightSlowsGameTime) {
    TempDir dir;
    if (!open(dir.path)) GTEST_SKIP() << "no display to open the game's window on";
    GameApp::boot(*eng);
    ASSERT_TRUE(reachHome(15));
    struct Step {
        Uint8 event;
        float timeScale;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, 1},  // another window opened beside the game
        {SDL_WINDOWEVENT_FOCUS_GAINED, 1},
        {SDL_WINDOWEVENT_FOCUS_LOST, 1},
        {SDL_WINDOWEVENT_MINIMIZED, ApplicationManager::kAwayTimeScale},
        {SDL_WINDOWEVENT_RESTORED, 1},
        {SDL_WINDOWEVENT_HIDDEN, ApplicationManager::kAwayTimeScale},
        {SDL_WINDOWEVENT_FOCUS_GAINED, ApplicationManager::kAwayTimeScale},  // focus while hidden is still away
        {SDL_WINDOWEVENT_SHOWN, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.event));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = driver->windowId();
        e.window.event = s.event;
        SDL_PushEvent(&e);
        driver->frame();
        EXPECT_FLOAT_EQ(eng->time.timeScale, s.timeScale);
    }
}
