// The settings popup's table rows: the colour-blind switch (on unless the
// player turned it off) and the computer pace, stored at once and in force
// again after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/AppHarness.h"
#include "engine/Engine.h"
#include "table/GameManager.h"
#include "ui/PlaySettings.h"
#include "ui/SettingsScreen.h"

namespace fs = std::filesystem;

namespace {

// Drives the settings popup inside a running app and checks each choice in three places: the
// widget, the stored preference and the answer PlaySettings gives. boot() starts an app on the
// fixture's data folder, and a second boot() in the same test acts as the restart. open() and
// close() work by tapping, so they need a booted harness. GameManager is reached through
// Instance() and not owned by the harness, so it is reset both before and after the test.
const std::string kScreen = "CanvasManager/SettingsScreen";

class TableSettingsTest : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's folder. The
    // path stays the same for the whole test, so a second boot() finds what the first one stored.
    fs::path dir = fs::temp_directory_path() / ("ludo-table-settings-" + std::to_string(::getpid()));
    std::unique_ptr<AppHarness> h;

    void SetUp() override { GameManager::Instance()->resetAllDataOnLogout(); }
    void TearDown() override {
        // The app goes first, so nothing is still using the folder when it is deleted.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void boot() {
        // Ends the old app before the new one is built. The assignment below would otherwise
        // construct the second harness while the first still held the same data folder.
        h.reset();
        AppHarness::Options o;
        o.dataDir = dir.string();
        h = std::make_unique<AppHarness>(o);
        // A failed ASSERT leaves only boot(), not the test that called it.
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
    }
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
        // Samples the middle pixel as red, green, blue. An orange such as (255, 160, 40) passes,
        // while white fails on its green of 255.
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
    EXPECT_FALSE(prefs().HasKey(PlaySettings::kColorMarksKey)) << "opening writes nothing";
    EXPECT_TRUE(lit(s->paceNormal));
    EXPECT_FALSE(lit(s->paceFast));

    ASSERT_TRUE(h->tap(kScreen + "/Panel/ColorMarks/Switch"));
    // The fallback of -1 tells a stored 0 from a key that was never written.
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
    EXPECT_EQ(prefs().GetInt(PlaySettings::kColorMarksKey, -1), 0);

    boot();
    EXPECT_FALSE(PlaySettings::ColorMarks());
    EXPECT_EQ(PlaySettings::ComputerPace(), PlaySettings::Pace::Fast);
    s = open();
    EXPECT_FALSE(s->toggleColorMarks->isOn());
    EXPECT_TRUE(lit(s->paceFast));
    // Taps both choices back, so the change is covered in each direction.
    ASSERT_TRUE(h->tap(kScreen + "/Panel/Pace/Normal"));
    ASSERT_TRUE(h->tap(kScreen + "/Panel/ColorMarks/Switch"));
    EXPECT_EQ(PlaySettings::ComputerPace(), PlaySettings::Pace::Normal);
    EXPECT_TRUE(PlaySettings::ColorMarks());
}
