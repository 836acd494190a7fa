// A game interrupted mid-way comes back from the store on the next launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "app/AppHarness.h"
#include "economy/PlayerData.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "match/GameFinishWindowController.h"
#include "match/ResumeGamePopup.h"
#include "services/PlayFabManager.h"
#include "economy/StaticDataController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/PlayerController.h"
#include "table/SavedGame.h"
#include "tests/ui/LayoutCheck.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kPopup = "CanvasManager/ResumeGamePopup";

GameManager* gm() { return GameManager::Instance(); }

// What the table stands like now, as the store keeps it at a turn's start.
Json liveTable() {
    TableModel m = LudoGameController::Instance->Model();
    Json j = m.ToJson();
    // The list has to match the one in storedTable() key for key: a key dropped on one side only
    // would make equal tables compare unequal. The dice are left out here, so the resume test
    // compares them on their own through DiceState().
    for (const char* k : {"roll", "sixes", "nextShot", "candidates", "order", "over", "dice"}) j.erase(k);
    return j;
}
// Counterpart of liveTable() for a game read from the store. Both start from ToJson(), so whatever
// differs between the results is a real difference between the tables.
Json storedTable(const SavedGame& g) {
    Json j = g.table.ToJson();
    for (const char* k : {"roll", "sixes", "nextShot", "candidates", "order", "over", "dice"}) j.erase(k);
    return j;
}

// One test plays several launches of the game in a single process. What carries a game from one
// launch to the next is the data directory; the singletons are reset in between, so a resumed
// value has to come from the store.
class ResumeFlow : public ::testing::Test {
protected:
    // Fixed for the whole test and removed in TearDown(). Each launch() opens this same directory,
    // which is how a later launch finds the game an earlier one kept.
    std::string dir;
    void SetUp() override {
        std::random_device rd;
        dir = (fs::temp_directory_path() / ("ludo-resume-" + std::to_string(rd()))).string();
        gm()->resetAllDataOnLogout();
        GameManager::HoldAutoPlay = true;  // every local turn plays itself
    }
    void TearDown() override {
        // The flag is static and outlives the fixture, so it is put back here; otherwise later
        // tests in the same process would run with it on.
        GameManager::HoldAutoPlay = false;
        gm()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Call shutdown() on the running app before launching again: in "app = launch()" the new
    // harness is built before the old one is destroyed, and without the shutdown both would be
    // live on one data directory.
    std::unique_ptr<AppHarness> launch() {
        gm()->resetAllDataOnLogout();  // a new process, as far as the game can tell
        AppHarness::Options o;
        o.dataDir = dir;
        auto h = std::make_unique<AppHarness>(o);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(h->untilScene("MenuScene", 30));
        h->run(1);
        return h;
    }
    // A paid four-seat Master table, seated as matchmaking seats it.
    void startPaidTable(AppHarness& app, int fee) {
        // Sets up through the singleton what the table scene is then loaded with, so all of it has
        // to be in place before scenes.load(). The fee goes in as PayoutCoins, and the test sees
        // it leave the player's coins once the table is up.
        auto* g = gm();
        g->Mode = GameMode::Master;
        g->Type = GameType::FourPlayer;
        g->PayoutCoins = fee;
        g->mRegion = 1;
        g->RequiredPlayers = 4;
        g->mPlayersCount = 4;
        g->ReadyPlayersCount = 4;
        g->RoomOwner = true;
        g->mOpponents.clear();
        const Config& cfg = StaticDataController::Instance()->mConfig;
        // Starts at 1 because seat 0 is the local player, who has no entry in mOpponents: opponent
        // k - 1 sits in seat k.
        for (int k = 1; k < 4; ++k) {
            Opponent o;
            o.mId = "_BOT_" + std::to_string(k);
            o.data = PlayFabManager::CreateFakeData();
            o.mAvatar = cfg.RandomAvatar(o.IntValue("AVATAR_INDEX"));
            o.mFrame = cfg.GetFrame(o.IntValue("AVATAR_FRAME_INDEX"));
            g->mOpponents.push_back(o);
        }
        PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
        g->gameSceneStarted = true;
        app.engine().scenes.load("GameScene");
        ASSERT_TRUE(app.untilScene("GameScene"));
    }
    // Three seats at one phone's offline table: Ann and Bo in person, a Hard computer seat.
    void startFriendsTable(AppHarness& app) {
        auto* g = gm();
        g->Mode = GameMode::Quick;
        g->PayoutCoins = 0;
        g->RequiredPlayers = g->mPlayersCount = g->ReadyPlayersCount = 3;
        g->RoomOwner = true;
        g->PassAndPlay = true;
        g->OfflineTable = true;
        // One entry per seat, the local player's included, while mOpponents below holds only seats
        // 1 and 2. Bo's name is therefore given twice, here and in his opponent data.
        g->SeatNames = {"Ann", "Bo", ""};
        g->botDifficulty = BotDifficulty::Hard;
        g->mOpponents.clear();
        const Config& cfg = StaticDataController::Instance()->mConfig;
        Opponent bo;
        bo.mId = "Player_2";
        bo.data["PLAYER_NAME"].Value = "Bo";
        bo.mAvatar = cfg.GetAvatar(1);
        g->mOpponents.push_back(bo);
        Opponent bot;
        bot.mId = "_BOT_2";
        bot.data = PlayFabManager::CreateFakeData();
        g->mOpponents.push_back(bot);
        PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
        g->gameSceneStarted = true;
        app.engine().scenes.load("GameScene");
        ASSERT_TRUE(app.untilScene("GameScene"));
    }
    // Reads the store afresh on each call, so a test sees what is kept at that moment. The result
    // is empty when there is no game to load.
    std::optional<SavedGame> stored(AppHarness& app) { return SavedGame::Load(app.engine().prefs()); }
};

}  // namespace

