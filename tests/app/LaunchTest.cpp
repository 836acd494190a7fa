// From launch to the home screen, restarts and logouts, the scene load, the
// back key and the lifecycle relay, on the real scenes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/AppHarness.h"
#include "app/ApplicationManager.h"
#include "app/ConnectionController.h"
#include "app/Loading.h"
#include "app/MainMenu.h"
#include "app/QuitGame.h"
#include "economy/FortuneWheelManager.h"
#include "economy/FreeRewards.h"
#include "economy/Config.h"
#include "engine/Engine.h"
#include "engine/PictureDownload.h"
#include "framework/Events.h"
#include "services/AdsManagerAdmob.h"
#include "services/Analytics.h"
#include "services/FacebookManager.h"
#include "services/HouseAd.h"
#include "services/PlayFabManager.h"
#include "services/PlayGamesController.h"
#include "table/GameManager.h"
#include "app/ExitPopup.h"
#include "ui/PopupConfirm.h"

namespace fs = std::filesystem;

namespace {

// GameManager is a singleton that outlives every harness, so its state is reset before and after
// each test; otherwise a login or a profile from one test would leak into the next. prefs() reads
// through the current engine, so it is to be used only while a harness is alive.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::IsRestarting = false;
    }
    void TearDown() override { GameManager::Instance()->resetAllDataOnLogout(); }

    static engine::Prefs& prefs() { return engine::Engine::get().prefs(); }
    static PlayerData& profile() { return *GameManager::Instance()->PlayerData; }
};

// Only builds a path and leaves the folder uncreated; two random numbers make a clash between runs
// unlikely.
std::string freshDir() {
    std::random_device rd;
    return (fs::temp_directory_path() / ("ludo-launch-" + std::to_string(rd()) + std::to_string(rd()))).string();
}

}  // namespace

