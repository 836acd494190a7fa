// Matchmaking on the real menu scene: the search, the computer opponents
// arriving on time, the pot, the table it opens and the payout that follows;
// going back during a search; private rooms and challenges that wait; the
// room-code share and the invite popup; the pot's coin flights and counter.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "economy/Config.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "match/AnimateCoins.h"
#include "match/CounterText.h"
#include "match/GameFinishWindowController.h"
#include "match/InviteFriendsPopup.h"
#include "match/MatchController.h"
#include "match/OpponentProfilePictureController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"

namespace {

// Paths of nodes in the menu scene. This one ends in a slash because toTiers appends a button
// name; the other two name the screen itself, so a child is reached with "/PlayButton" or
// "/BackButton".
const std::string kHome = "CanvasManager/MainMenu/Pages/Home/PlayButtons/";
const std::string kTiers = "CanvasManager/GameConfigrationController";
const std::string kMatch = "CanvasManager/MatchController";

// When the screen opened and when each opponent sat down, in game time.
struct Timeline {
    // Held for its clock alone. The engine has to outlive this object, which holds because the
    // tests keep it as a local and the harness goes later, in TearDown.
    engine::Engine& eng;
    // One entry per opened search in opened, one per arrival in joined, with ids growing in step
    // with joined. Nothing clears them between searches, so after several searches opened.back()
    // is the current one and an arrival has to be found by its offset.
    std::vector<double> opened, joined;
    std::vector<std::string> ids;
    explicit Timeline(engine::Engine& e) : eng(e) {
        Events::RequestGameMatch += Handler(this, &Timeline::OnOpen);
        Events::RequestOpponentJoined += Handler(this, &Timeline::OnJoin);
    }
    ~Timeline() {
        // The events are static and outlive this object, so the same two handlers come off again;
        // otherwise the next search would call into a dead Timeline.
        Events::RequestGameMatch -= Handler(this, &Timeline::OnOpen);
        Events::RequestOpponentJoined -= Handler(this, &Timeline::OnJoin);
    }
    void OnOpen(const std::string&) { opened.push_back(eng.time.time); }
    void OnJoin(const Opponent& o) {
        joined.push_back(eng.time.time);
        ids.push_back(o.mId);
    }
};

class MatchmakingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GameManager is a singleton that carries its data from test to test, so it is wiped
        // before the scene is built as well as after the test.
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::IsRestarting = false;
        // A run whose games the local player wins, so the prize and the chest
        // are paid; the checks follow whatever place the player takes.
        AppHarness::Options o;
        o.seed = 7;
        h = std::make_unique<AppHarness>(o);
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
    }
    void TearDown() override {
        // The harness goes first, so no node of the scene is still alive when the shared record is
        // wiped.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
    }

    static GameManager* gm() { return GameManager::Instance(); }
    // Game time, the clock Timeline also stamps with, so the two can be subtracted whatever the
    // real speed of the run.
    double now() const { return h->engine().time.time; }
    // Looked up at each call because a scene change replaces the node; gives null if there is no
    // such node or it has another type.
    MatchController* match() const { return dynamic_cast<MatchController*>(h->find(kMatch)); }

    // Matchmaking opened directly, as the setup screens open it.
    void open(GameType type, int fee = 500, const std::string& room = "") {
        // The event carries just the room code, so type, fee and region must be in the shared
        // record before it is raised.
        gm()->Type = type;
        gm()->PayoutCoins = fee;
        gm()->mRegion = 0;
        Events::RequestGameMatch.Call(room);
    }

    // Taps a node where it is on screen.
    void tapNode(engine::Node* n) {
        // A failed ASSERT in a void helper leaves that helper and not the test, so the caller runs
        // on with the failure recorded. The same goes for the other helpers here.
        ASSERT_NE(n, nullptr);
        engine::Rect r = n->localRect();
        // Takes the middle of the node's own rectangle and maps it to the screen: a rectangle at
        // (-50, -20) of size 100 x 40 gives (0, 0), which the world transform then moves to where
        // the node is drawn.
        h->tapAt(n->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2}));
    }

    // Home -> the tier screen of a play button.
    void toTiers(const std::string& button) {
        ASSERT_TRUE(h->tap(kHome + button));
        ASSERT_TRUE(h->runUntil([&] { return h->active(kTiers); }, 15));
        h->run(0.5f);
    }

    // The search of a table of `players` from its opening: one arrival every
    // 2 s from 2.6 s, ids from "_BOT_2", and the table loading 3 s after the
    // pot's last payment (4.5 s after a lone opponent, 12.1 s for four).
    void expectTableFills(Timeline& t, int players, size_t first = 0) {
        // `first` is the index in joined of this search's first arrival. Its default of 0 is right
        // even after cancelled searches, as long as those brought nobody.
        ASSERT_FALSE(t.opened.empty());
        // Measured from the latest opening, so searches that were backed out of earlier do not
        // shift the times.
        const double opened = t.opened.back();
        ASSERT_TRUE(h->runUntil([&] { return gm()->gameSceneStarted; }, 20));
        const double loaded = now();
        // Checked before the loop indexes joined and ids, as a missing arrival would otherwise
        // read past their end.
        ASSERT_EQ(t.joined.size() - first, size_t(players - 1));
        for (int k = 0; k < players - 1; ++k) {
            SCOPED_TRACE(k);
            // For four players this expects arrivals at 2.6, 4.6 and 6.6 s with ids _BOT_2 to
            // _BOT_4; the tolerance leaves room for events that land on a frame a little late.
            EXPECT_NEAR(t.joined[first + size_t(k)] - opened, 2.6 + 2.0 * k, 0.07);
            EXPECT_EQ(t.ids[first + size_t(k)], "_BOT_" + std::to_string(k + 2));
        }
        // A lone opponent sits down at 2.6 s, so the table loads about 7.1 s after the opening.
        // With four the last arrival is at 6.6 s and the load at 12.1 s, 5.5 s later.
        if (players == 2) {
            EXPECT_NEAR(loaded - t.joined[first], 4.5, 0.1);
        }
        if (players == 4) {
            EXPECT_NEAR(loaded - opened, 12.1, 0.12);
        }
        EXPECT_EQ(gm()->GameScene, "GameScene");
        // Required and present players include the local one, while the ready count holds the
        // arrivals alone: a table of four gives 4, 4 and 3.
        EXPECT_EQ(gm()->RequiredPlayers, players);
        EXPECT_EQ(gm()->mPlayersCount, players);
        EXPECT_EQ(gm()->ReadyPlayersCount, players - 1);
        EXPECT_TRUE(gm()->RoomOwner);
        ASSERT_EQ(gm()->mOpponents.size(), size_t(players - 1));
        for (int k = 0; k < players - 1; ++k) {
            const Opponent& o = gm()->mOpponents[size_t(k)];
            // The stored opponents must keep the order of arrival, since seats and ids are matched
            // by position.
            EXPECT_EQ(o.mId, "_BOT_" + std::to_string(k + 2));
            EXPECT_TRUE(o.isBot());
            EXPECT_TRUE(o.data.count("PLAYER_NAME"));
            EXPECT_NE(o.mAvatar, nullptr);
        }
        // Both lists have 100 entries whatever the number of players.
        EXPECT_EQ(gm()->botDelays.size(), 100u);
        EXPECT_EQ(gm()->botDiceValues.size(), 100u);
    }

    // The table the search opened: the fee taken, the prizes of its seats,
    // played to the results; the results pay the place and the tier's chest,
    // then lead home.
    void playToResultsAndHome(int coinsBefore, int fee, int players, int chestKind) {
        // coinsBefore is the balance before the fee is taken, so the first check below already
        // expects it lower by the fee.
        ASSERT_TRUE(h->untilScene("GameScene"));
        GameGUIController* table = GameGUIController::Instance;
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(gm()->mActivePlayers.size(), size_t(players));
        EXPECT_EQ(gm()->PlayerData->Coins(), coinsBefore - fee);
        // Two players at 500 play for 1000 and 0; four at 2500 play for 10000 and 5000. The
        // runner-up's share is therefore nothing at a table of two.
        EXPECT_EQ(table->firstPlacePrize, players * fee);
        EXPECT_EQ(table->secondPlacePrize, (players - 2) * fee);
        const size_t chestsBefore = gm()->PlayerData->ChestList().size();
        // Auto-play is switched on again at each check, so the local seat keeps moving even if
        // something turns it off. The limit is three hours of game time.
        ASSERT_TRUE(h->runUntil(
            [&] {
                table->mAutoPlay = true;
                return table->resultsOpened;
            },
            3 * 3600));
        std::vector<GameFinishWindowController*> windows;
        h->engine().sceneRoot()->collect(windows);
        ASSERT_EQ(windows.size(), 1u);
        GameFinishWindowController* results = windows[0];
        // The balance can be read only after the payout has ended; before that it may still lack
        // the prize.
        ASSERT_TRUE(h->runUntil([&] { return results->paidOut(); }, 30));
        const int place = results->playerPosition;
        SCOPED_TRACE("finished in place " + std::to_string(place));
        // The places that earn something finish with the level check (after the chest).
        if (place <= 2) {
            ASSERT_TRUE(h->runUntil([&] { return results->levelChecked(); }, 30));
        }
        // From 20000 coins at a 2500 table of four, first place ends with 27500, second with 22500
        // and the others with 17500. Second of two at a 500 table gets (2 - 2) * 500 = 0.
        const int prize = place == 1 ? players * fee : place == 2 ? (players - 2) * fee : 0;
        EXPECT_EQ(gm()->PlayerData->Coins(), coinsBefore - fee + prize);
        auto& chests = gm()->PlayerData->ChestList();
        // Only a winner gets a chest, and only with fewer than four in the list; with four held
        // the list must stay as it was.
        if (place == 1 && chestsBefore < 4) {
            ASSERT_EQ(chests.size(), chestsBefore + 1);
            EXPECT_EQ(chests.back().mType, chestKind);
        } else {
            EXPECT_EQ(chests.size(), chestsBefore);
        }
        tapNode(results->mBackButton);
        ASSERT_TRUE(h->untilScene("MenuScene"));
        // The flag has to fall again, because expectTableFills waits on it and would otherwise
        // take an old table for a new one.
        EXPECT_FALSE(gm()->gameSceneStarted);
    }

    std::unique_ptr<AppHarness> h;
};

}  // namespace

