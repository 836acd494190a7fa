// The free-rewards popup on the real menu scene, on a fixed clock: the timed
// gift, the video ladder and its daily restart, the badge, and clocks that
// lie.

#include "economy/FreeRewards.h"

#include <gtest/gtest.h>

#include "app/AppHarness.h"
#include "app/NotificationIndicator.h"
#include "economy/Config.h"
#include "economy/FortuneWheelManager.h"
#include "economy/PlayerData.h"
#include "economy/Ticks.h"
#include "framework/Events.h"
#include "table/GameManager.h"
#include "tests/ForwardingPrefs.h"

namespace {

const std::string kPanel = "CanvasManager/FreeRewards/Panel/";
using S = FreeRewards::SlotState;

// Opens the popup in the whole app on a clock that stands still unless a test advances it; running
// frames does not move it. As the player data and the clock are shared by the process, both are
// put back in TearDown.
class FreeRewardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        // The start at 13:20 leaves 10 hours 40 minutes to local midnight, and the ladder test
        // counts on exactly that.
        Ticks::SetNowForTesting(Ticks::LocalToUtc(Ticks::FromDate(2024, 5, 10, 13, 20)));
        h = std::make_unique<AppHarness>();
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
        popup = h->engine().sceneRoot()->findAs<FreeRewards>("CanvasManager/FreeRewards");
        ASSERT_NE(popup, nullptr);
    }
    void TearDown() override {
        h.reset();
        Ticks::SetNowForTesting(std::nullopt);
        GameManager::Instance()->resetAllDataOnLogout();
    }
    // Asks the engine on each call instead of keeping a reference, because one test below replaces
    // the store.
    engine::Prefs& prefs() { return h->engine().prefs(); }
    int coins() { return GameManager::Instance()->PlayerData->Coins(); }
    // A missing or unreadable time becomes 0, so a comparison with a real time fails instead of
    // reading an empty result.
    int64_t stored(const char* key) { return Ticks::Parse(prefs().GetString(key)).value_or(0); }
    void open() {
        Events::RequestFreeRewards.Call();
        h->run(0.6f);
    }
    void close() {
        h->tap(kPanel + "Close");
        h->run(0.6f);
    }
    // The state a slot shows.
    S shown(int slot) {
        // The state is read from what the player sees, not from the popup's own records: the
        // overlay means locked and wins over the marker, the marker alone means available, and
        // neither means paid.
        const bool marker = popup->mActives[size_t(slot)]->activeSelf();
        const bool overlay = popup->mOverlays[size_t(slot)]->activeSelf();
        return !marker && !overlay ? S::Paid : (overlay ? S::Locked : S::Available);
    }
    // Watches the video of the available slot to its end; false if none could be asked for.
    bool watch() {
        // The spy lives for this one call, so its count tells whether this very request raised the
        // event.
        EventSpy<std::string, std::function<void()>, std::function<void()>> videos(Events::RequestRewardedVideo);
        // Calls the handler directly instead of tapping, so a request is refused by the popup's
        // logic even where a button could not be tapped.
        popup->OnRewardedAd();
        if (videos.count == 0) return false;
        lastMessage = std::get<0>(videos.last);
        // Plays the part of the video player by running the callback for a watched video; the pay
        // follows after a delay.
        std::get<1>(videos.last)();
        h->run(FreeRewards::kAdPayDelay + 1.5f);  // the pay, then the flight
        return true;
    }

    std::unique_ptr<AppHarness> h;
    // Points into the scene that h owns, so it must not be used after h is reset.
    FreeRewards* popup = nullptr;
    // The text of the last video request, set by watch() before the reward is paid.
    std::string lastMessage;
};

