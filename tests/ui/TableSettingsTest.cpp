// The settings popup's table rows: the colour-blind switch (on unless the
// player turned it off) and the computer pace, stored at once and in force
// again after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/AppHarness.h"
#include "app/SettingsScreen.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "table/GameManager.h"
#include "table/LeaveRoomPopup.h"
#include "ui/PlaySettings.h"

namespace fs = std::filesystem;

namespace {

const std::string kScreen = "CanvasManager/SettingsScreen";

// Runs the whole app on a data folder of its own. The folder outlives each harness within a test,
// which is what lets a second boot() act as a restart with the same stored settings.
class TableSettingsTest : public ::testing::Test {
protected:
    // The process id keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("ludo-table-settings-" + std::to_string(::getpid()));
    std::unique_ptr<AppHarness> h;

    void SetUp() override { GameManager::Instance()->resetAllDataOnLogout(); }
    void TearDown() override {
        // The app goes first, so that nothing still uses the folder or the game manager while they
        // are cleared. Passing an error code keeps a failed removal from throwing out of the
        // teardown.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void boot() {
        // Without this the new harness would be built while the old one still lives, since
        // make_unique finishes before the assignment releases the old one. Pointers into the old
        // app, such as a SettingsScreen, are dead from here on.
        h.reset();
        AppHarness::Options o;
        o.dataDir = dir.string();
        h = std::make_unique<AppHarness>(o);
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
    }
    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns a pointer. The wait lets the popup finish opening before it is used.
    SettingsScreen* open() {
        EXPECT_TRUE(h->tap("CanvasManager/MainMenu/Pages/Home/TopButtons/Settings"));
        h->run(0.5f);
        return static_cast<SettingsScreen*>(h->find(kScreen));
    }
    void close() {
        EXPECT_TRUE(h->tap(kScreen + "/Panel/CloseButton"));
        h->run(0.5f);
    }
    engine::Prefs& prefs() { return h->engine().prefs(); }
    // The lit pace button reads the game's orange.
    static bool lit(engine::Button* b) {
        // Samples the centre pixel: strong red, with green and blue held down. White, at 255 for
        // all three, fails on green, so a pale button does not count as lit.
        const uint8_t* c = b->picture->at(b->picture->width / 2, b->picture->height / 2);
        return c[0] > 200 && c[1] < 190 && c[2] < 120;
    }
};

}  // namespace

TEST_F(TableSettingsTest, MarksAndPaceAreStoredAtOnceAndInForceAfterARestart) {
    boot();
    EXPECT_TRUE(PlaySettings::ColorMarks()) << "on when never set";
    EXPECT_EQ(PlaySettings::ComputerPace(), PlaySettings::Pace::Normal);
    SettingsScreen* s = open();
    EXPECT_TRUE(s->toggleColorMarks->isOn());
    // Setting the switch to its shown state must not count as a choice by the player, or the
    // default would be stored just by looking.
    EXPECT_FALSE(prefs().HasKey(PlaySettings::kColorMarksKey)) << "opening writes nothing";
    EXPECT_TRUE(lit(s->paceNormal));
    EXPECT_FALSE(lit(s->paceFast));

    ASSERT_TRUE(h->tap(kScreen + "/Panel/ColorMarks/Switch"));
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(prefs().GetInt(PlaySettings::kColorMarksKey, -1), 0);
    EXPECT_FALSE(PlaySettings::ColorMarks());
    ASSERT_TRUE(h->tap(kScreen + "/Panel/Pace/Fast"));
    EXPECT_EQ(prefs().GetInt(PlaySettings::kPaceKey, -1), 1);
    EXPECT_EQ(PlaySettings::ComputerPace(), PlaySettings::Pace::Fast);
    EXPECT_TRUE(lit(s->paceFast));
    EXPECT_FALSE(lit(s->paceNormal));
    close();

    // Closing the popup removes the switch's handler with the others'.
    s->toggleColorMarks->setIsOn(true);
    // A handler still attached would have written 1 here.
    EXPECT_EQ(prefs().GetInt(PlaySettings::kColorMarksKey, -1), 0);

    boot();
    EXPECT_FALSE(PlaySettings::ColorMarks());
    EXPECT_EQ(PlaySettings::ComputerPace(), PlaySettings::Pace::Fast);
    // The screen is fetched again because the earlier one went with the old harness.
    s = open();
    EXPECT_FALSE(s->toggleColorMarks->isOn());
    EXPECT_TRUE(lit(s->paceFast));
    ASSERT_TRUE(h->tap(kScreen + "/Panel/Pace/Normal"));
    ASSERT_TRUE(h->tap(kScreen + "/Panel/ColorMarks/Switch"));
    EXPECT_EQ(PlaySettings::ComputerPace(), PlaySettings::Pace::Normal);
    EXPECT_TRUE(PlaySettings::ColorMarks());
}