TEST_F(MatchmakingTest, TwoPlayerTableFromHomeFillsOnTimeAndPaysItsResult) {
    // Covers the first tier as it stands when the screen opens: fee 500, region 0 and chest kind
    // 0.
    gm()->PlayerData->Coins(10000);
    gm()->botDifficulty = BotDifficulty::Hard;  // left over from an offline game
    toTiers("TwoPlayers");
    EXPECT_EQ(gm()->Type, GameType::TwoPlayer);
    EXPECT_EQ(gm()->Mode, GameMode::Classic);
    // Attached before the tap, since the opening is expected to have been raised by the time the
    // tap returns.
    Timeline t(h->engine());
    ASSERT_TRUE(h->tap(kTiers + "/PlayButton"));
    ASSERT_EQ(t.opened.size(), 1u);
    MatchController* m = match();
    ASSERT_TRUE(m->isShown());
    EXPECT_TRUE(gm()->mOpponents.empty());
    EXPECT_EQ(gm()->PayoutCoins, 500);
    EXPECT_EQ(gm()->mRegion, 0);
    EXPECT_EQ(gm()->botDifficulty, BotDifficulty::Normal) << "a tier table plays the usual game";

    // Searching: the player shows, the one empty seat rolls avatars.
    h->run(1.0f);
    EXPECT_TRUE(m->mPlayer->activeInHierarchy());
    EXPECT_TRUE(m->Opponents[0]->activeSelf());
    EXPECT_TRUE(m->Opponents[0]->isRolling());
    EXPECT_FALSE(m->Opponents[1]->activeSelf());
    // The picture is remembered and compared 0.1 s later; a roll that had stopped would show the
    // same one.
    const auto rolled = m->Opponents[0]->opponentDp->picture;
    h->run(0.1f);
    EXPECT_NE(m->Opponents[0]->opponentDp->picture, rolled);

    // The opponent sits down; tapping the seat asks for the profile.
    ASSERT_TRUE(h->runUntil([&] { return t.joined.size() == 1; }, 5));
    // From the first arrival on, the search can no longer be abandoned, so the back button is
    // locked.
    EXPECT_FALSE(m->backButton->interactable);
    EXPECT_FALSE(m->Opponents[0]->isRolling());
    EXPECT_EQ(m->Opponents[0]->opponentName->text, gm()->mOpponents[0].data.at("PLAYER_NAME").Value);
    // Created after the arrival and just before the tap, so a count of 1 can come from nothing but
    // this tap.
    EventSpy<std::string> info(Events::RequestPlayerInfo);
    h->frames(2);
    tapNode(m->Opponents[0]->button);
    EXPECT_EQ(info.count, 1);
    EXPECT_EQ(std::get<0>(info.last), "_BOT_2");

    // The search is already under way here; the times still fit because they are taken from the
    // recorded opening and not from this call.
    expectTableFills(t, 2);
    EXPECT_EQ(t.joined.size(), 1u) << "no second arrival";
    playToResultsAndHome(10000, 500, 2, 0);
}