// Plays a paid table well into the game, compares store and table at each new turn, ends the app,
// resumes in a second launch and plays on to the results. A third launch shows that nothing is
// left to offer.
TEST_F(ResumeFlow, AnInterruptedGameComesBackAsItStoodAndPlaysToItsEnd) {
    auto app = launch();
    EXPECT_FALSE(app->active(kPopup)) << "nothing to resume on a fresh profile";
    const int coins = gm()->PlayerData->Coins();
    startPaidTable(*app, 500);
    auto* table = GameGUIController::Instance;
    ASSERT_TRUE(stored(*app)) << "the game is kept from the moment its fee is paid";
    EXPECT_EQ(gm()->PlayerData->Coins(), coins - 500);

    // Deep into the game, at the start of a turn, the store holds the table as it stands.
    int seen = 0;
    ASSERT_TRUE(app->runUntil([&] {
        // The predicate is polled many times within a turn. Only the first poll of a new turn goes
        // on, since the store keeps the table as it stood at the turn's start and a later poll
        // could find pawns already moved.
        if (table->turnNumber == seen) return false;
        seen = table->turnNumber;
        auto g = stored(*app);
        EXPECT_TRUE(g);
        // Stops the wait once the missing game has been recorded as a failure; the lines below
        // dereference it.
        if (!g) return true;
        EXPECT_EQ(g->turn, table->turnNumber);
        EXPECT_EQ(storedTable(*g), liveTable()) << "turn " << seen;
        int captures = 0, joints = 0;
        for (const auto& s : g->table.seats) {
            captures += s.captures;
            // A partner of zero or more marks a joined pawn. Both pawns of a joint may be counted,
            // which is harmless as only a total above zero matters.
            for (const auto& p : s.pawns) joints += p.partner >= 0;
        }
        // Stops only at a table worth restoring: turn 40 or later, with at least one capture and
        // one joint. A game at turn 45 without a joint plays on.
        return seen >= 40 && captures > 0 && joints > 0;
    }, 3 * 3600)) << "the game should reach a turn with captures and a joint";
    ASSERT_FALSE(table->IsGameFinished);
    // The raw text is kept beside the parsed game so that the store can later be compared
    // character for character. Both are copied before shutdown(), as the prefs are reached through
    // the app's engine.
    const std::string kept = app->engine().prefs().GetString(SavedGame::kKey);
    const SavedGame before = *stored(*app);
    const int played = gm()->PlayerData->PlayedGames();
    app->shutdown();  // the app is gone mid-game

    // The next launch offers it; resuming costs nothing more.
    app = launch();
    ASSERT_TRUE(app->active(kPopup));
    auto* popup = dynamic_cast<ResumeGamePopup*>(app->find(kPopup));
    ASSERT_NE(popup, nullptr);
    // rfind() with position 0 tests for a prefix. The space after the number matters: for turn 41
    // the label must begin with "Turn 41 ", so "Turn 410" would not pass.
    EXPECT_EQ(popup->turnText->text.rfind("Turn " + std::to_string(before.turn) + " ", 0), 0u) << popup->turnText->text;
    EXPECT_NE(popup->feeText->text.find("500 coins"), std::string::npos) << popup->feeText->text;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(popup->rows[size_t(i)].plate->activeSelf());
    ASSERT_TRUE(app->tap(std::string(kPopup) + "/Panel/Resume"));
    ASSERT_TRUE(app->untilScene("GameScene"));
    // Fetched again because the earlier pointer belongs to the table of the previous launch.
    table = GameGUIController::Instance;
    // Compared as soon as the scene is up, before the resumed turn can move a pawn.
    EXPECT_EQ(storedTable(before), liveTable()) << "every pawn, joint, lock and count as it was";
    EXPECT_EQ(LudoGameController::Instance->DiceState(), before.table.dice);
    EXPECT_EQ(gm()->PlayerData->Coins(), coins - 500) << "the fee is not charged again";
    EXPECT_EQ(gm()->PlayerData->PlayedGames(), played);
    EXPECT_EQ(table->firstPlacePrize, 2000);
    EXPECT_EQ(table->secondPlacePrize, 1000);
    EXPECT_EQ(gm()->Mode, GameMode::Master);
    EXPECT_EQ(gm()->Type, GameType::FourPlayer);
    EXPECT_EQ(gm()->mRegion, 1);
    for (size_t k = 1; k < 4; ++k)
        EXPECT_EQ(gm()->mActivePlayers[k]->mName, before.setup.opponents[k - 1].data.at("PLAYER_NAME"));
    int placed = 0;
    // A place other than 0 means the seat had already finished. Those players must be back in
    // playersFinished, or the places still to be given would start again from the first.
    for (const auto& s : before.table.seats) placed += s.place != 0;
    EXPECT_EQ(table->playersFinished.size(), size_t(placed));

    // Its first turn is the very turn that was stored.
    ASSERT_TRUE(app->runUntil([&] { return table->turnNumber == before.turn; }, 10));
    // Starting the resumed turn must leave the stored text identical, so that another interruption
    // at this point would bring back the same turn.
    EXPECT_EQ(app->engine().prefs().GetString(SavedGame::kKey), kept);
    EXPECT_EQ(gm()->mCurrentPlayer, gm()->mActivePlayers[size_t(before.table.current)]);

    // It plays to a sound end: every seat placed once, the prize paid, nothing kept.
    ASSERT_TRUE(app->runUntil([&] { return table->resultsOpened; }, 3 * 3600));
    ASSERT_TRUE(app->runUntil([&] { return !SavedGame::Exists(app->engine().prefs()); }, 10));
    std::vector<int> places;
    for (PlayerController* p : table->playersFinished) places.push_back(p->matchPosition);
    EXPECT_EQ(table->playersFinished.size(), 4u);
    const auto local = std::find_if(table->playersFinished.begin(), table->playersFinished.end(),
                                    [&](PlayerController* p) { return p->mId == table->myId; });
    ASSERT_NE(local, table->playersFinished.end());
    // playersFinished is in finishing order, so the index plus one is the place: index 1 is second
    // place.
    const int place = int(local - table->playersFinished.begin()) + 1;
    app->run(3);
    // With the 500 fee, a winner ends 1500 above the starting coins, the second 500 above, and the
    // third and fourth 500 below.
    EXPECT_EQ(gm()->PlayerData->Coins(), coins - 500 + (place == 1 ? 2000 : place == 2 ? 1000 : 0));
    app->shutdown();
    app = launch();
    EXPECT_FALSE(app->active(kPopup)) << "a finished game is not offered again";
}