// Switching account from the table's settings would leave the game: the
// table's leave question comes first, and staying changes nothing.
TEST_F(TableSettingsTest, SwitchingAccountAtATableAsksAboutLeavingTheGameFirst) {
    boot();
    ASSERT_TRUE(h->tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
    ASSERT_TRUE(h->runUntil([&] { return h->active("CanvasManager/OfflineConfigrationController/Panel"); }, 30));
    h->run(0.5f);
    ASSERT_TRUE(h->tap("CanvasManager/OfflineConfigrationController/Panel/BtnPlay"));
    ASSERT_TRUE(h->untilScene("GameScene"));
    h->run(1);
    GameManager* gm = GameManager::Instance();
    // A recognisable balance, so that a reset of the player's data would show after choosing to
    // stay.
    gm->PlayerData->Coins(777);
    auto* leave = dynamic_cast<LeaveRoomPopup*>(h->find("CanvasManager/LeaveRoomPopup"));
    ASSERT_NE(leave, nullptr);

    struct Case {
        const char* what;
        const char* loginType;
        std::string tap;  // from the open settings
    };
    const Case cases[] = {
        {"logout", "GUEST", kScreen + "/Panel/AccountButtons/LogOut"},
        {"play as a guest", "NONE", "CanvasManager/LoginOptions/Guest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The login type is set directly on the player's data, so the open screen is refreshed by
        // hand below before its buttons are tapped.
        gm->PlayerData->LoginType(c.loginType);
        gm->isLogedIn = true;
        Events::RequestSettings.Call();
        h->run(0.5f);
        static_cast<SettingsScreen*>(h->find(kScreen))->OnUpdateUI();
        // The guest button sits in a second popup, which has to be opened from the settings first.
        if (c.tap.find("LoginOptions") != std::string::npos) {
            ASSERT_TRUE(h->tap(kScreen + "/Panel/SignInOptions"));
            h->run(0.5f);
        }
        // Created just before the tap, so it counts only the loads this case causes.
        EventSpy<int> loads(Events::RequestLoading);
        ASSERT_TRUE(h->tap(c.tap));
        h->frames(1);
        // A confirm popup may come before the leave question; it is answered with Yes when it is
        // there.
        if (h->active("CanvasManager/PopupConfirm")) { ASSERT_TRUE(h->tap("CanvasManager/PopupConfirm/Panel/Yes")); }
        h->run(0.5f);
        ASSERT_TRUE(leave->isShown());
        // A search limited to position 0 is a prefix test, so the popup may add more text after
        // the fixed message.
        EXPECT_EQ(leave->messageText->text.rfind(LeaveRoomPopup::kMessage, 0), 0u);
        leave->mBtnStay->invokeClick();
        // Gives a wrongly started scene load time to show before the count is read.
        h->run(1);
        EXPECT_EQ(loads.count, 0);
        EXPECT_EQ(h->engine().scenes.activeName(), "GameScene");
        EXPECT_EQ(gm->PlayerData->Coins(), 777);
        EXPECT_EQ(gm->PlayerData->LoginType(), c.loginType);
        // Whatever is left open goes before the next case.
        for (const char* open : {"CanvasManager/LoginOptions/CloseButton", "CanvasManager/SettingsScreen/Panel/CloseButton"})
            if (h->active(open)) h->tap(open);
        h->run(0.5f);
    }
}
