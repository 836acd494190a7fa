/*
 * Opens the results window on a bare engine and checks what a finished game writes to the profile,
 * the prefs and the game services, and what the window shows of it. finish builds the seats in
 * finishing order and hands them to ShowWindow; a test then runs the clock and compares the
 * profile with a snapshot. The tests hold the window to one main rule: the result is stored as it
 * opens, and the rows, flights and level-up popup that follow just show it. Restarting or
 * reinstalling replaces the engine and sets win and pd anew, so older copies of these pointers
 * must not be used afterwards.
 */
#include "match/GameFinishWindowController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "match/ChatLook.h"
#include "match/LevelUp.h"
#include "services/GameServiceIds.h"
#include "services/GameServices.h"
#include "services/PlayGamesController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "tests/ForwardingPrefs.h"
#include "tests/ui/LayoutCheck.h"

namespace {

namespace fs = std::filesystem;

// Global because the handler is a plain function. The tests read from it which scenes were asked
// for, and in what order.
std::vector<int> g_loads;
void OnLoading(int scene) { g_loads.push_back(scene); }

// The results window on its own scene: the window (with its level-up
// popup), the game services, and seats the table would hand over.
class ResultsTest : public ::testing::Test {
protected:
    // Each test has its own data directory. win belongs to the engine's node tree and pd to
    // GameManager, so neither is deleted here.
    fs::path dir;
    std::unique_ptr<engine::Engine> eng;
    GameFinishWindowController* win = nullptr;
    PlayerData* pd = nullptr;

