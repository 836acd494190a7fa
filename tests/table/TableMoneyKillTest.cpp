// The game is killed, as a phone kills an app, just before each store commit
// of the table's money flows: a paid two-seat game from the table opening to
// its first turn (entry fee, game counted, game kept), and the result of a
// won game (prize, wins, experience, chest, level and its reward, games
// played, game-service progress, the end of the kept game). After every kill
// the store holds exactly the state before the flow or exactly the state
// after it, and the next launch finishes nothing twice. A kept game played
// on for a few dozen turns, killed before each turn's commit and taken up
// again, ends with the rolls and captures of the same game played without a
// kill: a turn played again counts once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppHarness.h"
#include "economy/Config.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "engine/Prefs.h"
#include "match/GameFinishWindowController.h"
#include "match/LevelUp.h"
#include "services/GameServiceIds.h"
#include "services/GameServices.h"
#include "services/PlayFabManager.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/SavedGame.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPopup = "CanvasManager/ResumeGamePopup";
constexpr int kFee = 500;

GameManager* gm() { return GameManager::Instance(); }

// What the money flows may change, read straight from a store: amounts and
// counters as stored, the chests by kind, the kept game by its turn, and the
// game services' progress.
using State = std::map<std::string, std::string>;

State stateOf(engine::Prefs& p) {
    State s;
    for (const char* k : {Config::COINS_KEY, Config::GEMS_KEY, Config::PLAYER_LEVEL_KEY, Config::PLAYER_XP_KEY,
                          Config::TOTAL_EARNINGS_KEY, Config::TOTAL_WINS_KEY, Config::TWO_PLAYER_WINS_KEY,
                          Config::FOUR_PLAYER_WINS_KEY, Config::GAMES_PLAYED_KEY, "GamesPlayed", "KilledPawn",
                          "DICE_RECORD"})
        s[k] = p.HasKey(k) ? p.GetString(k) : "-";
    std::string kinds = "-";
    if (p.HasKey(Config::CHESTS_KEY)) {
        kinds.clear();
        const auto list = nlohmann::json::parse(p.GetString(Config::CHESTS_KEY), nullptr, false);
        if (list.is_array())
            for (const auto& c : list) kinds += std::to_string(c.value("mType", -1)) + ",";
        else
            kinds = "unreadable";
    }
    s[Config::CHESTS_KEY] = kinds;
    if (p.HasKey(SavedGame::kKey)) {
        const auto j = nlohmann::ordered_json::parse(p.GetString(SavedGame::kKey), nullptr, false);
        s[SavedGame::kKey] = j.is_object() ? "turn " + std::to_string(j.value("turn", -1)) : "unreadable";
    } else {
        s[SavedGame::kKey] = "-";
    }
    // The game services keep their progress under keys of their own.
    for (const auto* e : GameServiceIds::Achievements()) {
        const std::string k = GameServices::AchievementKey(e->id);
        s[k] = p.HasKey(k) ? p.GetString(k) : "-";
    }
    for (const auto* e : GameServiceIds::Leaderboards()) {
        const std::string k = GameServices::LeaderboardKey(e->id);
        s[k] = p.HasKey(k) ? p.GetString(k) : "-";
    }
    return s;
}

State stateOf(const fs::path& dir) {
    auto prefs = engine::openSqlitePrefs((dir / "prefs.db").string());
    return stateOf(*prefs);
}

std::string shown(const State& s) {
    std::ostringstream o;
    for (const auto& [k, v] : s) o << "  " << k << " = " << (v.size() > 60 ? v.substr(0, 60) + "..." : v) << "\n";
    return o.str();
}

