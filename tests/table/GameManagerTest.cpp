/*
 * Checks the one shared game record: its starting values, what each reset clears or keeps, when a
 * lost connection asks for the error popup, and what a connection restart clears. The tests all
 * change the same global object, so the fixture runs the logout reset before and after each of
 * them to stop state leaking from one to the next. resetAllData is the narrow reset, which leaves
 * opponents, mode and payout alone, while resetAllDataOnLogout brings back the starting values and
 * a new profile store.
 */
#include <gtest/gtest.h>

#include "economy/Profile.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "table/GameManager.h"

namespace {

// Counts network-error requests while alive.
struct NetworkErrorCounter {
    int raised = 0;
    // The handler is bound to this object's address, so a counter must stay where it was created.
    NetworkErrorCounter() { Events::RequestNetworkErrorPopup += Handler(this, &NetworkErrorCounter::OnRequest); }
    // Has to name the same object and method as the subscription; a handler left behind would call
    // into a destroyed counter.
    ~NetworkErrorCounter() { Events::RequestNetworkErrorPopup -= Handler(this, &NetworkErrorCounter::OnRequest); }
    void OnRequest() { ++raised; }
};

class GameManagerTest : public ::testing::Test {
protected:
    // Fetched once for the whole test. It stays usable across a logout because the reset renews
    // the record in place.
    GameManager* gm = GameManager::Instance();
    void SetUp() override { gm->resetAllDataOnLogout(); }
    void TearDown() override { gm->resetAllDataOnLogout(); }
};

}  // namespace

// These are the values after the logout reset in SetUp, so the test also pins what a logout must
// restore.
TEST_F(GameManagerTest, InstanceIsOneRecordWithTheNewValues) {
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(GameManager::instance, gm);
    EXPECT_FALSE(GameManager::IsRestarting);

    ASSERT_NE(gm->PlayerData, nullptr);
    EXPECT_TRUE(gm->PlayerData->data.empty());
    EXPECT_FALSE(gm->isConnected);
    EXPECT_EQ(gm->Mode, GameMode::Classic);
    EXPECT_EQ(gm->Type, GameType::TwoPlayer);
    EXPECT_EQ(gm->PayoutCoins, 150000);
    EXPECT_EQ(gm->RequiredPlayers, 4);
    EXPECT_EQ(gm->ReadyPlayersCount, 0);
    EXPECT_EQ(gm->mPlayersCount, 0);
    EXPECT_FLOAT_EQ(gm->PlayerTime, 10);
    EXPECT_EQ(gm->GameScene, "SoccerScene");
    EXPECT_TRUE(gm->opponentActive);
    EXPECT_TRUE(gm->firstPlayerInGame.empty());
    EXPECT_TRUE(gm->mOpponents.empty());
    EXPECT_TRUE(gm->botDelays.empty());
    EXPECT_EQ(gm->mCurrentPlayer, nullptr);
    EXPECT_EQ(gm->miniGame, nullptr);
    EXPECT_FALSE(gm->gameSceneStarted);
    EXPECT_FALSE(gm->OfflineMode);
}

TEST_F(GameManagerTest, ResetAllDataClearsTheTableStateAndKeepsTheSetup) {
    // The fields that must be cleared first get values unlike their reset ones, such as
    // opponentActive false where the reset gives true. Otherwise a reset that skipped a field
    // would go unnoticed.
    Opponent bot;
    bot.mId = "_BOT_1";
    gm->mOpponents = {bot};
    gm->Mode = GameMode::Master;
    gm->Type = GameType::FourPlayer;
    gm->PayoutCoins = 5000;
    gm->mRegion = 3;
    gm->botDelays = {1.3f, 1.4f};
    gm->RoomOwner = true;
    gm->ReadyPlayersCount = 4;
    gm->gameSceneStarted = true;
    gm->mPlayersCount = 4;
    gm->myTurnDone = true;
    gm->opponentDisconnected = true;
    gm->messageTime = 12;
    gm->StopTimer = true;
    gm->opponentActive = false;
    gm->JoinedByID = true;

    gm->resetAllData();

    EXPECT_EQ(gm->ReadyPlayersCount, 0);
    EXPECT_FALSE(gm->gameSceneStarted);
    EXPECT_EQ(gm->mPlayersCount, 0);
    EXPECT_FALSE(gm->myTurnDone);
    EXPECT_FALSE(gm->opponentDisconnected);
    EXPECT_FLOAT_EQ(gm->messageTime, 0);
    EXPECT_FALSE(gm->StopTimer);
    EXPECT_TRUE(gm->opponentActive);
    EXPECT_FALSE(gm->JoinedByID);

    // Checked with ASSERT because the next line reads element 0.
    ASSERT_EQ(gm->mOpponents.size(), 1u);
    EXPECT_EQ(gm->mOpponents[0].mId, "_BOT_1");
    EXPECT_EQ(gm->Mode, GameMode::Master);
    EXPECT_EQ(gm->Type, GameType::FourPlayer);
    EXPECT_EQ(gm->PayoutCoins, 5000);
    EXPECT_EQ(gm->mRegion, 3);
    EXPECT_EQ(gm->botDelays.size(), 2u);
    EXPECT_TRUE(gm->RoomOwner);  // leaving the table clears it, not this
}