// Covers the two ways a kept game goes away without being resumed: the player leaves it at the
// offer, or its stored value cannot be read.
TEST_F(ResumeFlow, LeavingTheOfferIsTheTablesLeaveAndABrokenGameIsDropped) {
    auto app = launch();
    const int coins = gm()->PlayerData->Coins();
    startPaidTable(*app, 500);
    app->run(40);
    ASSERT_TRUE(stored(*app));
    auto& prefs = app->engine().prefs();
    // Read before shutdown() because prefs refers into the running app. The default of 1 is used
    // in both reads, so the comparison also holds when the key has not been written yet.
    const int gamesPlayed = prefs.GetInt("GamesPlayed", 1);
    app->shutdown();

    app = launch();
    ASSERT_TRUE(app->active(kPopup));
    ASSERT_TRUE(app->tap(std::string(kPopup) + "/Panel/Leave"));
    app->run(1);
    EXPECT_FALSE(app->active(kPopup));
    EXPECT_FALSE(SavedGame::Exists(app->engine().prefs()));
    EXPECT_EQ(app->engine().prefs().GetInt("GamesPlayed", 1), gamesPlayed + 1);
    EXPECT_EQ(gm()->PlayerData->Coins(), coins - 500) << "the fee stays spent";
    app->shutdown();
    // A further launch shows that the removal itself reached the store, not just the popup's
    // state.
    app = launch();
    EXPECT_FALSE(app->active(kPopup));

    // A value of an older format: dropped with a log line, no offer.
    app->engine().prefs().SetString(SavedGame::kKey, R"({"turn":12,"table":{}})");
    app->shutdown();
    // Must exist before the launch, since the stored value is read and the line logged while the
    // app starts.
    engine::LogCapture log;
    app = launch();
    EXPECT_FALSE(app->active(kPopup));
    EXPECT_TRUE(log.contains("cannot be continued"));
    EXPECT_FALSE(SavedGame::Exists(app->engine().prefs()));
}

