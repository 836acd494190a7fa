/*
 * Checks the ads manager, its remote configuration, the banner slots and the rewarded offer
 * against the simulated ad network, whose force flags pick the outcome of a request. Most of it
 * runs on one fixture: an engine with a manager that has passed its app-open step, which has to
 * end before a test asks for other ads. Requests then travel through loading and a house ad on the
 * persistent root to a callback, and the tests count those callbacks, the per-session counters and
 * what stays on screen. Settings for the start-up must be in place before the first frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Adverts.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "services/ActivateBanner.h"
#include "services/AdsManagerAdmob.h"
#include "services/BannerController.h"
#include "services/HouseAd.h"
#include "services/RemoteConfig.h"
#include "services/RewardedPanel.h"

namespace {

namespace fs = std::filesystem;

// A data directory of its own, removed afterwards.
struct TempDir {
    fs::path path;
    // The directory is made here because an output stream creates the file but not the folder
    // around it. Process id and counter keep names apart between processes and within one.
    TempDir() {
        static int n = 0;
        path = fs::temp_directory_path() / ("ludo-ads-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::create_directories(path);
    }
    // The error_code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Replaces the configuration file. The temporary stream is closed at the end of the statement,
    // so the text is complete on disk when the method returns.
    void write(const std::string& text) const { std::ofstream(path / RemoteConfig::kFileName) << text; }
};

// Gives the first house ad below the persistent root, or null. Ads already marked destroyed are
// passed over, since they can still be in the tree for a while.
HouseAd* houseAdOn(engine::Engine& eng) {
    std::vector<HouseAd*> ads;
    eng.persistentRoot()->collect(ads);
    for (auto* a : ads)
        if (!a->isDestroyed()) return a;
    return nullptr;
}

// Counts the callbacks of one request.
struct Calls {
    int closed = 0, failed = 0, rewarded = 0;
    // The three callbacks hold the address of this object. It must outlive the request and stay
    // where it is, which is why the tests keep running frames before it goes out of scope.
    std::function<void()> onClosed() { return [this] { ++closed; }; }
    std::function<void()> onFailed() { return [this] { ++failed; }; }
    std::function<void()> onRewarded() { return [this] { ++rewarded; }; }
};

// A running engine with the ads manager, reachable, with short house ads.
class AdsTest : public ::testing::Test {
protected:
    engine::Engine eng;
    AdsManagerAdmob* ads = nullptr;

    // Pins the network state, so the results do not depend on the machine that runs the tests.
    void SetUp() override { eng.device.setReachableOverride(true); }

    // Makes the manager without running a frame. Both settings are read later, so they can still
    // be changed between the creation and the first step.
    AdsManagerAdmob* create() {
        ads = AdsManagerAdmob::Create(eng.root());
        ads->remoteConfig.shippedFile.clear();  // the defaults, or what a test writes
        ads->network.appOpenSeconds = 1;
        return ads;
    }
    // Creation to the end of the app-open step.
    void startUp() {
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves just this
        // helper, not the test that called it.
        create();
        ASSERT_TRUE(eng.runUntil([&] { return ads->OpenAppShownInSession; }, 10));
        // A few more frames for the loading panel to go after the step has ended.
        eng.runFor(0.1f);
    }
    // Looks at the panel and its ancestors, so a panel under an inactive parent counts as not
    // shown.
    bool panelShown() const { return ads->LoadingPanel->activeInHierarchy(); }
};

}  // namespace

// ---------------------------------------------------------------- app-open step

TEST(AdsAppOpen, TheStepEndsInEveryOutcomeAndThePanelGoes) {
    // The setup gets engine and manager, since one outcome is set on the device and the others on
    // the ad network.
    struct Case {
        const char* name;
        std::function<void(engine::Engine&, AdsManagerAdmob&)> setup;
        bool adShown;
    };
    // An ad closed early was still on screen, so it counts as seen. With a show failure the load
    // succeeds but no view may appear.
    const Case cases[] = {
        {"shown and closed", [](engine::Engine&, AdsManagerAdmob&) {}, true},
        {"no fill", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceNoFill = true; }, false},
        {"load failure", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceFailure = true; }, false},
        {"show failure", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceShowFailure = true; }, false},
        {"closed early", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceEarlyClose = true; }, true},
        {"offline", [](engine::Engine& e, AdsManagerAdmob&) { e.device.setReachableOverride(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The app-open step runs once per manager, so every row needs its own engine.
        engine::Engine eng;
        eng.device.setReachableOverride(true);
        auto* ads = AdsManagerAdmob::Create(eng.root());
        ads->remoteConfig.shippedFile.clear();  // the shipped caps skip this step
        ASSERT_EQ(AdsManagerAdmob::Instance, ads);
        EXPECT_TRUE(ads->LoadingPanel->activeSelf());  // the splash sits behind the panel
        // Applied after the creation but before the first frame, in time for the request it is
        // meant to influence.
        c.setup(eng, *ads);
        bool sawAd = false;
        // The ad comes and goes before the step ends, so each frame is looked at and the result
        // collected. A single look afterwards would find nothing.
        bool done = eng.runUntil([&] {
            sawAd |= houseAdOn(eng) != nullptr;
            return ads->OpenAppShownInSession;
        }, 8);
        ASSERT_TRUE(done);
        EXPECT_EQ(sawAd, c.adShown);
        eng.runFor(0.1f);
        EXPECT_FALSE(ads->LoadingPanel->activeSelf());
        EXPECT_EQ(houseAdOn(eng), nullptr);
        // The finished ad is released, whatever the outcome was.
        EXPECT_EQ(ads->appOpenAd, nullptr);
    }
}

// With the skip set, the loading panel must go without waiting for an ad. Without that the start
// would hang behind the panel.
TEST(AdsAppOpen, SkippedByConfigurationTheStepEndsWithTheInitialisation) {
    TempDir dir;
    dir.write(R"({"OpenAppSkip": 1})");
    engine::Engine eng;
    eng.device.setReachableOverride(true);
    // The directory is set before the manager is created, so its configuration fetch finds the
    // file.
    eng.device.dataDir = dir.path.string();
    auto* ads = AdsManagerAdmob::Create(eng.root());
    ASSERT_TRUE(eng.runUntil([&] { return ads->IsInitialized; }, 5));
    EXPECT_TRUE(ads->OpenAppSkip);
    EXPECT_TRUE(ads->OpenAppShownInSession);  // the same frame
    EXPECT_FALSE(ads->LoadingPanel->activeSelf());
    // Two more seconds, to show that no ad turns up late.
    eng.runFor(2);
    EXPECT_EQ(houseAdOn(eng), nullptr);
}

TEST_F(AdsTest, ASecondManagerRemovesItselfAndTheStepIsNotRepeated) {
    startUp();
    // The creation goes under the scene if there is one, as a scene change would do it, and still
    // hands back the first manager.
    auto* again = AdsManagerAdmob::Create(eng.sceneRoot() ? eng.sceneRoot() : eng.root());
    EXPECT_EQ(again, ads);
    eng.step(0.016f);
    std::vector<AdsManagerAdmob*> all;
    // Counted over the whole tree after a frame, so a leftover duplicate would be found wherever
    // it hangs.
    eng.root()->collect(all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_TRUE(ads->OpenAppShownInSession);

    engine::LogCapture log;
    ads->InitialiseAll();  // the loading screen asks again when leaving the start scene
    // Proves that the call was really carried out; the missing ad below would otherwise prove
    // little.
    EXPECT_TRUE(log.contains("InitialiseAll"));
    eng.runFor(3);
    EXPECT_EQ(houseAdOn(eng), nullptr);
    EXPECT_FALSE(panelShown());
}

// ---------------------------------------------------------------- remote configuration

TEST(AdsRemoteConfig, CapsComeFromTheDefaultsOrTheLocalFile) {
    // Three caps as whole numbers and two switches, which the file may give as numbers, strings or
    // booleans.
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        int ban, inter, rew;
        bool openSkip, interSkip;
    };
    // Numbers are cut, not rounded: 2.9 gives 2, and 0.5 gives 0, which leaves the skip off. The
    // string "3" still counts as 3, and 1e300 ends at 2147483647, the largest 32-bit int. The
    // stray comma makes the whole file fail, so its cap of 0 is not applied either.
    const Case cases[] = {
        {"no file: the defaults", nullptr, 100, 100, 100, false, false},
        {"overrides, cut to whole numbers",
         R"({"BanPerSession": 2.9, "IntPerSession": 0, "RewPerSession": "3", "OpenAppSkip": 0.5, "InterstitialSkip": true})",
         2, 0, 3, false, true},
        {"partial file: the rest stays default", R"({"RewPerSession": 7})", 100, 100, 7, false, false},
        {"a value that is no number keeps its default", R"({"IntPerSession": "lots", "BanPerSession": null})", 100,
         100, 100, false, false},
        {"a broken file is a failed fetch", R"({"IntPerSession": 0,)", 100, 100, 100, false, false},
        {"not an object", "[1, 2]", 100, 100, 100, false, false},
        {"huge numbers stay in range", R"({"IntPerSession": 1e300})", 100, 2147483647, 100, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A null entry leaves the directory empty, which is different from writing an empty file.
        if (c.file) dir.write(c.file);
        engine::Engine eng;
        eng.device.setReachableOverride(true);
        eng.device.dataDir = dir.path.string();
        auto* ads = AdsManagerAdmob::Create(eng.root());
        ads->remoteConfig.shippedFile.clear();
        // The values are compared once the app-open step is over, because by then the
        // configuration has been applied.
        ASSERT_TRUE(eng.runUntil([&] { return ads->OpenAppShownInSession; }, 10));
        EXPECT_EQ(ads->BannerPerSession, c.ban);
        EXPECT_EQ(ads->InterstitialPerSession, c.inter);
        EXPECT_EQ(ads->RewardedPerSession, c.rew);
        EXPECT_EQ(ads->OpenAppSkip, c.openSkip);
        EXPECT_EQ(ads->InterstitialSkip, c.interSkip);
    }
}

// Three layers are at work: built-in defaults, the shipped file over them and the data directory
// file on top. Here the shipped file is left in place, unlike in the fixture.
TEST(AdsRemoteConfig, TheShippedCapsOpenOnHomeAndTheDataDirectoryFileOverridesThem) {
    // As shipped, a new session shows no full-screen ad: no app-open ad and
    // no interstitial (VS COMPUTER opens its setup at once).
    struct Case { const char* name; const char* file; int inter; bool openSkip, interSkip; };
    // An override replaces its own key alone. With IntPerSession at 5, both skips stay true as
    // shipped; with OpenAppSkip at 0, the cap stays 2.
    const Case cases[] = {
        {"as shipped", nullptr, 2, true, true},
        {"one cap overridden", R"({"IntPerSession": 5})", 5, true, true},
        {"the app-open ad asked for", R"({"OpenAppSkip": 0})", 2, false, true},
        {"interstitials asked for", R"({"InterstitialSkip": 0})", 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.file) dir.write(c.file);
        engine::Engine eng;
        eng.device.setReachableOverride(true);
        eng.device.dataDir = dir.path.string();
        auto* ads = AdsManagerAdmob::Create(eng.root());
        ASSERT_TRUE(eng.runUntil([&] { return ads->OpenAppShownInSession; }, 10));
        EXPECT_EQ(ads->InterstitialPerSession, c.inter);
        EXPECT_EQ(ads->OpenAppSkip, c.openSkip);
        EXPECT_EQ(ads->InterstitialSkip, c.interSkip);
        EXPECT_EQ(ads->BannerPerSession, 100) << "what the shipped file leaves out keeps its default";
    }
}

// Uses the configuration alone, without a manager, to separate the two steps: fetching stores the
// values aside, activating puts them in force.
TEST(AdsRemoteConfig, FetchAnswersLaterAndActivationMakesValuesCurrent) {
    TempDir dir;
    dir.write(R"({"IntPerSession": 4})");
    engine::Engine eng;
    RemoteConfig rc;
    rc.dataDir = dir.path.string();
    // The default of 100 differs from the 4 in the file, so the checks can tell which of them is
    // current.
    rc.SetDefaults({{"IntPerSession", 100}});
    int answers = 0;
    rc.FetchAsync(0, [&](RemoteConfig::FetchStatus st) {
        ++answers;
        EXPECT_EQ(st, RemoteConfig::FetchStatus::Success);
    });
    EXPECT_EQ(answers, 0);  // never inside the call
    eng.runFor(0.5f);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(rc.GetWhole("IntPerSession"), 100);  // fetched, not yet active
    // The same key now gives 4 instead of 100, though nothing was fetched in between.
    EXPECT_TRUE(rc.Activate());
    EXPECT_EQ(rc.GetWhole("IntPerSession"), 4);
    // A key with neither a default nor a fetched value reads as 0.
    EXPECT_EQ(rc.GetWhole("Unknown"), 0);
}

// ---------------------------------------------------------------- interstitials

TEST_F(AdsTest, InterstitialCallsBackExactlyOnceInEveryOutcome) {
    startUp();
    // The two flags are separate: a request can end later without an ad having been shown, as with
    // no fill.
    struct Case {
        const char* name;
        std::function<void(engine::Engine&, AdsManagerAdmob&)> setup;
        bool shown;     // counted as shown
        bool atOnce;    // the callback runs inside the call
    };
    // A show failure counts as shown although nothing was seen. For the reached cap the limit is
    // set to the current count, so the row works whatever the rows before it have used up.
    const Case cases[] = {
        {"shown", [](engine::Engine&, AdsManagerAdmob&) {}, true, false},
        {"closed early", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceEarlyClose = true; }, true, false},
        {"no fill", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceNoFill = true; }, false, false},
        {"load failure", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceFailure = true; }, false, false},
        {"show failure", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceShowFailure = true; }, true, false},
        {"offline", [](engine::Engine& e, AdsManagerAdmob&) { e.device.setReachableOverride(false); }, false, true},
        {"cap reached", [](engine::Engine&, AdsManagerAdmob& a) { a.InterstitialPerSession = a.interstitialShown; },
         false, true},
        {"skipped", [](engine::Engine&, AdsManagerAdmob& a) { a.InterstitialSkip = true; }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetwork& net = ads->network;
        // All rows share one manager, so what the last row forced is undone before the next setup
        // runs.
        net.forceNoFill = net.forceFailure = net.forceShowFailure = net.forceEarlyClose = false;
        ads->InterstitialSkip = false;
        ads->InterstitialPerSession = 100;
        eng.device.setReachableOverride(true);
        c.setup(eng, *ads);

        // The counter grows over the whole session, so a row compares the difference and not the
        // total.
        int before = ads->interstitialShown;
        Calls calls;
        ads->ShowInterstitial(calls.onClosed(), 0.01f);
        EXPECT_EQ(calls.closed, c.atOnce ? 1 : 0);
        bool sawAd = false;
        // The result is not checked: rows that answer at once end here straight away, and the
        // counts below decide.
        eng.runUntil([&] {
            if (houseAdOn(eng)) {
                sawAd = true;
                EXPECT_EQ(calls.closed, 0);  // not while the ad is up
            }
            return calls.closed > 0;
        }, 10);
        // Keeps running after the callback, so a second call or a late ad would be caught.
        eng.runFor(3);
        EXPECT_EQ(calls.closed, 1);
        EXPECT_EQ(ads->interstitialShown - before, c.shown ? 1 : 0);
        // The forced show failure is the one case that is counted but leaves no ad to see.
        EXPECT_EQ(sawAd, c.shown && !net.forceShowFailure);
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(houseAdOn(eng), nullptr);
    }
}

// The zero comes from the file, so this covers the way from the configuration to the cap. It must
// be in place before startUp creates the manager.
TEST_F(AdsTest, CapOfZeroCallsBackAtOnce) {
    TempDir dir;
    dir.write(R"({"IntPerSession": 0})");
    eng.device.dataDir = dir.path.string();
    startUp();
    // Repeated, because a refused request must not raise the counter or leave a state that holds
    // up the next one.
    for (int i = 0; i < 3; ++i) {
        Calls calls;
        ads->ShowInterstitial(calls.onClosed(), 0.01f);
        EXPECT_EQ(calls.closed, 1);
    }
    EXPECT_EQ(ads->interstitialShown, 0);
}

// The older callback is dropped and not run, not even as a failure. A caller that can be overtaken
// must not wait for it.
TEST_F(AdsTest, ASecondInterstitialRequestReplacesTheFirstsCallback) {
    startUp();
    Calls first, second;
    ads->ShowInterstitial(first.onClosed(), 0.01f);
    // One frame puts the first request under way before the second comes in.
    eng.step(0.016f);
    ads->ShowInterstitial(second.onClosed(), 0.01f);
    eng.runFor(10);
    EXPECT_EQ(first.closed, 0);
    EXPECT_EQ(second.closed, 1);
    EXPECT_EQ(ads->interstitialShown, 1);  // one ad, for the newer request
    EXPECT_FALSE(panelShown());
}

// Follows one ad from its appearance to the end of the curtain. The delay of half a second is long
// enough to catch the curtain after the ad has closed.
TEST_F(AdsTest, ShownInterstitialIsAFullScreenHouseAdOverACurtain) {
    startUp();
    Calls calls;
    ads->ShowInterstitial(calls.onClosed(), 0.5f);
    ASSERT_TRUE(eng.runUntil([&] { return houseAdOn(eng) != nullptr; }, 3));
    HouseAd* view = houseAdOn(eng);
    EXPECT_EQ(view->parent(), eng.persistentRoot());
    // The last child is drawn last and so lies over its siblings.
    EXPECT_EQ(view->parent()->children().back().get(), view);  // on top of everything
    EXPECT_NE(view->closeButton, nullptr);
    // The text carries a running number, so just the fixed words are looked for.
    EXPECT_NE(view->countdownText->text.find("Ad closes in"), std::string::npos);
    // Behind it the loading panel is a black curtain.
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(ads->LoadingPanel->picture, nullptr);
    EXPECT_EQ(ads->LoadingPanel->color.r, 0);

    // The close button ends it; the panel goes DelayAfterInterstitial later.
    ASSERT_TRUE(view->closeButton->invokeClick());
    // A tenth of a second lies inside the half-second delay, so the callback has run while the
    // panel is still up. With the next half second the total is 0.6, past the delay.
    eng.runFor(0.1f);
    EXPECT_EQ(calls.closed, 1);
    EXPECT_TRUE(panelShown());
    eng.runFor(0.5f);
    EXPECT_FALSE(panelShown());
}

// ---------------------------------------------------------------- rewarded videos

TEST_F(AdsTest, RewardedRunsExactlyOneCallbackInEveryOutcome) {
    startUp();
    // Paid decides which of the two callbacks runs; counted says whether the session cap was
    // charged.
    struct Case {
        const char* name;
        std::function<void(engine::Engine&, AdsManagerAdmob&)> setup;
        bool paid;
        bool counted;
    };
    // A reward of amount 0 takes the failure path even though the video ran through. Early close
    // and show failure charge the cap too, while a request that found no video does not.
    const Case cases[] = {
        {"watched to the end", [](engine::Engine&, AdsManagerAdmob&) {}, true, true},
        {"closed before it paid", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceEarlyClose = true; }, false,
         true},
        {"reward of amount 0", [](engine::Engine&, AdsManagerAdmob& a) { a.network.rewardAmount = 0; }, false, true},
        {"no fill", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceNoFill = true; }, false, false},
        {"load failure", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceFailure = true; }, false, false},
        {"show failure", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceShowFailure = true; }, false, true},
        {"offline", [](engine::Engine& e, AdsManagerAdmob&) { e.device.setReachableOverride(false); }, false, false},
        {"cap reached", [](engine::Engine&, AdsManagerAdmob& a) { a.RewardedPerSession = a.rewardedShownCount; },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetwork& net = ads->network;
        net.forceNoFill = net.forceFailure = net.forceShowFailure = net.forceEarlyClose = false;
        // Put back for each row, as one row sets it to 0 and the rows after it share the network.
        net.rewardAmount = 1;
        ads->RewardedPerSession = 100;
        eng.device.setReachableOverride(true);
        c.setup(eng, *ads);

        int before = ads->rewardedShownCount;
        Calls calls;
        ads->ShowRewarded(calls.onFailed(), calls.onRewarded());
        // A fixed time instead of a wait for the first callback, so a second one would still be
        // counted.
        eng.runFor(12);
        // The sum catches both mistakes at once: no callback at all, or failure and reward
        // together.
        EXPECT_EQ(calls.rewarded + calls.failed, 1);
        EXPECT_EQ(calls.rewarded, c.paid ? 1 : 0);
        EXPECT_EQ(ads->IsRewarded, c.paid);
        EXPECT_EQ(ads->rewardedShownCount - before, c.counted ? 1 : 0);
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(houseAdOn(eng), nullptr);
        EXPECT_EQ(ads->rewardedAd, nullptr);
    }
}

// Here the player ends the video with the real button, where the table above forces the early
// close from the network.
TEST_F(AdsTest, ClosingARewardedVideoByItsButtonRunsTheFailurePath) {
    startUp();
    Calls calls;
    ads->ShowRewarded(calls.onFailed(), calls.onRewarded());
    ASSERT_TRUE(eng.runUntil([&] { return houseAdOn(eng) != nullptr; }, 3));
    HouseAd* view = houseAdOn(eng);
    EXPECT_NE(view->countdownText->text.find("Reward in"), std::string::npos);
    eng.runFor(1);
    // While the video runs neither callback may have been called.
    EXPECT_EQ(calls.failed + calls.rewarded, 0);
    ASSERT_TRUE(view->closeButton->invokeClick());
    // Runs past the full length, so a reward timer that had survived the closing would show
    // itself.
    eng.runFor(ads->network.rewardedSeconds + 1);  // long past where it would have paid
    EXPECT_EQ(calls.failed, 1);
    EXPECT_EQ(calls.rewarded, 0);
    EXPECT_FALSE(panelShown());
}

// Rewards and popups below the ad services ask through framework/Adverts.h:
// the ask reaches the manager and the home banner in charge, and a rewarded
// video fails at once while no manager is up.
TEST_F(AdsTest, AdvertsAskedFromBelowReachTheServicesInCharge) {
    startUp();
    Calls calls;
    // The failure callback comes first and the reward second, the same order as on the manager.
    Adverts::ShowRewarded(calls.onFailed(), calls.onRewarded());
    eng.runFor(12);
    EXPECT_EQ(calls.rewarded, 1);
    EXPECT_EQ(calls.failed, 0);

    auto* home = BannerController::Create(eng.root(), {360, 1220}, {720, 100});
    // Set by hand for this test. It is static and would outlast the slot, so it is cleared again
    // below.
    BannerController::HomeBanner = home;
    Adverts::ShowHomeBanner();
    EXPECT_TRUE(home->adsRequested);
    BannerController::HomeBanner = nullptr;

    ads->destroy();
    // The manager is gone after a frame. From then on the request must fail inside the call, as
    // nobody is left to answer later.
    eng.step(0.016f);
    Calls none;
    Adverts::ShowRewarded(none.onFailed(), none.onRewarded());
    EXPECT_EQ(none.failed, 1);
    EXPECT_EQ(none.rewarded, 0);
}

// ---------------------------------------------------------------- banners

TEST_F(AdsTest, AdaptiveBannerIsDrawnIntoItsSlotAtThePlaceInPoints) {
    startUp();
    auto* slot = eng.root()->make<engine::Node>("Slot");
    // The position is the centre of the slot: 360 - 720/2 gives left 0 and 1200 - 100/2 gives top
    // 1150. Halved for points, the banner is 360 by 50 at (0, 575).
    slot->position = {360, 1200};
    slot->size = {720, 100};
    std::vector<bool> answers;
    ads->ShowAdaptiveBanner(slot, [&](bool shown) { answers.push_back(shown); });
    ASSERT_NE(ads->AdaptiveBannerView, nullptr);
    // 320 dpi: two pixels a point. Top-left of the slot: (0, 1150) pixels.
    EXPECT_EQ(ads->AdaptiveBannerView->size.width, 360);
    EXPECT_EQ(ads->AdaptiveBannerView->size.height, 50);
    EXPECT_EQ(ads->AdaptiveBannerView->x, 0);
    EXPECT_EQ(ads->AdaptiveBannerView->y, 575);
    // The view exists already, but the answer waits until the banner has loaded.
    EXPECT_TRUE(answers.empty());
    eng.runFor(1);
    // Comparing the whole list checks the value and that there was one answer.
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(ads->bannerShown, 1);
    EXPECT_TRUE(ads->BannerLoaded);
    auto* drawn = slot->find("HouseBanner");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->size, slot->size);

    ads->HideAdaptiveBanner();
    // The drawn banner leaves the slot within a frame of the hiding.
    eng.step(0.016f);
    EXPECT_EQ(slot->find("HouseBanner"), nullptr);
    EXPECT_EQ(ads->AdaptiveBannerView, nullptr);
}

// Every reason for not showing a banner must still produce an answer, or a slot would go on
// waiting for it.
TEST_F(AdsTest, BannerRequestsAnswerFalseWhenNoBannerShows) {
    startUp();
    auto* slot = eng.root()->make<engine::Node>("Slot");
    slot->size = {600, 90};
    struct Case {
        const char* name;
        std::function<void(engine::Engine&, AdsManagerAdmob&)> setup;
        engine::Node* container;
    };
    // The missing container is a request error, the others are states of device, cap and network.
    // The cap row sets the limit to the number already shown.
    const Case cases[] = {
        {"no container", [](engine::Engine&, AdsManagerAdmob&) {}, nullptr},
        {"offline", [](engine::Engine& e, AdsManagerAdmob&) { e.device.setReachableOverride(false); }, slot},
        {"cap reached", [](engine::Engine&, AdsManagerAdmob& a) { a.BannerPerSession = a.bannerShown; }, slot},
        {"no fill", [](engine::Engine&, AdsManagerAdmob& a) { a.network.forceNoFill = true; }, slot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng.device.setReachableOverride(true);
        ads->network.forceNoFill = false;
        ads->BannerPerSession = 100;
        c.setup(eng, *ads);
        std::vector<bool> answers;
        ads->ShowAdaptiveBanner(c.container, [&](bool shown) { answers.push_back(shown); });
        eng.runFor(1);
        // A single false: neither silence nor a second answer is accepted.
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(slot->find("HouseBanner"), nullptr);
    }
}

// A request that is replaced or hidden is answered there and then, before any frame runs.
// Interstitials differ: their replaced callback is dropped.
TEST_F(AdsTest, ABannerRequestCutShortAnswersFalse) {
    startUp();
    auto* a = eng.root()->make<engine::Node>("A");
    a->size = {600, 90};
    auto* b = eng.root()->make<engine::Node>("B");
    b->size = {600, 90};
    std::vector<bool> first, second, third;
    ads->ShowAdaptiveBanner(a, [&](bool s) { first.push_back(s); });
    ads->ShowAdaptiveBanner(b, [&](bool s) { second.push_back(s); });  // replaces the first
    EXPECT_EQ(first, std::vector<bool>{false});
    ads->HideAdaptiveBanner();  // removed before it loaded
    EXPECT_EQ(second, std::vector<bool>{false});
    ads->ShowAdaptiveBanner(a, [&](bool s) { third.push_back(s); });
    eng.runFor(1);
    // Once answered, a request must not speak again when the loading it started would have
    // finished.
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(third, std::vector<bool>{true});
    // The two requests cut short are not charged to the session cap.
    EXPECT_EQ(ads->bannerShown, 1);
}

// ---------------------------------------------------------------- banner slots

TEST_F(AdsTest, HidingASlotCallsBackAtOnceWhateverItsBannerIsDoing) {
    // The player is on the way to the next screen: a banner that just came,
    // one that failed, or one still loading never holds the way up.
    startUp();
    // Online and answered choose the banner's state at the moment of hiding; shortWait is handed
    // on to HideAds.
    struct Case {
        const char* name;
        bool online;
        bool answered;   // the banner's request has answered before the hide
        float shownFor;  // seconds between the answer and the hide
        bool shortWait;
    };
    // Both waits are tried on an old banner, and the long one on a banner that came this frame,
    // since these are the cases where a delay would be most tempting.
    const Case cases[] = {
        {"failed banner", false, true, 0, false},
        {"banner shown this frame, long wait", true, true, 0, false},
        {"banner shown 3 s ago, long wait", true, true, 3, false},
        {"banner shown 3 s ago, short wait", true, true, 3, true},
        {"banner still loading", true, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Offline makes the request fail. The connection is switched on again before the hide, so
        // that nothing but the hide itself can keep a late banner away.
        eng.device.setReachableOverride(c.online);
        auto* slot = BannerController::Create(eng.root(), {360, 1220}, {720, 100});
        eng.step(0.016f);
        slot->ShowAdsOnDemand();
        if (c.answered) { ASSERT_TRUE(eng.runUntil([&] { return slot->AnyRequestServed; }, 3)); }
        eng.runFor(c.shownFor);
        eng.device.setReachableOverride(true);
        // Taken before the hide. In the loading row a banner arriving afterwards would raise the
        // count.
        const int shownBefore = ads->bannerShown;

        int done = 0;
        slot->HideAds([&] { ++done; }, c.shortWait);
        EXPECT_EQ(done, 1) << "the callback runs within the call";
        EXPECT_FALSE(slot->AdLoader->activeSelf());
        EXPECT_FALSE(slot->adsRequested);
        // Two seconds are longer than a banner needs to load in the tests above.
        eng.runFor(2);  // a request that was still loading never shows afterwards
        EXPECT_EQ(done, 1);
        EXPECT_EQ(slot->Banner1->find("HouseBanner"), nullptr);
        EXPECT_EQ(ads->bannerShown, shownBefore);
        EXPECT_FALSE(slot->AdLoader->activeSelf());
        // Rows share the manager but not the slot, so the old one goes before the next is made.
        slot->destroy();
        eng.step(0.016f);
    }
}

// An inactive slot has nothing to hide, yet the caller may be waiting to change screens, so the
// callback must run all the same.
TEST_F(AdsTest, HidingAHiddenSlotStillCallsBack) {
    startUp();
    auto* slot = BannerController::Create(eng.root(), {360, 1220}, {720, 100});
    slot->setActive(false);
    int done = 0;
    slot->HideAds([&] { ++done; }, false);
    EXPECT_EQ(done, 1);
}

// One digit gets a leading zero and 100 keeps its three. The float for 0.57 lies just below 0.57,
// so plainly cutting its exact hundredfold would give 56.
TEST_F(AdsTest, PercentTextIsTwoDigitsAtLeast) {
    EXPECT_EQ(BannerController::PercentText(0), "00%");
    EXPECT_EQ(BannerController::PercentText(0.05f), "05%");
    EXPECT_EQ(BannerController::PercentText(0.57f), "57%");
    EXPECT_EQ(BannerController::PercentText(1), "100%");
}

// The component is a child of the slot and finds the controller by itself; the test sets no link.
// Raising the screen above them is what triggers the request.
TEST_F(AdsTest, ActivateBannerAsksWhenItsScreenComesUp) {
    startUp();
    auto* screen = eng.root()->make<engine::Node>("Screen");
    auto* slot = BannerController::Create(screen, {360, 1220}, {720, 100});
    auto* act = slot->make<ActivateBanner>();
    screen->setActive(false);
    eng.step(0.016f);
    EXPECT_FALSE(slot->adsRequested);

    // Up and down within a frame (as at scene set-up): no request.
    screen->setActive(true);
    screen->setActive(false);
    eng.runFor(1);
    EXPECT_FALSE(slot->adsRequested);
    EXPECT_EQ(ads->bannerShown, 0);

    // This time the screen stays up, so the request goes out and the banner is drawn.
    screen->setActive(true);
    eng.runFor(1);
    EXPECT_EQ(act->bannerController, slot);
    EXPECT_EQ(ads->bannerShown, 1);
    EXPECT_NE(slot->Banner1->find("HouseBanner"), nullptr);
    // The cast is unchecked, so it holds as long as Banner1 really is an image. Alpha 0 hides the
    // placeholder while its child, the banner, stays visible.
    EXPECT_EQ(static_cast<engine::Image*>(slot->Banner1)->color.a, 0);  // the placeholder no longer drawn
}

// ---------------------------------------------------------------- the rewarded offer

TEST_F(AdsTest, RewardedOfferRunsSuccessOrCancelOnceWhenItCloses) {
    startUp();
    // The panel has to be under the canvas manager before Setup, as in the game's own scenes.
    auto* cm = eng.root()->make<CanvasManager>();
    auto* panel = cm->make<RewardedPanel>();
    cm->Setup();
    const std::string msg = "<color=yellow>1</color> free spin.";

    // The watch flag also decides which button closes the panel, as a finished attempt leaves OK
    // in place of the close button.
    struct Case {
        const char* name;
        bool watch;
        std::function<void(AdsManagerAdmob&)> setup;
        const char* textAfter;
        bool success;
    };
    // The one reward row is the video watched to the end. The last row follows an early close on
    // purpose: the panel is reused, and its text must come from the new attempt.
    const Case cases[] = {
        {"closed without watching", false, [](AdsManagerAdmob&) {}, "Watch a small video to earn <color=yellow>1</color> free spin.", false},
        {"watched to the end", true, [](AdsManagerAdmob&) {}, "Congratulations:\r\nGot <color=yellow>1</color> free spin.", true},
        {"no video", true, [](AdsManagerAdmob& a) { a.network.forceNoFill = true; },
         "No <color=red>Ad Video</color> available right now, Try later.", false},
        {"video closed early", true, [](AdsManagerAdmob& a) { a.network.forceEarlyClose = true; },
         RewardedPanel::kClosedEarlyText, false},
        // The next request that finds no video says so again.
        {"no video after an early close", true, [](AdsManagerAdmob& a) { a.network.forceNoFill = true; },
         "No <color=red>Ad Video</color> available right now, Try later.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ads->network.forceNoFill = ads->network.forceEarlyClose = false;
        c.setup(*ads);
        int success = 0, cancel = 0;
        // The arguments are the offer's wording, then the callback for success, then the one for
        // cancelling.
        Events::RequestRewardedVideo.Call(msg, [&] { ++success; }, [&] { ++cancel; });
        eng.step(0.016f);
        ASSERT_TRUE(panel->isShown());
        // The row before may have left another text and other buttons, so the opening has to reset
        // them.
        EXPECT_EQ(panel->mTextInfo->text, "Watch a small video to earn " + msg);
        EXPECT_TRUE(panel->mBtnWatch->activeSelf());
        EXPECT_FALSE(panel->mBtnOk->activeSelf());
        if (c.watch) {
            ASSERT_TRUE(panel->mBtnWatch->invokeClick());
            // While the video is fetched and shown, the loading view replaces the popup, so the
            // button cannot be tapped again.
            EXPECT_TRUE(panel->mLoading->activeSelf());
            EXPECT_FALSE(panel->mPopup->activeSelf());
            eng.runFor(10);
            EXPECT_TRUE(panel->mPopup->activeSelf());
            EXPECT_FALSE(panel->mLoading->activeSelf());
            EXPECT_TRUE(panel->mBtnOk->activeSelf());
            EXPECT_FALSE(panel->mBtnClose->activeSelf());
        }
        EXPECT_EQ(panel->mTextInfo->text, c.textAfter);
        // The outcome is known by now but held back: the player reads the text first, and the
        // callback follows the closing.
        EXPECT_EQ(success + cancel, 0);  // nothing before it closes

        engine::Button* closer = c.watch ? panel->mBtnOk : panel->mBtnClose;
        ASSERT_TRUE(closer->invokeClick());
        // Its result is not checked, since it may be refused. What counts is that neither callback
        // runs twice.
        closer->invokeClick();  // a second tap in the same frame
        eng.runFor(0.1f);
        EXPECT_FALSE(panel->isShown());
        EXPECT_EQ(success, c.success ? 1 : 0);
        // Exactly one of the two has run, and closing without watching counts as cancelling.
        EXPECT_EQ(cancel, c.success ? 0 : 1);
    }
}