TEST_F(MatchmakingTest, FourPlayerTableAfterABackOutFillsLikeTheFirstSearchAndPaysItsResult) {
    gm()->PlayerData->Coins(20000);
    toTiers("FourPlayers");
    EXPECT_EQ(gm()->Type, GameType::FourPlayer);
    // Each press moves one tier on: two presses lead from region 0 to region 2, whose fee is 2500.
    ASSERT_TRUE(h->tap(kTiers + "/SliderMenu/NextButton"));
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kTiers + "/SliderMenu/NextButton"));
    h->run(0.5f);
    Timeline t(h->engine());
    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    ASSERT_TRUE(h->tap(kTiers + "/PlayButton"));
    ASSERT_EQ(t.opened.size(), 1u);
    EXPECT_EQ(gm()->PayoutCoins, 2500);
    EXPECT_EQ(gm()->mRegion, 2);

    // Back during the search: nothing of it lands later.
    h->run(1.5f);
    ASSERT_TRUE(h->tap(kMatch + "/BackButton"));
    EXPECT_EQ(std::get<0>(toasts.last), "Match not found. Try Again");
    h->run(12.0f);
    EXPECT_FALSE(match()->isShown());
    EXPECT_TRUE(h->active(kTiers));
    EXPECT_TRUE(t.joined.empty());
    EXPECT_FALSE(gm()->gameSceneStarted);
    EXPECT_FALSE(gm()->RoomOwner);
    EXPECT_EQ(gm()->mPlayersCount, 0);
    EXPECT_EQ(h->engine().scenes.activeName(), "MenuScene");

    // The second search (after its advert) fills exactly like a first one.
    ASSERT_TRUE(h->tap(kTiers + "/PlayButton"));
    // The advert takes a time of its own, so the test waits for the opening itself and the
    // arrivals are timed from there, not from the tap.
    ASSERT_TRUE(h->runUntil([&] { return t.opened.size() == 2; }, 30));
    expectTableFills(t, 4);
    // Still the full 20000 as starting balance: the search that was cancelled must not have cost a
    // fee.
    playToResultsAndHome(20000, 2500, 4, 1);
}