TEST_F(GameManagerTest, LogoutGivesAFreshRecordAndProfileStore) {
    // This copy keeps the old store alive past the logout, so the new store cannot reuse its
    // address and the comparison of the two pointers below means something.
    auto oldStore = gm->PlayerData;
    EXPECT_EQ(&Profile(), oldStore.get()) << "the screens' profile is the record's";
    oldStore->data["PLAYER_NAME"].Value = "Guest_123456";
    gm->PayoutCoins = 1;
    gm->isLogedIn = true;
    gm->mOpponents.resize(3);

    gm->resetAllDataOnLogout();

    GameManager* now = GameManager::Instance();
    EXPECT_EQ(now->PayoutCoins, 150000);
    EXPECT_FALSE(now->isLogedIn);
    EXPECT_TRUE(now->mOpponents.empty());
    ASSERT_NE(now->PlayerData, nullptr);
    EXPECT_NE(now->PlayerData, oldStore);
    EXPECT_TRUE(now->PlayerData->data.empty());
    // Profile() has to follow the record to the new store; a cached reference would still show the
    // old player's data.
    EXPECT_EQ(&Profile(), now->PlayerData.get());
    EXPECT_EQ(gm->PayoutCoins, 150000);  // an old pointer to the record is still good
}

TEST_F(GameManagerTest, LosingTheConnectionInASceneAsksForTheErrorPopupEachTime) {
    // Created ahead of the engine, so it also counts a request raised by the call made without
    // one.
    NetworkErrorCounter counter;

    // No engine, or no scene loaded yet: nothing to show a popup in.
    gm->IsConnected(false);
    {
        engine::Engine eng;
        gm->IsConnected(false);
        // Covers both calls so far, the one without an engine and the one without a scene.
        EXPECT_EQ(counter.raised, 0);

        eng.scenes.registerScene(1, "MenuScene", [](engine::Node*) {});
        eng.scenes.load(1);
        // The load is waited for by running the engine, since popups are asked for only once a
        // scene is active.
        ASSERT_TRUE(eng.runUntil([&] { return eng.scenes.activeIndex() == 1; }, 1.0f));

        gm->IsConnected(true);
        EXPECT_TRUE(gm->IsConnected());
        EXPECT_EQ(counter.raised, 0);
        gm->IsConnected(false);
        // The connection is already marked lost here, yet a second request is expected: each
        // report of a loss counts, not just the change from connected to lost.
        gm->IsConnected(false);
        EXPECT_FALSE(gm->IsConnected());
        EXPECT_EQ(counter.raised, 2);
    }
}

TEST_F(GameManagerTest, RestartForConnectionRefreshClearsLoginAndSceneFlags) {
    // Both flags are raised first, because SetUp leaves them false and the checks would pass
    // without the call doing anything.
    gm->isLogedIn = true;
    gm->gameSceneStarted = true;
    // No engine exists in this test, so the restart has to cope without one.
    gm->RestartForConnectionRefresh();
    EXPECT_FALSE(gm->isLogedIn);
    EXPECT_FALSE(gm->gameSceneStarted);
}