void copyDir(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

void writeFile(const fs::path& f, const std::string& text) { std::ofstream(f) << text; }
std::string readFile(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The game on `dir`, as a fresh process would find it.
std::unique_ptr<AppHarness> launch(const fs::path& dir) {
    gm()->resetAllDataOnLogout();
    AppHarness::Options o;
    o.dataDir = dir.string();
    auto h = std::make_unique<AppHarness>(o);
    if (!h->untilScene("MenuScene", 30)) return nullptr;
    h->run(1);
    return h;
}

// A paid two-seat Classic table, seated as matchmaking seats it.
bool startPaidTable(AppHarness& app) {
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
    app.engine().scenes.load("GameScene");
    return app.untilScene("GameScene");
}

// The flow from the launch on: `run` plays it on the launched game and
// answers whether it got to its end.
using Flow = std::function<bool(AppHarness&)>;

// Runs the flow in a child process on a copy of `start`. With `dieAt` > 0
// the child kills itself just before its dieAt-th commit of the flow (the
// launch before the flow commits freely). Returns the commits the flow
// made, -1 when the child was killed, -2 when it failed. `after` receives
// the store's state at the end of a flow that ran through.
int runChild(const fs::path& start, const fs::path& dir, const Flow& flow, int dieAt) {
    copyDir(start, dir);
    const fs::path report = dir.parent_path() / (dir.filename().string() + ".commits");
    fs::remove(report);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 2;
        {
            auto app = launch(dir);
            if (app) {
                int commits = 0;
                engine::setCommitHook([&commits, dieAt](uint64_t) {
                    if (++commits == dieAt) raise(SIGKILL);
                });
                const bool done = flow(*app);
                engine::setCommitHook(nullptr);
                if (done) {
                    writeFile(report, std::to_string(commits));
                    code = 0;
                }
                app->shutdown();
            }
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -2;
    return std::stoi(readFile(report));
}

struct KillResult {
    int commits = 0;
    int endedBefore = 0, endedAfter = 0;
};

// Records the flow's commits once, then kills it before each of them; after
// each kill the store is `before` or `after`, and the launch after it (with
// `relaunch`, which takes up a kept game) ends exactly at `after`, or stays
// at `before` when the flow had not begun to count.
KillResult killAtEveryCommit(const fs::path& root, const fs::path& start, const Flow& flow, const Flow& relaunch,
                             const std::function<void(const State& before, const State& after)>& rule) {
    KillResult r;
    const State before = stateOf(start);
    r.commits = runChild(start, root / "record", flow, 0);
    EXPECT_GT(r.commits, 0) << "the flow ran and stored something";
    if (r.commits <= 0) return r;
    const State after = stateOf(root / "record");
    EXPECT_NE(before, after);
    rule(before, after);
    for (int k = 1; k <= r.commits; ++k) {
        SCOPED_TRACE("killed before commit " + std::to_string(k) + " of " + std::to_string(r.commits));
        const fs::path dir = root / ("kill" + std::to_string(k));
        EXPECT_EQ(runChild(start, dir, flow, k), -1) << "the flow made fewer commits than when it was recorded";
        const State killed = stateOf(dir);
        const bool isBefore = killed == before, isAfter = killed == after;
        EXPECT_TRUE(isBefore || isAfter) << "before:\n" << shown(before) << "after:\n" << shown(after)
                                         << "found:\n" << shown(killed);
        r.endedBefore += isBefore;
        r.endedAfter += isAfter;
        // The next launch: nothing is done twice.
        const fs::path again = root / ("again" + std::to_string(k));
        EXPECT_GE(runChild(dir, again, relaunch, 0), 0) << "the next launch plays on";
        const State next = stateOf(again);
        EXPECT_EQ(next, isBefore && before.at(SavedGame::kKey) == "-" ? before : after)
            << "after the next launch:\n" << shown(next);
    }
    return r;
}

class TableMoneyKill : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        std::random_device rd;
        root = fs::temp_directory_path() / ("ludo-money-kill-" + std::to_string(rd()));
        fs::create_directories(root);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
        gm()->resetAllDataOnLogout();
    }
    // A profile that has been launched once, nothing else.
    fs::path freshProfile() {
        const fs::path dir = root / "fresh";
        const Flow nothing = [](AppHarness&) { return true; };
        fs::create_directories(root / "empty");
        EXPECT_EQ(runChild(root / "empty", dir, nothing, 0), 0);
        return dir;
    }
};

// The launch after a kill: a kept game offered is taken up and played until
// the flow's end; nothing offered, nothing played.
Flow resumeThen(std::function<bool(AppHarness&)> untilEnd) {
    return [untilEnd](AppHarness& app) {
        if (!app.active(kPopup)) return true;
        if (!app.tap(std::string(kPopup) + "/Panel/Resume") || !app.untilScene("GameScene")) return false;
        return untilEnd(app);
    };
}

bool untilFirstTurn(AppHarness& app) {
    return app.runUntil([] { return GameGUIController::Instance && GameGUIController::Instance->turnNumber >= 1; }, 30);
}

// The result is paid and the player is back home.
bool untilHome(AppHarness& app) {
    auto* table = GameGUIController::Instance;
    if (!table || !app.runUntil([&] { return table->mGameFinishWindow && table->mGameFinishWindow->levelChecked(); }, 60))
        return false;
    auto* win = table->mGameFinishWindow;
    if (!app.runUntil([&] { return !win->mLevelUp->isShown(); }, 30)) return false;
    win->mBackButton->invokeClick();
    return app.untilScene("MenuScene");
}

}  // namespace

// Entry fee, the game counted and the game kept: one commit. Killed before
// it, the coins are all there and nothing is offered; after it, the game is
// offered and resuming charges nothing more.
TEST_F(TableMoneyKill, APaidTablesFeeAndItsKeptGameAreOneStep) {
    const fs::path start = freshProfile();
    const Flow open = [](AppHarness& app) { return startPaidTable(app) && untilFirstTurn(app); };
    const KillResult r = killAtEveryCommit(root, start, open, resumeThen(untilFirstTurn),
                                           [](const State& before, const State& after) {
        EXPECT_EQ(std::stoi(after.at(Config::COINS_KEY)), std::stoi(before.at(Config::COINS_KEY)) - kFee);
        EXPECT_EQ(after.at(SavedGame::kKey), "turn 1");
        EXPECT_EQ(before.at(SavedGame::kKey), "-");
    });
    EXPECT_GE(r.endedBefore, 1) << "killed before the fee";
    std::printf("paid table, fee and first kept turn: %d commits, %d kills left it before, %d after\n", r.commits,
                r.endedBefore, r.endedAfter);
}

