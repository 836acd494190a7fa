// The home screen on the real menu scene: the offline locks and when they
// lift, the play buttons, the tabs, the waiting overlay, the buttons' events
// and the daily gift.

#include <gtest/gtest.h>

#include "app/AppHarness.h"
#include "app/MainMenu.h"
#include "app/NotificationIndicator.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "match/OfflineConfigrationController.h"
#include "services/AdsManagerAdmob.h"
#include "services/BannerController.h"
#include "services/DailyRewards.h"
#include "table/GameManager.h"

namespace {

// Boots the real menu scene in the app harness, feeds it taps, clicks and raised events, and reads
// the outcome from event spies and from the state of the scene's nodes. Nearly all the tests go
// through the fixture's boot(), which keeps the harness alive in `h`, while the GameManager
// singleton is reset around each test because it outlives a harness. Connection changes go through
// setReachable(), clock changes through the test override in Ticks. Locks and badges are brought
// up to date by a refresh, so tests raise RequestUpdateUI or RequestHome before they read them,
// unless the point is that no refresh was raised.
const std::string kHome = "CanvasManager/MainMenu/";

class MainMenuTest : public ::testing::Test {
protected:
    // GameManager is one instance for the whole process, so what an earlier test left in it has to
    // go before the next boot reads it.
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::IsRestarting = false;
    }
    void TearDown() override {
        // The clock override is global. Left in place, it would hand the pinned 2024 date to
        // whichever test runs next.
        Ticks::SetNowForTesting(std::nullopt);
        GameManager::Instance()->resetAllDataOnLogout();
    }

    // Boots to the home screen; the harness stays in `h`.
    MainMenu* boot(AppHarness::Options o = {}) {
        h = std::make_unique<AppHarness>(o);
        // A scene that never comes gives null instead of an assertion, since gtest's ASSERT macros
        // cannot be used in a function that returns a value. Each caller asserts on the result
        // itself.
        if (!h->untilScene("MenuScene")) return nullptr;
        h->frames(2);
        return MainMenu::instance;
    }

    // Shown (in the hierarchy) and taking taps.
    static bool open(engine::Node* n) {
        auto* s = dynamic_cast<engine::Selectable*>(n);
        return n && n->activeInHierarchy() && (!s || s->interactable);
    }
    // What the refresh left: top buttons shown, play buttons and tabs shown and unlocked.
    static void expectUnlocked(MainMenu* m, bool unlocked) {
        // The lock shows in two ways. Locked top buttons leave the screen, while play buttons and
        // tabs stay visible and only stop taking taps, so the first loop reads visibility and the
        // other two read interactable as well.
        for (engine::Node* b : m->mTopButtons) EXPECT_EQ(b->activeInHierarchy(), unlocked) << b->name;
        for (engine::Button* b : m->mMiddleButtons) {
            EXPECT_TRUE(b->activeInHierarchy()) << b->name;
            // VS COMPUTER needs no network: open either way.
            EXPECT_EQ(b->interactable, unlocked || b->name == "PlayWithComputer") << b->name;
        }
        for (engine::Toggle* t : m->mBottomButtons) {
            EXPECT_TRUE(t->activeInHierarchy()) << t->name;
            EXPECT_EQ(t->interactable, unlocked) << t->name;
        }
    }

    // The forced offline state is taken off first so that the override alone decides. One frame is
    // enough for GameManager to notice the change: the lock test reads isConnected straight after
    // this call.
    void setReachable(bool on) {
        h->engine().device.forceOffline(false);
        h->engine().device.setReachableOverride(on);
        h->frames(1);
    }

    // gtest destroys the fixture after TearDown, so the reset there runs while this harness still
    // exists.
    std::unique_ptr<AppHarness> h;
};

}  // namespace