// With no due time stored the gift counts as due. The new wait is stored at the tap, before the
// coins land, so closing the app during their flight cannot bring the gift back.
TEST_F(FreeRewardsTest, FirstShowingPaysTheGiftAtOnceAndCollectingStartsThreeHours) {
    open();
    EXPECT_TRUE(popup->isFreeCoinsAvailable);
    EXPECT_TRUE(h->active(kPanel + "Gift/Collect"));
    EXPECT_FALSE(h->active(kPanel + "Gift/Wait"));
    EXPECT_EQ(shown(1), S::Available);
    // Slots 2 to 5 wait for the ones before them; slot 1 is the only video open at the start.
    for (int i = 2; i < 6; ++i) EXPECT_EQ(shown(i), S::Locked) << i;
    EXPECT_EQ(h->text(kPanel + "Gift/Amount"), "200");

    const int before = coins();
    ASSERT_TRUE(h->tap(kPanel + "Gift/Collect"));
    EXPECT_FALSE(h->active(kPanel + "Close"));  // hidden while the coins fly
    EXPECT_EQ(stored(Config::NEXT_FREE_COINS_TIME_NAME), Ticks::Now() + 3 * Ticks::PerHour);
    ASSERT_TRUE(h->runUntil([&] { return h->active(kPanel + "Close"); }, 3));
    EXPECT_EQ(coins(), before + 200);
    // Half a minute off three hours gives the 02h 59m 30s below. The popup needs one frame to
    // write it.
    Ticks::AdvanceForTesting(Ticks::PerMinute / 2);
    h->frames(1);
    EXPECT_EQ(h->text(kPanel + "Gift/Wait/Timer"), "02h 59m 30s");
    // A second tap pays nothing.
    popup->OnCollectCoins(nullptr);
    // Leaves time for a second payment to land; without the wait the check below would pass even
    // if one were on its way.
    h->run(1.5f);
    EXPECT_EQ(coins(), before + 200);
}

// Each video pays its own step and unlocks the next: 250, 300, 400, 500 and 1000, which makes 2450
// coins a day.
TEST_F(FreeRewardsTest, FiveVideosPayTheLadderInOrderThenNoneUntilMidnight) {
    open();
    const int paid[] = {250, 300, 400, 500, 1000};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int before = coins();
        ASSERT_TRUE(watch());
        EXPECT_EQ(lastMessage, "<color=yellow>" + std::to_string(paid[i]) + "</color> free coins.");
        EXPECT_EQ(coins(), before + paid[i]);
        // The stored number is the next slot to watch, not the last one paid: 2 after the first
        // video and 6 after the fifth, when none is left.
        EXPECT_EQ(prefs().GetInt(Config::LAST_AD_REWARD, 0), i + 2);
        EXPECT_EQ(shown(i + 1), S::Paid);
    }
    EXPECT_FALSE(watch());  // a sixth cannot be asked for
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(popup->mSlotButtons[size_t(i)]->interactable) << i;
    // From 13:20 to midnight is 10 hours 40 minutes, and the clock has not moved during the five
    // videos.
    EXPECT_EQ(h->text(kPanel + "ResetTimer"), "RESET IN: 10 HOURS 40 MUNITS  00 SECONDS");

    // Past local midnight the ladder starts again at slot 1, the open popup included.
    Ticks::AdvanceForTesting(10 * Ticks::PerHour + 41 * Ticks::PerMinute);
    // 13:20 plus 10 hours 41 minutes is 00:01 the next day. These frames let the open popup notice
    // it by itself.
    h->frames(2);
    EXPECT_EQ(prefs().GetInt(Config::LAST_AD_REWARD, 0), 1);
    // The new cycle is dated from midnight, not from 00:01 when it was noticed, so the next
    // restart does not drift.
    EXPECT_EQ(stored(Config::LAST_AD_COINS_TIME_NAME), FreeRewards::LocalMidnight(Ticks::Now()));
    EXPECT_EQ(shown(1), S::Available);
    close();
    open();
    const int before = coins();
    ASSERT_TRUE(watch());
    EXPECT_EQ(coins(), before + 250);
}