TEST_F(LaunchTest, FreshInstallInitialisesTheProfileOnceAndLaterLaunchesKeepIt) {
    const std::string dir = freshDir();
    {
        AppHarness h(AppHarness::Options{.dataDir = dir});
        EXPECT_FALSE(prefs().HasKey(Config::TITLE_FIRST_LOGIN_KEY));
        ASSERT_TRUE(h.untilScene("MenuScene"));
        EXPECT_EQ(prefs().GetString(Config::TITLE_FIRST_LOGIN_KEY), "NO");
        EXPECT_EQ(profile().Coins(), 10000);
        EXPECT_TRUE(GameManager::Instance()->isLogedIn);
        ASSERT_NE(PlayFabManager::Instance, nullptr);
        EXPECT_TRUE(PlayFabManager::Instance->isInLobby);
        EXPECT_EQ(PlayFabManager::Instance->PlayFabId, profile().PlayerID());
        profile().Coins(1234);  // a first-run set-up on the next launch would put 10000 back
    }
    // The first harness is gone, but the manager is not; clearing it means the 1234 coins seen
    // below must come from the data folder.
    GameManager::Instance()->resetAllDataOnLogout();
    {
        AppHarness h(AppHarness::Options{.dataDir = dir});
        ASSERT_TRUE(h.untilScene("MenuScene"));
        EXPECT_EQ(profile().Coins(), 1234);
        EXPECT_TRUE(GameManager::Instance()->isLogedIn);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// As shipped (no app-open ad), nothing on the way home waits a set time:
// the splash is there on the first frame, and the home screen takes taps a
// few frames later, on a first launch and on the next one alike.
TEST_F(LaunchTest, AsShippedTheHomeScreenComesWithinAFewFramesOfTheFirst) {
    const fs::path dir = fs::temp_directory_path() / ("ludo-launch-frames-" + std::to_string(std::random_device{}()));
    for (const char* launch : {"first launch", "next launch"}) {
        SCOPED_TRACE(launch);
        GameManager::Instance()->resetAllDataOnLogout();
        AppHarness h(AppHarness::Options{.dataDir = dir.string()});
        EXPECT_EQ(h.engine().scenes.activeName(), "StartScene") << "the first frame shows the splash";
        int frames = 0;
        auto atHome = [&] {
            return h.engine().scenes.activeName() == "MenuScene" && !h.engine().scenes.loading() && MainMenu::instance &&
                   MainMenu::instance->activeInHierarchy() && AdsManagerAdmob::Instance &&
                   !AdsManagerAdmob::Instance->LoadingPanel->activeInHierarchy();
        };
        for (; frames < 120 && !atHome(); ++frames) h.frames(1);
        EXPECT_LE(frames, 5);
        EventSpy<> settings(Events::RequestSettings);
        ASSERT_TRUE(h.tap("CanvasManager/MainMenu/Pages/Home/TopButtons/Settings"));
        EXPECT_EQ(settings.count, 1) << "the home screen takes taps";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The download library and the network and security libraries it brings
// stay off the way home: it is loaded at the first picture fetched.
TEST_F(LaunchTest, TheDownloadLibraryIsLoadedAtTheFirstPictureNotAtLaunch) {
    if (engine::PictureDownload::libraryLoaded())
        GTEST_SKIP() << "an earlier test of this process fetched a picture";
    AppHarness h;
    ASSERT_TRUE(h.untilScene("MenuScene"));
    h.run(2);
    EXPECT_FALSE(engine::PictureDownload::libraryLoaded());
    std::string error;
    ASSERT_TRUE(engine::PictureDownload::loadLibrary(error)) << error;
    EXPECT_TRUE(engine::PictureDownload::libraryLoaded());
}

TEST_F(LaunchTest, SplashWaitsForTheAppOpenStepThenReachesAnInteractiveHome) {
    AppHarness h;
    // The recorded events are static and may hold entries from earlier tests; clearing them lets
    // the count of Entering_MainMenu below be exactly 1.
    Analytics::clearRecorded();
    EventSpy<int> loads(Events::RequestLoading);
    ASSERT_TRUE(h.runUntil([] { return AdsManagerAdmob::Instance != nullptr; }, 1));
    // Until the app-open step is over nobody asks for the menu.
    while (!AdsManagerAdmob::Instance->OpenAppShownInSession && h.engine().time.realtimeSinceStartup < 20) {
        EXPECT_EQ(loads.count, 0);
        EXPECT_EQ(h.engine().scenes.activeIndex(), 0);
        h.frames(1);
    }
    // The loop also ends at the 20 second limit, so this tells a finished step from a timeout.
    ASSERT_TRUE(AdsManagerAdmob::Instance->OpenAppShownInSession);
    ASSERT_TRUE(h.untilScene("MenuScene", 2));
    EXPECT_EQ(loads.count, 1);
    EXPECT_EQ(std::get<0>(loads.last), 1);
    const auto& events = Analytics::recorded();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.name == "Entering_MainMenu"; }), 1);

    // The services came up and stay across the scene change.
    EXPECT_NE(ConnectionController::Instance, nullptr);
    EXPECT_NE(ApplicationManager::Instance, nullptr);
    EXPECT_NE(FacebookManager::Instance, nullptr);
    EXPECT_NE(PlayGamesController::instance, nullptr);
    EXPECT_TRUE(GameManager::Instance()->isConnected);

    // Nothing covers the home screen: a tap reaches its buttons.
    EventSpy<> settings(Events::RequestSettings);
    h.frames(2);
    ASSERT_TRUE(h.tap("CanvasManager/MainMenu/Pages/Home/TopButtons/Settings"));
    EXPECT_EQ(settings.count, 1);
}

TEST_F(LaunchTest, RestartKeepsTheAdsManagerAndComesBackWithoutWaiting) {
    AppHarness h;
    ASSERT_TRUE(h.untilScene("MenuScene"));
    AdsManagerAdmob* ads = AdsManagerAdmob::Instance;
    EventSpy<int> loads(Events::RequestLoading);
    // The services the start scene makes again: each of these goes.
    struct Old { const char* name; std::weak_ptr<void> life; };
    const std::vector<Old> old{{"application manager", ApplicationManager::Instance->lifeToken()},
                               {"PlayFab manager", PlayFabManager::Instance->lifeToken()},
                               {"connection controller", ConnectionController::Instance->lifeToken()},
                               {"game services", PlayGamesController::instance->lifeToken()}};

    GameManager::Instance()->gameSceneStarted = true;
    GameManager::Instance()->RestartForConnectionRefresh();
    EXPECT_FALSE(GameManager::Instance()->isLogedIn);
    EXPECT_FALSE(GameManager::Instance()->gameSceneStarted);
    EXPECT_EQ(loads.count, 1);
    EXPECT_EQ(std::get<0>(loads.last), 0);
    h.frames(1);
    for (const Old& o : old) EXPECT_TRUE(o.life.expired()) << "the old " << o.name << " is still there";
    EXPECT_NE(FacebookManager::Instance, nullptr) << "a social-login manager is there throughout";

    // The start scene passes at once: the menu's load may begin the frame it comes.
    ASSERT_TRUE(h.untilSceneReached("StartScene", 1));
    const uint64_t startFrame = h.engine().time.frameCount;
    ASSERT_TRUE(h.runUntil([] { return GameManager::Instance()->isLogedIn; }, 1));
    // The splash found the app-open step done: login within a couple of frames.
    EXPECT_LE(h.engine().time.frameCount - startFrame, 3u);
    EXPECT_EQ(AdsManagerAdmob::Instance, ads);
    ASSERT_TRUE(h.untilScene("MenuScene", 1));
    EXPECT_NE(PlayFabManager::Instance, nullptr);
    EXPECT_NE(ConnectionController::Instance, nullptr);
    EXPECT_NE(ApplicationManager::Instance, nullptr);
    EXPECT_NE(PlayGamesController::instance, nullptr);
    EXPECT_NE(FacebookManager::Instance, nullptr);
    EXPECT_FALSE(GameManager::IsRestarting);
}

TEST_F(LaunchTest, LogoutWipesTheStoreUnlessSoft) {
    struct Case {
        bool softreset;
        bool keysKept;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.softreset ? "soft reset" : "full logout");
        GameManager::Instance()->resetAllDataOnLogout();
        AppHarness h;
        ASSERT_TRUE(h.untilScene("MenuScene"));
        profile().Coins(777);
        profile().PlayerName("Someone");
        prefs().SetString("SOME_SETTING", "on");

        PlayFabManager::Instance->LogOutRestart(c.softreset);
        EXPECT_FALSE(GameManager::Instance()->isLogedIn);
        for (const char* key : {"SOME_SETTING", "PLAYER_NAME", "COINS", Config::TITLE_FIRST_LOGIN_KEY})
            EXPECT_EQ(prefs().HasKey(key), c.keysKept) << key;
        if (!c.softreset) {
            EXPECT_TRUE(profile().data.empty());
        }

        ASSERT_TRUE(h.untilSceneReached("StartScene", 1));
        ASSERT_TRUE(h.untilScene("MenuScene", 2));
        // A full logout starts over as a fresh install; a soft one keeps the profile.
        EXPECT_EQ(profile().Coins(), c.softreset ? 777 : 10000);
        EXPECT_EQ(prefs().HasKey("SOME_SETTING"), c.keysKept);
        EXPECT_TRUE(GameManager::Instance()->isLogedIn);
    }
}