TEST_F(MatchmakingTest, BackAtAnyMomentOfTheSearchLeavesNoArrivalOrTableBehind) {
    MatchController* m = match();
    ASSERT_NE(m, nullptr);
    Timeline t(h->engine());
    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    // The last moment lies 0.05 s before the first arrival at 2.6 s, after which the back button
    // is locked.
    for (float when : {0.3f, 0.55f, 2.0f, 2.55f}) {
        SCOPED_TRACE(when);
        open(GameType::FourPlayer);
        h->run(when);
        ASSERT_TRUE(m->backButton->interactable);
        // Counted per round, so that each back gives exactly one message and not one for every
        // search opened so far.
        const int before = toasts.count;
        ASSERT_TRUE(h->tap(kMatch + "/BackButton"));
        EXPECT_EQ(toasts.count, before + 1);
        EXPECT_EQ(std::get<0>(toasts.last), "Match not found. Try Again");
        // Everything timed must have stopped as soon as back returns; a routine left running could
        // still seat an opponent or load the table later.
        EXPECT_EQ(m->runningRoutines(), 0u);
        h->run(14.0f);
        EXPECT_FALSE(m->isShown());
        EXPECT_TRUE(t.joined.empty());
        EXPECT_FALSE(gm()->gameSceneStarted);
        EXPECT_EQ(gm()->mPlayersCount, 0);
        for (auto* seat : m->Opponents) EXPECT_FALSE(seat->isRolling());
    }
    // After four cancelled searches a fifth must keep the usual times. No arrival was recorded
    // before it, so it starts at index 0 of joined.
    open(GameType::FourPlayer);
    expectTableFills(t, 4);
}

