/*
 * Raises popups through their events, steps a few frames, clicks their buttons in code and reads
 * the outcome from the popup, the device, the audio log or the ads manager. The fixture builds an
 * engine, a canvas manager and the common popups, but each test calls setup() itself, so that it
 * can add elements of its own before the manager sets them up. Requests come after that call. The
 * fader tests need no manager and run on a bare engine. BannerController::HomeBanner and the
 * GameManager are reached statically, not through the fixture, so tests that change them put them
 * back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/ExitPopup.h"
#include "app/ScenePopups.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "services/AdsManagerAdmob.h"
#include "services/BannerController.h"
#include "services/HouseAd.h"
#include "services/RewardedPanel.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LeaveRoomPopup.h"
#include "ui/AlertPopup.h"
#include "ui/ErrorPopup.h"
#include "ui/FadeEffect.h"
#include "ui/NetworkErrorPopup.h"
#include "ui/PopupConfirm.h"
#include "ui/SoundsController.h"
#include "ui/ToastMessage.h"

namespace {

// A confirm popup that tells how it was closed.
class ProbeConfirm : public PopupConfirm {
public:
    // Not owned. It has to point at a live vector before the popup hides, because OnStartHiding
    // writes through it without a check.
    std::vector<std::string>* trail = nullptr;
    int animateHides = 0;
    // Counts the call and passes it on, so the popup still closes for real. A close that skips the
    // animation must not come through here, which is how the test tells the two ways apart.
    void AnimateHide() override {
        ++animateHides;
        PopupConfirm::AnimateHide();
    }
    void OnStartHiding() override { trail->push_back("hide"); }
};

// A scene with its CanvasManager and the common popups, set up.
class PopupsTest : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last; the pointers below refer to nodes made under its
    // root.
    engine::Engine eng;
    CanvasManager* cm = nullptr;
    ScenePopups popups;

    void SetUp() override {
        // Fixes the device as online, so the results do not depend on the network of the machine
        // running the tests.
        eng.device.setReachableOverride(true);
        cm = eng.root()->make<CanvasManager>();
        // The manager has to exist by now, since the popups are expected to end up as its
        // children.
        popups = ScenePopups::AddTo(eng.root());
    }
    // Kept out of SetUp so that a test can still put its own element under the manager, as the
    // confirm test does with its probe.
    void setup() { cm->Setup(); }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) eng.step(1 / 60.f);
    }
    // Counts over the whole list of sounds played on this engine, not just those since the last
    // check; each match adds 1.
    int played(const std::string& clip) {
        int n = 0;
        for (auto& p : eng.audio().played()) n += p.clip == clip;
        return n;
    }
    // Starts the ads and waits out the app-open ad, cut to half a second, so that it cannot get in
    // the way of the ad under test. It uses EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    AdsManagerAdmob* startAds() {
        auto* ads = AdsManagerAdmob::Create(eng.root());
        ads->network.appOpenSeconds = 0.5f;
        EXPECT_TRUE(eng.runUntil([&] { return ads->OpenAppShownInSession; }, 10));
        eng.runFor(0.1f);
        return ads;
    }
};

// The house ad now up, or null if there is none. Ads already marked destroyed can still turn up in
// the collected list, so they are passed over.
HouseAd* houseAdOn(engine::Engine& eng) {
    std::vector<HouseAd*> ads;
    eng.persistentRoot()->collect(ads);
    for (auto* a : ads)
        if (!a->isDestroyed()) return a;
    return nullptr;
}

}  // namespace

TEST_F(PopupsTest, AddToPutsEveryPopupUnderTheScenesManagerHiddenAndSubscribed) {
    setup();
    const std::vector<CanvasElement*> all = {popups.confirm, popups.alert, popups.error,     popups.exit,
                                             popups.networkError, popups.leaveRoom, popups.rewarded, popups.toast};
    for (auto* p : all) {
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->name);
        EXPECT_EQ(p->parent(), cm);
        EXPECT_FALSE(p->isShown());
    }
    // Exactly one listener each: 0 would mean that a popup did not subscribe, 2 that one was
    // subscribed twice or left over from another test.
    EXPECT_EQ(Events::RequestConfirmPopup.count(), 1u);
    EXPECT_EQ(Events::RequestToast.count(), 1u);
    EXPECT_EQ(Events::RequestLeaveRoom.count(), 1u);
    EXPECT_EQ(Events::RequestRewardedVideo.count(), 1u);
}

// ---------------------------------------------------------------- confirm

TEST_F(PopupsTest, ConfirmRunsTheActionThenHidesAtOnceOrAnimated) {
    // Made before setup() so that the manager sets it up along with the common popups.
    auto* probe = cm->make<ProbeConfirm>();
    setup();
    popups.confirm->Unsubscribe();  // only the probe answers
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skip close animations" : "animated close");
        std::vector<std::string> trail;
        probe->trail = &trail;
        probe->animateHides = 0;
        Events::RequestConfirmPopup.Call("Confirm!", "Spend 10 gems?", [&] { trail.push_back("action"); }, skip);
        frames();
        ASSERT_TRUE(probe->isShown());
        // The confirm popup puts its title in capitals and leaves the message as given.
        EXPECT_EQ(probe->titleText->text, "CONFIRM!");
        EXPECT_EQ(probe->messageText->text, "Spend 10 gems?");

        ASSERT_TRUE(probe->mBtnYes->invokeClick());
        // Checked before any frame is stepped: both the action and the start of hiding happen
        // inside the click, in that order, whether or not the close is animated.
        EXPECT_EQ(trail, (std::vector<std::string>{"action", "hide"}));
        EXPECT_EQ(probe->animateHides, skip ? 0 : 1);
        frames();
        EXPECT_FALSE(probe->isShown());
    }
}

TEST_F(PopupsTest, ConfirmClosedWithNoRunsNothingAndAMissingActionIsSkipped) {
    setup();
    int runs = 0;
    Events::RequestConfirmPopup.Call("Remove", "Remove this friend?", [&] { ++runs; }, false);
    frames();
    ASSERT_TRUE(popups.confirm->mBtnNo->invokeClick());
    frames();
    EXPECT_FALSE(popups.confirm->isShown());
    EXPECT_EQ(runs, 0);

    // Calling an empty std::function throws, so Yes has to check for a missing action and simply
    // close.
    Events::RequestConfirmPopup.Call("Buy", "Buy it?", nullptr, true);
    frames();
    ASSERT_TRUE(popups.confirm->mBtnYes->invokeClick());
    frames();
    EXPECT_FALSE(popups.confirm->isShown());
}

// ---------------------------------------------------------------- alert and error

TEST_F(PopupsTest, AlertAndErrorShowTheirTextsAndErrorRunsItsFollowUpAfterHiding) {
    setup();
    Events::RequestAlertPopup.Call("Notice", "Your chest is ready.");
    frames();
    ASSERT_TRUE(popups.alert->isShown());
    EXPECT_EQ(popups.alert->titleText->text, "Notice");
    EXPECT_EQ(popups.alert->messageText->text, "Your chest is ready.");
    popups.alert->mBtnOk->invokeClick();
    frames();
    EXPECT_FALSE(popups.alert->isShown());

    bool hiddenWhenRun = false;
    int runs = 0;
    // The follow-up looks at the popup at the moment it runs, which is the only time the order of
    // hiding and follow-up can be seen.
    Events::RequestErrorPopup.Call("Error", "Login failed.", [&] {
        ++runs;
        hiddenWhenRun = popups.error->hidePending != nullptr;  // its hide already under way
    });
    frames();
    ASSERT_TRUE(popups.error->isShown());
    EXPECT_EQ(popups.error->messageText->text, "Login failed.");
    popups.error->mBtnOk->invokeClick();
    // No frame has passed since the click, so the follow-up ran inside it.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hiddenWhenRun);
    frames();
    EXPECT_FALSE(popups.error->isShown());

    Events::RequestErrorPopup.Call("Error", "No follow-up.", nullptr);
    frames();
    popups.error->mBtnOk->invokeClick();
    frames();
    EXPECT_FALSE(popups.error->isShown());
}

// ---------------------------------------------------------------- exit and network error

TEST_F(PopupsTest, ExitAndNetworkErrorQuitOnYesAndCloseOnNo) {
    setup();
    auto* home = BannerController::Create(eng.root(), {360, 1220}, {720, 100});
    // One popup, how to raise it, and what to expect from it. `asksHomeBanner` says whether
    // answering No makes the home banner ask for ads again.
    struct Case {
        BasePopup* popup;
        std::function<void()> raise;
        engine::Button* yes;
        engine::Button* no;
        const char* message;
        bool asksHomeBanner;
    };
    const Case cases[] = {
        {popups.exit, [] { Events::RequestExitGame.Call(); }, popups.exit->mBtnYes, popups.exit->mBtnNo,
         "Do you really want to quit?", true},
        {popups.networkError, [] { Events::RequestNetworkErrorPopup.Call(); }, popups.networkError->mBtnYes,
         popups.networkError->mBtnNo, "No internet connection. Please check your network and try again.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup->name);
        // Each popup is refused once without a home banner and once with one. The cast gives both
        // list elements the same type, which the loop needs to deduce its list.
        for (BannerController* banner : {static_cast<BannerController*>(nullptr), home}) {
            BannerController::HomeBanner = banner;
            // The same banner serves all the rounds, so the flag is cleared before each.
            home->adsRequested = false;
            c.raise();
            frames();
            ASSERT_TRUE(c.popup->isShown());
            EXPECT_EQ(c.popup->target->findAs<engine::Text>("Message")->text, c.message);
            ASSERT_TRUE(c.no->invokeClick());
            frames();
            EXPECT_FALSE(c.popup->isShown());
            EXPECT_FALSE(eng.device.quitRequested());
            // Only the exit popup with a banner set gives true; with no banner there is nothing to
            // ask, and the network popup leaves it alone.
            EXPECT_EQ(home->adsRequested, c.asksHomeBanner && banner);
        }
        c.raise();
        frames();
        ASSERT_TRUE(c.yes->invokeClick());
        EXPECT_TRUE(eng.device.quitRequested());
        // Otherwise the next popup's "No does not quit" check would see this quit.
        eng.device.clearQuit();
    }
    // The banner belongs to this test's engine, so the static pointer must not outlive it.
    BannerController::HomeBanner = nullptr;
}

// ---------------------------------------------------------------- toast

TEST_F(PopupsTest, ASecondToastReplacesTheTextAndTheFirstRequestsHideStands) {
    // Without a sounds controller the toast is silent, as the next test shows, and the counts
    // below would stay 0.
    eng.root()->make<SoundsController>();
    setup();
    ToastMessage* toast = popups.toast;
    Events::RequestToast.Call("Friend request sent");
    EXPECT_TRUE(toast->isShown());
    EXPECT_EQ(toast->mText->text, "Friend request sent");
    EXPECT_EQ(toast->position, ToastMessage::kShownPosition);
    // The second toast comes 1 s after the first. The toast is still up at 1 + 1.9 = 2.9 s and
    // gone at 3.1 s, so the second text is seen for only about 2 s.
    eng.runFor(1);
    Events::RequestToast.Call("Copied");
    EXPECT_EQ(toast->mText->text, "Copied");
    // Each request plays the show sound, even when the toast is already up.
    EXPECT_EQ(played("toast"), 2);

    eng.runFor(1.9f);  // 2.9 s after the first
    EXPECT_TRUE(toast->isShown());
    eng.runFor(0.2f);  // 3.1 s after the first
    EXPECT_FALSE(toast->isShown());
    EXPECT_EQ(toast->position, ToastMessage::kHiddenPosition);
    EXPECT_EQ(played("whoosh"), 1);
}

TEST_F(PopupsTest, ToastWithoutSoundControllerIsSilent) {
    setup();
    Events::RequestToast.Call("Match not found. Try Again");
    eng.runFor(3.2f);
    EXPECT_FALSE(popups.toast->isShown());
    EXPECT_EQ(played("toast") + played("whoosh"), 0);
}

// ---------------------------------------------------------------- leaving a room

TEST_F(PopupsTest, LeavingTheTableTakesTheBannerDownAtOnceThenShowsTheInterstitial) {
    setup();
    auto* ads = startAds();
    ads->InterstitialSkip = false;  // turned on by the remote configuration (as shipped they are skipped)
    eng.runFor(11);
    auto* table = eng.root()->make<GameGUIController>();
    table->setActive(false);  // only its banner slot takes part
    // The slot the table shows its banner in; `home` below is a separate one, so the test can tell
    // which of the two is taken down and which is asked back.
    auto* slot = BannerController::Create(eng.root(), {360, 1220}, {720, 100});
    table->BannerContainer = slot;
    auto* home = BannerController::Create(eng.root(), {360, 1220}, {720, 100});
    BannerController::HomeBanner = home;
    slot->ShowAdsOnDemand();
    // A banner has to be up before leaving, or its removal below would prove nothing.
    ASSERT_TRUE(eng.runUntil([&] { return slot->AnyRequestServed; }, 2));
    eng.runFor(3);  // banner up for 3 s: its time on screen holds nothing up

    int left = 0;
    Events::RequestLeaveRoom.Call([&] { ++left; });
    frames();
    LeaveRoomPopup* popup = popups.leaveRoom;
    ASSERT_TRUE(popup->isShown());
    ASSERT_TRUE(popup->mBtnLeave->invokeClick());
    EXPECT_FALSE(popup->mBtnLeave->invokeClick());  // one leave at a time
    // Read straight after the click, with no frame between: the banner goes down as part of the
    // click itself.
    EXPECT_FALSE(slot->AdLoader->activeSelf());
    EXPECT_TRUE(ads->LoadingPanel->activeSelf()) << "the interstitial is asked for at once";
    EXPECT_EQ(left, 0);

    ASSERT_TRUE(eng.runUntil([&] { return houseAdOn(eng) != nullptr; }, 2));
    EXPECT_FALSE(slot->AdLoader->activeSelf());
    EXPECT_EQ(left, 0);  // not while the ad is up
    // Nobody taps the ad. It has to end by itself within 10 s, and only then may the leave action
    // run.
    ASSERT_TRUE(eng.runUntil([&] { return left > 0; }, 10));
    frames();
    // Counted again two frames later, to catch an action that runs a second time.
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(popup->isShown());
    EXPECT_EQ(ads->interstitialShown, 1);
    EXPECT_TRUE(home->adsRequested);  // the home banner is asked back
    // The action is dropped once it has run, so a later leave cannot repeat it.
    EXPECT_EQ(popup->mLeaveAction, nullptr);
    BannerController::HomeBanner = nullptr;
}

TEST_F(PopupsTest, LeavingWithoutTableOrAdsGoesStraightOn) {
    setup();
    int left = 0;
    Events::RequestLeaveRoom.Call([&] { ++left; });
    frames();
    popups.leaveRoom->mBtnLeave->invokeClick();
    EXPECT_EQ(left, 1);  // no ads manager: leaves at once
    frames();
    EXPECT_FALSE(popups.leaveRoom->isShown());

    // Stay only closes; the action waits for a real leave.
    Events::RequestLeaveRoom.Call([&] { ++left; });
    frames();
    popups.leaveRoom->mBtnStay->invokeClick();
    frames();
    EXPECT_FALSE(popups.leaveRoom->isShown());
    // Still 1 from the first leave; running the second action would have made it 2.
    EXPECT_EQ(left, 1);
}

TEST_F(PopupsTest, TheLeaveQuestionAtAPaidTableSaysTheFeeIsLost) {
    setup();
    // `says` is what must follow the fixed message, or nothing when no fee would be lost. The fee
    // is named only at a table that is not private and has a fee above 0, with thousands
    // separated: 25000 reads 25,000.
    struct Case { const char* what; bool atTable; GameType type; int fee; const char* says; };
    const Case cases[] = {
        {"a paid table", true, GameType::TwoPlayer, 500, " Your entry fee of 500 coins is lost."},
        {"a big pot", true, GameType::FourPlayer, 25000, " Your entry fee of 25,000 coins is lost."},
        {"against the computer", true, GameType::TwoPlayer, 0, ""},
        {"a private room", true, GameType::Private, 1000, ""},
        {"still matching: nothing paid yet", false, GameType::TwoPlayer, 500, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The popup tells a table from matchmaking by whether a table exists, so the last case
        // makes none. The table is kept inactive, as only its presence counts here.
        GameGUIController* table = c.atTable ? eng.root()->make<GameGUIController>() : nullptr;
        if (table) table->setActive(false);
        GameManager::Instance()->Type = c.type;
        GameManager::Instance()->PayoutCoins = c.fee;
        Events::RequestLeaveRoom.Call([] {});
        frames();
        EXPECT_EQ(popups.leaveRoom->messageText->text, std::string(LeaveRoomPopup::kMessage) + c.says);
        popups.leaveRoom->mBtnStay->invokeClick();
        frames(30);
        // The table has to be gone before the next case, above all before the one that expects
        // none; the frames after this let the removal finish.
        if (table) table->destroy();
        frames();
    }
    GameManager::Instance()->resetAllDataOnLogout();
}

// ---------------------------------------------------------------- fader

TEST(FadeEffectTest, AFadeOfNoLengthSetsTheEndValueAtTheFirstFrameEnd) {
    // With a length of 0, dividing elapsed time by length could give 0 / 0, hence the check for
    // NaN. The call itself must set the start value, whatever alpha was before (0.5 here), and one
    // step must bring the end value.
    engine::Engine eng;
    struct Case {
        bool in;
        float from, to;
    };
    for (const Case c : {Case{true, 0, 1}, Case{false, 1, 0}}) {
        SCOPED_TRACE(c.in ? "in" : "out");
        auto* fade = eng.root()->make<FadeEffect>();
        fade->alpha = 0.5f;
        c.in ? fade->FadeIn(0) : fade->FadeOut(0);
        EXPECT_FLOAT_EQ(fade->alpha, c.from);
        eng.step(1 / 60.f);
        EXPECT_FLOAT_EQ(fade->alpha, c.to);
        EXPECT_FALSE(std::isnan(fade->alpha));
        EXPECT_FALSE(fade->isFading());
    }
}

TEST(FadeEffectTest, FadesACanvasAlongTheDefaultCurve) {
    engine::Engine eng;
    engine::LogCapture log;
    auto* canvas = eng.root()->make<engine::Node>("Canvas");
    auto* fade = canvas->make<FadeEffect>();
    fade->canvas = canvas;
    // The missing curve is replaced by a default one during this first step, so the log is read
    // only after it, and the fades below rely on that curve.
    eng.step(1 / 60.f);
    EXPECT_TRUE(log.contains("Animation curve not assigned: Create a default animation curve"));

    // Over 1 s from 1 down to 0. A straight line would give 0.75 after a quarter second; staying
    // above 0.8 shows the slow start, and about 0.5 at half time shows that the curve catches up
    // by the middle.
    fade->FadeOut(1);
    EXPECT_FLOAT_EQ(canvas->alpha, 1);
    eng.runFor(0.25f);
    EXPECT_GT(canvas->alpha, 0.8f);  // eases in: slow at first
    eng.runFor(0.25f);
    EXPECT_NEAR(canvas->alpha, 0.5f, 0.03f);
    // Called while the fade-out is half done. Alpha jumps to 0 at once, and ending at 1 shows that
    // the old fade no longer pulls it down.
    fade->FadeIn(1);  // replaces the running fade
    EXPECT_FLOAT_EQ(canvas->alpha, 0);
    eng.runFor(1.1f);
    EXPECT_FLOAT_EQ(canvas->alpha, 1);
    EXPECT_FALSE(fade->isFading());
}