// Requests scenes in quick succession and expects the last one to win: {2, 1, 2} must end on scene
// 2. With a gap of 0 the requests come within one frame; with 0.05 seconds, frames run between
// them and a load may already be under way.
TEST_F(LaunchTest, TheNewestSceneRequestWinsAndNoLoadIsLeftBehind) {
    struct Case { std::vector<int> scenes; float gap; };
    const Case cases[] = {
        {{2, 2, 1}, 0}, {{1, 2}, 0}, {{2, 1, 2}, 0},
        {{2, 2, 1}, 0.05f}, {{1, 2}, 0.05f}, {{2, 1, 2}, 0.05f},
    };
    AppHarness h;
    ASSERT_TRUE(h.untilScene("MenuScene"));
    for (const Case& c : cases) {
        std::string what;
        for (int i : c.scenes) what += std::to_string(i) + " ";
        SCOPED_TRACE(what + "apart by " + std::to_string(c.gap) + " s");
        auto& scenes = h.engine().scenes;
        for (size_t i = 0; i < c.scenes.size(); ++i) {
            if (i > 0 && c.gap > 0) h.run(c.gap);
            Events::RequestLoading.Call(c.scenes[i]);
        }
        const std::string wanted = scenes.nameOf(c.scenes.back());
        // The name alone is not enough: MenuScene is already active when {2, 2, 1} begins, so the
        // wait also needs loading to be over.
        ASSERT_TRUE(h.runUntil([&] { return scenes.activeName() == wanted && !scenes.loading(); }, 10));
        h.run(0.5f);  // nothing queued behind it comes later
        EXPECT_EQ(scenes.activeName(), wanted);
        EXPECT_FALSE(scenes.loading());
        // Looked up afresh in each case, because a scene change replaces the scene's nodes and an
        // older pointer would dangle.
        auto* screen = dynamic_cast<Loading*>(h.find("CanvasManager/Loading"));
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->activeSelf()) << "the loading screen stays up";
        // And the next load goes through as usual.
        Events::RequestLoading.Call(1);
        ASSERT_TRUE(h.untilScene("MenuScene"));
        ASSERT_TRUE(h.runUntil([&] { return !scenes.loading(); }, 5));
    }
}