TEST_F(MainMenuTest, OfflineStartLocksTheHomeUntilARefreshFindsTheConnection) {
    AppHarness::Options offline;
    offline.offline = true;
    MainMenu* m = boot(offline);
    ASSERT_NE(m, nullptr);
    // The sizes are asserted first because expectUnlocked() loops over these lists and would pass
    // without checking anything if one were empty.
    ASSERT_EQ(m->mTopButtons.size(), 7u);
    ASSERT_EQ(m->mMiddleButtons.size(), 4u);
    ASSERT_EQ(m->mBottomButtons.size(), 3u);
    EXPECT_FALSE(GameManager::Instance()->isConnected);
    expectUnlocked(m, false);
    // A locked play button does nothing.
    EventSpy<> configs(Events::RequestGameConfig);
    // The tap's own result is left unchecked. What matters is that no request has gone out half a
    // second later.
    h->tap(kHome + "Pages/Home/PlayButtons/TwoPlayers");
    h->run(0.5f);
    EXPECT_EQ(configs.count, 0);
    // VS COMPUTER is the game that needs no network.
    {
        EventSpy<> offlineSetup(Events::RequesOfflineMode);
        ASSERT_TRUE(h->tap(kHome + "Pages/Home/PlayButtons/PlayWithComputer"));
        ASSERT_TRUE(h->runUntil([&] { return offlineSetup.count > 0; }, 15));
        ASSERT_TRUE(h->runUntil([&] { return h->active("CanvasManager/OfflineConfigrationController/Panel"); }, 5));
        // The back key leaves the setup panel, so that the checks below are made on the home
        // screen again.
        h->engine().input.backKey();
        h->run(1);
    }

    // The connection comes back: the flag follows at once, the screen only at its next refresh.
    EventSpy<> errors(Events::RequestNetworkErrorPopup);
    setReachable(true);
    EXPECT_TRUE(GameManager::Instance()->isConnected);
    // Thirty frames pass without a refresh event, which shows that time alone does not lift the
    // locks.
    h->frames(30);
    expectUnlocked(m, false);
    EXPECT_EQ(errors.count, 0);

    struct Refresh {
        const char* what;
        void (*raise)();
    };
    // Each event has to lift the locks by itself, so every round goes offline and locks the home
    // again first. The handlers run inside Call(), which is why the controls are checked with no
    // frame in between. The lambdas capture nothing and so convert to the plain function pointer
    // in Refresh.
    for (Refresh r : {Refresh{"RequestUpdateUI", [] { Events::RequestUpdateUI.Call(); }},
                      Refresh{"RequestHome", [] { Events::RequestHome.Call(); }}}) {
        SCOPED_TRACE(r.what);
        setReachable(false);
        Events::RequestUpdateUI.Call();
        expectUnlocked(m, false);
        setReachable(true);
        r.raise();
        expectUnlocked(m, true);
    }
}

// The popup is asked for on the change to offline, not for as long as it lasts. Ten frames offline
// make one request, coming back adds none, and the second loss brings the count to 2.
TEST_F(MainMenuTest, EveryLossOfConnectionAsksForTheNetworkPopupOnce) {
    ASSERT_NE(boot(), nullptr);
    EventSpy<> errors(Events::RequestNetworkErrorPopup);
    setReachable(false);
    h->frames(10);
    EXPECT_EQ(errors.count, 1);
    setReachable(true);
    h->frames(10);
    EXPECT_EQ(errors.count, 1);
    setReachable(false);
    h->frames(10);
    EXPECT_EQ(errors.count, 2);
}

// The first half clicks the scene's own buttons with the banner in place. The second half calls
// OnShowConfig() directly, which allows an index that stands for no game type and a menu without a
// banner slot.
TEST_F(MainMenuTest, PlayButtonsSetTheGameTypeAndAskForTheMatchingSetup) {
    MainMenu* m = boot();
    ASSERT_NE(m, nullptr);
    // With the banner slot, right after the home screen came and its banner
    // with it: the tap asks for its screen at once, no loader in between.
    BannerController* banner = m->MainBanner;
    ASSERT_NE(banner, nullptr);
    struct Tap {
        const char* button;
        GameType type;
        bool privateRoom;
    };
    for (const Tap& t : {Tap{"TwoPlayers", GameType::TwoPlayer, false}, Tap{"FourPlayers", GameType::FourPlayer, false},
                         Tap{"PrivateRoom", GameType::Private, true}}) {
        SCOPED_TRACE(t.button);
        // The banner is asked for again in every round, so that the loader check below means the
        // same for each button.
        banner->ShowAdsOnDemand();
        h->frames(2);
        // New spies in each round start from zero, so the counts belong to this button alone.
        EventSpy<> configs(Events::RequestGameConfig);
        EventSpy<int> privates(Events::RequestPrivateConfig);
        // Clicked directly: the screen the first click opens covers the others.
        auto* button = dynamic_cast<engine::Button*>(h->find(kHome + "Pages/Home/PlayButtons/" + t.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->invokeClick());
        EXPECT_EQ(configs.count, t.privateRoom ? 0 : 1);
        EXPECT_EQ(privates.count, t.privateRoom ? 1 : 0);
        EXPECT_FALSE(banner->AdLoader->activeInHierarchy());
        EXPECT_EQ(GameManager::Instance()->Type, t.type);
    }

    struct Case {
        int index;
        GameType before, after;
        bool privateRoom;
    };
    // The two rows with index 3 show that the request follows the resulting type and not the
    // index: starting from FourPlayer it asks for the game setup, starting from Private for the
    // private room.
    const Case cases[] = {
        {0, GameType::FourPlayer, GameType::TwoPlayer, false},
        {1, GameType::TwoPlayer, GameType::FourPlayer, false},
        {2, GameType::TwoPlayer, GameType::Private, true},
        {3, GameType::FourPlayer, GameType::FourPlayer, false},  // any other index keeps the type
        {3, GameType::Private, GameType::Private, true},
    };
    m->MainBanner = nullptr;  // without a banner slot the request goes out at once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EventSpy<> configs(Events::RequestGameConfig);
        EventSpy<int> privates(Events::RequestPrivateConfig);
        // For indexes 0 to 2 the starting type differs from the expected one, so a handler that
        // left the type alone would fail.
        GameManager::Instance()->Type = c.before;
        m->OnShowConfig(c.index);
        EXPECT_EQ(GameManager::Instance()->Type, c.after);
        EXPECT_EQ(configs.count, c.privateRoom ? 0 : 1);
        EXPECT_EQ(privates.count, c.privateRoom ? 1 : 0);
        if (c.privateRoom) {
            EXPECT_EQ(std::get<0>(privates.last), 0);
        }
    }
    // The menu gets its own banner back before the harness is taken down.
    m->MainBanner = banner;
}

