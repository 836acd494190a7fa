// The fortune wheel: the weighted draw, where the wheel rests, the odds it
// shows, and the screen on the real menu scene: free spins by the clock
// (lying clocks included), bought and advert spins, and a whole spin.

#include "economy/FortuneWheelManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/AppHarness.h"
#include "economy/Config.h"
#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Random.h"
#include "framework/Events.h"
#include "table/GameManager.h"

namespace {

using W = FortuneWheelManager;

// The draw r runs from 1 to the sum of the weights less one, and the sector is the first whose
// running sum reaches r. For {50, 30, 20} the sums are 50, 80 and 100, so 50 still falls in sector
// 0, 51 and 80 in sector 1, and 81 to 99 in sector 2.
TEST(FortuneWheelRules, DrawWalksTheRunningSumOfWeights) {
    struct Case {
        std::vector<int> weights;
        int r, sector;
    };
    const Case cases[] = {
        {{50, 30, 20}, 1, 0},  {{50, 30, 20}, 50, 0}, {{50, 30, 20}, 51, 1}, {{50, 30, 20}, 80, 1},
        {{50, 30, 20}, 81, 2}, {{50, 30, 20}, 99, 2},
        {{0, 10, 0, 5}, 1, 1},  // a sector without weight is never drawn
        {{1}, 1, 0},            // W = 1: r is 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(W::SectorForDraw(c.weights, c.r), c.sector);
    }
}

// The sector starts come from whole division, so seven steps of 51 degrees cover 357 and leave 3
// degrees over at the end.
TEST(FortuneWheelRules, SectorsStartAtWholeDegreesAndTheWheelRestsTwentyOneDegreesIn) {
    EXPECT_EQ(W::SectorAngles(8), (std::vector<int>{0, 45, 90, 135, 180, 225, 270, 315}));
    EXPECT_EQ(W::SectorAngles(7), (std::vector<int>{0, 51, 102, 153, 204, 255, 306}));  // 360 / 7 = 51
    // Sector 2 starts at 90. The 21 degrees and five full turns of 360 bring the wheel to 1911,
    // which modulo 360 is 111 again.
    const float final = W::FinalAngle(W::SectorAngles(8)[2]);
    EXPECT_FLOAT_EQ(final, 1911);
    EXPECT_FLOAT_EQ(std::fmod(final, 360.f), 111);

    // The easing keeps 0, 0.5 and 1 where they are, so an eased turn still begins at its start and
    // ends exactly at its final angle.
    for (float p : {0.f, 0.5f, 1.f}) EXPECT_FLOAT_EQ(W::Smootherstep(p), p);
    EXPECT_LT(W::Smootherstep(0.1f), 0.1f);  // slow start, slow finish
    EXPECT_GT(W::Smootherstep(0.9f), 0.9f);
}

// Weights that sum to 100 give 99 equally likely draws, 1 to 99, so the odds divide by 99 and not
// by 100.
TEST(FortuneWheelRules, OddsAreWhatTheDrawGivesAndTheShippedWheelReadsInWholePercent) {
    const auto odds = W::Odds({50, 30, 20});
    ASSERT_EQ(odds.size(), 3u);
    EXPECT_DOUBLE_EQ(odds[0], 50.0 / 99);
    EXPECT_DOUBLE_EQ(odds[1], 30.0 / 99);
    EXPECT_DOUBLE_EQ(odds[2], 19.0 / 99);  // the last sector keeps one point less

    // Reads the real config, so a change to the shipped weights has to keep eight sectors and
    // whole-percent odds, each taken over the sum less one.
    const Config cfg = StaticDataController::ReadConfig(StaticDataController::ConfigPath());
    W wheel;
    wheel.Sectors = cfg.wheelSectors;
    ASSERT_EQ(wheel.Sectors.size(), 8u);
    double total = 0;
    for (double o : W::Odds(wheel.Weights())) {
        // Compared with its own rounding within a margin, because a double such as 0.07 * 100 need
        // not come out as an exact whole number.
        EXPECT_NEAR(o * 100, std::round(o * 100), 1e-9);
        total += o;
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_EQ(W::PercentText(0.26), "26%");
    EXPECT_EQ(W::PercentText(0.125), "12.5%");
}

TEST(FortuneWheelRules, TenThousandSeededSpinsLandWithinThreeDeviationsOfTheStatedOdds) {
    const Config cfg = StaticDataController::ReadConfig(StaticDataController::ConfigPath());
    W wheel;
    wheel.Sectors = cfg.wheelSectors;
    const auto odds = W::Odds(wheel.Weights());
    // The fixed seed repeats the same 10000 draws on each run, so the limit below cannot fail by
    // chance now and then. It is set on the shared generator and not undone afterwards.
    engine::Random::instance().seed(20240510);
    const int n = 10000;
    std::vector<int> hits(odds.size(), 0);
    for (int i = 0; i < n; ++i) ++hits[size_t(wheel.DrawSector())];
    for (size_t i = 0; i < odds.size(); ++i) {
        SCOPED_TRACE(i);
        // The hits of one sector are a binomial count with deviation sqrt(n p (1 - p)). Odds of
        // 0.26 give sqrt(10000 * 0.26 * 0.74), about 44, so 2600 expected hits may be off by about
        // 132.
        const double sd = std::sqrt(n * odds[i] * (1 - odds[i]));
        EXPECT_NEAR(hits[i], n * odds[i], 3 * sd);
    }
}

// The due time is the stored one, capped at a day from now. A past time comes back unchanged, a
// time three days ahead becomes now plus one day, and an unreadable one also costs a day's wait.
TEST(FortuneWheelRules, TheNextFreeSpinIsNeverMoreThanADayAway) {
    const int64_t now = Ticks::FromDate(2024, 5, 10, 12);
    const int64_t day = Ticks::PerDay;
    struct Case {
        const char* what;
        std::optional<int64_t> stored;
        int64_t due;
    };
    const Case cases[] = {
        {"due in an hour", now + Ticks::PerHour, now + Ticks::PerHour},
        {"overdue by six hours", now - 6 * Ticks::PerHour, now - 6 * Ticks::PerHour},
        {"clock set back three days", now + 3 * day, now + day},
        {"unreadable", std::nullopt, now + day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(W::NextFreeTime(c.stored, now), c.due);
    }
    EXPECT_EQ(W::CountdownText(3 * Ticks::PerHour + 4 * Ticks::PerMinute + 5 * Ticks::PerSecond), "03:04:05");
    // A due time already past shows zeros instead of a negative clock.
    EXPECT_EQ(W::CountdownText(-Ticks::PerHour), "00:00:00");
    EXPECT_EQ(W::SpinLabel(3), "SPIN!\n3");
}

// ---------------------------------------------------------------- the screen

const std::string kWheel = "CanvasManager/FortuneWheelManager/";
// Built from kWheel, so it has to stay below it: globals of one source file are initialised in the
// order they are written.
const std::string kScreen = kWheel + "Screen/";

// Runs the wheel inside the whole app on a clock that moves only when a test moves it. Player data
// and clock outlive the harness, so the data is reset at both ends and TearDown hands the real
// clock back.
class FortuneWheelScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        // Noon local time turned into UTC, so that Ticks::Now(), which gives local time, reads
        // noon in any time zone.
        now = Ticks::LocalToUtc(Ticks::FromDate(2024, 5, 10, 12));
        // Set before the harness is built, so the scene already starts up on the fixed time.
        Ticks::SetNowForTesting(now);
        h = std::make_unique<AppHarness>();
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
        wheel = h->engine().sceneRoot()->findAs<FortuneWheelManager>("CanvasManager/FortuneWheelManager");
        // After a fatal failure in SetUp gtest skips the test body, so the tests can use wheel
        // without checking it again.
        ASSERT_NE(wheel, nullptr);
    }
    void TearDown() override {
        // The app goes first, while the clock is still fixed and before the player data is reset
        // under it.
        h.reset();
        Ticks::SetNowForTesting(std::nullopt);
        GameManager::Instance()->resetAllDataOnLogout();
    }
    PlayerData& pd() { return *GameManager::Instance()->PlayerData; }
    int64_t localNow() { return Ticks::Now(); }
    // The stored text is the time the next free spin is due, whatever the name suggests. Text that
    // does not parse becomes 0, which matches none of the expected times, so the comparison fails
    // cleanly.
    int64_t storedNextFree() { return Ticks::Parse(pd().LastFortuneTime()).value_or(0); }
    void open() {
        Events::RequestFortuneWheel.Call();
        h->frames(2);
    }
    // Gives the popup 0.6 seconds to come up before tapping, and returns false if Yes could not be
    // tapped.
    bool confirm() {
        h->run(0.6f);
        return h->tap("CanvasManager/PopupConfirm/Panel/Yes");
    }

    // The UTC start time. It does not follow AdvanceForTesting, so the tests compare with
    // localNow() instead.
    int64_t now = 0;
    std::unique_ptr<AppHarness> h;
    // Belongs to the scene and is gone once TearDown resets h.
    FortuneWheelManager* wheel = nullptr;
};

// The next wait counts from the moment of the grant, not from the missed due time: due at 06:00
// and opened at 12:00, the next spin comes at 12:00 tomorrow. The 30 extra frames would expose a
// grant repeated on each update.
TEST_F(FortuneWheelScreenTest, AFreeSpinOverdueBy30HoursIsGrantedOnceAndTheNextIsDueADayLater) {
    pd().Spins(0);
    pd().LastFortuneTime(Ticks::ToText(localNow() - 6 * Ticks::PerHour));  // granted 30 h ago
    open();
    EXPECT_EQ(pd().Spins(), 1);
    EXPECT_EQ(storedNextFree(), localNow() + Ticks::PerDay);
    EXPECT_TRUE(h->active(kScreen + "Spin"));
    EXPECT_EQ(h->text(kScreen + "Spin"), "SPIN!\n1");
    h->frames(30);
    EXPECT_EQ(pd().Spins(), 1);
    // Half-opacity, untappable earning buttons while a spin waits.
    EXPECT_FALSE(wheel->buySpinButton->interactable);
    EXPECT_FLOAT_EQ(wheel->buySpinButton->label->alpha, 128.f / 255.f);
}

TEST_F(FortuneWheelScreenTest, ClocksThatLieNeitherPayTwiceNorLockTheSpinAway) {
    pd().Spins(0);
    // Set back by three days: the wait is a day at most, and the store follows.
    pd().LastFortuneTime(Ticks::ToText(localNow() + 3 * Ticks::PerDay));
    open();
    EXPECT_EQ(pd().Spins(), 0);
    EXPECT_EQ(storedNextFree(), localNow() + Ticks::PerDay);
    // A full day reads as 24 hours; the hours do not wrap to 00.
    EXPECT_EQ(h->text(kScreen + "NextTurn/Countdown"), "24:00:00");
    h->tap(kScreen + "Header/Back");
    h->frames(2);

    // Forward by five years: one spin for all that time, then a day's wait.
    Ticks::AdvanceForTesting(5 * 365 * Ticks::PerDay);
    open();
    h->frames(10);
    EXPECT_EQ(pd().Spins(), 1);
    EXPECT_EQ(storedNextFree(), localNow() + Ticks::PerDay);
}

// Opening the wheel renews the free-spin reminder stamp when reminders are on
// and the hours part of its age (days left out) is past 4.
TEST_F(FortuneWheelScreenTest, OpeningRenewsAStaleReminderStampOnlyWithRemindersOn) {
    // Only the hours beyond whole days count: 26 hours is a day and 2 hours, so the stamp stays,
    // while 31 hours is a day and 7 hours, so it is renewed.
    struct Case {
        int notifications;
        int ageHours;
        bool renewed;
    };
    // The stamp is a float: ticks keep about two hours of precision, so the
    // ages stay clear of the 4-hour line.
    const Case cases[] = {{1, 2, false}, {1, 7, true}, {1, 26, false}, {1, 31, true}, {0, 7, false}};
    for (const Case& c : cases) {
        auto& prefs = h->engine().prefs();
        prefs.SetInt("NOTIFICATIONS", c.notifications);
        const float stamp = float(localNow() - int64_t(c.ageHours) * Ticks::PerHour);
        prefs.SetFloat(W::kReminderKey, stamp);
        open();
        // Exact comparison of floats works here because a stamp left alone comes back as the very
        // value written above.
        EXPECT_EQ(prefs.GetFloat(W::kReminderKey, 0) != stamp, c.renewed)
            << "reminders " << c.notifications << ", stamp " << c.ageHours << " h old";
        if (c.renewed) {
            EXPECT_NEAR(prefs.GetFloat(W::kReminderKey, 0), float(localNow()), 1e11f);
        }
        wheel->OnBack();
        h->run(1);
    }
}

TEST_F(FortuneWheelScreenTest, BuyingWithExactlyTheCostLeavesNoCoinsAndOneSpin) {
    pd().Spins(0);
    pd().LastFortuneTime(Ticks::ToText(localNow() + Ticks::PerHour));
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> asks(Events::RequestConfirmPopup);
    pd().Coins(wheel->TurnCost - 1);
    open();
    ASSERT_TRUE(h->tap(kScreen + "BuySpin"));
    // Too few coins: not asked to buy, told so and offered the shop.
    ASSERT_EQ(asks.count, 1);
    EXPECT_EQ(std::get<0>(asks.last), "Not enough coins");
    EXPECT_EQ(std::get<1>(asks.last), "You need 1 coin more. Open the shop?");
    EXPECT_EQ(pd().Coins(), wheel->TurnCost - 1);
    h->run(0.6f);
    ASSERT_TRUE(h->tap("CanvasManager/PopupConfirm/Panel/No"));
    h->run(0.6f);
    pd().Coins(wheel->TurnCost);
    ASSERT_TRUE(h->tap(kScreen + "BuySpin"));
    ASSERT_EQ(asks.count, 2);
    EXPECT_EQ(std::get<0>(asks.last), "Confirm!");
    EXPECT_EQ(std::get<1>(asks.last), "Buy a spin for 300 coins?");
    ASSERT_TRUE(confirm());
    EXPECT_EQ(pd().Coins(), 0);
    EXPECT_EQ(pd().Spins(), 1);
    EXPECT_EQ(wheel->availableSpins, 1);
    EXPECT_TRUE(h->active(kScreen + "Spin"));
    // A bought spin is not the free one: the chip goes on counting to that.
    h->frames(2);
    EXPECT_EQ(h->text(kScreen + "FreeSpinChip/Countdown"), "01:00:00");
}

TEST_F(FortuneWheelScreenTest, AnAdvertSpinComesOnlyFromAWatchedVideo) {
    pd().Spins(0);
    pd().LastFortuneTime(Ticks::ToText(localNow() + Ticks::PerHour));
    open();
    EventSpy<std::string, std::function<void()>, std::function<void()>> videos(Events::RequestRewardedVideo);
    ASSERT_TRUE(h->tap(kScreen + "FreeSpin"));
    ASSERT_EQ(videos.count, 1);
    EXPECT_EQ(std::get<0>(videos.last), "<color=yellow>1</color> free spin.");
    // The test plays the video itself by calling the callbacks of one request, the failure first,
    // to show that it pays nothing.
    std::get<2>(videos.last)();  // failed
    EXPECT_EQ(pd().Spins(), 0);
    std::get<1>(videos.last)();  // watched
    EXPECT_EQ(pd().Spins(), 1);
    EXPECT_EQ(h->text(kScreen + "Spin"), "SPIN!\n1");
}

TEST_F(FortuneWheelScreenTest, ASpinTurnsForThreeAndAHalfSecondsAndPaysTheSectorUnderThePointer) {
    pd().Spins(1);
    pd().LastFortuneTime(Ticks::ToText(localNow() + Ticks::PerHour));
    open();
    const int coins = pd().Coins(), gems = pd().Gems();
    ASSERT_TRUE(h->tap(kScreen + "Spin"));
    // The spin is used up when the wheel starts, long before the prize is paid.
    EXPECT_EQ(pd().Spins(), 0);
    EXPECT_TRUE(wheel->spinning);
    EXPECT_FALSE(h->active(kScreen + "Header/Back"));
    // Still turning after 3 seconds and at rest within one more, which brackets the three and a
    // half seconds.
    h->run(3.0f);
    EXPECT_TRUE(wheel->spinning);
    ASSERT_TRUE(h->runUntil([&] { return !wheel->spinning; }, 1.0f));
    const int s = wheel->finalSector;
    ASSERT_GE(s, 0);
    // At rest the full turns are gone from the rotation: sector 2 ends at 90 + 21 = 111, not at
    // 1911.
    EXPECT_FLOAT_EQ(wheel->Circle->rotation, float(wheel->sectorAngles[size_t(s)] + 21));
    // The back button returns after the prize has been paid, so the amounts are compared only from
    // here on.
    ASSERT_TRUE(h->runUntil([&] { return h->active(kScreen + "Header/Back"); }, 5));
    const FortuneWheelSector& won = wheel->Sectors[size_t(s)];
    const bool gemsWon = won.kind == FortuneWheelSector::Reward::Gems;
    EXPECT_EQ(pd().Coins(), coins + (gemsWon ? 0 : won.amount));
    EXPECT_EQ(pd().Gems(), gems + (gemsWon ? won.amount : 0));
    // No spin left: the countdown to the free one shows instead.
    EXPECT_FALSE(h->active(kScreen + "Spin"));
    EXPECT_TRUE(h->active(kScreen + "NextTurn"));
    EXPECT_EQ(h->text(kScreen + "NextTurn/Countdown"), "01:00:00");  // the test clock stands still
}

// The sector is known as the wheel starts: its reward is stored with the
// spin it uses, the balance shown holds it back until the flight, and a game
// closed mid-turn has it on the next launch.
TEST_F(FortuneWheelScreenTest, TheRewardIsStoredAsTheWheelStartsAndShownWhenItsFlightLands) {
    pd().Spins(1);
    pd().LastFortuneTime(Ticks::ToText(localNow() + Ticks::PerHour));
    open();
    const int coins = pd().Coins(), gems = pd().Gems();
    ASSERT_TRUE(h->tap(kScreen + "Spin"));
    const FortuneWheelSector won = wheel->Sectors[size_t(wheel->finalSector)];  // a copy: the wheel goes
    const bool gemsWon = won.kind == FortuneWheelSector::Reward::Gems;
    EXPECT_EQ(pd().Spins(), 0);
    EXPECT_EQ(pd().Coins(), coins + (gemsWon ? 0 : won.amount));
    EXPECT_EQ(pd().Gems(), gems + (gemsWon ? won.amount : 0));
    EXPECT_EQ(CurrencyController::Withheld(gemsWon), won.amount) << "the counters do not give the sector away";
    h->run(1.0f);
    ASSERT_TRUE(wheel->spinning);

    const std::string dir = h->dataDir();
    AppHarness::Options o;
    o.dataDir = dir;
    h->shutdown();
    EXPECT_EQ(CurrencyController::Withheld(gemsWon), 0) << "the wheel gone, nothing is held back";
    AppHarness again(o);
    ASSERT_TRUE(again.untilScene("MenuScene"));
    EXPECT_EQ(pd().Spins(), 0);
    EXPECT_EQ(pd().Coins(), coins + (gemsWon ? 0 : won.amount));
    EXPECT_EQ(pd().Gems(), gems + (gemsWon ? won.amount : 0));
}

}  // namespace
