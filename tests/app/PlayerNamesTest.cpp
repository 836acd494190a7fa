// Names players wrote read as written on the screens that show them, in a
// language whose catalogue holds the very same words: a friend called
// "Home" is not "Start" in German and "<b>Shop" keeps its brackets, while
// the game's own stand-ins ("You", "Guest") are still translated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "app/MainMenu.h"
#include "economy/PlayerData.h"
#include "engine/Text.h"
#include "framework/Events.h"
#include "match/GameFinishWindowController.h"
#include "match/OfflineConfigrationController.h"
#include "match/PassAndPlaySeats.h"
#include "match/ResumeGamePopup.h"
#include "social/FriendListItem.h"
#include "social/FriendsController.h"
#include "social/FriendsPage.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "table/SavedGame.h"
#include "ui/Language.h"

namespace fs = std::filesystem;

namespace {

const std::string kSetup = "CanvasManager/OfflineConfigrationController";
// Each a text the German catalogue translates, or markup the labels could read.
const std::vector<std::string> kNames = {"Home", "<b>Shop", "Guest", "<color=red>B"};

GameManager* gm() { return GameManager::Instance(); }

std::string shown(engine::Text* t) { return t ? t->shownText() : "(no label)"; }

class PlayerNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        dir = fs::temp_directory_path() / ("ludo-names-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        std::ofstream social(dir / "social.json");
        social << R"({"friends": [)";
        for (size_t i = 0; i < kNames.size(); ++i)
            social << (i ? "," : "") << R"({"mId": "f)" << i << R"(", "mName": ")" << kNames[i] << R"(", "mRank": 2})";
        social << "]}";
        social.close();
        AppHarness::Options o;
        o.dataDir = dir.string();
        h = std::make_unique<AppHarness>(o);
        ASSERT_TRUE(h->untilScene("MenuScene"));
        Language::Apply(3);  // Deutsch
        h->frames(2);
    }
    void TearDown() override {
        h.reset();
        Language::Apply(0);
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Four people at the phone, under the names given, at the table.
    void seatAtTheTable(const std::vector<std::string>& names) {
        h->run(0.5f);
        ASSERT_TRUE(h->tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
        ASSERT_TRUE(h->runUntil([&] { return h->active(kSetup + "/Panel"); }, 30));
        h->run(0.5f);
        ASSERT_TRUE(h->tap(kSetup + "/Panel/OpponentType/LocalPlayer"));
        ASSERT_TRUE(h->tap(kSetup + "/Panel/PlayerCount/4Players"));
        ASSERT_TRUE(h->tap(kSetup + "/Panel/BtnPlay"));
        auto* setup = dynamic_cast<OfflineConfigrationController*>(h->find(kSetup));
        ASSERT_NE(setup, nullptr);
        for (size_t k = 0; k < names.size(); ++k) setup->SeatsPage->rows[k].name->setText(names[k]);
        ASSERT_TRUE(h->tap(kSetup + "/Seats/Panel/BtnPlay"));
        ASSERT_TRUE(h->untilScene("GameScene"));
    }

    fs::path dir;
    std::unique_ptr<AppHarness> h;
};

}  // namespace

TEST_F(PlayerNamesTest, WrittenNamesReadAsWrittenWhereverTheGameShowsThem) {
    // The friends list: one row per friend.
    Events::RequestFriends.Call();
    h->frames(2);
    auto* page = dynamic_cast<FriendsPage*>(h->find("CanvasManager/FriendsPage"));
    ASSERT_NE(page, nullptr);
    page->ShowTab(FriendsPage::kFriendsTab);
    h->frames(2);
    for (size_t i = 0; i < kNames.size(); ++i) {
        SCOPED_TRACE(kNames[i]);
        FriendListItem* row = page->friends->RowOf("f" + std::to_string(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(shown(row->nameText), kNames[i]);
        EXPECT_FALSE(row->nameText->richText);
    }
    page->InstantHide();

    // The home screen's badge, for each name the player might take.
    auto* menu = dynamic_cast<MainMenu*>(h->find("CanvasManager/MainMenu"));
    ASSERT_NE(menu, nullptr);
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        gm()->PlayerData->PlayerName(name);
        Events::RequestUpdateUI.Call();
        h->frames(1);
        EXPECT_EQ(shown(menu->PlayerName), name);
    }

    // A kept game offered back: the names as written, the game's stand-ins in German.
    auto* resume = dynamic_cast<ResumeGamePopup*>(h->find("CanvasManager/ResumeGamePopup"));
    ASSERT_NE(resume, nullptr);
    SavedGame kept;
    kept.table = TableModel::NewGame(GameMode::Classic, 4, 0, 1);
    kept.setup.players = 4;
    kept.setup.opponents = {{"f-home", {{"PLAYER_NAME", "Home"}}}, {"f-anon", {}}, {"f-shop", {{"PLAYER_NAME", "<b>Shop"}}}};
    for (size_t k = 1; k < 4; ++k) kept.table.seats[k].id = kept.setup.opponents[k - 1].id;
    kept.table.current = 1;
    resume->ShowGame(kept);
    const std::vector<std::string> seatsShown = {"Du", "Home", "Gast", "<b>Shop"};
    for (size_t k = 0; k < seatsShown.size(); ++k) EXPECT_EQ(shown(resume->rows[k].name), seatsShown[k]) << "seat " << k;
    EXPECT_EQ(shown(resume->turnText), "Zug 1 \u00b7 Home ist dran");

    // The table: each seat, the turn banner, then the results.
    seatAtTheTable(kNames);
    GameGUIController* table = GameGUIController::Instance;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(gm()->mActivePlayers.size(), kNames.size());
    for (size_t k = 0; k < kNames.size(); ++k) EXPECT_EQ(shown(gm()->mActivePlayers[k]->nameText), kNames[k]) << "seat " << k;
    ASSERT_TRUE(h->runUntil([&] { return table->TurnBanner->activeInHierarchy(); }, 10));
    EXPECT_EQ(shown(table->TurnBannerText), "Home ist dran");

    GameFinishWindowController* results = GameFinishWindowController::Of(table->mGameFinishWindow);
    ASSERT_NE(results, nullptr);
    results->ShowWindow(gm()->mActivePlayers, 0, 0);
    h->run(3);
    for (size_t k = 0; k < kNames.size(); ++k) EXPECT_EQ(shown(results->mNames[k]), kNames[k]) << "row " << k;
    EXPECT_EQ(shown(results->mOutcome), "Home GEWINNT!");
}