    void SetUp() override {
        // The process id keeps runs side by side apart, and the counter does so for the tests
        // within one run.
        static int n = 0;
        dir = fs::temp_directory_path() / ("ludo-results-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        Events::RequestLoading += &OnLoading;
        boot();
    }
    // The engine goes before the directory it stores its data in. The handler has to come off, or
    // the next SetUp would add it a second time and each load would be recorded twice. The error
    // code keeps a failed delete from throwing.
    void TearDown() override {
        eng.reset();
        Events::RequestLoading -= &OnLoading;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The engine must exist before the nodes are made on its root. pd is fetched after the reset,
    // so it points at the profile in use from then on, and the window is added before the canvas
    // manager's Setup. Loads asked for while all this is built are dropped before the first frame
    // runs.
    void boot() {
        engine::EngineOptions o;
        o.dataDir = dir.string();
        eng = std::make_unique<engine::Engine>(o);
        StaticDataController::Load();
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::Instance()->isConnected = true;
        pd = GameManager::Instance()->PlayerData.get();
        eng->root()->make<PlayGamesController>();
        auto* cm = eng->root()->make<CanvasManager>();
        win = GameFinishWindowController::AddTo(eng->root());
        cm->Setup();
        g_loads.clear();
        eng->step(1 / 60.f);
    }
    // The app started again on the same data.
    void restart() {
        // Released first on purpose: the assignment in boot alone would build the new engine while
        // the old one still held the same directory.
        eng.reset();
        boot();
    }
    // A new install: nothing stored.
    void reinstall() {
        // The directory may go once the old engine has let go of it, and must be gone before boot
        // opens it again.
        eng.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
        boot();
    }
    // The id decides who sits here: the profile's own id gives the local person, any other a
    // computer named after its place. Places count from 1. The seat is made on the engine's root,
    // which owns it.
    PlayerController* seat(const std::string& id, int place) {
        auto* s = eng->root()->make<PlayerController>();
        s->mId = id;
        s->mName = id == pd->PlayerID() ? "Me" : "Guest_" + std::to_string(place);
        s->IsBot = id != pd->PlayerID();
        s->mRank = 3;
        s->matchPosition = place;
        return s;
    }
    // A finished game of `players` seats where the local player came `place`.
    void finish(GameType type, int place, int players, int firstPrize, int secondPrize, int region = 0) {
        GameManager::Instance()->Type = type;
        GameManager::Instance()->mRegion = region;
        std::vector<PlayerController*> order;
        for (int p = 1; p <= players; ++p)
            order.push_back(seat(p == place ? pd->PlayerID() : "_BOT_" + std::to_string(p), p));
        win->ShowWindow(order, firstPrize, secondPrize);
    }
    // Counts visible bubbles with exactly this text; a hidden one that still holds it does not
    // count. The && binds before +=, so each bubble adds 0 or 1.
    int bubblesSaying(const std::string& text) {
        int n = 0;
        for (size_t i = 0; i < win->mChatBubble.size(); ++i)
            n += win->mChatBubble[i]->activeSelf() && win->mChatBubbleText[i]->text == text;
        return n;
    }
    static double progress(const char* role) { return GameServices::Progress(GameServiceIds::Id(role)); }
};

// Serves as a snapshot of the profile and, in the payout table below, as a list of expected
// differences. Both are filled by position, so the order of the fields matters.
struct Profile {
    int coins, earnings, wins, two, four, xp, chests;
    static Profile of(PlayerData& pd) {
        return {pd.Coins(), pd.TotalEarnings(), pd.TotalWins(), pd.TwoPlayerWins(), pd.FourPlayerWins(), pd.PlayerXp(),
                int(pd.ChestList().size())};
    }
};

TEST_F(ResultsTest, PayoutByPlaceAndGameType) {
    struct Case {
        const char* name;
        GameType type;
        int place, players, first, second;
        // With a fee of 1000, four players make 4 x 1000 = 4000 for the first and 1000 x 2 = 2000
        // for the second; two players make 2000 and 0. A two-player win brings 20 experience and a
        // four-player win 40, while a challenge win brings the prize and a chest but no
        // experience.
        Profile gain;
        bool chatButton, cantPlay;
    };
    // Prizes as the table fixes them: P x F and F x (P - 2); a private
    // table pays nothing even when handed amounts.
    const Case cases[] = {
        {"two-player win", GameType::TwoPlayer, 1, 2, 2000, 0, {2000, 2000, 1, 1, 0, 20, 1}, true, true},
        {"two-player second", GameType::TwoPlayer, 2, 2, 2000, 0, {0, 0, 0, 0, 0, 0, 0}, true, true},
        {"four-player win", GameType::FourPlayer, 1, 4, 4000, 2000, {4000, 4000, 1, 0, 1, 40, 1}, true, false},
        {"four-player second", GameType::FourPlayer, 2, 4, 4000, 2000, {2000, 2000, 0, 0, 0, 0, 0}, true, false},
        {"four-player third", GameType::FourPlayer, 3, 4, 4000, 2000, {0, 0, 0, 0, 0, 0, 0}, false, false},
        {"four-player fourth", GameType::FourPlayer, 4, 4, 4000, 2000, {0, 0, 0, 0, 0, 0, 0}, false, false},
        {"challenge win", GameType::Challange, 1, 2, 2000, 0, {2000, 2000, 1, 0, 0, 0, 1}, true, true},
        {"private win", GameType::Private, 1, 2, 5000, 1000, {0, 0, 1, 0, 0, 0, 0}, false, false},
        {"private second", GameType::Private, 2, 2, 5000, 1000, {0, 0, 0, 0, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile for each case, so that wins and chests do not add up over the table. It
        // has to come before the snapshot, since it replaces pd.
        reinstall();
        const Profile before = Profile::of(*pd);
        finish(c.type, c.place, c.players, c.first, c.second);
        // Long enough for the rows, the prize and the level check to be over, as the buttons and
        // bubbles checked below come at the end.
        eng->runFor(7);
        const Profile after = Profile::of(*pd);
        EXPECT_EQ(after.coins - before.coins, c.gain.coins);
        EXPECT_EQ(after.earnings - before.earnings, c.gain.earnings);
        EXPECT_EQ(after.wins - before.wins, c.gain.wins);
        EXPECT_EQ(after.two - before.two, c.gain.two);
        EXPECT_EQ(after.four - before.four, c.gain.four);
        EXPECT_EQ(after.xp - before.xp, c.gain.xp);
        EXPECT_EQ(after.chests - before.chests, c.gain.chests);
        EXPECT_EQ(win->playerPosition, c.place);
        EXPECT_EQ(win->mChatButton->activeSelf(), c.chatButton);
        // One bubble for each opponent, so a two-player table shows one. The player's own row has
        // none.
        EXPECT_EQ(bubblesSaying(GameFinishWindowController::kCantPlay), c.cantPlay ? c.players - 1 : 0);
        EXPECT_EQ(win->mTitleObject->activeSelf(), c.type == GameType::Private);
        EXPECT_TRUE(win->mBackButton->activeSelf());
        // No case gains more than 40 experience, too little to take a new profile to its next
        // level.
        EXPECT_FALSE(win->mLevelUp->isShown());
    }
}

TEST_F(ResultsTest, TheSummarySaysWhatTheGameAddedAndNothingOfCoinsWhenNonePaid) {
    struct Case {
        const char* name;
        int place, first, second;
        // Compared to the letter: thousands take a comma, three spaces part coins from experience,
        // and a part that is zero is left out, down to an empty line.
        const char* summary;
    };
    const Case cases[] = {
        {"win with a prize", 1, 4000, 2000, "+4,000 coins   +40 XP"},
        {"second with a prize", 2, 4000, 2000, "+2,000 coins"},
        {"win against the computer", 1, 0, 0, "+40 XP"},
        {"second against the computer", 2, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reinstall();
        const size_t chests = pd->ChestList().size();
        // Always a four-player table, so a win is worth 40 experience with or without a prize.
        finish(GameType::FourPlayer, c.place, 4, c.first, c.second);
        eng->runFor(7);
        EXPECT_EQ(win->mSummary->text, c.summary);
        // A win still brings its chest when nothing was paid.
        EXPECT_EQ(pd->ChestList().size(), chests + (c.place == 1 ? 1 : 0));
    }
}

TEST_F(ResultsTest, LocalPlayerMissingFromTheOrderEarnsNothing) {
    const Profile before = Profile::of(*pd);
    GameManager::Instance()->Type = GameType::TwoPlayer;
    // None of the ids is the player's own. The null entry is accepted, and its row stays hidden.
    win->ShowWindow({seat("_BOT_1", 1), seat("_BOT_2", 2), nullptr}, 2000, 0);
    eng->runFor(7);
    const Profile after = Profile::of(*pd);
    // A place past the three entries handed over, so neither the first nor the second prize
    // applies.
    EXPECT_EQ(win->playerPosition, 4);
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.wins, before.wins);
    EXPECT_FALSE(win->mObjects[2]->activeSelf());
}

TEST_F(ResultsTest, AWinnerGetsTheChestOfTheTierWhileASlotIsFree) {
    struct Tier {
        int region, kind;
    };
    const Tier tiers[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 0}, {12, 0}};
    // Tiers 2 to 4 give kind 1 and tiers 5 to 7 kind 2. Everything else, below zero and past the
    // last tier included, falls back to kind 0.
    for (const Tier& t : tiers) EXPECT_EQ(GameFinishWindowController::ChestKindForRegion(t.region), t.kind) << t.region;

    // Three chests held: exactly one more; four held: none, and the level
    // check still comes.
    for (int i = 0; i < 3; ++i) {
        pd->ChestList();
        pd->AddToChests(StaticDataController::Instance()->mConfig.CreateChest(0));
    }
    // Tier 6 gives kind 2, unlike the three chests of kind 0 already held, so the new one can be
    // told apart.
    finish(GameType::TwoPlayer, 1, 2, 2000, 0, 6);
    eng->runFor(7);
    auto chests = pd->ChestList();
    ASSERT_EQ(chests.size(), 4u);
    EXPECT_EQ(chests.back().mType, 2);
    // Slots count from 0, so 3 is the fourth and last free one.
    EXPECT_EQ(chests.back().mSlot, 3);
    EXPECT_EQ(win->mChest.mId, chests.back().mId);

    // The same win again with all four slots taken. The chat button at the end shows that the
    // missing chest does not hold up the rest of the window.
    finish(GameType::TwoPlayer, 1, 2, 2000, 0, 6);
    eng->runFor(7);
    EXPECT_EQ(pd->ChestList().size(), 4u);
    EXPECT_TRUE(win->mChatButton->activeSelf());
}

TEST_F(ResultsTest, ExperienceReachingTheNextStepRaisesTheLevelWithItsReward) {
    // Level 1 steps at 152 experience: 131 + 20 stays level 1, 132 + 20 is level 2.
    for (int xp : {131, 132}) {
        SCOPED_TRACE(xp);
        reinstall();
        // Set before the window opens, since the level is worked out from this plus the 20 of the
        // win.
        pd->PlayerXp(xp);
        const int coins = pd->Coins(), gems = pd->Gems();
        finish(GameType::TwoPlayer, 1, 2, 2000, 0);
        // The level check follows the rows and the prize; the short run after it gives the popup
        // time to open.
        ASSERT_TRUE(eng->runUntil([&] { return win->levelChecked(); }, 10));
        eng->runFor(0.1f);
        const bool up = xp == 132;
        EXPECT_EQ(pd->PlayerLevel(), up ? 2 : 1);
        EXPECT_EQ(win->mLevelUp->isShown(), up);
        if (up) {
            EXPECT_EQ(win->mLevelUp->mLevelText->text, "2");
            EXPECT_EQ(win->mLevelUp->mCoinsText->text, "1000");
            EXPECT_EQ(win->mLevelUp->mGemsText->text, "10");
            EXPECT_EQ(win->mLevelUp->mChestText->text, "1x Wooden Chest");
            // The chat button and the bubbles wait for the popup to close.
            EXPECT_FALSE(win->mChatButton->activeSelf());
            // Nothing is clicked here, so the popup has to close by itself.
            ASSERT_TRUE(eng->runUntil([&] { return !win->mLevelUp->isShown(); }, 15));
        }
        eng->runFor(0.5f);
        // The prize comes in both rounds, and the level adds its own 1000 coins in the second.
        EXPECT_EQ(pd->Coins() - coins, 2000 + (up ? 1000 : 0));
        EXPECT_EQ(pd->Gems() - gems, up ? 10 : 0);
        const auto chests = pd->ChestList();
        // One chest for the win and, with the level, a second one behind it.
        ASSERT_EQ(chests.size(), up ? 2u : 1u);
        if (up) { EXPECT_EQ(chests.back().mType, 0); }
        EXPECT_TRUE(win->mChatButton->activeSelf());
        EXPECT_EQ(bubblesSaying(GameFinishWindowController::kCantPlay), 1);
    }
}

// A won game that reaches a level: the prize, the wins, the experience, the
// chest, the level with its coins, gems and chest, the game counted, the
// game services' progress and the end of the kept game are one commit, made
// before any of it is shown; the popup and the flights write nothing more.
TEST_F(ResultsTest, TheWholeResultIsOneCommitWithTheEndOfTheKeptGame) {
    // The tests look at whether this key exists, so its content does not matter here.
    eng->prefs().SetString("SAVED_GAME", "{}");
    pd->PlayerXp(132);
    const Profile before = Profile::of(*pd);
    const int gems = pd->Gems();
    std::vector<uint64_t> commits;
    pd->PlayerID();  // the profile id is made and stored once, before the game
    // Installed after the setup has made its own writes, so that just the commits of the finished
    // game are counted.
    engine::setCommitHook([&](uint64_t n) { commits.push_back(n); });
    // Clears the hook on every way out, a failed assertion included; otherwise it would go on
    // writing to a vector that no longer exists. Declared after the vector, it is destroyed before
    // it.
    struct HookOff {
        ~HookOff() { engine::setCommitHook(nullptr); }
    } off;
    finish(GameType::TwoPlayer, 1, 2, 2000, 0, 5);
    ASSERT_TRUE(eng->runUntil([&] { return win->paidOut(); }, 5));
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_FALSE(eng->prefs().HasKey("SAVED_GAME"));
    const Profile paid = Profile::of(*pd);
    EXPECT_EQ(paid.coins - before.coins, 2000 + 1000);
    EXPECT_EQ(paid.wins - before.wins, 1);
    EXPECT_EQ(paid.xp - before.xp, 20);
    // One chest for the win at tier 5 and one for the level.
    EXPECT_EQ(paid.chests - before.chests, 2);
    EXPECT_EQ(pd->PlayerLevel(), 2);
    EXPECT_EQ(pd->Gems() - gems, 10);
    // One finished game on a new profile stores 2 here, not 1.
    EXPECT_EQ(eng->prefs().GetInt("GamesPlayed"), 2);
    EXPECT_TRUE(GameServices::IsUnlocked(GameServiceIds::Id(GameServiceIds::kFirstWin)));

    ASSERT_TRUE(eng->runUntil([&] { return win->mLevelUp->isShown(); }, 10));
    ASSERT_TRUE(eng->runUntil([&] { return !win->mLevelUp->isShown(); }, 15));
    // Going home is part of the check: it must not commit the result a second time.
    win->mBackButton->invokeClick();
    eng->runFor(1);
    EXPECT_EQ(commits.size(), 1u) << "the animations only show what is stored";
    const Profile after = Profile::of(*pd);
    EXPECT_EQ(after.coins, paid.coins);
    EXPECT_EQ(after.chests, paid.chests);
    EXPECT_EQ(pd->Gems() - gems, 10);
    EXPECT_EQ(eng->prefs().GetInt("GamesPlayed"), 2);
}

// The result is stored as the window opens, before its rows come in: an app
// killed (or a page reloaded) while the window is on screen finds the prize
// paid and no game to offer back, and the rows coming in write nothing more.
TEST_F(ResultsTest, TheResultIsStoredAsTheWindowOpens) {
    eng->prefs().SetString("SAVED_GAME", "{}");
    const Profile before = Profile::of(*pd);
    finish(GameType::TwoPlayer, 1, 2, 2000, 0);
    // No frame has run since the window was opened, so the result must have been stored inside
    // ShowWindow.
    EXPECT_TRUE(win->paidOut());
    eng->step(1 / 60.f);
    // The engine is dropped after a single frame, with the rows still to come, and the checks
    // below read what is on disk. The snapshot holds plain numbers and stays valid across this.
    restart();
    EXPECT_FALSE(eng->prefs().HasKey("SAVED_GAME"));
    EXPECT_EQ(Profile::of(*pd).coins - before.coins, 2000);
    EXPECT_EQ(Profile::of(*pd).wins - before.wins, 1);
}

// A result the store refuses to commit changes nothing and keeps the game,
// so that the next launch offers it again and pays it then; the window
// still leads on to the chat and home.
TEST_F(ResultsTest, AResultTheStoreRefusesLeavesTheGameKeptAndPaysNothing) {
    // Swapped in before the kept game and the experience are written, so both are held by the
    // store that will refuse the result.
    eng->replacePrefs(std::make_unique<RefusingPrefs>());
    eng->prefs().SetString("SAVED_GAME", "{}");
    pd->PlayerXp(132);
    const Profile before = Profile::of(*pd);
    finish(GameType::TwoPlayer, 1, 2, 2000, 0, 5);
    // paidOut tells that the payment has been dealt with, not that it succeeded, so it turns true
    // here as well.
    ASSERT_TRUE(eng->runUntil([&] { return win->paidOut(); }, 5));
    EXPECT_TRUE(eng->prefs().HasKey("SAVED_GAME"));
    const Profile after = Profile::of(*pd);
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.wins, before.wins);
    EXPECT_EQ(after.xp, before.xp);
    EXPECT_EQ(after.chests, before.chests);
    // 132 + 20 would have reached level 2. The level staying at 1 shows that the experience was
    // taken back along with the coins.
    EXPECT_EQ(pd->PlayerLevel(), 1);
    EXPECT_FALSE(eng->prefs().HasKey("GamesPlayed"));
    ASSERT_TRUE(eng->runUntil([&] { return win->mChatButton->activeSelf(); }, 10));
    EXPECT_FALSE(win->mLevelUp->isShown());
    EXPECT_FALSE(win->mCoinsObject->activeSelf()) << "no prize shown that was not paid";
}

TEST_F(ResultsTest, ClosingTheLevelUpEarlyStillHandsOutTheReward) {
    pd->PlayerXp(500);  // several levels at once: one popup, one reward
    const int coins = pd->Coins(), gems = pd->Gems();
    finish(GameType::FourPlayer, 1, 4, 4000, 2000);
    ASSERT_TRUE(eng->runUntil([&] { return win->mLevelUp->isShown(); }, 10));
    // 500 + 40 = 540, and 540 / 152 is 3 in whole numbers, which makes level 4.
    EXPECT_EQ(pd->PlayerLevel(), 4);  // 540 / 152 + 1
    eng->runFor(0.7f);                // the coins are on their way, the gems not asked for yet
    win->mLevelUp->mCloseButton->invokeClick();
    eng->runFor(2);
    EXPECT_FALSE(win->mLevelUp->isShown());
    // The level reward counts once, 1000 and not 3 x 1000, though three levels were passed.
    EXPECT_EQ(pd->Coins() - coins, 4000 + 1000);
    EXPECT_EQ(pd->Gems() - gems, 10);
    EXPECT_TRUE(win->mChatButton->activeSelf());
    win->mLevelUp->Close();  // once closed, a second close runs nothing again
    eng->runFor(1);
    EXPECT_EQ(pd->Coins() - coins, 5000);
}

// Leaves one frame after the window opens, before anything has been shown, and expects the same
// sums as from a window watched to its end.
TEST_F(ResultsTest, LeavingAtOnceStillPaysTheWholeResult) {
    pd->PlayerXp(132);
    const Profile before = Profile::of(*pd);
    const int gems = pd->Gems();
    finish(GameType::TwoPlayer, 1, 2, 2000, 0, 3);
    eng->step(1 / 60.f);
    win->mBackButton->invokeClick();
    // The second click stands for an impatient player. The list of loads at the end holds a single
    // entry, so it must ask for nothing more.
    win->mBackButton->invokeClick();
    eng->step(1 / 60.f);
    const Profile after = Profile::of(*pd);
    EXPECT_EQ(after.coins - before.coins, 2000 + 1000);
    EXPECT_EQ(after.wins - before.wins, 1);
    EXPECT_EQ(after.xp - before.xp, 20);
    EXPECT_EQ(pd->PlayerLevel(), 2);
    EXPECT_EQ(pd->Gems() - gems, 10);
    // Compared as a total and not as a difference, since the two entries are then read by index.
    ASSERT_EQ(after.chests, 2);
    EXPECT_EQ(pd->mChestList[0].mType, 1);  // the tier's chest, then the level's
    EXPECT_EQ(eng->prefs().GetInt("GamesPlayed"), 2);
    EXPECT_EQ(g_loads, std::vector<int>{1});
}

TEST_F(ResultsTest, PlayAgainPaysThisGameThenOpensTheSameTableWhenTheCoinsCoverTheFee) {
    struct Case {
        const char* what;
        int coins, place;
        bool offline;
        std::vector<int> loads;  // what Play again asks for
    } cases[] = {
        {"fee covered: back to the matchmaking", 5000, 2, false, {1}},
        {"the first prize pays the next fee", 400, 1, false, {1}},
        {"too few coins: nothing starts", 400, 2, false, {}},
        {"an offline table opens again at once", 0, 2, true, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager* gm = GameManager::Instance();
        gm->resetAllData();
        gm->Mode = GameMode::Quick;
        // The fee against which Play again checks the coins. 400 coins and a first place give 400
        // + 2000 = 2400, which covers 1000; 400 and a second place stay at 400 and do not. An
        // offline table costs nothing, so 0 coins are enough.
        gm->PayoutCoins = c.offline ? 0 : 1000;
        gm->OfflineTable = c.offline;
        // Stands in for the seating of the game just played, which an offline rematch takes over.
        gm->mOpponents = {Opponent{}};
        gm->mOpponents[0].mId = "_BOT_2";
        pd->Coins(c.coins);
        // All cases share one engine and one window, so the loads of the case before are dropped
        // here.
        g_loads.clear();
        finish(GameType::TwoPlayer, c.place, 2, 2000, 0, 3);
        eng->runFor(1.5f);
        ASSERT_TRUE(win->mRematch->activeSelf());
        win->mRematch->invokeClick();
        // Read without running a frame, so the load must be asked for within the click itself.
        EXPECT_EQ(g_loads, c.loads);
        if (c.loads.empty()) {
            EXPECT_FALSE(win->mRematch->interactable) << "shown dimmed, as a tier card the coins do not reach";
            EXPECT_EQ(gm->PayoutCoins, 1000) << "the game to play again stays as it was";
            continue;
        }
        // The same game again: mode, type, fee, tier and seats.
        EXPECT_EQ(gm->Mode, GameMode::Quick);
        EXPECT_EQ(gm->Type, GameType::TwoPlayer);
        EXPECT_EQ(gm->PayoutCoins, c.offline ? 0 : 1000);
        EXPECT_EQ(gm->mRegion, 3);
        // With a fee the way leads through the home screen, and this flag tells it to open the
        // matchmaking. An offline table is loaded directly, so the flag stays down.
        EXPECT_EQ(gm->PlayAgainMatch, !c.offline);
        EXPECT_EQ(gm->RoomOwner, c.offline);
        if (c.offline) {
            EXPECT_EQ(gm->mOpponents.size(), 1u);
            // The one opponent plus the local player.
            EXPECT_EQ(gm->mPlayersCount, 2);
            EXPECT_TRUE(gm->gameSceneStarted);
        }
        // No home screen runs here to use up the flag, so it is lowered by hand before the next
        // case.
        gm->PlayAgainMatch = false;
    }
}

TEST_F(ResultsTest, TheSceneGoingAwayMidRewardLosesNothing) {
    // The window on a scene of its own, left for another while the level-up
    // coins are in the air and the gems not asked for yet.
    GameFinishWindowController* onScene = nullptr;
    // The fixture's own window sits on the engine's root and would outlive a scene change. This
    // one is built under the scene's root, so it goes away with the scene.
    eng->scenes.registerScene(7, "Results", [&](engine::Node* root) {
        auto* cm = root->make<CanvasManager>();
        onScene = GameFinishWindowController::AddTo(root);
        cm->Setup();
    });
    eng->scenes.registerScene(8, "Elsewhere", [](engine::Node*) {});
    eng->scenes.load(7);
    ASSERT_TRUE(eng->runUntil([&] { return onScene != nullptr; }, 1));
    pd->PlayerXp(132);
    const int coins = pd->Coins(), gems = pd->Gems();
    GameManager::Instance()->Type = GameType::TwoPlayer;
    // Made under the scene as well, so the seat disappears together with the window.
    auto* me = eng->sceneRoot()->make<PlayerController>();
    me->mId = pd->PlayerID();
    me->matchPosition = 1;
    onScene->ShowWindow({me}, 2000, 0);
    ASSERT_TRUE(eng->runUntil([&] { return onScene->mLevelUp->isShown(); }, 10));
    eng->runFor(0.8f);
    // From here on onScene points to a window that is gone, so the checks look at the profile
    // alone.
    eng->scenes.load(8);
    eng->runFor(1);
    EXPECT_EQ(eng->scenes.activeName(), "Elsewhere");
    EXPECT_EQ(pd->Coins() - coins, 2000 + 1000);
    EXPECT_EQ(pd->Gems() - gems, 10);
}

TEST_F(ResultsTest, ReportsThePrizeAndTheWinsToTheGameServices) {
    finish(GameType::TwoPlayer, 1, 2, 2000, 0);
    eng->runFor(2);
    using G = GameServiceIds;
    // The best score holds the prize, not the coins the profile ends up with.
    EXPECT_EQ(GameServices::BestScore(G::Id(G::kWinnings)), 2000);
    // These four values are the prize divided by the number in the role's name: 2000 / 50 = 40,
    // 2000 / 2000 = 1, 2000 / 1000 = 2 and 2000 / 500 = 4.
    EXPECT_DOUBLE_EQ(progress(G::kPrize50), 40);
    EXPECT_DOUBLE_EQ(progress(G::kPrize2000), 1);
    EXPECT_DOUBLE_EQ(progress(G::kPrize1000), 2);
    EXPECT_DOUBLE_EQ(progress(G::kPrize500), 4);
    EXPECT_TRUE(GameServices::IsUnlocked(G::Id(G::kFirstWin)));
    EXPECT_TRUE(GameServices::IsUnlocked(G::Id(G::kTwoPlayerWin)));
    EXPECT_FALSE(GameServices::IsUnlocked(G::Id(G::kFourPlayerWin)));
    // In percent: one win out of 5 is 20, and one out of 10 is 10.
    EXPECT_DOUBLE_EQ(progress(G::kWins5), 20);
    EXPECT_DOUBLE_EQ(progress(G::kWins10), 10);
}

TEST_F(ResultsTest, AWonGameIsStillThereAfterARestart) {
    pd->PlayerXp(132);
    finish(GameType::TwoPlayer, 1, 2, 2000, 0, 5);
    // Waits until the popup has come and gone, so the game is left the ordinary way, unlike in the
    // tests that cut it short.
    ASSERT_TRUE(eng->runUntil([&] { return win->levelChecked() && !win->mLevelUp->isShown(); }, 20));
    eng->runFor(1);
    win->OnClose();
    eng->step(1 / 60.f);

    restart();
    // Written as full sums to pin down what a new profile starts with: 10000 coins and 10 gems,
    // then the prize and the level's reward.
    EXPECT_EQ(pd->Coins(), 10000 + 2000 + 1000);
    EXPECT_EQ(pd->Gems(), 10 + 10);
    EXPECT_EQ(pd->PlayerLevel(), 2);
    EXPECT_EQ(pd->PlayerXp(), 152);
    EXPECT_EQ(pd->TotalWins(), 1);
    EXPECT_EQ(pd->TwoPlayerWins(), 1);
    // Earnings count the prize alone; the 1000 coins of the level are not in them.
    EXPECT_EQ(pd->TotalEarnings(), 2000);
    EXPECT_EQ(eng->prefs().GetInt("GamesPlayed"), 2);
    const auto chests = pd->ChestList();
    ASSERT_EQ(chests.size(), 2u);
    // Tier 5 gives kind 2 for the win; the level's chest of kind 0 comes after it.
    EXPECT_EQ(chests[0].mType, 2);
    EXPECT_EQ(chests[1].mType, 0);
    // Made after the restart, so it shows the stored amounts: 10000 + 2000 + 1000 reads "13,000".
    auto* bar = CurrencyController::Create(eng->root(), {540, 70});
    eng->step(1 / 60.f);
    EXPECT_EQ(bar->playerCoins->text, "13,000");
    EXPECT_EQ(bar->playerGems->text, "20");
}

TEST_F(ResultsTest, EveryRowShowsTheFacesItsSeatRolled) {
    GameManager::Instance()->Type = GameType::TwoPlayer;
    PlayerController* winner = seat("_BOT_1", 1);
    PlayerController* me = seat(pd->PlayerID(), 2);
    // Index 0 counts the ones and index 5 the sixes. The values include zeros, two digits and
    // three digits, so each width is shown.
    winner->mRolledFaces = {3, 0, 12, 1, 5, 8};
    me->mRolledFaces = {0, 4, 4, 4, 4, 104};
    win->ShowWindow({winner, me}, 2000, 0);
    eng->runFor(1);
    const std::array<const char*, 6> first = {"3", "0", "12", "1", "5", "8"};
    const std::array<const char*, 6> second = {"0", "4", "4", "4", "4", "104"};
    for (size_t f = 0; f < 6; ++f) {
        EXPECT_EQ(win->mFaceCounts[0][f]->text, first[f]) << "face " << f + 1;
        EXPECT_EQ(win->mFaceCounts[1][f]->text, second[f]) << "face " << f + 1;
    }
    EXPECT_FALSE(win->mObjects[2]->activeSelf());

    // The computer's "can't play" bubble leaves its faces readable.
    eng->runFor(7);
    ASSERT_TRUE(win->mChatBubble[0]->activeInHierarchy());
    const engine::Rect bubble = layout::box(win->mChatBubble[0]);
    for (engine::Text* count : win->mFaceCounts[0])
        EXPECT_FALSE(layout::overlap(layout::ink(count), bubble)) << count->name << " " << layout::describe(bubble);
}

TEST_F(ResultsTest, WhatThePlayerSaysLeavesTheirNameReadable) {
    GameManager::Instance()->Type = GameType::FourPlayer;
    // A wide letter at the full permitted length makes about the widest name a row has to hold.
    pd->PlayerName(std::string(PlayerData::kMaxNameLength, 'W'));
    std::vector<PlayerController*> order;
    for (int p = 1; p <= 4; ++p) order.push_back(seat(p == 1 ? pd->PlayerID() : "_BOT_" + std::to_string(p), p));
    // seat calls the local player "Me", so the long name has to be put on the seat by hand.
    order[0]->mName = pd->PlayerName();
    win->ShowWindow(order, 2000, 1000);
    eng->runFor(8);
    // The chat popup opened from the window fills the player's own bubble.
    ChatLook::ShowLine(win->mChatBubble[0], win->mChatBubbleText[0], win->mChatbubbleImage[0], "Well played");
    eng->runFor(0.5f);
    ASSERT_TRUE(win->mChatBubble[0]->activeInHierarchy());
    EXPECT_FALSE(layout::overlap(layout::ink(win->mNames[0]), layout::box(win->mChatBubble[0]), 1))
        << layout::describe(layout::ink(win->mNames[0])) << " under " << layout::describe(layout::box(win->mChatBubble[0]));
}

}  // namespace