TEST_F(MainMenuTest, ButtonsRaiseTheEventsOfTheScreensTheyOpen) {
    ASSERT_NE(boot(), nullptr);
    EventSpy<> settings(Events::RequestSettings), chests(Events::RequestChests), free(Events::RequestFreeRewards),
        daily(Events::RequestDailyRewards), profile(Events::RequestPlayerProfile);
    struct Case {
        const char* path;
        const EventSpy<>* spy;
    };
    const Case cases[] = {
        {"Pages/Home/TopButtons/Settings", &settings}, {"Pages/Home/TopButtons/Chests", &chests},
        {"Pages/Home/TopButtons/FreeRewards", &free},  {"Pages/Home/TopButtons/DailyRewards", &daily},
        {"Header/PlayerBadge", &profile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clicked directly: the screen a click opens may cover the next button.
        auto* b = h->find(kHome + c.path);
        auto* button = dynamic_cast<engine::Button*>(b);
        ASSERT_NE(button, nullptr);
        // The spies live through all five rounds, so each click is measured against the count just
        // before it.
        const int before = c.spy->count;
        EXPECT_TRUE(button->invokeClick());
        EXPECT_EQ(c.spy->count, before + 1);
    }
}

TEST_F(MainMenuTest, OfflineButtonOpensTheSetupAtOnceAsShippedOrAfterTheInterstitialWhenAskedFor) {
    struct Case {
        const char* name;
        bool interstitials;  // the remote configuration turns interstitials on
    };
    for (const Case& c : {Case{"as shipped", false}, Case{"interstitials on", true}}) {
        SCOPED_TRACE(c.name);
        // The old harness must be gone before the reset and the next boot. boot() alone would
        // build the second one while the first still existed, because the assignment to `h`
        // destroys the old object last.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        ASSERT_NE(boot(), nullptr);
        AdsManagerAdmob* ads = AdsManagerAdmob::Instance;
        if (c.interstitials) ads->InterstitialSkip = false;
        EventSpy<> offline(Events::RequesOfflineMode);
        const int shownBefore = ads->interstitialShown;
        ASSERT_TRUE(h->tap(kHome + "Pages/Home/PlayButtons/PlayWithComputer"));
        // With interstitials on, a count of 0 right after the tap means the request is waiting for
        // the advert, and the wait below gives it up to 15 seconds. As shipped, the request is
        // already out when the tap returns.
        EXPECT_EQ(offline.count, c.interstitials ? 0 : 1) << "a new session's first game starts without an advert";
        ASSERT_TRUE(h->runUntil([&] { return offline.count > 0; }, 15));
        // The advert counter is compared with its value before the tap: one higher with
        // interstitials on, unchanged as shipped.
        EXPECT_EQ(ads->interstitialShown, shownBefore + (c.interstitials ? 1 : 0));
        h->frames(2);
        EXPECT_TRUE(h->active("CanvasManager/OfflineConfigrationController"));
    }
}

TEST_F(MainMenuTest, TabsShowTheirPagesAndTheEquipmentTabStaysOnTheTabAskedFor) {
    MainMenu* m = boot();
    ASSERT_NE(m, nullptr);
    EventSpy<int, bool> equipment(Events::RequestEquipments);
    EventSpy<> home(Events::RequestHome);

    ASSERT_TRUE(h->tap(kHome + "TabBar/Shop"));
    EXPECT_TRUE(m->mBottomButtons[MainMenu::kShopTab]->isOn());
    EXPECT_TRUE(h->active(kHome + "Pages/Shop"));
    EXPECT_FALSE(h->active(kHome + "Pages/Home"));

    ASSERT_TRUE(h->tap(kHome + "TabBar/Equipment"));
    EXPECT_EQ(equipment.count, 1);
    // A plain tap on the tab asks for equipment tab 0. The shortcut further down has to avoid
    // exactly this request.
    EXPECT_EQ(equipment.last, std::make_tuple(0, false));
    EXPECT_TRUE(h->active(kHome + "Pages/Equipment"));

    ASSERT_TRUE(h->tap(kHome + "TabBar/Home"));
    // At least one request is enough here; the test does not fix how many a return to the home tab
    // raises.
    EXPECT_GE(home.count, 1);
    EXPECT_TRUE(h->active(kHome + "Pages/Home"));
    EXPECT_FALSE(h->active(kHome + "Pages/Equipment"));

    // An equipment shortcut for the pawns asks once, for the pawns.
    equipment.count = 0;
    // Switching to the equipment tab normally raises a request for tab 0. The shortcut switches
    // tabs too, so a count of 1 with the value 1 proves that the default request neither came as
    // well nor replaced the one asked for.
    m->OnShowEquipments(1);
    EXPECT_EQ(equipment.count, 1);
    EXPECT_EQ(equipment.last, std::make_tuple(1, false));
    EXPECT_TRUE(m->mBottomButtons[MainMenu::kEquipmentTab]->isOn());
    EXPECT_TRUE(h->active(kHome + "Pages/Equipment"));

    // A refresh brings the home tab back.
    Events::RequestUpdateUI.Call();
    EXPECT_TRUE(m->mBottomButtons[MainMenu::kHomeTab]->isOn());
    EXPECT_TRUE(h->active(kHome + "Pages/Home"));
}

TEST_F(MainMenuTest, WaitingOverlayCaptionFollowsTheRequest) {
    MainMenu* m = boot();
    ASSERT_NE(m, nullptr);
    Events::ShowUILoader.Call(true);
    EXPECT_TRUE(m->UILoader->activeInHierarchy());
    EXPECT_EQ(m->LoadingTitle->text, "Loading Video");
    // Hiding the overlay also sets the caption, so the text is checked although the overlay is no
    // longer visible.
    Events::ShowUILoader.Call(false);
    EXPECT_FALSE(m->UILoader->activeInHierarchy());
    EXPECT_EQ(m->LoadingTitle->text, "Loading Game");
}

TEST_F(MainMenuTest, PlayerBadgeShowsTheProfile) {
    MainMenu* m = boot();
    ASSERT_NE(m, nullptr);
    auto& profile = *GameManager::Instance()->PlayerData;
    EXPECT_EQ(m->PlayerName->text, profile.PlayerName());
    profile.PlayerName("Ludo Star");
    profile.PlayerLevel(7);
    // The profile setters are followed by an explicit update of the badge. Level 7 is then shown
    // as "Lv 7".
    m->UpdatePlayerInfo();
    EXPECT_EQ(h->text(kHome + "Header/PlayerBadge/Name"), "Ludo Star");
    EXPECT_EQ(m->PlayerLevel->text, "Lv 7");
}

TEST_F(MainMenuTest, DailyGiftPaysOncePerLocalDay) {
    MainMenu* m = boot();
    ASSERT_NE(m, nullptr);
    // Midday, so that moving on by hours stays within the day.
    const int64_t noon = Ticks::LocalToUtc(Ticks::FromDate(2024, 5, 10, 12));
    // The clock is set in UTC while the gift changes at local midnight, hence the conversion of
    // local noon above.
    Ticks::SetNowForTesting(noon);
    auto& profile = *GameManager::Instance()->PlayerData;
    ASSERT_NE(DailyRewards::Instance, nullptr);
    // count() is 1 while a gift is waiting and 0 once it has been taken. The badge follows it.
    EXPECT_EQ(DailyRewards::Instance->count(), 1);
    Events::RequestUpdateUI.Call();
    EXPECT_TRUE(m->DailyBadge->activeInHierarchy());

    Events::RequestDailyRewards.Call();
    h->run(0.6f);
    ASSERT_TRUE(h->active("CanvasManager/DailyRewards"));
    const int coins = profile.Coins();
    ASSERT_TRUE(h->tap("CanvasManager/DailyRewards/Panel/Collect"));
    EXPECT_EQ(profile.Coins(), coins + DailyRewards::kRewardCoins);
    EXPECT_EQ(DailyRewards::Instance->count(), 0);
    // Both ways to a second gift are tried: the direct claim returns false, and another tap on
    // Collect must leave the coins as they are.
    EXPECT_FALSE(DailyRewards::Claim());
    h->tap("CanvasManager/DailyRewards/Panel/Collect");
    EXPECT_EQ(profile.Coins(), coins + DailyRewards::kRewardCoins);
    EXPECT_NE(DailyRewards::Instance->mStatusText->text.find("Next gift in"), std::string::npos);
    Events::RequestUpdateUI.Call();
    EXPECT_FALSE(m->DailyBadge->activeInHierarchy());

    Ticks::AdvanceForTesting(11 * Ticks::PerHour);  // 23:00, the same day
    EXPECT_EQ(DailyRewards::Instance->count(), 0);
    // Noon plus 11 and 2 hours is 01:00 on 11 May. Only 13 hours have passed since the claim, so
    // the gift depends on the calendar day and not on a 24-hour wait.
    Ticks::AdvanceForTesting(2 * Ticks::PerHour);  // past midnight
    EXPECT_EQ(DailyRewards::Instance->count(), 1);
    EXPECT_TRUE(DailyRewards::Claim());
    EXPECT_EQ(profile.Coins(), coins + 2 * DailyRewards::kRewardCoins);

    // An unreadable stored claim leaves the gift open rather than locking it for good.
    h->engine().prefs().SetString(DailyRewards::kLastClaimKey, "not a time");
    EXPECT_EQ(DailyRewards::Instance->count(), 1);
}

TEST_F(MainMenuTest, BadgesFollowWhatTheyCountWithoutALeaveOfTheHomeScreen) {
    MainMenu* m = boot();
    ASSERT_NE(m, nullptr);
    const int64_t noon = Ticks::LocalToUtc(Ticks::FromDate(2024, 5, 10, 12));
    Ticks::SetNowForTesting(noon);
    auto& profile = *GameManager::Instance()->PlayerData;
    auto* chests = dynamic_cast<NotificationIndicator*>(h->find(kHome + "Pages/Home/TopButtons/Chests/NotificationIndicator"));
    ASSERT_NE(chests, nullptr);

    // The only chest held, then opened.
    Chest chest = StaticDataController::Instance()->mConfig.mChests[1];
    // A copy of a configured chest gets a known id and slot, and the list set below holds nothing
    // else, so the badge must read "1".
    chest.mId = "only";
    chest.mSlot = 0;
    profile.ChestList({chest});
    Events::RequestUpdateUI.Call();
    ASSERT_TRUE(chests->mNotification->activeInHierarchy());
    EXPECT_EQ(h->text(kHome + "Pages/Home/TopButtons/Chests/NotificationIndicator/Badge/Count"), "1");
    Events::RequestOpenChest.Call(chest);
    // Two frames without a RequestUpdateUI: opening the chest has to clear the badge by itself.
    h->frames(2);
    EXPECT_TRUE(profile.ChestList().empty());
    EXPECT_FALSE(chests->mNotification->activeInHierarchy()) << "no chest is held any more";

    // Today's gift taken, then the home screen stays up past midnight.
    ASSERT_TRUE(DailyRewards::Claim());
    Events::RequestUpdateUI.Call();
    ASSERT_FALSE(m->DailyBadge->activeInHierarchy());
    // Noon plus 13 hours is 01:00 on the next day, so a new gift is due while the badge is still
    // hidden.
    Ticks::AdvanceForTesting(13 * Ticks::PerHour);
    ASSERT_EQ(DailyRewards::Instance->count(), 1);
    // No refresh event is raised here. The menu has to look again on its own interval, and the
    // extra second makes sure that the interval has passed.
    h->run(MainMenu::kBadgeRefreshSeconds + 1);
    EXPECT_TRUE(m->DailyBadge->activeInHierarchy()) << "the new day's gift shows on the button";
}
