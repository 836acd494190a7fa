// The whole loop through the real screens, and what a restart brings back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/AppHarness.h"
#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "framework/Format.h"
#include "match/GameFinishWindowController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"

namespace fs = std::filesystem;

namespace {

// Plays the game through its real screens against a store in a temporary directory and checks
// which parts of the profile survive a restart, a ruined store and a store that is already in use.
// A restart is a shutdown() followed by launch(), which resets GameManager and builds a new
// harness on the same directory, so the profile seen afterwards comes from the store and not from
// memory. Snapshot holds the figures compared across a restart; its defaulted equality covers
// every field, and chests are compared by number only.
struct Snapshot {
    int coins, gems, level, xp, played, wins, twoWins;
    size_t chests;
    bool operator==(const Snapshot&) const = default;
};

// The values follow the order of Snapshot's fields. The first seven are all int, so two swapped
// entries would still compile and spoil the comparison.
Snapshot snap() {
    auto& p = *GameManager::Instance()->PlayerData;
    return {p.Coins(), p.Gems(), p.PlayerLevel(), p.PlayerXp(), p.PlayedGames(), p.TotalWins(), p.TwoPlayerWins(),
            p.ChestList().size()};
}

class PersistenceFlow : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        std::random_device rd;
        // A random suffix keeps runs on the same machine out of each other's stores.
        dir = (fs::temp_directory_path() / ("ludo-flow-" + std::to_string(rd()))).string();
        GameManager::Instance()->resetAllDataOnLogout();  // a new process, as far as the game can tell
    }
    void TearDown() override {
        GameManager::Instance()->resetAllDataOnLogout();
        // With an error code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::unique_ptr<AppHarness> launch() {
        // Without this reset a second launch in the same test could answer from the profile still
        // in memory, and the restart would prove nothing.
        GameManager::Instance()->resetAllDataOnLogout();
        AppHarness::Options o;
        o.dataDir = dir;
        auto h = std::make_unique<AppHarness>(o);
        // EXPECT and not ASSERT, because the function returns a value. On a timeout the harness is
        // still handed back and the test is marked as failed.
        EXPECT_TRUE(h->untilScene("MenuScene", 30));
        h->run(0.5f);
        return h;
    }
    // Home -> VS COMPUTER -> two players -> the table.
    void startTwoPlayerGame(AppHarness& app) {
        ASSERT_TRUE(app.tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
        ASSERT_TRUE(app.runUntil([&] { return app.active("CanvasManager/OfflineConfigrationController/Panel"); }, 30));
        app.run(0.5f);
        ASSERT_TRUE(app.tap("CanvasManager/OfflineConfigrationController/Panel/PlayerCount/2Players"));
        ASSERT_TRUE(app.tap("CanvasManager/OfflineConfigrationController/Panel/BtnPlay"));
        ASSERT_TRUE(app.untilScene("GameScene"));
        ASSERT_NE(GameGUIController::Instance, nullptr);
    }
};

}  // namespace