TEST_F(MatchmakingTest, PrivateRoomsAndChallengesWaitAndNobodyArrives) {
    struct Case {
        GameType type;
        std::string room;
        // Counts the local player too, so required - 1 seats are shown for others.
        int required;
        bool privateRoom;
    };
    const Case cases[] = {
        {GameType::Private, "", 4, true},
        {GameType::Challange, "QX7P2", 2, false},
    };
    MatchController* m = match();
    Timeline t(h->engine());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        open(c.type, 0, c.room);
        // Long enough for the arrivals a random table of four would have had at 2.6, 4.6 and 6.6
        // s.
        h->run(10.0f);
        EXPECT_TRUE(m->isShown());
        EXPECT_TRUE(t.joined.empty());
        EXPECT_FALSE(gm()->gameSceneStarted);
        EXPECT_FALSE(gm()->RoomOwner);
        EXPECT_EQ(gm()->mPlayersCount, 0);
        EXPECT_EQ(gm()->RequiredPlayers, c.required);
        EXPECT_EQ(m->privateMatch->activeSelf(), c.privateRoom);
        EXPECT_EQ(m->randomMatch->activeSelf(), !c.privateRoom);
        for (int k = 0; k < 3; ++k) {
            // A private room needs 4 and shows all three seats; a challenge needs 2 and shows seat
            // 0 alone.
            EXPECT_EQ(m->Opponents[size_t(k)]->activeSelf(), k < c.required - 1) << k;
            EXPECT_EQ(m->Opponents[size_t(k)]->isRolling(), !c.privateRoom && k < c.required - 1)
                << "a private room rolls nothing";
        }
        if (c.privateRoom) {
            // A created room has its own code at once; its start opens the pass-and-play setup.
            EXPECT_EQ(m->roomIDText->text.size(), size_t(MatchController::kRoomCodeLength));
            EXPECT_EQ(gm()->PrivateRoomID, m->roomIDText->text);
            EXPECT_TRUE(m->buttonStart->interactable);
            EXPECT_TRUE(m->buttonShare->interactable);
            // Leaving a room asks first; the screen goes only when confirmed.
            EventSpy<std::function<void()>> leave(Events::RequestLeaveRoom);
            m->OnBack();
            ASSERT_EQ(leave.count, 1);
            EXPECT_TRUE(m->isShown());
            std::get<0>(leave.last)();
        } else {
            EXPECT_EQ(m->roomIDText->text, "QX7P2");
            EXPECT_EQ(gm()->PrivateRoomID, "QX7P2");
            ASSERT_TRUE(m->buttonShare->interactable);
            m->OnShare();
            // Product name and store address come from Config, so the expected text follows a
            // change there. The package name is appended straight to the address.
            EXPECT_EQ(h->engine().device.lastShared(),
                      "Let's play " + Config::ProductName + " with me. My ROOM CODE is: QX7P2\n"
                      "Tap on link below to Download it:\n" + Config::StorePageAddress +
                      Config::AndroidPackageName);
            m->OnBack();
        }
        h->run(0.2f);
        EXPECT_FALSE(m->isShown());
    }
}

