// The table's money flows, killed just before each of their commits (see
// tests/KillHarness.h): a paid two-seat table from its opening to its first
// turn (entry fee, game counted, game kept); the result of a won game
// (prize, wins, experience, chest, level and its reward, games played,
// game-service progress, the end of the kept game); a kept game played on
// for a few dozen turns (each turn's rolls and captures with the save of the
// next); a kept game left from the offer or from the table. After every kill
// the store holds a state of the uncut run, and the next launch, which takes
// up a kept game and plays it to where the flow ends, lands exactly on the
// uncut run's end: a turn played again counts once, a result is paid once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppHarness.h"
#include "economy/Config.h"
#include "economy/PlayerData.h"
#include "match/GameFinishWindowController.h"
#include "match/LevelUp.h"
#include "services/GameServiceIds.h"
#include "services/GameServices.h"
#include "services/PlayFabManager.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/SavedGame.h"
#include "tests/KillHarness.h"

using killtest::Flow;
using killtest::View;

namespace {

const char* kChild = "TableMoneyKillChild.Run";
constexpr const char* kPopup = "CanvasManager/ResumeGamePopup";
constexpr int kFee = 500;

GameManager* gm() { return GameManager::Instance(); }

std::string stored(engine::Prefs& p, const std::string& key) { return p.HasKey(key) ? p.GetString(key) : "<none>"; }

// What the table's money may change: amounts and counters as stored, the
// chests by kind, the kept game by its turn, the game services' progress.
View tableView(engine::Prefs& p) {
    View v;
    for (const char* k : {Config::COINS_KEY, Config::GEMS_KEY, Config::PLAYER_LEVEL_KEY, Config::PLAYER_XP_KEY,
                          Config::TOTAL_EARNINGS_KEY, Config::TOTAL_WINS_KEY, Config::TWO_PLAYER_WINS_KEY,
                          Config::FOUR_PLAYER_WINS_KEY, Config::GAMES_PLAYED_KEY, "GamesPlayed", "KilledPawn",
                          "DICE_RECORD"})
        v[k] = stored(p, k);
    std::string kinds;
    const auto chests = nlohmann::json::parse(p.GetString(Config::CHESTS_KEY, "[]"), nullptr, false);
    if (!chests.is_array()) kinds = "<unreadable>";
    for (const auto& c : chests.is_array() ? chests : nlohmann::json::array())
        kinds += std::to_string(c.is_object() ? c.value("mType", -1) : -1) + " ";
    v["chest kinds"] = kinds;
    std::string kept = "<none>";
    if (p.HasKey(SavedGame::kKey)) {
        const auto j = nlohmann::json::parse(p.GetString(SavedGame::kKey), nullptr, false);
        kept = j.is_object() ? "turn " + std::to_string(j.value("turn", -1)) : "<unreadable>";
    }
    v["kept game"] = kept;
    for (const auto* e : GameServiceIds::Achievements())
        v[GameServices::AchievementKey(e->id)] = stored(p, GameServices::AchievementKey(e->id));
    for (const auto* e : GameServiceIds::Leaderboards())
        v[GameServices::LeaderboardKey(e->id)] = stored(p, GameServices::LeaderboardKey(e->id));
    return v;
}

int coins(engine::Prefs& p) { return p.GetInt(Config::COINS_KEY, 0); }

// A paid two-seat Classic table, seated as matchmaking seats it.
void startPaidTable(AppHarness& h) {
    auto* g = gm();
    g->Mode = GameMode::Classic;
    g->Type = GameType::TwoPlayer;
    g->PayoutCoins = kFee;
    g->mRegion = 2;
    g->RequiredPlayers = g->mPlayersCount = g->ReadyPlayersCount = 2;
    g->RoomOwner = true;
    g->mOpponents.clear();
    Opponent o;
    o.mId = "_BOT_1";
    o.data = PlayFabManager::CreateFakeData();
    g->mOpponents.push_back(o);
    PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
    g->gameSceneStarted = true;
    h.engine().scenes.load("GameScene");
    ASSERT_TRUE(h.untilScene("GameScene"));
}

void untilFirstTurn(AppHarness& h) {
    ASSERT_TRUE(h.runUntil([] { return GameGUIController::Instance && GameGUIController::Instance->turnNumber >= 1; },
                           30));
}

// A paid table played to its first turn: the game is kept.
void keptAtItsFirstTurn(AppHarness& h) {
    startPaidTable(h);
    untilFirstTurn(h);
}

// The app goes away mid-game and the home screen comes up with the offer,
// as at the next launch.
void backHomeWithTheGameKept(AppHarness& h) {
    gm()->resetAllData();
    GameGUIController::GoHome();
    ASSERT_TRUE(h.untilScene("MenuScene"));
    ASSERT_TRUE(h.runUntil([&] { return h.active(kPopup); }, 10));
}

// Takes up the kept game the launch offers, if any, and plays `untilEnd`.
std::function<void(AppHarness&)> resumeThen(std::function<void(AppHarness&)> untilEnd) {
    return [untilEnd](AppHarness& h) {
        if (!h.active(kPopup)) return;
        gm()->resetAllData();  // as a new process has it
        ASSERT_TRUE(h.tap(std::string(kPopup) + "/Panel/Resume"));
        ASSERT_TRUE(h.untilScene("GameScene"));
        untilEnd(h);
    };
}

// The result is paid, its level-up popup is over and the player is home.
void untilHome(AppHarness& h) {
    auto* table = GameGUIController::Instance;
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(h.runUntil([&] { return GameFinishWindowController::Of(table->mGameFinishWindow) && GameFinishWindowController::Of(table->mGameFinishWindow)->levelChecked(); }, 60));
    auto* win = GameFinishWindowController::Of(table->mGameFinishWindow);
    ASSERT_TRUE(h.runUntil([&] { return !win->mLevelUp->isShown(); }, 30));
    win->mBackButton->invokeClick();
    ASSERT_TRUE(h.untilScene("MenuScene"));
}

// The kept game played on, every seat on automatic play, until a turn at
// least twelve in that follows the player's first capture; `stage` after
// every turn's commit but the last (the flow's end).
void playOn(AppHarness& h, const std::function<void(const std::string&)>& stage) {
    GameManager::HoldAutoPlay = true;
    auto* table = GameGUIController::Instance;
    ASSERT_NE(table, nullptr);
    auto& prefs = h.engine().prefs();
    auto done = [&] { return table->turnNumber >= 12 && prefs.GetInt("KilledPawn", 0) > 0; };
    while (!done()) {
        const int seen = table->turnNumber;
        ASSERT_TRUE(h.runUntil([&] { return table->turnNumber != seen || table->IsGameFinished; }, 600));
        ASSERT_FALSE(table->IsGameFinished) << "the game ended before the player captured";
        if (stage && !done()) stage("turn " + std::to_string(table->turnNumber));
    }
}

void leaveFromTheOffer(AppHarness& h) {
    if (!h.active(kPopup)) return;
    ASSERT_TRUE(h.tap(std::string(kPopup) + "/Panel/Leave"));
    h.run(1);
}

void leaveFromTheTable(AppHarness& h) {
    ASSERT_NE(GameGUIController::Instance, nullptr);
    GameGUIController::Instance->LeaveTable();  // the leave question answered yes
    ASSERT_TRUE(h.untilScene("MenuScene"));
}

std::vector<Flow> flows() {
    std::vector<Flow> f;
    // Fee, game counted and game kept: one commit. Killed before it nothing
    // is paid or offered; after it the game is offered and taking it up
    // charges nothing more.
    f.push_back({"paid table opens", [](AppHarness&) {},
                 [](AppHarness& h, auto&) {
                     const int before = coins(h.engine().prefs());
                     startPaidTable(h);
                     untilFirstTurn(h);
                     EXPECT_EQ(coins(h.engine().prefs()), before - kFee);
                     EXPECT_TRUE(SavedGame::Exists(h.engine().prefs()));
                 },
                 tableView, resumeThen(untilFirstTurn)});
    // A paid table the player has won as the app went (the last pawn home,
    // the results not yet paid), one win short of a level: the whole result
    // is one commit with the end of the kept game.
    f.push_back({"won game's result",
                 [](AppHarness& h) {
                     keptAtItsFirstTurn(h);
                     auto& prefs = h.engine().prefs();
                     auto game = SavedGame::Load(prefs);
                     ASSERT_TRUE(game);
                     TableModel::Seat& me = game->table.seats[0];
                     for (auto& p : me.pawns) p = TableModel::Pawn{TableModel::kHome, -1, false, 0};
                     me.finishedPawns = 4;
                     me.active = false;
                     me.place = 1;
                     game->table.order = {0};
                     game->table.current = 1;
                     game->Write(prefs);
                     gm()->PlayerData->PlayerXp(132);
                     backHomeWithTheGameKept(h);
                 },
                 [](AppHarness& h, auto&) {
                     const int before = coins(h.engine().prefs());
                     resumeThen(untilHome)(h);
                     EXPECT_EQ(coins(h.engine().prefs()) - before, 2 * kFee + LevelUp::kRewardCoins);
                     EXPECT_EQ(gm()->PlayerData->PlayerLevel(), 2);
                     EXPECT_FALSE(SavedGame::Exists(h.engine().prefs()));
                 },
                 tableView, resumeThen(untilHome)});
    // Each turn's rolls and the player's captures go with the save of the
    // next turn: a turn played again after a kill counts once.
    f.push_back({"kept game played on", keptAtItsFirstTurn,
                 [](AppHarness& h, const std::function<void(const std::string&)>& stage) { playOn(h, stage); },
                 tableView, resumeThen([](AppHarness& h) { playOn(h, nullptr); })});
    // Leaving a kept game counts it as played and forgets it, in one commit.
    f.push_back({"kept game left from the offer",
                 [](AppHarness& h) {
                     keptAtItsFirstTurn(h);
                     backHomeWithTheGameKept(h);
                 },
                 [](AppHarness& h, auto&) { leaveFromTheOffer(h); }, tableView, leaveFromTheOffer});
    f.push_back({"kept game left from the table", keptAtItsFirstTurn,
                 [](AppHarness& h, auto&) { leaveFromTheTable(h); }, tableView, resumeThen(leaveFromTheTable)});
    return f;
}

TEST(TableMoneyKillChild, Run) { killtest::runChild(flows()); }

class TableMoneyKill : public ::testing::TestWithParam<std::string> {};

TEST_P(TableMoneyKill, EveryCommitLeavesAStateOfTheUncutRun) {
    const auto r = killtest::sweep(kChild, GetParam());
    EXPECT_EQ(r.kills, r.commits);
}

INSTANTIATE_TEST_SUITE_P(Flows, TableMoneyKill, ::testing::ValuesIn(killtest::names(flows())), killtest::testName);

}  // namespace