TEST_F(PersistenceFlow, AGameToItsResultsPaysAndARestartShowsTheSameBalances) {
    auto app = launch();
    const Snapshot before = snap();
    startTwoPlayerGame(*app);
    auto* table = GameGUIController::Instance;
    EXPECT_EQ(GameManager::Instance()->mActivePlayers.size(), 2u);
    // The predicate sets automatic play again on every pass, so the local seat keeps playing even
    // if something in the game switches it off. The limit is 10800 seconds.
    ASSERT_TRUE(app->runUntil([&] {
        table->mAutoPlay = true;  // the local seat on automatic play
        return table->resultsOpened;
    }, 3 * 3600));
    ASSERT_TRUE(app->runUntil([&] { return GameFinishWindowController::Of(table->mGameFinishWindow)->isShown(); }, 5));
    engine::Button* home = GameFinishWindowController::Of(table->mGameFinishWindow)->mBackButton;
    // The results window can be shown before its button takes taps, so the two are waited for
    // separately.
    ASSERT_TRUE(app->runUntil([&] { return home->isInteractable(); }, 60));
    // The first entry in playersFinished is the winner, and an empty list counts as not won. This
    // is read before the tap because the table belongs to the scene that is about to be left.
    const bool won = !table->playersFinished.empty() && table->playersFinished.front()->mId == table->myId;
    engine::Rect r = home->localRect();
    // Taps the middle of the button: the centre of its local rectangle, carried through the world
    // transform.
    app->tapAt(home->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2}));
    ASSERT_TRUE(app->untilScene("MenuScene"));
    app->run(3);  // level-up rewards and counters settle

    const Snapshot after = snap();
    EXPECT_EQ(after.played, before.played + 1);
    EXPECT_GT(after.xp, before.xp) << "every finished game gives experience";
    EXPECT_EQ(after.wins, before.wins + (won ? 1 : 0));
    EXPECT_EQ(after.twoWins, before.twoWins + (won ? 1 : 0));
    // At least and not equal, since a level-up on the way may have added coins.
    EXPECT_GE(after.coins, before.coins) << "the game against the computer costs nothing";

    // The first run has to let go of the store before the next launch. A store held elsewhere
    // opens without persistence, as the last test shows.
    app->shutdown();
    auto again = launch();
    EXPECT_EQ(snap(), after) << "everything comes back after a restart";
    again->run(2);
    std::vector<CurrencyController*> bars;
    again->engine().sceneRoot()->collect(bars, false);
    ASSERT_FALSE(bars.empty());
    ASSERT_NE(bars.front()->playerCoins, nullptr);
    EXPECT_EQ(bars.front()->playerCoins->text, Format::Grouped(after.coins)) << "the home screen shows it";
}

TEST_F(PersistenceFlow, AnUnreadableStoreIsSetAsideAndTheGameStillPlays) {
    {
        auto app = launch();
        // 12345 differs from the 10000 of a fresh profile, so the balance later tells which of the
        // two was loaded.
        GameManager::Instance()->PlayerData->Coins(12345);
        app->shutdown();
    }
    {
        // The inner scope closes the stream, so the text is on disk before the next launch opens
        // the file.
        std::ofstream f(fs::path(dir) / "prefs.db", std::ios::binary | std::ios::trunc);
        f << "this is not a database, just garbage written over the saved game";
    }
    const bool err = engine::Log::stderrEnabled();
    // Log output to stderr is off for this launch because errors are expected; the capture still
    // sees them. The previous setting is put back afterwards.
    engine::Log::setStderr(false);
    engine::LogCapture log;
    auto app = launch();
    engine::Log::setStderr(err);
    EXPECT_TRUE(log.contains("prefs.db")) << "the log names the file";
    bool kept = false;
    // A match at position 0 means the name starts with this text, so whatever follows it is
    // accepted.
    for (auto& e : fs::directory_iterator(dir))
        kept = kept || e.path().filename().string().find("prefs.db.corrupt") == 0;
    EXPECT_TRUE(kept) << "the unreadable file is moved aside, not deleted";
    EXPECT_EQ(GameManager::Instance()->PlayerData->Coins(), 10000) << "a fresh profile";
    startTwoPlayerGame(*app);
    app->run(10);
    EXPECT_GT(GameManager::Instance()->mActivePlayers.size(), 1u);
}

TEST_F(PersistenceFlow, AStoreHeldByAnotherCopyStillShowsTheSavedProfile) {
    {
        auto app = launch();
        GameManager::Instance()->PlayerData->Coins(12345);
        app->shutdown();
    }
    // This handle stays open to the end of the test and so holds the store during the launch
    // below. The assertion after it confirms that it really got the store.
    auto other = engine::openSqlitePrefs((fs::path(dir) / "prefs.db").string());  // another copy of the game
    ASSERT_TRUE(other->persistent());
    const bool err = engine::Log::stderrEnabled();
    engine::Log::setStderr(false);
    engine::LogCapture log;
    auto app = launch();
    engine::Log::setStderr(err);
    EXPECT_TRUE(log.contains("another copy of the game"));
    // The running game can read the saved profile but has no persistent store of its own: 12345 is
    // shown, not the 10000 of a fresh start.
    EXPECT_FALSE(app->engine().prefs().persistent());
    EXPECT_EQ(GameManager::Instance()->PlayerData->Coins(), 12345) << "the saved profile, not a fresh one";
    std::vector<CurrencyController*> bars;
    app->engine().sceneRoot()->collect(bars, false);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front()->playerCoins->text, Format::Grouped(12345));
}