TEST_F(MatchmakingTest, PrivateRoomCodeWithFriendsOpensTheInvitePopup) {
    // Filled before the popup opens, because it makes one row for each friend at that moment: two
    // here.
    auto& friends = gm()->PlayerData->mFriendsList;
    for (const char* id : {"F1", "F2"}) {
        PlayerFriend f;
        f.mId = id;
        f.mName = std::string("Friend ") + id;
        friends.push_back(f);
    }
    // Set before the opening, as it decides whether the start button is there; the creator of a
    // room has it.
    gm()->JoinedByID = true;
    open(GameType::Private, 0, "ROOM55");
    h->run(1.0f);
    MatchController* m = match();
    EXPECT_EQ(m->roomIDText->text, "ROOM55");
    EXPECT_FALSE(m->buttonStart->activeSelf()) << "who joined by code does not start the room";
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(m->Opponents[size_t(k)]->inviteButton->activeInHierarchy()) << k;

    tapNode(m->Opponents[1]->inviteButton);
    h->run(0.5f);
    auto* popup = dynamic_cast<InviteFriendsPopup*>(h->find("CanvasManager/InviteFriendsPopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isShown());
    EXPECT_EQ(popup->roomCodeText->text, "ROOM55");
    ASSERT_EQ(popup->rows.rows().size(), 2u);
    EXPECT_EQ(popup->rows.rows()[0]->parent(), popup->itemList);
    popup->OnShare();
    EXPECT_NE(h->engine().device.lastShared().find("My ROOM CODE is: ROOM55\n"), std::string::npos);

    // Every opening makes the rows afresh; hiding takes them away.
    Events::RequestInvite.Call("ROOM55");
    h->frames(2);
    EXPECT_EQ(popup->rows.rows().size(), 2u);
    popup->OnClose();
    h->run(0.5f);
    EXPECT_TRUE(popup->rows.rows().empty());
    size_t rows = 0;
    // A destroyed node can still be among the children, so only those not marked as destroyed are
    // counted.
    for (const auto& c : popup->itemList->children()) rows += !c->isDestroyed();
    EXPECT_EQ(rows, 0u);
}

TEST_F(MatchmakingTest, CounterAddsToItsTotalAndCountsUpOneCoinPerStep) {
    auto* counter = CounterText::Create(h->engine().sceneRoot(), "Counter", 30);
    // The total is kept as text in mTextHidden, while mText is what the player sees on its way up
    // to it. Writing "700" gives the counter its starting total.
    counter->mTextHidden->text = "700";
    counter->SetText(0);
    EXPECT_EQ(counter->mText->text, "700") << "nothing to count: the total at once";
    // Adds and does not replace: 700 + 5 makes the hidden total 705 at once, while the visible
    // text starts from oldValue, 700.
    counter->SetText(5);
    EXPECT_EQ(counter->mTextHidden->text, "705");
    EXPECT_EQ(counter->oldValue, 700);
    EXPECT_EQ(counter->mText->text, "700");
    // After 0.06 s about two of the five steps are done. All five take 0.125 s, so the further 0.2
    // s is ample.
    h->run(0.06f);
    EXPECT_NE(counter->mText->text, "700");
    EXPECT_NE(counter->mText->text, "705") << "five steps of 0.025 s";
    h->run(0.2f);
    EXPECT_EQ(counter->mText->text, "705");
}

TEST_F(MatchmakingTest, SeatAnimatorWaitsLongThenShortAndFliesEveryCoinIntoThePot) {
    auto* pot = h->engine().sceneRoot()->make<engine::Node>("Pot");
    pot->position = {360, 200};
    auto* counter = CounterText::Create(pot, "Counter", 30);
    auto* coins = h->engine().sceneRoot()->make<AnimateCoins>("Coins");
    coins->position = {100, 900};
    coins->maxCoins = 3;
    coins->target = pot;
    coins->coinUIText = counter;
    // Called once maxCoins and target are set, since it fills the queue with that many hidden
    // coins.
    coins->PrepareCoins();
    ASSERT_EQ(coins->coinsQueue.size(), 3u);
    for (auto* c : coins->coins()) EXPECT_FALSE(c->activeSelf());

    struct Case {
        float firstWait;
        int total;
    };
    // The wait before the first coin goes long, short, long over successive plays. The totals rise
    // by 100 each time because the counter adds to what it holds.
    for (Case c : {Case{1.5f, 100}, Case{0.01f, 200}, Case{1.5f, 300}}) {
        SCOPED_TRACE(c.firstWait);
        coins->Play(100);
        // Stops 0.03 s short of a long wait, at 1.47 s, so the next 0.06 s straddles it. A wait of
        // 0.01 s is too short for that and is checked straight after Play.
        if (c.firstWait > 0.03f) h->run(c.firstWait - 0.03f);
        EXPECT_NE(counter->mTextHidden->text, std::to_string(c.total)) << "still waiting";
        h->run(0.06f);
        EXPECT_EQ(counter->mTextHidden->text, std::to_string(c.total));
        EXPECT_TRUE(coins->coinsQueue.size() < 3u) << "a coin is in flight";
        h->run(1.2f);  // three flights of 0.3 s
        EXPECT_EQ(coins->coinsQueue.size(), 3u);
        for (auto* coin : coins->coins()) {
            // Each coin must be back under the animator, hidden and queued, or the next Play would
            // have fewer coins to send.
            EXPECT_EQ(coin->parent(), coins);
            EXPECT_FALSE(coin->activeSelf());
        }
    }
}