TEST_F(FreeRewardsTest, TheBadgeCountsADueGiftAndTheFirstFourVideos) {
    const int64_t now = Ticks::Now();
    struct Case {
        const char* what;
        int64_t giftDue;
        int lastAdReward;
        int count;
    };
    const Case cases[] = {
        {"gift due, ladder fresh", now, 1, 2},
        {"gift due, fifth video next", now - Ticks::PerHour, 5, 1},
        {"gift waiting, ladder fresh", now + Ticks::PerHour, 1, 1},
        {"gift waiting, fifth video next", now + Ticks::PerHour, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs().SetString(Config::NEXT_FREE_COINS_TIME_NAME, Ticks::ToText(c.giftDue));
        prefs().SetInt(Config::LAST_AD_REWARD, c.lastAdReward);
        EXPECT_EQ(NotificationIndicator::Count(NotificationIndicator::Type::FREE_REWARDS), c.count);
        Events::RequestUpdateUI.Call();
        auto* badge = h->find("CanvasManager/MainMenu/Pages/Home/TopButtons/FreeRewards/NotificationIndicator/Badge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->activeSelf(), c.count > 0);
        if (c.count > 0) { EXPECT_EQ(h->text("CanvasManager/MainMenu/Pages/Home/TopButtons/FreeRewards/NotificationIndicator/Badge/Count"),
                                   std::to_string(c.count)); }
    }
}

TEST_F(FreeRewardsTest, ClocksThatLieNeitherPayTwiceNorLockARewardAway) {
    const int64_t now = Ticks::Now();
    // Set back: a gift stored three days ahead and a ladder cycle that starts
    // tomorrow come back to at most three hours and today's cycle, the
    // ladder's progress kept.
    prefs().SetString(Config::NEXT_FREE_COINS_TIME_NAME, Ticks::ToText(now + 3 * Ticks::PerDay));
    prefs().SetString(Config::LAST_AD_COINS_TIME_NAME, Ticks::ToText(FreeRewards::LocalMidnight(now) + Ticks::PerDay));
    // 6 means all five videos were watched. It has to survive the repair of the date, or setting
    // the clock back would open the ladder a second time.
    prefs().SetInt(Config::LAST_AD_REWARD, 6);
    open();
    // The due time is cut to the longest possible wait from now, so three days become three hours.
    EXPECT_EQ(stored(Config::NEXT_FREE_COINS_TIME_NAME), now + 3 * Ticks::PerHour);
    EXPECT_EQ(h->text(kPanel + "Gift/Wait/Timer"), "03h 00m 00s");
    EXPECT_EQ(stored(Config::LAST_AD_COINS_TIME_NAME), FreeRewards::LocalMidnight(now));
    EXPECT_EQ(popup->mCurrentReward, 6);
    EXPECT_FALSE(watch());
    close();

    // Forward by three years: one gift and one fresh ladder, not one per skipped interval.
    Ticks::AdvanceForTesting(3 * 365 * Ticks::PerDay);
    const int before = coins();
    open();
    EXPECT_TRUE(popup->isFreeCoinsAvailable);
    ASSERT_TRUE(h->tap(kPanel + "Gift/Collect"));
    h->run(1.5f);
    EXPECT_EQ(coins(), before + 200);
    // Collecting starts a new three-hour wait, so the skipped years leave no further gifts behind.
    EXPECT_FALSE(popup->isFreeCoinsAvailable);
    EXPECT_EQ(prefs().GetInt(Config::LAST_AD_REWARD, 0), 1);
    EXPECT_EQ(stored(Config::LAST_AD_COINS_TIME_NAME), FreeRewards::LocalMidnight(Ticks::Now()));
    // Both stored times have to catch up with the new date. One left years behind would make
    // another gift or restart due straight away.
    for (const char* key : {Config::NEXT_FREE_COINS_TIME_NAME, Config::LAST_AD_COINS_TIME_NAME})
        EXPECT_GE(stored(key), FreeRewards::LocalMidnight(Ticks::Now())) << key;
}

// Counts every read and write of the store it stands in front of.
class CountingPrefs : public ForwardingPrefs {
public:
    explicit CountingPrefs(std::unique_ptr<engine::Prefs> inner) : ForwardingPrefs(std::move(inner)) {}
    int reads = 0, writes = 0;
    void SetString(const std::string& k, const std::string& v) override { ++writes, inner_->SetString(k, v); }
    void SetInt(const std::string& k, int v) override { ++writes, inner_->SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { ++writes, inner_->SetFloat(k, v); }
    std::string GetString(const std::string& k, const std::string& d) override { return ++reads, inner_->GetString(k, d); }
    int GetInt(const std::string& k, int d) override { return ++reads, inner_->GetInt(k, d); }
    float GetFloat(const std::string& k, float d) override { return ++reads, inner_->GetFloat(k, d); }
    bool HasKey(const std::string& k) override { return ++reads, inner_->HasKey(k); }
    void DeleteKey(const std::string& k) override { ++writes, inner_->DeleteKey(k); }
    void DeleteAll() override { ++writes, inner_->DeleteAll(); }
};

TEST_F(FreeRewardsTest, TimersWithNothingDueLeaveTheStoreAlone) {
    auto counting = std::make_unique<CountingPrefs>(engine::makeMemoryPrefs());
    // Taken before the move hands the store to the engine, which keeps it alive while the test
    // reads the counters.
    CountingPrefs* store = counting.get();
    h->engine().replacePrefs(std::move(counting));
    auto& pd = *GameManager::Instance()->PlayerData;
    const int64_t now = Ticks::Now();
    // Everything is stored as not yet due: the spin in five hours, the gift in one, and the ladder
    // in today's cycle with slot 2 next. Any of them due would cause a rightful write.
    pd.Spins(0);
    pd.LastFortuneTime(Ticks::ToText(now + 5 * Ticks::PerHour));
    prefs().SetString(Config::NEXT_FREE_COINS_TIME_NAME, Ticks::ToText(now + Ticks::PerHour));
    prefs().SetString(Config::LAST_AD_COINS_TIME_NAME, Ticks::ToText(FreeRewards::LocalMidnight(now)));
    prefs().SetInt(Config::LAST_AD_REWARD, 2);
    Events::RequestFortuneWheel.Call();
    open();
    auto* wheel = h->engine().sceneRoot()->findAs<FortuneWheelManager>("CanvasManager/FortuneWheelManager");
    // Both screens have to be up, or their updates might have nothing to do and the zero counts
    // would prove little.
    ASSERT_TRUE(wheel && wheel->isShown() && popup->isShown());
    // Opening may use the store, so counting starts after it.
    store->reads = store->writes = 0;
    for (int i = 0; i < 120; ++i) {
        Ticks::AdvanceForTesting(Ticks::PerSecond / 2);
        // The two updates are called directly instead of running frames, so the rest of the scene
        // cannot add to the counts. 120 steps of half a second make one minute, which takes the
        // gift from one hour to 00h 59m 00s.
        wheel->update();
        popup->update();
    }
    EXPECT_EQ(store->reads, 0);
    EXPECT_EQ(store->writes, 0);
    EXPECT_EQ(h->text(kPanel + "Gift/Wait/Timer"), "00h 59m 00s");  // the countdowns still move
}

TEST(FreeRewardsRules, CountdownsShowWholeHoursAndNeverGoNegative) {
    struct Case {
        int64_t left;
        const char* gift;
        const char* reset;
    };
    const int64_t H = Ticks::PerHour, M = Ticks::PerMinute, Sec = Ticks::PerSecond;
    // Hours are not folded into days, so 25 hours stay 25, and a time five minutes past shows
    // zeros in both texts.
    const Case cases[] = {
        {2 * H + 59 * M + 59 * Sec, "02h 59m 59s", "RESET IN: 02 HOURS 59 MUNITS  59 SECONDS"},
        {25 * H, "25h 00m 00s", "RESET IN: 25 HOURS 00 MUNITS  00 SECONDS"},  // a day ahead still counts its hours
        {-5 * M, "00h 00m 00s", "RESET IN: 00 HOURS 00 MUNITS  00 SECONDS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FreeRewards::GiftCountdownText(c.left), c.gift);
        EXPECT_EQ(FreeRewards::ResetCountdownText(c.left), c.reset);
    }
    // A short cycle restarts at its latest boundary, not at midnight (which
    // would have it due again at once).
    const int64_t t = Ticks::FromDate(2024, 5, 10, 13, 20, 25);
    // At 13:20:25 a cycle of 10 seconds last began at 13:20:20, while a cycle of a day began at
    // 00:00.
    EXPECT_EQ(FreeRewards::CurrentCycleStart(t, 10 * Sec), Ticks::FromDate(2024, 5, 10, 13, 20, 20));
    EXPECT_EQ(FreeRewards::CurrentCycleStart(t, Ticks::PerDay), Ticks::FromDate(2024, 5, 10));
}

}  // namespace

namespace {

// An unreadable gift time is written afresh (as the log says), so the gift
// falls due three hours later instead of never.
TEST_F(FreeRewardsTest, AnUnreadableGiftTimeIsWrittenAfreshAndTheGiftFallsDue) {
    prefs().SetString(Config::NEXT_FREE_COINS_TIME_NAME, "yesterday-ish");
    open();
    EXPECT_EQ(stored(Config::NEXT_FREE_COINS_TIME_NAME), Ticks::Now() + FreeRewards::kGiftHours * Ticks::PerHour);
    EXPECT_FALSE(popup->isFreeCoinsAvailable);
    close();
    Ticks::AdvanceForTesting(FreeRewards::kGiftHours * Ticks::PerHour + Ticks::PerSecond);
    open();
    EXPECT_TRUE(popup->isFreeCoinsAvailable);
}

// A reward is in the store the moment it is decided: the gift as COLLECT is
// tapped, the ladder's coins as the video ends; a relaunch during the
// flights shows them credited.
TEST_F(FreeRewardsTest, RewardsAreStoredBeforeTheirCoinsFly) {
    prefs().SetString(Config::NEXT_FREE_COINS_TIME_NAME, Ticks::ToText(Ticks::Now() - Ticks::PerMinute));
    prefs().SetInt(Config::LAST_AD_REWARD, 1);
    open();
    ASSERT_TRUE(popup->isFreeCoinsAvailable);
    const int before = coins();
    popup->OnCollectCoins(popup->mCoins[0]);
    EXPECT_EQ(coins(), before + 200) << "stored at the tap";
    EXPECT_GT(stored(Config::NEXT_FREE_COINS_TIME_NAME), Ticks::Now()) << "with its next due time";

    EventSpy<std::string, std::function<void()>, std::function<void()>> videos(Events::RequestRewardedVideo);
    popup->OnRewardedAd();
    ASSERT_EQ(videos.count, 1);
    std::get<1>(videos.last)();  // the video was watched to its end
    EXPECT_EQ(coins(), before + 200 + 250) << "stored as the video ends, before the coins fly";
    EXPECT_EQ(prefs().GetInt(Config::LAST_AD_REWARD, 0), 2);

    // The game closed during the flights: the next launch has both.
    const std::string dir = h->dataDir();
    AppHarness::Options o;
    o.dataDir = dir;
    h->shutdown();
    AppHarness again(o);
    ASSERT_TRUE(again.untilScene("MenuScene"));
    EXPECT_EQ(GameManager::Instance()->PlayerData->Coins(), before + 450);
}

}  // namespace