// The loading screen holds nothing back: it is up for the frame of the
// request, and the next scene comes at the next frame, even while game time
// crawls.
TEST_F(LaunchTest, LoadingSwitchesAtTheNextFrameWhateverTheGameSpeed) {
    AppHarness h;
    ASSERT_TRUE(h.untilScene("MenuScene"));
    auto* screen = dynamic_cast<Loading*>(h.find("CanvasManager/Loading"));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->activeSelf());

    const uint64_t oldScene = h.engine().scenes.generation();
    int built = 0;
    const int listener = h.engine().scenes.onLoaded([&](int) { ++built; });
    h.engine().time.timeScale = ApplicationManager::kAwayTimeScale;
    Events::RequestLoading.Call(1);
    EXPECT_TRUE(screen->activeInHierarchy());
    ASSERT_NE(screen->operation, nullptr);
    EXPECT_TRUE(screen->operation->allowSceneActivation);
    EXPECT_EQ(h.engine().scenes.generation(), oldScene) << "a scene is never switched during a frame";
    EXPECT_EQ(built, 0);
    h.frames(1);
    h.engine().time.timeScale = 1;
    h.engine().scenes.removeOnLoaded(listener);
    EXPECT_NE(h.engine().scenes.generation(), oldScene);
    EXPECT_EQ(h.engine().scenes.activeName(), "MenuScene");
    EXPECT_EQ(built, 1);
}

namespace {

// Depth-first search that returns the first node of type T, the start node included, or null. It
// does not look at whether nodes are active, so it also finds closed popups; n itself must not be
// null.
template <class T>
T* findScreen(engine::Node* n) {
    if (auto* t = dynamic_cast<T*>(n)) return t;
    for (auto& c : n->children())
        if (T* t = findScreen<T>(c.get())) return t;
    return nullptr;
}

}  // namespace