// No game is played here: the popup is handed games built by hand, with extreme values, and its
// labels are measured.
TEST_F(ResumeFlow, TheOfferFitsEverySeatCountWithTheLongestNamesAndAmounts) {
    auto app = launch();
    auto* popup = dynamic_cast<ResumeGamePopup*>(app->find(kPopup));
    ASSERT_NE(popup, nullptr);
    for (int players = 2; players <= 4; ++players) {
        SavedGame g;
        g.table = TableModel::NewGame(GameMode::Master, players, 1, 1);
        g.setup.mode = GameMode::Master;
        g.setup.players = players;
        g.setup.rotation = 1;
        // Close to the largest 32-bit signed int, 2147483647, so the amount has ten digits and
        // three separators when shown.
        g.setup.fee = 2000000000;
        // The ids are taken from the table's own seats so that setup and table agree on who sits
        // where. W is a wide letter, which makes the name wide for its length.
        for (int k = 1; k < players; ++k) g.setup.opponents.push_back({g.table.seats[size_t(k)].id, {{"PLAYER_NAME", "WWWWWWWWWWWW"}}});
        g.table.current = players - 1;
        // Place, active flag and finishing order are set together, as they describe one fact: seat
        // 0 has finished first. The turn was given to the last seat above, so it does not fall on
        // a finished player.
        g.table.seats[0].place = 1;
        g.table.seats[0].active = false;
        g.table.order = {0};
        g.turn = 99999;
        popup->ShowGame(g);
        popup->AnimateShow();
        app->run(1);
        SCOPED_TRACE(std::to_string(players) + " players");
        const engine::Rect panel = layout::box(popup->panel);
        std::vector<engine::Text*> labels = layout::shownLabels(popup->panel);
        // At least 10, 12 and 14 labels for two, three and four players. Without this floor, the
        // checks below would pass on an empty list.
        EXPECT_GE(labels.size(), size_t(6 + 2 * players));
        for (engine::Text* t : labels) {
            if (t->name != "Title") { EXPECT_TRUE(layout::inside(layout::ink(t), panel)) << t->text; }  // the title rides the header band
            EXPECT_TRUE(layout::inside(layout::ink(t), layout::box(t), 2)) << t->text << " overflows its box";
        }
        // Starting j at i + 1 tests each pair once and never a label against itself.
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(layout::overlap(layout::ink(labels[i]), layout::ink(labels[j])))
                    << labels[i]->text << " / " << labels[j]->text;
        for (engine::Node* b : {static_cast<engine::Node*>(popup->mBtnLeave), static_cast<engine::Node*>(popup->mBtnResume)})
            EXPECT_TRUE(layout::inside(layout::box(b), panel));
        // The same popup serves each pass, so rows beyond the player count have to be hidden: with
        // two players, rows 0 and 1 show and the rest do not.
        for (int i = 0; i < ResumeGamePopup::kRows; ++i)
            EXPECT_EQ(popup->rows[size_t(i)].plate->activeSelf(), i < players);
        EXPECT_EQ(popup->rows[0].progress->text, "1st place");
        EXPECT_NE(popup->feeText->text.find("2,000,000,000"), std::string::npos);
        if (players == 4) app->screenshot((fs::temp_directory_path() / "ludo-resume-offer-4.png").string());
    }
}

