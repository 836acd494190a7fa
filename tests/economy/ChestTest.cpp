/*
 * Drives the chest slots, the chest panel and the information popup on a bare engine, from a
 * locked chest through its timer to its opening. Chests are put straight into the profile, the
 * screens are tapped through their buttons, and the results are read from the labels, the profile
 * and the stored preferences. The clock is held still and moves only when a test advances it,
 * while running the engine passes frames; a timer test therefore needs both, first the clock and
 * then enough frames for the label to refresh. Handlers on the game's events record what the
 * screens asked for in two shared lists, which are emptied before each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "economy/ChestController.h"
#include "economy/ChestSlot.h"
#include "economy/OpenChest.h"
#include "economy/PlayerData.h"
#include "economy/SloteInfoPopUp.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "services/AdsManagerAdmob.h"
#include "table/GameManager.h"

namespace {

namespace fs = std::filesystem;

// What the chest screens asked of the rest of the game.
std::vector<std::string> g_trail;  // "close", "open:<id>"
// The loader's switches in order; a last entry of false means it has been taken down again.
std::vector<bool> g_loader;
// Plain functions, so that TearDown can remove the very handlers SetUp added.
void OnOpenChest(Chest c) { g_trail.push_back("open:" + c.mId); }
void OnPopupClose() { g_trail.push_back("close"); }
void OnLoader(bool on) { g_loader.push_back(on); }

// One simulated device per test: a data directory that outlives the engine, so the app can be
// closed and started again over the same store.
class ChestTest : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<engine::Engine> eng;
    ChestController* panel = nullptr;
    SloteInfoPopUp* info = nullptr;
    PlayerData* pd = nullptr;

    void SetUp() override {
        static int n = 0;
        dir = fs::temp_directory_path() / ("ludo-chests-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        // A fixed noon, so start times and remaining times compare exactly. The handlers are added
        // before boot so that events sent during the start are recorded too.
        Ticks::SetNowForTesting(Ticks::FromDate(2024, 3, 5, 12));
        g_trail.clear();
        g_loader.clear();
        Events::RequestOpenChest += &OnOpenChest;
        Events::RequestPopupClose += &OnPopupClose;
        Events::ShowUILoader += &OnLoader;
        boot();
    }
    void TearDown() override {
        // The engine is taken down while the handlers and the held clock are still in place; after
        // that both are undone, so nothing carries over into the next test.
        eng.reset();
        Events::RequestOpenChest -= &OnOpenChest;
        Events::RequestPopupClose -= &OnPopupClose;
        Events::ShowUILoader -= &OnLoader;
        Ticks::SetNowForTesting(std::nullopt);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The app started on the data directory: a fresh profile object over the store.
    void boot() {
        engine::EngineOptions o;
        o.dataDir = dir.string();
        eng = std::make_unique<engine::Engine>(o);
        // Keeps the result independent of whether the machine running the tests has a network.
        eng->device.setReachableOverride(true);
        StaticDataController::Load();
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::Instance()->isConnected = true;
        // The profile and the screens are new after each start, so pd, panel and info are fetched
        // again here. Pointers a test took before a restart or reinstall must not be used after
        // it.
        pd = GameManager::Instance()->PlayerData.get();
        auto* cm = eng->root()->make<CanvasManager>();
        panel = ChestController::AddTo(eng->root());
        info = cm->findAs<SloteInfoPopUp>("SloteInfoPopUp");
        cm->Setup();
        frames(2);
    }
    // The app started again on the same data.
    void restart() {
        // The old engine must be gone before the new one opens the same directory.
        eng.reset();
        boot();
    }
    // A new install: nothing stored.
    void reinstall() {
        eng.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
        boot();
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng->step(1 / 60.f);
    }
    // A chest of `kind` lasting h:m:s, stored in the next free slot; an
    // unlocking one began `startedAgo` seconds ago.
    Chest add(int kind, int h, int m, int s, int state = 0, int startedAgo = 0) {
        // Only the timer and the state are overwritten; name, prices and ceilings stay those the
        // configuration gives the kind.
        Chest c = StaticDataController::Instance()->mConfig.CreateChest(kind);
        c.TimerMaxHours = h;
        c.TimerMaxMinutes = m;
        c.TimerMaxSeconds = s;
        c.mState = state;
        pd->ChestList();
        pd->AddToChests(c);
        // Read back from the list, because the start time below is stored under the id of the
        // chest as the profile holds it.
        c = pd->mChestList.back();
        // An unlocking chest is known by a start time stored under its own id. A negative
        // startedAgo puts the start in the future, as after a clock set back.
        if (state == 1)
            eng->prefs().SetString(c.mId, Ticks::ToText(Ticks::Now() - int64_t(startedAgo) * Ticks::PerSecond));
        return c;
    }
    // Looks the chest up in the profile by id, null once it has left its slot. The pointer leads
    // into the profile's list, so ask again after a step that may change the list.
    const Chest* stored(const std::string& id) {
        for (const Chest& c : pd->ChestList())
            if (c.mId == id) return &c;
        return nullptr;
    }
    void openPanel() {
        Events::RequestChests.Call();
        frames(3);
    }
    ChestSlot* slot(int i) { return panel->mChestSlots[size_t(i)]; }
    // The index of the active state view, which matches the chest's mState: 0 locked, 1 unlocking,
    // 2 ready. It is -1 when none is shown.
    int shownState(ChestSlot* s) {
        for (size_t i = 0; i < s->mStates.size(); ++i)
            if (s->mStates[i]->activeSelf()) return int(i);
        return -1;
    }
    // Opens the information popup by tapping the slot.
    void tapSlot(int i) {
        // In a helper a fatal check ends only the helper, not the test, so tests that depend on
        // the popup check that it is shown.
        ASSERT_TRUE(slot(i)->mButton->invokeClick());
        frames(3);
    }
    // Adds advertising with short videos and waits until the app-open one has come and gone, so it
    // cannot get in the way of the rewarded video a test asks for. It hangs on the engine's root
    // and must be added again after a reinstall.
    AdsManagerAdmob* ads() {
        auto* a = AdsManagerAdmob::Create(eng->root());
        a->network.appOpenSeconds = 0.2f;
        a->network.rewardedSeconds = 1;
        EXPECT_TRUE(eng->runUntil([&] { return a->OpenAppShownInSession; }, 10));
        eng->runFor(0.2f);
        return a;
    }
};

// One chest in each state. A locked label has two parts, hours and minutes or, below an hour,
// minutes and seconds; a running label has all three.
TEST_F(ChestTest, SlotsShowEachStateWithItsTime) {
    add(0, 3, 0, 0);
    add(0, 0, 10, 0);
    // Three hours, begun 3600 seconds ago, leave two.
    const Chest running = add(1, 3, 0, 0, 1, 3600);
    add(2, 6, 0, 0, 2);
    openPanel();

    EXPECT_EQ(shownState(slot(0)), 0);
    EXPECT_EQ(slot(0)->mLockedTimer->text, "03h 00m");
    EXPECT_EQ(slot(1)->mLockedTimer->text, "10m 00s");
    EXPECT_EQ(shownState(slot(2)), 1);
    EXPECT_EQ(slot(2)->mRunningTimer->text, "02h 00m  00s");
    EXPECT_TRUE(slot(2)->mAdIcon->activeSelf());
    EXPECT_EQ(shownState(slot(3)), 2);
    EXPECT_EQ(slot(0)->mChestName->text, "Wooden Chest");

    // The running label follows the clock, once a second.
    Ticks::AdvanceForTesting(61 * Ticks::PerSecond);
    // Longer than the one-second refresh. 2 h less 61 s is 1 h 58 min 59 s.
    eng->runFor(1.1f);
    EXPECT_EQ(slot(2)->mRunningTimer->text, "01h 58m  59s");

    // The home row shows the same, and an empty place where no chest is.
    pd->RemoveChest(running);
    // The third place stays empty after the removal and the ready chest keeps the fourth: chests
    // do not move up to close a gap.
    auto row = ChestSlot::CreateRow(eng->root(), {360, 1000});
    frames(2);
    EXPECT_EQ(row[0]->mLockedTimer->text, "03h 00m");
    EXPECT_FALSE(row[2]->mHasChest);
    EXPECT_TRUE(row[2]->mEmptyObject->activeSelf());
    EXPECT_EQ(shownState(row[3]), 2);
}

// Hours are not folded into days, so 24 stays 24h. With a start two hours ahead of the clock,
// plain subtraction would show 5 hours; the elapsed time is held at zero and the full 3 hours are
// shown.
TEST_F(ChestTest, LongTimersCountWholeHoursAndASetBackClockNeverReadiesEarly) {
    struct Case { const char* what; int hours, state, startedAgo; const char* shows; };
    const Case cases[] = {
        {"a locked day-long chest", 24, 0, 0, "24h 00m"},
        {"a day-long chest just started", 24, 1, 0, "24h 00m  00s"},
        {"thirty hours, one gone", 30, 1, 3600, "29h 00m  00s"},
        {"started, then the clock set back two hours", 3, 1, -7200, "03h 00m  00s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the list so that the chest of each case lands in slot 0.
        pd->ChestList({});
        const Chest chest = add(0, c.hours, 0, 0, c.state, c.startedAgo);
        openPanel();
        // Lets at least one refresh pass, so a chest wrongly made ready would show it.
        eng->runFor(1.1f);
        EXPECT_EQ(shownState(slot(0)), c.state);
        EXPECT_EQ(stored(chest.mId)->mState, c.state);
        EXPECT_EQ(c.state == 0 ? slot(0)->mLockedTimer->text : slot(0)->mRunningTimer->text, c.shows);
    }
}

// The number of chests already unlocking selects the offer: none allows a plain start, one allows
// a second by video, two allow neither. Opening with gems is offered in each case.
TEST_F(ChestTest, ChestsUnlockingDecideWhatALockedChestOffers) {
    struct Case {
        int unlocking;
        bool adIcon, hint;
        std::string timer;
    };
    const Case cases[] = {
        {0, false, true, "Unlocked in : 03h 00m 00s"},
        {1, true, true, SloteInfoPopUp::kAnotherUnlocking},
        {2, false, false, SloteInfoPopUp::kMoreUnlocking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocking);
        reinstall();
        add(0, 3, 0, 0);
        // Begun a minute ago out of three hours, so none of them becomes ready during the case.
        for (int i = 0; i < c.unlocking; ++i) add(1, 3, 0, 0, 1, 60);
        openPanel();
        EXPECT_EQ(slot(0)->mAdIcon->activeSelf(), c.adIcon);
        EXPECT_EQ(slot(0)->mHint->activeSelf(), c.hint);
        tapSlot(0);
        ASSERT_TRUE(info->isShown());
        EXPECT_EQ(info->mTimerText->text, c.timer);
        EXPECT_EQ(info->mStartUnlock->activeSelf(), c.unlocking == 0);
        EXPECT_EQ(info->mParallelUnlock->activeSelf(), c.unlocking == 1);
        EXPECT_EQ(info->mNoParallelUnlock->activeSelf(), c.unlocking >= 2);
        EXPECT_TRUE(info->mOpenByGems->activeSelf());
        EXPECT_FALSE(info->mSkipTime->activeSelf());
        EXPECT_EQ(info->mCoinsText->text, "Up to <color=yellow>100</color>");
        // A wooden chest (pieces figure 8) deals a dice card (4) and a pawn card (3 to 7).
        EXPECT_EQ(info->mPiecesText->text, " <color=yellow>x7-11 </color>Pieces");
        EXPECT_FALSE(info->mGemsRow->activeSelf());  // the wooden chest holds no gems
    }
}

// Only the start time is stored, and the time left is worked out from the clock, so the timer
// needs no running app. The two gaps add up to 3 h and 1 s, one second past the end.
TEST_F(ChestTest, UnlockStartIsStoredAndTheTimerRunsOnWhileTheAppIsClosed) {
    const Chest chest = add(0, 3, 0, 0);
    openPanel();
    tapSlot(0);
    info->mStartUnlock->invokeClick();
    frames(2);
    EXPECT_EQ(eng->prefs().GetString(chest.mId), Ticks::ToText(Ticks::Now()));
    ASSERT_NE(stored(chest.mId), nullptr);
    EXPECT_EQ(stored(chest.mId)->mState, 1);
    EXPECT_TRUE(info->mSkipTime->activeSelf());
    EXPECT_EQ(info->mTimerText->text, "Unlocked in : 03h 00m 00s");
    EXPECT_EQ(shownState(slot(0)), 1);  // the panel rebuilt behind the popup

    // An hour with the game closed.
    restart();
    Ticks::AdvanceForTesting(Ticks::PerHour);
    openPanel();
    EXPECT_EQ(slot(0)->mRunningTimer->text, "02h 00m  00s");

    // Past the end while closed: ready at the first tick.
    restart();
    Ticks::AdvanceForTesting(2 * Ticks::PerHour + Ticks::PerSecond);
    openPanel();
    // Well under a second: the first check after opening must not wait out a full refresh
    // interval.
    eng->runFor(0.1f);
    EXPECT_EQ(shownState(slot(0)), 2);
    EXPECT_EQ(stored(chest.mId)->mState, 2);
}

// A partial skip shortens the chest's duration and leaves its start time alone; a full skip makes
// the chest ready and goes straight on to opening it.
TEST_F(ChestTest, SkipByVideoTakesAllOrOneAndAHalfHours) {
    struct Case {
        int hours, startedAgoMinutes;
        const char* label;
        bool wholeSkip;
        const char* after;  // timer text once the skip is applied
    };
    // 5 h 20 min left: the minute part is 30 or less, so all of it goes.
    // 2 h 45 min left: 1 h 30 min go, 1 h 15 min stay.
    const Case cases[] = {{6, 40, SloteInfoPopUp::kSkipAll, true, ""},
                          {3, 15, SloteInfoPopUp::kSkipSome, false, "Unlocked in : 01h 15m 00s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reinstall();
        ads();
        const Chest chest = add(2, c.hours, 0, 0, 1, c.startedAgoMinutes * 60);
        openPanel();
        tapSlot(0);
        EXPECT_EQ(info->mSkipTimeText->text, c.label);
        // Drops what opening the panel and the popup recorded, so the list holds only what the
        // skip causes.
        g_trail.clear();
        info->mSkipTime->invokeClick();
        ASSERT_TRUE(eng->runUntil([&] { return !g_loader.empty() && !g_loader.back(); }, 10));
        eng->runFor(1.5f);
        const Chest* now = stored(chest.mId);
        ASSERT_NE(now, nullptr);
        if (c.wholeSkip) {
            EXPECT_EQ(now->mState, 2);
            EXPECT_EQ(g_trail, std::vector<std::string>{"open:" + chest.mId});
            EXPECT_FALSE(info->isShown());
        } else {
            EXPECT_EQ(now->mState, 1);
            EXPECT_EQ(now->TimerMaxHours, c.hours - 1);
            // The hour and the 30 minutes are taken from their own fields without borrowing, so a
            // negative minute field is valid. 2 h and -30 min are 90 minutes; with 15 already
            // gone, 1 h 15 min remain.
            EXPECT_EQ(now->TimerMaxMinutes, -30);
            EXPECT_EQ(now->TimerMaxSeconds, 0);
            EXPECT_EQ(info->mTimerText->text, c.after);
            EXPECT_TRUE(g_trail.empty());
        }
    }
}

// With no video to show, neither the skip nor the second unlock may happen, though both buttons
// were pressed.
TEST_F(ChestTest, VideosThatDoNotPayLeaveTheChestAsItWas) {
    auto* a = ads();
    // Set only after ads() has returned, because that waits for an advertisement to be shown.
    a->network.forceNoFill = true;
    const Chest running = add(2, 6, 0, 0, 1, 600);
    const Chest locked = add(0, 3, 0, 0);
    openPanel();
    tapSlot(0);
    info->mSkipTime->invokeClick();
    eng->runFor(3);
    tapSlot(1);
    info->mParallelUnlock->invokeClick();
    eng->runFor(3);
    EXPECT_EQ(stored(running.mId)->mState, 1);
    EXPECT_EQ(stored(running.mId)->TimerMaxHours, 6);
    EXPECT_EQ(stored(locked.mId)->mState, 0);
    // A refused unlock must leave no start time behind either.
    EXPECT_FALSE(eng->prefs().HasKey(locked.mId));
    ASSERT_FALSE(g_loader.empty());
    // The loader must end switched off, or it would stay over the screen after the failed request.
    EXPECT_FALSE(g_loader.back());
}

TEST_F(ChestTest, ParallelUnlockByVideoStartsASecondTimer) {
    ads();
    add(1, 3, 0, 0, 1, 600);
    const Chest locked = add(0, 0, 30, 0);
    openPanel();
    tapSlot(1);
    ASSERT_TRUE(info->mParallelUnlock->activeSelf());
    info->mParallelUnlock->invokeClick();
    // Checked before a frame runs: the button goes as soon as it is pressed, so it cannot be
    // pressed twice for one video.
    EXPECT_FALSE(info->mParallelUnlock->activeSelf());
    ASSERT_TRUE(eng->runUntil([&] { return stored(locked.mId)->mState == 1; }, 10));
    // Equality holds because the clock stands still while the video plays; the start is the moment
    // of the reward.
    EXPECT_EQ(eng->prefs().GetString(locked.mId), Ticks::ToText(Ticks::Now()));
    eng->runFor(1.2f);
    EXPECT_TRUE(info->mSkipTime->activeSelf());
    EXPECT_EQ(info->mTimerText->text, "Unlocked in : 00h 30m 00s");
    EXPECT_EQ(ChestSlot::UnlockingCount(), 2);
}

// Payment depends on both the gems and a chest opening that can take the chest. If either is
// missing, the gems, the chest and the popup stay as they were.
TEST_F(ChestTest, OpenByGemsNeedsTheWholePriceAndAnOpeningThatFollows) {
    struct Case {
        const char* what;
        int spare;
        bool opener;  // a chest opening is there to open it
        bool paid;
    };
    const Case cases[] = {
        {"exactly the price", 0, true, true},
        {"one gem short", -1, true, false},
        {"nothing to open it with", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reinstall();
        OpenChest* opener = nullptr;
        if (c.opener) {
            // Added after the reinstall, because that replaces the engine and everything under its
            // root.
            auto* cm = eng->root()->make<CanvasManager>();
            opener = cm->make<OpenChest>();
            cm->Setup();
        }
        const Chest chest = add(1, 3, 0, 0);
        // Set relative to the configured price, so the cases hold when the price changes.
        pd->Gems(chest.UnLockGems + c.spare);
        openPanel();
        tapSlot(0);
        g_trail.clear();
        // Made anew for each case, so its count starts at zero. Only a lack of gems brings the
        // question; with no opening at hand nothing is asked.
        EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> asks(Events::RequestConfirmPopup);
        info->mOpenByGems->invokeClick();
        frames(3);
        // Short of the price: "Not enough gems", with the way to the shop.
        const bool short_ = c.spare < 0 && c.opener;
        EXPECT_EQ(asks.count, short_ ? 1 : 0);
        if (short_) { EXPECT_EQ(std::get<0>(asks.last), "Not enough gems"); }
        if (c.paid) {
            EXPECT_EQ(pd->Gems(), 0);
            EXPECT_EQ(g_trail, std::vector<std::string>{"open:" + chest.mId});
            EXPECT_EQ(stored(chest.mId), nullptr) << "the chest left its slot for the opening";
            EXPECT_TRUE(opener->busy());
            EXPECT_FALSE(info->isShown());
        } else {
            EXPECT_EQ(pd->Gems(), chest.UnLockGems + c.spare);
            ASSERT_NE(stored(chest.mId), nullptr);
            EXPECT_EQ(stored(chest.mId)->mState, 0);
            EXPECT_TRUE(g_trail.empty());
            EXPECT_TRUE(info->isShown());
        }
    }
}

// The popup refreshes by itself while open. 10 s of 30 leave 20, and 21 more go one second past
// the end, where the open button replaces the skip and the gem price.
TEST_F(ChestTest, TheInformationPopupCountsDownOnceASecondUntilTheChestIsReady) {
    add(0, 0, 0, 30, 1, 0);
    openPanel();
    tapSlot(0);
    ASSERT_TRUE(info->isShown());
    EXPECT_EQ(info->mTimerText->text, "Unlocked in : 00h 00m 30s");
    Ticks::AdvanceForTesting(10 * Ticks::PerSecond);
    eng->runFor(1.1f);
    EXPECT_EQ(info->mTimerText->text, "Unlocked in : 00h 00m 20s");
    Ticks::AdvanceForTesting(21 * Ticks::PerSecond);
    eng->runFor(1.1f);
    EXPECT_EQ(info->mTimerText->text, SloteInfoPopUp::kReady);
    EXPECT_TRUE(info->mOpen->activeSelf());
    EXPECT_FALSE(info->mSkipTime->activeSelf());
    EXPECT_FALSE(info->mOpenByGems->activeSelf());
}

// The running slot notices the end by itself and stores the ready state. A tap on a ready chest
// skips the information popup and opens it directly.
TEST_F(ChestTest, AChestWhoseTimeRanOutIsReadyAndATapOpensIt) {
    const Chest chest = add(0, 0, 0, 30, 1, 0);
    openPanel();
    EXPECT_EQ(slot(0)->mRunningTimer->text, "00h 00m  30s");
    Ticks::AdvanceForTesting(31 * Ticks::PerSecond);
    eng->runFor(1.1f);
    EXPECT_EQ(shownState(slot(0)), 2);
    EXPECT_EQ(stored(chest.mId)->mState, 2);
    g_trail.clear();
    slot(0)->mButton->invokeClick();
    frames(2);
    // The order matters: the panel is told to close before the opening is requested.
    EXPECT_EQ(g_trail, (std::vector<std::string>{"close", "open:" + chest.mId}));
    eng->runFor(1);
    EXPECT_FALSE(panel->isShown());
}

}  // namespace