// Turns of a kept game: each turn's rolls and the player's captures are
// stored with the save of the next turn. Killed before any of these commits
// and taken up again, the game counts every turn once.
TEST_F(TableMoneyKill, TurnsPlayedAgainAfterAKillCountTheirRollsAndCapturesOnce) {
    const fs::path kept = root / "kept";
    const Flow open = [](AppHarness& app) { return startPaidTable(app) && untilFirstTurn(app); };
    ASSERT_GE(runChild(freshProfile(), kept, open, 0), 0);

    // Played once without a kill, up to a turn past the player's first capture.
    const fs::path record = root / "record-turns";
    const fs::path lastTurn = root / "last-turn";
    const Flow playOn = [&lastTurn](AppHarness& app) {
        GameManager::HoldAutoPlay = true;
        auto* table = GameGUIController::Instance;
        const bool ok = app.runUntil([&] {
            return table->turnNumber >= 12 && app.engine().prefs().GetInt("KilledPawn", 0) > 0;
        }, 4 * 3600);
        writeFile(lastTurn, std::to_string(table->turnNumber));
        return ok && !table->IsGameFinished;
    };
    const int commits = runChild(kept, record, resumeThen(playOn), 0);
    ASSERT_GT(commits, 2);
    const int turns = std::stoi(readFile(lastTurn));
    const State played = stateOf(record);
    ASSERT_NE(played.at("KilledPawn"), "-");
    ASSERT_NE(played.at("DICE_RECORD"), "-");

    // Each kill, then launches taking the game up until it stands at that turn.
    const Flow toThatTurn = [turns](AppHarness& app) {
        GameManager::HoldAutoPlay = true;
        auto* table = GameGUIController::Instance;
        return app.runUntil([&] { return table->turnNumber >= turns; }, 4 * 3600) && table->turnNumber == turns;
    };
    for (int k = 1; k <= commits; ++k) {
        SCOPED_TRACE("killed before commit " + std::to_string(k) + " of " + std::to_string(commits));
        const fs::path dir = root / ("turns-kill" + std::to_string(k));
        ASSERT_EQ(runChild(kept, dir, resumeThen(toThatTurn), k), -1);
        const fs::path again = root / ("turns-again" + std::to_string(k));
        ASSERT_GE(runChild(dir, again, resumeThen(toThatTurn), 0), 0);
        EXPECT_EQ(stateOf(again), played) << shown(stateOf(again));
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(again, ec);
    }
    std::printf("kept game played on to turn %d: %d commits, each killed and taken up again\n", turns, commits);
}

// The result of a won game: one commit with the end of the kept game.
// Killed before it, the game is offered again and pays once when it is
// taken up; after it, nothing is offered and nothing is paid again.
TEST_F(TableMoneyKill, AWonGamesWholeResultIsOneStep) {
    // A paid table whose kept game the player has already won (the app went
    // as the last pawn came home), one win short of a level.
    const fs::path start = root / "won";
    const Flow keepAWonGame = [](AppHarness& app) {
        if (!startPaidTable(app) || !untilFirstTurn(app)) return false;
        auto& prefs = app.engine().prefs();
        auto game = SavedGame::Load(prefs);
        if (!game) return false;
        TableModel::Seat& me = game->table.seats[0];
        for (auto& p : me.pawns) p = TableModel::Pawn{TableModel::kHome, -1, false, 0};
        me.finishedPawns = 4;
        me.active = false;
        me.place = 1;
        game->table.order = {0};
        game->table.current = 1;
        game->Write(prefs);
        gm()->PlayerData->PlayerXp(132);
        return true;  // and the app goes here, before another frame
    };
    ASSERT_EQ(runChild(freshProfile(), start, keepAWonGame, 0) >= 0, true);
    ASSERT_EQ(stateOf(start).at(SavedGame::kKey), "turn 1");

    const Flow payout = resumeThen(untilHome);
    const KillResult r = killAtEveryCommit(root, start, payout, payout, [](const State& before, const State& after) {
        EXPECT_EQ(std::stoi(after.at(Config::COINS_KEY)) - std::stoi(before.at(Config::COINS_KEY)),
                  2 * kFee + LevelUp::kRewardCoins);
        EXPECT_EQ(after.at(Config::PLAYER_LEVEL_KEY), "2");
        EXPECT_EQ(after.at(Config::CHESTS_KEY), "1,0,") << "the tier's chest, then the level's";
        EXPECT_EQ(after.at(SavedGame::kKey), "-");
    });
    EXPECT_EQ(r.endedBefore + r.endedAfter, r.commits);
    std::printf("won game's result: %d commits, %d kills left it before, %d after\n", r.commits, r.endedBefore,
                r.endedAfter);
}