// Takes the pass-and-play table through the same interruption, looking at what the paid table
// lacks: seat names, a second person at the phone, the computer's strength and the tally of faces
// rolled.
TEST_F(ResumeFlow, AGameAmongFriendsComesBackWithItsSeatsNamesAndComputerStrength) {
    auto app = launch();
    startFriendsTable(*app);
    auto* table = GameGUIController::Instance;
    ASSERT_TRUE(app->runUntil([&] { return table->turnNumber >= 12; }, 3600));
    const SavedGame before = *stored(*app);
    EXPECT_TRUE(before.setup.passAndPlay);
    EXPECT_EQ(before.setup.difficulty, BotDifficulty::Hard);
    int rolled = 0;
    for (const auto& f : before.faces)
        for (int n : f) rolled += n;
    // Makes sure the later comparison of mRolledFaces is not merely one set of zeros against
    // another.
    EXPECT_GT(rolled, 0) << "the faces each seat rolled are kept";
    const int gamesPlayed = app->engine().prefs().GetInt("GamesPlayed", 1);
    app->shutdown();

    app = launch();
    ASSERT_TRUE(app->active(kPopup));
    auto* popup = dynamic_cast<ResumeGamePopup*>(app->find(kPopup));
    EXPECT_EQ(popup->rows[0].name->text, "Ann");
    EXPECT_EQ(popup->rows[1].name->text, "Bo");
    EXPECT_NE(popup->setupText->text.find("pass and play"), std::string::npos) << popup->setupText->text;
    ASSERT_TRUE(app->tap(std::string(kPopup) + "/Panel/Resume"));
    ASSERT_TRUE(app->untilScene("GameScene"));
    EXPECT_EQ(storedTable(before), liveTable());
    EXPECT_TRUE(gm()->PassAndPlay);
    EXPECT_TRUE(gm()->OfflineTable);
    EXPECT_EQ(gm()->botDifficulty, BotDifficulty::Hard);
    EXPECT_EQ(gm()->SeatNames, before.setup.seatNames);
    auto& seats = gm()->mActivePlayers;
    ASSERT_EQ(seats.size(), 3u);
    EXPECT_EQ(seats[0]->mName, "Ann");
    EXPECT_EQ(seats[1]->mName, "Bo");
    EXPECT_FALSE(seats[1]->IsBot) << "Bo still plays in person";
    EXPECT_TRUE(seats[2]->IsBot);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(seats[k]->mRolledFaces, before.faces[k]) << k;
    // Ends the app with the resumed game still unfinished, so it stays in the store and the next
    // launch has an offer to leave.
    app->shutdown();

    // Leaving it counts in no statistic, as leaving such a table does.
    app = launch();
    ASSERT_TRUE(app->tap(std::string(kPopup) + "/Panel/Leave"));
    app->run(1);
    EXPECT_FALSE(SavedGame::Exists(app->engine().prefs()));
    // Unchanged here, whereas leaving the paid table at the offer raises the same counter by one.
    EXPECT_EQ(app->engine().prefs().GetInt("GamesPlayed", 1), gamesPlayed);
}