// Each back press goes to the topmost open screen only; the exit question
// comes on the Home tab with nothing open, and back closes it again.
TEST_F(LaunchTest, BackKeyGoesToTheTopmostScreenAndAsksToQuitOnlyOnHome) {
    AppHarness h;
    ASSERT_TRUE(h.untilScene("MenuScene"));
    h.run(1);
    engine::Node* root = h.engine().root();
    auto* wheel = findScreen<FortuneWheelManager>(root);
    auto* rewards = findScreen<FreeRewards>(root);
    auto* confirm = findScreen<PopupConfirm>(root);
    auto* exitPopup = findScreen<ExitPopup>(root);
    ASSERT_TRUE(wheel && rewards && confirm && exitPopup);
    // With a screen already open, the first press would close that one and shift the rest of the
    // sequence.
    ASSERT_EQ(QuitGame::TopScreen(root), nullptr) << "the bare home screen holds an open screen";
    EventSpy<> exits(Events::RequestExitGame);
    auto back = [&] {
        // A press is followed by 1.5 seconds of frames, so that closing screens can finish before
        // the next check.
        h.engine().input.backKey();
        h.run(1.5f);
    };

    Events::RequestFortuneWheel.Call();
    h.run(1);
    Events::RequestConfirmPopup.Call("Confirm!", "Are you sure you want to buy a spin?", [] {}, false);
    h.run(1);
    ASSERT_TRUE(confirm->isShown());
    back();  // the question over the wheel goes; the wheel stays
    EXPECT_FALSE(confirm->isShown());
    EXPECT_TRUE(wheel->isShown());
    HouseAd* ad = HouseAd::Present(HouseAd::Kind::Rewarded, 30, true);
    back();  // an advert over the wheel keeps the press
    EXPECT_FALSE(ad->isClosed());
    EXPECT_TRUE(wheel->isShown());
    ad->Close();
    h.run(1);
    back();
    EXPECT_FALSE(wheel->isShown());

    Events::RequestFreeRewards.Call();
    h.run(1);
    ASSERT_TRUE(rewards->isShown());
    back();
    EXPECT_FALSE(rewards->isShown());

    MainMenu* menu = MainMenu::instance;
    ASSERT_NE(menu, nullptr);
    menu->mBottomButtons[MainMenu::kEquipmentTab]->setIsOn(true);
    h.run(0.5f);
    back();  // the Equipment tab turns back to Home
    EXPECT_TRUE(menu->mBottomButtons[MainMenu::kHomeTab]->isOn());
    // None of the presses so far may have asked to quit, since each one met a screen or a tab
    // before the exit question.
    EXPECT_EQ(exits.count, 0);

    back();
    EXPECT_EQ(exits.count, 1);
    EXPECT_TRUE(exitPopup->isShown());
    back();  // back on the question declines it
    EXPECT_EQ(exits.count, 1);
    EXPECT_FALSE(exitPopup->isShown());
}

// The lifecycle relay on a bare engine.
TEST_F(LaunchTest, ApplicationManagerSlowsGameTimeOnlyWhenAskedAndAlwaysTells) {
    struct Case {
        const char* what;
        void (ApplicationManager::*call)(bool);
        bool arg;
        bool away;
    };
    const Case cases[] = {
        {"paused", &ApplicationManager::OnApplicationPause, true, true},
        {"resumed", &ApplicationManager::OnApplicationPause, false, false},
    };
    for (bool flag : {true, false}) {
        engine::Engine eng;
        auto* m = ApplicationManager::Create(eng.root(), flag);
        EXPECT_EQ(ApplicationManager::Instance, m);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (flag ? " with the flag" : " without the flag"));
            EventSpy<> paused(Events::ApplicationPaused), resumed(Events::ApplicationResumed);
            eng.time.timeScale = c.away ? 1.f : ApplicationManager::kAwayTimeScale;
            (m->*c.call)(c.arg);
            const float expected = flag ? (c.away ? ApplicationManager::kAwayTimeScale : 1.f)
                                        : (c.away ? 1.f : ApplicationManager::kAwayTimeScale);
            EXPECT_FLOAT_EQ(eng.time.timeScale, expected);
            EXPECT_EQ(paused.count, c.away ? 1 : 0);
            EXPECT_EQ(resumed.count, c.away ? 0 : 1);
        }
        // Focus going and coming back, with the game still on screen,
        // changes nothing: no slower time, no pause told.
        for (bool focused : {false, true}) {
            SCOPED_TRACE(focused ? "focus back" : "focus lost");
            EventSpy<> paused(Events::ApplicationPaused), resumed(Events::ApplicationResumed);
            eng.time.timeScale = 1;
            m->OnApplicationFocus(focused);
            EXPECT_FLOAT_EQ(eng.time.timeScale, 1);
            EXPECT_EQ(paused.count + resumed.count, 0);
            EXPECT_EQ(m->hasFocus, focused);
        }
        // Scene loads are relayed; Destroy() ends the relay.
        eng.time.timeScale = 1;
        eng.scenes.registerScene(0, "Empty", nullptr);
        EventSpy<> loaded(Events::SceneLoaded);
        eng.scenes.load(0);
        EXPECT_TRUE(eng.runUntil([&] { return loaded.count == 1; }, 1));
        m->Destroy();
        eng.step(1.f / 60);
        EXPECT_EQ(ApplicationManager::Instance, nullptr);
        eng.scenes.load(0);
        eng.runFor(0.1f);
        EXPECT_EQ(loaded.count, 1);
    }
}
