/*
 * Drives the real game table on a headless engine and checks seating, prizes, turns, the menu,
 * finishing, leaving and simulated games. The fixture fills the shared GameManager, loads the game
 * scene and lets the table deal the board or calls PrepareBoard itself. Tests then advance the
 * clock, tap controls or call the table's methods, and read the result from seats, popups, sounds
 * and event requests. GameManager and the forced rolls outlive a single test, so they are reset
 * before and after. The last tests leave the fixture and run the app or the simulation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "app/GameApp.h"
#include "app/Scenes.h"
#include "app/Simulation.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "framework/Events.h"
#include "match/GameFinishWindowController.h"
#include "match/HowToPlay.h"
#include "services/PlayFabManager.h"
#include "table/BoardLayout.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "table/RuleSets.h"
#include "table/RulesRead.h"
#include "table/SavedGame.h"
#include "table/UpdatePlayerTimer.h"
#include "tests/ForwardingPrefs.h"

namespace {

// Records what the table asks of screens that live elsewhere.
struct Requests {
    // The confirmed action is kept instead of being run, so a test can look at the state before
    // the player agrees and then call it.
    std::vector<std::function<void()>> leaveActions;
    std::vector<int> loads;
    Requests() {
        Events::RequestLeaveRoom += Handler(this, &Requests::OnLeaveRoom);
        Events::RequestLoading += Handler(this, &Requests::OnLoading);
    }
    // The events are static and outlive this object; without the matching removal a later request
    // would call into a destroyed recorder.
    ~Requests() {
        Events::RequestLeaveRoom -= Handler(this, &Requests::OnLeaveRoom);
        Events::RequestLoading -= Handler(this, &Requests::OnLoading);
    }
    void OnLeaveRoom(const std::function<void()>& a) { leaveActions.push_back(a); }
    void OnLoading(const int& i) { loads.push_back(i); }
};

// Each test gets its own engine but shares the GameManager instance, which is why both ends of a
// test reset it.
class TableTest : public ::testing::Test {
protected:
    engine::Engine eng;
    GameManager* gm = GameManager::Instance();
    GameGUIController* table = nullptr;

    void SetUp() override {
        gm->resetAllDataOnLogout();
        GameApp::registerScenes(eng);
        // A fixed seed makes the random parts, such as a dealt board, come out the same in each
        // run.
        engine::Random::instance().seed(11);
        // The list is static, so rolls left unused by one test would otherwise decide the dice of
        // the next.
        GameDiceController::forcedRolls.clear();
        RulesRead::MarkAllRead();  // the tables here are not a player's first
    }
    void TearDown() override {
        GameDiceController::forcedRolls.clear();
        gm->resetAllDataOnLogout();
    }

    // The local player and players - 1 computer opponents at a fresh table.
    // rotation < 0: the table deals it; otherwise the test does.
    void open(int players, GameMode mode = GameMode::Classic, GameType type = GameType::TwoPlayer, int fee = 0,
              int rotation = 0) {
        // The reset has to come first, as the fields set below describe the match that the scene
        // reads while it loads.
        gm->resetAllData();
        gm->Mode = mode;
        gm->Type = type;
        gm->PayoutCoins = fee;
        gm->RequiredPlayers = gm->ReadyPlayersCount = gm->mPlayersCount = players;
        gm->mOpponents.clear();
        // Opponents count from 1, since the local player takes seat 0; a table of three therefore
        // gets _BOT_1 and _BOT_2.
        for (int a = 1; a < players; ++a) {
            Opponent o;
            o.mId = "_BOT_" + std::to_string(a);
            o.data = PlayFabManager::CreateFakeData();
            gm->mOpponents.push_back(o);
        }
        PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
        // With a rotation given, the scene loads while the player is not the room's owner and
        // leaves the dealing to the test. Ownership is then set before PrepareBoard deals the
        // chosen rotation.
        gm->RoomOwner = rotation < 0;
        int loaded = 0;
        int cb = eng.scenes.onLoaded([&loaded](int) { ++loaded; });
        eng.scenes.load("GameScene");
        // Loading finishes during a frame, so up to ten frames are run while waiting for it.
        for (int i = 0; i < 10 && !loaded; ++i) eng.step(1.f / 60);
        // The callback refers to a local variable of this function and must be gone before it
        // returns.
        eng.scenes.removeOnLoaded(cb);
        table = GameGUIController::Instance;
        ASSERT_NE(table, nullptr);
        if (rotation >= 0) {
            gm->RoomOwner = true;
            table->PrepareBoard(rotation);
        }
    }
    PlayerController* seat(int k) { return table->mPlayers[size_t(k)]; }
    std::vector<std::string> finishedIds() const {
        std::vector<std::string> ids;
        for (auto* p : table->playersFinished) ids.push_back(p->mId);
        return ids;
    }
    int played(const std::string& clip) {
        int n = 0;
        for (auto& p : eng.audio().played()) n += p.clip == clip;
        return n;
    }
    // Past the start banner: the local player's first turn has begun.
    void toFirstTurn() { eng.runFor(3.3f); }
    // Asks for the whole chain of parents, so a node that is switched on inside a hidden popup
    // does not count as shown.
    bool shown(engine::Node* n) const { return n && n->activeInHierarchy(); }
};

}  // namespace

// --- seating ---

TEST_F(TableTest, SeatsTwoThreeAndFourPlayersInTheirPlaces) {
    struct Case {
        int players;
        std::vector<std::string> ids;  // by seat place
    } cases[] = {
        {2, {"Player_1", "", "_BOT_1", ""}},  // the opponent sits opposite
        {3, {"Player_1", "_BOT_1", "_BOT_2", ""}},
        {4, {"Player_1", "_BOT_1", "_BOT_2", "_BOT_3"}},
    };
    // The sizes are opened one after another on the same engine, so each table also has to come up
    // clean after the one before it.
    for (const auto& c : cases) {
        open(c.players);
        std::vector<PlayerController*> occupied;
        for (int k = 0; k < 4; ++k) {
            PlayerController* s = seat(k);
            EXPECT_EQ(s->mId, c.ids[size_t(k)]) << c.players << " seat " << k;
            const bool inPlay = !c.ids[size_t(k)].empty();
            EXPECT_EQ(s->activeSelf(), inPlay) << c.players << " seat " << k;
            ASSERT_EQ(s->mPawns.size(), 4u);
            for (auto* p : s->mPawns) {
                EXPECT_EQ(p->activeSelf(), inPlay);
                if (inPlay) { EXPECT_EQ(p->mPlayerId, s->mId); }
            }
            if (inPlay) {
                occupied.push_back(s);
                EXPECT_EQ(s->IsBot, k != 0);
                EXPECT_TRUE(s->isActive);
                // Each seated player starts with place 4, even at a table of two; the place is set
                // when the seat finishes or is placed at the end.
                EXPECT_EQ(s->matchPosition, 4);
                EXPECT_EQ(s->mDice->mPlayerId, s->mId);
            }
        }
        // The list follows the seat places and skips those not in play: for two players it holds
        // places 0 and 2.
        EXPECT_EQ(gm->mActivePlayers, occupied);
        EXPECT_EQ(table->ActivePlayersInRoom, c.players);
        EXPECT_EQ(gm->mCurrentPlayer, seat(0));
        EXPECT_EQ(seat(0)->nameText->text, "Player 1") << "no reachability: the plain local look";
        const Opponent& first = gm->mOpponents.front();
        // The first opponent sits opposite at a table of two, and next to the local player at the
        // larger ones.
        PlayerController* bot = seat(c.players == 2 ? 2 : 1);
        EXPECT_EQ(bot->mName, first.data.at("PLAYER_NAME").Value);
        EXPECT_EQ(bot->mRank, std::stoi(first.data.at("PLAYER_LEVEL").Value));
        ASSERT_NE(bot->data, nullptr);
        EXPECT_TRUE(bot->data->data.count("GAMES_PLAYED"));
        // Opponents seated without pictures show the ones their records name.
        const Config& cfg = StaticDataController::Instance()->mConfig;
        EXPECT_EQ(bot->dPImage->picture, cfg.RandomAvatar(std::stoi(first.data.at("AVATAR_INDEX").Value)));
        EXPECT_EQ(bot->frameImage->picture, cfg.GetFrame(std::stoi(first.data.at("AVATAR_FRAME_INDEX").Value)));
    }
}

TEST_F(TableTest, RotationDealsTheColoursAndTurnsTheBoard) {
    using C = ColorNames;
    // Each quarter turn moves the colours one place on. With yellow, blue, red, green as numbers 0
    // to 3, place k gets colour (k - rotation) mod 4: at rotation 1 place 0 gets number 3, green,
    // and place 1 gets yellow.
    struct Case {
        int rotation;
        std::vector<C> colours;  // seat places 0..3
        float angle;
    } cases[] = {
        {0, {C::yellow, C::blue, C::red, C::green}, 0},
        {1, {C::green, C::yellow, C::blue, C::red}, 90},
        {2, {C::red, C::green, C::yellow, C::blue}, 180},
        {3, {C::blue, C::red, C::green, C::yellow}, 270},
    };
    for (const auto& c : cases) {
        open(4, GameMode::Classic, GameType::FourPlayer, 0, c.rotation);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(seat(k)->mColor, c.colours[size_t(k)]) << c.rotation << " seat " << k;
            // The path belongs to the colour and not to the place, so it has to change together
            // with the deal.
            EXPECT_EQ(seat(k)->mPawns[0]->mPath, table->ludoBoard->PathOf(c.colours[size_t(k)]));
        }
        EXPECT_FLOAT_EQ(table->ludoBoard->rotation, c.angle);
    }
    // Two players, rotation 1: green for the local player, blue opposite.
    open(2, GameMode::Classic, GameType::TwoPlayer, 0, 1);
    EXPECT_EQ(seat(0)->mColor, C::green);
    EXPECT_EQ(seat(2)->mColor, C::blue);
    EXPECT_EQ(seat(2)->mId, "_BOT_1");
}

TEST_F(TableTest, TableDealsOneOfTheFirstThreeRotations) {
    std::set<float> angles;
    // Twelve deals are enough for the three angles to turn up with the seed set in SetUp. Rotation
    // 3 is accepted by PrepareBoard, as the test above shows, but is not among those the table
    // deals.
    for (int n = 0; n < 12; ++n) {
        open(2, GameMode::Classic, GameType::TwoPlayer, 0, -1);
        angles.insert(table->ludoBoard->rotation);
    }
    EXPECT_EQ(angles, (std::set<float>{0, 90, 180}));
}

TEST_F(TableTest, FeeIsChargedAndPrizesFollowTheSeats) {
    struct Case {
        int players;
        GameType type;
        int fee, first, second;
    } cases[] = {
        {4, GameType::FourPlayer, 500, 2000, 1000},
        {2, GameType::TwoPlayer, 500, 1000, 0},
        {4, GameType::Private, 500, 0, 0},  // a private room pays nothing, the fee is still spent
        {3, GameType::TwoPlayer, 0, 0, 0},  // the offline game is free
    };
    auto& pd = *gm->PlayerData;
    for (const auto& c : cases) {
        // Read anew before each table, because the fee and the game count change while the table
        // opens and carry over to the next case.
        const int coins = pd.Coins(), games = pd.PlayedGames();
        open(c.players, GameMode::Classic, c.type, c.fee);
        // The prizes grow with the seats: at a fee of 500 four players give 4 x 500 = 2000 and 2 x
        // 500 = 1000, while two players give 1000 for the first place and nothing for the second.
        EXPECT_EQ(table->firstPlacePrize, c.first) << c.players << " at " << c.fee;
        EXPECT_EQ(table->secondPlacePrize, c.second) << c.players << " at " << c.fee;
        EXPECT_EQ(pd.Coins(), coins - c.fee);
        EXPECT_EQ(pd.PlayedGames(), games + 1);
        EXPECT_EQ(table->requiredToStart, c.players);
    }
}

// The fee the store will not take is not taken: no game counted, none kept,
// no turn played; the table sends the player home.
TEST_F(TableTest, AFeeTheStoreRefusesIsNotTakenAndTheTableCloses) {
    // The store is swapped before the table opens, since the fee is charged during opening.
    eng.replacePrefs(std::make_unique<RefusingPrefs>());
    auto& pd = *gm->PlayerData;
    const int coins = pd.Coins(), games = pd.PlayedGames();
    EventSpy<int> loads(Events::RequestLoading);
    engine::LogCapture log;
    // The table has to deal for itself here: given a rotation, open() would set RoomOwner again
    // afterwards and hide that the table had given it up.
    open(2, GameMode::Classic, GameType::TwoPlayer, 500, -1);
    EXPECT_EQ(pd.Coins(), coins);
    EXPECT_EQ(pd.PlayedGames(), games);
    EXPECT_FALSE(SavedGame::Exists(eng.prefs()));
    EXPECT_FALSE(log.contains("Game saved")) << "a game the store refused is not said to be kept";
    EXPECT_EQ(loads.count, 1);
    EXPECT_EQ(std::get<0>(loads.last), 1) << "home";
    EXPECT_FALSE(gm->RoomOwner);
    // Five seconds is well past the 3.3 seconds after which a normal table has begun its first
    // turn.
    eng.runFor(5);
    EXPECT_EQ(table->turnNumber, 0) << "no start banner, no turn";
}

TEST_F(TableTest, QuickAndMasterShutEveryHomeUntilACapture) {
    for (GameMode m : {GameMode::Classic, GameMode::Quick, GameMode::Master}) {
        open(4, m);
        const bool shut = m != GameMode::Classic;
        EXPECT_EQ(gm->needToKillOpponentToEnterHome, shut);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(seat(k)->canEnterHome, !shut);
            EXPECT_EQ(seat(k)->mHomeLock->activeSelf(), shut);
        }
    }
}

TEST_F(TableTest, StartBannerThenTheLocalPlayerTakesTheFirstTurn) {
    // The profile's id is used for the local seat only when the player is connected and the
    // profile has one; otherwise the seat is Player_1. The banner compares the first player with
    // that id, so an offline id matches neither side.
    struct Case {
        bool connected;
        std::string profileId, firstPlayer;
        std::string myId;
        bool youStart, oppStart;
    } cases[] = {
        {false, "KVRM-7", "", "Player_1", true, false},
        {true, "KVRM-7", "", "KVRM-7", true, false},
        {true, "", "", "Player_1", true, false},
        {false, "KVRM-7", "KVRM-7", "Player_1", false, false},  // offline: that id sits nowhere
        {true, "KVRM-7", "_BOT_1", "KVRM-7", false, true},
    };
    auto* pf = eng.root()->make<PlayFabManager>();
    for (const auto& c : cases) {
        pf->PlayFabId = c.profileId;
        gm->isConnected = c.connected;
        // Sounds add up over the cases, and the banner's sound has to be counted for this table
        // alone.
        eng.audio().clearPlayed();
        // The setup screen filled firstPlayerInGame before the table opened.
        const std::string first = c.firstPlayer;
        gm->firstPlayerInGame = first;
        open(2);
        // Given once more because open() resets the manager's data before it loads the scene, and
        // the banner is looked at after that.
        gm->firstPlayerInGame = first;
        EXPECT_EQ(table->myId, c.myId);
        EXPECT_EQ(seat(0)->mId, c.myId);
        eng.runFor(0.2f);
        EXPECT_TRUE(shown(table->Popup_Start));
        EXPECT_EQ(shown(table->You_Start), c.youStart) << c.myId << " / " << c.firstPlayer;
        EXPECT_EQ(shown(table->Opp_Start), c.oppStart) << c.myId << " / " << c.firstPlayer;
        EXPECT_EQ(table->gameHint->text, "Score all 4 pawns to win the game");
        EXPECT_GE(played("banner_in"), 1);

        toFirstTurn();
        EXPECT_FALSE(shown(table->Popup_Start));
        // The first turn is seat 0's in all five cases, also in the last one, where the banner
        // names the opponent.
        EXPECT_EQ(gm->mCurrentPlayer, seat(0));
        EXPECT_TRUE(gm->IsMyTurn);
        EXPECT_TRUE(seat(0)->mDice->mButton->interactable) << "the dice waits for a tap";
        EXPECT_TRUE(shown(seat(0)->mTimer));
        EXPECT_FALSE(shown(seat(2)->mTimer));
    }
    // The flag lives in the shared manager and is put back for the tests that follow.
    gm->isConnected = false;
}

TEST_F(TableTest, QuickModeHintSaysTwoPawns) {
    open(2, GameMode::Quick);
    eng.runFor(0.2f);
    EXPECT_EQ(table->gameHint->text, "Score 2 pawns to win the game");
}

TEST_F(TableTest, TappingTheDiceRollsAndTheTurnPassesToTheComputer) {
    open(2);
    toFirstTurn();
    GameDiceController::forcedRolls = {3};  // every pawn in the yard: nothing can move
    ASSERT_TRUE(seat(0)->mDice->mButton->invokeClick());
    EXPECT_EQ(played("dice_roll"), 1);
    // Half a second covers the roll itself. The turn is still here then, and the further second
    // below brings the total to 1.5 seconds, by when it has passed.
    eng.runFor(0.5f);
    EXPECT_EQ(seat(0)->mDice->mSteps, 3);
    EXPECT_EQ(gm->mCurrentPlayer, seat(0)) << "the turn passes a second after the roll";
    eng.runFor(1.0f);
    EXPECT_EQ(gm->mCurrentPlayer, seat(2));
    EXPECT_FALSE(gm->IsMyTurn);
    EXPECT_GE(played("opp_turn"), 1);
    EXPECT_TRUE(shown(seat(2)->mTimer));
    EXPECT_FALSE(shown(seat(0)->mTimer));
}

TEST_F(TableTest, TappingAHighlightedPawnMovesIt) {
    open(2);
    toFirstTurn();
    GameDiceController::forcedRolls = {6};  // four pawns in the yard can come out
    seat(0)->mDice->mButton->invokeClick();
    eng.runFor(0.5f);
    // The third pawn is tapped instead of the first, so a table that moved a default pawn would be
    // noticed.
    auto* pawn = seat(0)->mPawns[2];
    EXPECT_TRUE(pawn->highlight->activeSelf());
    EXPECT_TRUE(pawn->button->interactable);
    ASSERT_TRUE(pawn->button->invokeClick());
    eng.runFor(0.6f);
    EXPECT_TRUE(pawn->isOnBoard);
    // A six brings a pawn out of the yard onto index 0 of its own path; it does not walk six
    // squares on the same roll.
    EXPECT_EQ(pawn->currentPosition, 0);
    // The choice is made, so the pawns that were not picked stop being highlighted as well.
    EXPECT_FALSE(seat(0)->mPawns[0]->highlight->activeSelf());
}

// --- turn order ---

TEST_F(TableTest, TurnOrderIsSeatOrderAndSkipsFinishedSeats) {
    open(4);
    seat(1)->isActive = false;  // seat 1 has finished
    // The rules play on their own model of the table. A seat changed by hand counts for them only
    // after SeatTable() has read the scene again.
    LudoGameController::Instance->SeatTable();
    std::vector<std::string> order;
    std::string at = "Player_1";
    for (int i = 0; i < 4; ++i) {
        // The call takes the player whose turn is ending and moves to the next active seat,
        // wrapping round after place 3; feeding the answer back in walks the table.
        table->SetCurrentPlayerIndex(at);
        at = table->currentPlayerIndex;
        order.push_back(at);
        EXPECT_EQ(gm->mCurrentPlayer->mId, at);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"_BOT_2", "_BOT_3", "Player_1", "_BOT_2"}));
}

TEST_F(TableTest, NoTurnPassesOnceTheGameIsOverOrOneSeatIsLeft) {
    open(4);
    toFirstTurn();
    ASSERT_EQ(gm->mCurrentPlayer, seat(0));
    // The two reasons to hold the turn are set one at a time, and the last call, with both lifted,
    // shows that the same request does pass it on.
    table->ActivePlayersInRoom = 1;
    table->SendFinishTurn();
    EXPECT_EQ(gm->mCurrentPlayer, seat(0));
    table->ActivePlayersInRoom = 4;
    table->IsGameFinished = true;
    table->SendFinishTurn();
    EXPECT_EQ(gm->mCurrentPlayer, seat(0));
    table->IsGameFinished = false;
    table->SendFinishTurn();
    EXPECT_EQ(gm->mCurrentPlayer, seat(1));
}

// --- the menu ---

TEST_F(TableTest, TheMenuAnswersTheBackKeyAndATapDuringTheStartBanner) {
    open(2);
    eng.runFor(0.5f);
    ASSERT_TRUE(shown(table->Popup_Start));
    // A tap on the menu button through the banner.
    const engine::Vec2 at = table->mMenuButton->worldPosition();
    // Press and release fall in separate frames, as a real tap does, and go through the input at
    // the button's position instead of calling its handler, so a banner that blocked touches would
    // be noticed.
    eng.input.pointerDown(at);
    eng.step(1.f / 60);
    eng.input.pointerUp(at);
    eng.step(1.f / 60);
    EXPECT_TRUE(shown(table->mMenuObject)) << "the menu opens while the banner is up";

    // The back key closes it, and opens it again: no other screen is open.
    const struct {
        const char* what;
        bool menuAfter;
    } presses[] = {{"closes the open menu", false}, {"opens it again", true}, {"and closes it", false}};
    // The presses build on each other: the menu is open from the tap above, so each press has to
    // turn the state round.
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        eng.input.backKey();
        eng.step(1.f / 60);
        eng.step(1.f / 60);
        EXPECT_EQ(shown(table->mMenuObject), p.menuAfter);
    }
    EXPECT_TRUE(shown(table->Popup_Start)) << "the banner goes on by itself";
}

// --- the end of the game ---

TEST_F(TableTest, ComputerFinishingFirstOfTwoEndsTheGame) {
    open(2);
    toFirstTurn();
    // With two seats, one finishing leaves one in play, so the game ends and the player who is
    // left gets the second place without having finished.
    table->SetFinishGame("_BOT_1", false);
    EXPECT_EQ(finishedIds(), (std::vector<std::string>{"_BOT_1", "Player_1"}));
    EXPECT_EQ(seat(2)->matchPosition, 1);
    EXPECT_EQ(seat(0)->matchPosition, 2);
    EXPECT_TRUE(seat(2)->mPosition->activeSelf()) << "place badge";
    // Pictures are indexed from zero, so place 1 shows sprite 0 and place 2 shows sprite 1.
    EXPECT_EQ(seat(2)->mPositionImage->picture, seat(2)->mPositionSprites[0]);
    EXPECT_EQ(seat(0)->mPositionImage->picture, seat(0)->mPositionSprites[1]);
    EXPECT_TRUE(table->iFinished);
    EXPECT_TRUE(table->IsGameFinished);
    EXPECT_FALSE(shown(seat(0)->mTimer));

    // The end runs in two steps: the finish popup is up at 1.2 seconds with the results still
    // closed, and by 1.6 seconds the results are open.
    eng.runFor(1.2f);
    EXPECT_TRUE(shown(table->Popup_Finish));
    EXPECT_TRUE(shown(table->Opp_Won));
    EXPECT_FALSE(shown(table->You_Won));
    EXPECT_FALSE(table->resultsOpened);
    eng.runFor(0.4f);
    EXPECT_TRUE(table->resultsOpened);
    EXPECT_TRUE(GameFinishWindowController::Of(table->mGameFinishWindow)->isShown());
    EXPECT_EQ(played("win"), 0);
    // The window's own chat and settings buttons stand alone.
    EXPECT_FALSE(shown(table->mChatButton));
    EXPECT_FALSE(shown(table->mMenuButton));
    EXPECT_FALSE(shown(table->autoPlay));
}

TEST_F(TableTest, LocalPlayerFirstOfFourWinsWatchesThenLeavesToTheResults) {
    // Listens before the table opens, so no request made on the way is missed.
    Requests requests;
    open(4);
    toFirstTurn();
    ASSERT_EQ(gm->mCurrentPlayer, seat(0));
    // FinishedGame() ends the game for the seat whose turn it is, which is why the current player
    // is checked first.
    table->FinishedGame();
    EXPECT_EQ(finishedIds(), (std::vector<std::string>{"Player_1"}));
    EXPECT_EQ(played("win"), 1);
    EXPECT_EQ(gm->mCurrentPlayer, seat(1)) << "the others play on";
    EXPECT_FALSE(table->IsGameFinished);
    EXPECT_FALSE(seat(0)->mDice->activeSelf());

    eng.runFor(1.2f);
    EXPECT_TRUE(shown(table->You_Won));
    EXPECT_FALSE(shown(table->Opp_Won));
    eng.runFor(6.0f);
    EXPECT_FALSE(shown(table->Popup_Finish));
    EXPECT_TRUE(shown(table->Popup_WatchorLeave));
    EXPECT_TRUE(table->isWatching);

    // The computer seats play on; the finished seat never gets a turn.
    std::set<PlayerController*> turns;
    // Twenty seconds in single frames, noting whose turn it is after each; one long run would show
    // the last holder only.
    for (int i = 0; i < 20 * 60; ++i) {
        eng.step(1.f / 60);
        turns.insert(gm->mCurrentPlayer);
    }
    EXPECT_FALSE(turns.count(seat(0)));
    // Two of the three computer seats are enough to show that the turn goes round, however long
    // single turns take.
    EXPECT_GE(turns.size(), 2u);
    EXPECT_FALSE(table->IsGameFinished);

    // Leaving as a watcher ends the game at once. The seats still playing are then placed behind
    // the winner in seat order, as the list below shows.
    table->OnLeave();
    EXPECT_TRUE(requests.leaveActions.empty()) << "leaving while watching needs no confirmation";
    EXPECT_TRUE(table->IsGameFinished);
    eng.runFor(1.6f);
    EXPECT_TRUE(table->resultsOpened);
    EXPECT_EQ(finishedIds(), (std::vector<std::string>{"Player_1", "_BOT_1", "_BOT_2", "_BOT_3"}));
}

TEST_F(TableTest, LocalPlayerSecondAfterAComputerSeesOpponentWon) {
    open(4);
    toFirstTurn();
    // This seat finishes while it is not its turn, so the turn stays with the local player, who
    // can then finish second.
    table->SetFinishGame("_BOT_2", false);
    ASSERT_EQ(gm->mCurrentPlayer, seat(0));
    table->FinishedGame();
    EXPECT_EQ(seat(0)->matchPosition, 2);
    eng.runFor(1.2f);
    EXPECT_TRUE(shown(table->Opp_Won));
    EXPECT_FALSE(shown(table->You_Won));
    EXPECT_EQ(played("win"), 0);
    EXPECT_FALSE(table->IsGameFinished) << "two computer seats still play";
}

TEST_F(TableTest, GameOfFourEndsWithOneSeatLeft) {
    // Three computer seats finish while the local player still plays.
    open(4);
    toFirstTurn();
    table->SetFinishGame("_BOT_1", false);
    table->SetFinishGame("_BOT_3", false);
    EXPECT_FALSE(table->IsGameFinished);
    // The count drops with each finish: 4, 3, 2. The game goes on with two seats and ends when the
    // third finish leaves one.
    EXPECT_EQ(table->ActivePlayersInRoom, 2);
    table->SetFinishGame("_BOT_2", false);
    EXPECT_TRUE(table->IsGameFinished);
    EXPECT_EQ(finishedIds(), (std::vector<std::string>{"_BOT_1", "_BOT_3", "_BOT_2", "Player_1"}));
    EXPECT_EQ(seat(0)->matchPosition, 4);

    // The local player first, then two computer seats: the last one is placed with them.
    open(4);
    toFirstTurn();
    // The same rule with the local player among the finished: two computer seats still play after
    // the next finish, and one after the finish that follows.
    table->FinishedGame();
    table->SetFinishGame("_BOT_2", false);
    EXPECT_FALSE(table->IsGameFinished);
    table->SetFinishGame("_BOT_1", false);
    EXPECT_TRUE(table->IsGameFinished);
    EXPECT_EQ(finishedIds(), (std::vector<std::string>{"Player_1", "_BOT_2", "_BOT_1", "_BOT_3"}));
    EXPECT_TRUE(seat(3)->isFinished);
    EXPECT_EQ(seat(3)->matchPosition, 4) << "it did not finish by itself";
    eng.runFor(1.6f);
    EXPECT_TRUE(table->resultsOpened);
    EXPECT_EQ(table->playersFinished.size(), 4u);
}

TEST_F(TableTest, PassAndPlayTurnsGoOnFromEachPersonAndFinishesAreBanners) {
    // Four friends at one phone.
    open(4);
    // open() seats computer players, so the names and ids are changed afterwards and PrepareBoard
    // seats the table again with the new ones.
    gm->PassAndPlay = true;
    for (size_t a = 0; a < gm->mOpponents.size(); ++a) {
        // Friends are numbered on from the phone's owner: entry 0 becomes Player_2 with the name
        // Blue, entry 1 Player_3 with Red and entry 2 Player_4 with Green.
        gm->mOpponents[a].mId = "Player_" + std::to_string(a + 2);
        gm->mOpponents[a].data["PLAYER_NAME"].Value = std::vector<std::string>{"Blue", "Red", "Green"}[a];
    }
    table->PrepareBoard(0);
    toFirstTurn();
    auto current = [&] { return gm->mCurrentPlayer ? gm->mCurrentPlayer->mName : std::string(); };
    ASSERT_EQ(current(), "Player 1");

    // The phone's owner finishes first: a short banner, no watch-or-leave
    // question, and the next person plays at once.
    table->FinishedGame();
    EXPECT_EQ(seat(0)->matchPosition, 1);
    EXPECT_EQ(current(), "Blue");
    EXPECT_TRUE(gm->IsMyTurn);
    EXPECT_TRUE(shown(table->TurnBanner));
    EXPECT_EQ(table->TurnBannerText->text, "Player 1 finished 1st");
    eng.runFor(1.3f);
    EXPECT_EQ(table->TurnBannerText->text, "Blue's turn") << "the turn's banner waited for the finish";
    // Long enough to show the absence: in the game against the computer the question is up about
    // 7.2 seconds after the finish.
    eng.runFor(8);
    EXPECT_FALSE(shown(table->Popup_WatchorLeave));
    EXPECT_FALSE(shown(table->Popup_Finish));

    // Blue's turn ends: it passes on from Blue, not from the phone's owner.
    table->SendFinishTurn();
    EXPECT_EQ(current(), "Red");
    table->FinishedGame();
    EXPECT_EQ(current(), "Green") << "Red finished on its turn: the turn goes on from Red";
    EXPECT_FALSE(table->IsGameFinished);
    // Green is the third to finish, which leaves Blue alone; Blue is therefore added last,
    // although Blue sits second.
    table->FinishedGame();
    EXPECT_TRUE(table->IsGameFinished) << "one person left";
    EXPECT_EQ(finishedIds(), (std::vector<std::string>{"Player_1", "Player_3", "Player_4", "Player_2"}));
    EXPECT_EQ(seat(1)->matchPosition, 4) << "Blue did not finish by itself";
}

TEST_F(TableTest, ResultsOpenOnceWhateverAsksForThem) {
    open(2);
    toFirstTurn();
    // The same end is asked for three times, twice by the stop and once by a late finish. The list
    // below must still name each player once, in the order set by the first request.
    table->StopAndFinishGame();
    table->StopAndFinishGame();
    table->SetFinishGame("_BOT_1", false);
    eng.runFor(1.6f);
    EXPECT_TRUE(table->resultsOpened);
    EXPECT_EQ(finishedIds(), (std::vector<std::string>{"Player_1", "_BOT_1"}));
}

// --- leaving ---

TEST_F(TableTest, LeavingBeforeTheEndAsksFirstAndThenGoesHome) {
    Requests requests;
    auto& prefs = eng.prefs();
    for (int round = 1; round <= 2; ++round) {
        open(2, GameMode::Classic, GameType::TwoPlayer, 500);
        gm->gameSceneStarted = true;
        // Read after the table has taken the fee, so an unchanged amount after leaving means that
        // nothing was paid back.
        const int coins = gm->PlayerData->Coins();
        toFirstTurn();
        table->OnLeave();
        ASSERT_EQ(requests.leaveActions.size(), 1u);
        EXPECT_TRUE(gm->RoomOwner) << "nothing happens before the player confirms";
        EXPECT_TRUE(requests.loads.empty());

        // Running the kept action stands for the player's yes; the changes checked below come from
        // it and not from OnLeave().
        requests.leaveActions.front()();
        requests.leaveActions.clear();
        // A missing count is taken as 1, so the first leaving stores 2 and the second 3. The store
        // is not reset between the two rounds.
        EXPECT_EQ(prefs.GetInt("GamesPlayed", -1), round + 1) << "absent counts as 1";
        EXPECT_FALSE(gm->RoomOwner);
        EXPECT_FALSE(gm->gameSceneStarted);
        EXPECT_EQ(requests.loads, (std::vector<int>{1}));
        EXPECT_EQ(gm->PlayerData->Coins(), coins) << "the fee is not returned";
        // The clock and the dice have to stop at once, since the table stays loaded until the
        // requested scene replaces it.
        EXPECT_FALSE(seat(0)->mDice->mButton->interactable);
        EXPECT_FALSE(shown(seat(0)->mTimer));
        requests.loads.clear();
    }
}

TEST_F(TableTest, TheRecordKeepsNoPointerIntoATableThatIsGone) {
    open(4, GameMode::Classic, GameType::FourPlayer);
    toFirstTurn();
    ASSERT_EQ(gm->mActivePlayers.size(), 4u);
    ASSERT_NE(gm->mCurrentPlayer, nullptr);
    ASSERT_NE(gm->miniGame, nullptr);

    eng.scenes.load("MenuScene");
    // The manager outlives the scene, so its pointers to seats have to be cleared when the table
    // goes; kept ones would refer to destroyed nodes.
    ASSERT_TRUE(eng.runUntil([&] { return GameGUIController::Instance == nullptr; }, 2));
    EXPECT_TRUE(gm->mActivePlayers.empty());
    EXPECT_EQ(gm->mCurrentPlayer, nullptr);
    EXPECT_EQ(gm->miniGame, nullptr);
}

TEST(TableFlow, VersusComputerFromHomeToTheResultsAndBackHome) {
    AppHarness app;
    ASSERT_TRUE(app.untilScene("MenuScene"));
    app.run(0.5f);
    const int coins = GameManager::Instance()->PlayerData->Coins();
    ASSERT_TRUE(app.tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
    // The interstitial comes first, then the offline setup.
    ASSERT_TRUE(app.runUntil([&] { return app.active("CanvasManager/OfflineConfigrationController/Panel"); }, 30));
    app.run(0.5f);
    ASSERT_TRUE(app.tap("CanvasManager/OfflineConfigrationController/Panel/PlayerCount/3Players"));
    ASSERT_TRUE(app.tap("CanvasManager/OfflineConfigrationController/Panel/BtnPlay"));
    ASSERT_TRUE(app.untilScene("GameScene"));
    auto* table = GameGUIController::Instance;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GameManager::Instance()->mActivePlayers.size(), 3u);
    EXPECT_EQ(table->firstPlacePrize, 0);
    EXPECT_EQ(GameManager::Instance()->PlayerData->Coins(), coins) << "the game against the computer is free";
    // The clock plays for the local player from the first turn on.
    ASSERT_TRUE(app.runUntil(
        [&] {
            // Set again at each check, so the automatic play stays on even if the table switches
            // it off in between.
            table->mAutoPlay = true;
            return table->resultsOpened;
        },
        3 * 3600));
    EXPECT_EQ(table->playersFinished.size(), 3u);
    app.run(0.5f);
    ASSERT_TRUE(app.runUntil([&] { return GameFinishWindowController::Of(table->mGameFinishWindow)->isShown(); }, 5));
    // Home from the results window, whose own button leads there.
    engine::Button* back = GameFinishWindowController::Of(table->mGameFinishWindow)->mBackButton;
    ASSERT_NE(back, nullptr);
    // A tap has no effect before the button accepts input, so the test waits for that first.
    ASSERT_TRUE(app.runUntil([&] { return back->isInteractable(); }, 30));
    engine::Rect r = back->localRect();
    // The middle of the button is worked out in its own coordinates and then turned into a place
    // on the screen, so the tap lands wherever the window has put it.
    app.tapAt(back->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2}));
    ASSERT_TRUE(app.untilScene("MenuScene"));
    EXPECT_FALSE(GameManager::Instance()->gameSceneStarted);
    GameManager::Instance()->resetAllDataOnLogout();
}

// --- whole games, headless ---

namespace {

#ifdef NDEBUG
// The count is for each pair of mode and table size.
constexpr int kGamesPerCase = 20;
#else
constexpr int kGamesPerCase = 2;  // unoptimised builds step frames many times slower
#endif

}  // namespace

TEST(TableSimulation, GamesOfEveryModeAndSizeEndWithFairDice) {
    engine::Engine eng;
    GameApp::registerScenes(eng);
    GameManager::Instance()->resetAllDataOnLogout();
    const bool wasStderr = engine::Log::stderrEnabled();
    engine::Log::setStderr(false);
    engine::LogCapture log;

    std::array<long, 6> faces{};
    int opened = 0;
    // The seed also moves on when a game is skipped below, because the loop header raises it, so
    // each game keeps its own.
    uint64_t seed = 9000;
    for (GameMode mode : kRuleSetModes) {
        for (int players = 2; players <= 4; ++players) {
            std::set<std::string> seats{"Player_1"};
            for (int a = 1; a < players; ++a) seats.insert("_BOT_" + std::to_string(a));
            for (int g = 0; g < kGamesPerCase; ++g, ++seed) {
                // Coarse frames: the same decisions, a fraction of the cost.
                SimulatedGame r = Scenes::SimulateGame(eng, mode, players, seed, 5);
                const std::string what = "mode " + std::to_string(int(mode)) + ", " + std::to_string(players) +
                                         " players, seed " + std::to_string(seed);
                EXPECT_TRUE(r.ended) << what << ": " << r.why;
                if (!r.ended) continue;
                // The set shows that nobody is missing or strange, and the length that nobody is
                // named twice; together each seat is placed exactly once.
                EXPECT_EQ(std::set<std::string>(r.order.begin(), r.order.end()), seats) << what;
                EXPECT_EQ(r.order.size(), size_t(players)) << what;
                int sum = 0;
                for (size_t i = 0; i < 6; ++i) {
                    sum += r.faces[i];
                    faces[i] += r.faces[i];
                }
                // Each roll is counted under one face, so the six counts have to add up to the
                // number of rolls.
                EXPECT_EQ(sum, r.rolls) << what;
                // Two pawns of 56 squares at six a roll at the very least.
                EXPECT_GE(r.rolls, 19) << what;
                EXPECT_LT(r.rolls, 3000) << what;
                EXPECT_GT(r.seconds, 60) << what;
                EXPECT_LT(r.seconds, 3 * 3600) << what;
                // The home column opens with a capture, or for pawns stuck at its door.
                if (mode != GameMode::Classic && r.captures == 0)
                    { EXPECT_GT(log.count("wait at their home column"), opened) << what; }
                // The log keeps growing over the games, so the total so far is remembered and the
                // next game is judged by the lines it adds.
                opened = log.count("wait at their home column");
            }
        }
    }
    // The dice are fair: chi-square over six faces (5 degrees of freedom, p = 0.001).
    long total = 0;
    for (long f : faces) total += f;
    double chi = 0;
    // Each face is expected total / 6 times. With 600 rolls that is 100, and one face at 110 with
    // another at 90 would add 100 / 100 twice, giving 2, far under the limit.
    for (long f : faces) chi += (f - total / 6.0) * (f - total / 6.0) / (total / 6.0);
    EXPECT_LT(chi, 20.5) << total << " rolls";

    std::string errors;
    // The captured lines of all games are searched, so an error in a game that otherwise ended
    // well still fails the test.
    for (const auto& e : log.entries())
        if (e.level == engine::LogLevel::Error) errors += e.message + "\n";
    EXPECT_TRUE(errors.empty()) << errors;
    engine::Log::setStderr(wasStderr);
    GameManager::Instance()->resetAllDataOnLogout();
}

TEST(TableSimulation, CommandLinePrintsOneLinePerGameAndASummary) {
    CommandLine cl;
    cl.simulate = 2;
    cl.simMode = "Quick";
    cl.simPlayers = 2;
    cl.seeded = true;
    cl.seed = 42;
    testing::internal::CaptureStdout();
    const int rc = Scenes::RunSimulation(cl);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    std::istringstream lines(out);
    std::string line;
    std::vector<nlohmann::ordered_json> games;
    nlohmann::ordered_json summary;
    while (std::getline(lines, line)) {
        auto j = nlohmann::ordered_json::parse(line);
        // The summary is told from the games by its one outer member; the other lines are kept in
        // the order printed.
        if (j.contains("summary")) summary = j["summary"];
        else games.push_back(j);
    }
    ASSERT_EQ(games.size(), 2u);
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& g = games[i];
        std::vector<std::string> keys;
        // The ordered JSON type keeps the members as they were printed, so this compares their
        // order as well as their names.
        for (auto it = g.begin(); it != g.end(); ++it) keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"seed", "mode", "players", "order", "rolls", "faces", "captures",
                                                  "moves"}));
        // Game i uses the base seed plus i, so the two games here have 42 and 43.
        EXPECT_EQ(g["seed"], 42 + i) << "each game replays alone with --simulate 1 --seed " << 42 + i;
        EXPECT_EQ(g["mode"], "Quick");
        EXPECT_EQ(g["players"], 2);
        EXPECT_EQ(g["order"].size(), 2u);
        EXPECT_EQ(g["faces"].size(), 6u);
    }
    EXPECT_EQ(summary["games"], 2);
    EXPECT_EQ(summary["ended"], 2);
    EXPECT_EQ(summary["stalls"], 0);
    EXPECT_EQ(summary["errors"], 0);

    // The same seed plays the same game.
    cl.simulate = 1;
    // This is the seed of the second game above, so playing it alone has to print that game again,
    // member for member.
    cl.seed = 43;
    testing::internal::CaptureStdout();
    Scenes::RunSimulation(cl);
    const std::string one = testing::internal::GetCapturedStdout();
    // The text up to the first line break is the game; the summary on the next line is left out.
    auto again = nlohmann::ordered_json::parse(one.substr(0, one.find('\n')));
    EXPECT_EQ(again, games[1]);
}
