/*
 * Plays offline tables and the private room through the running app, mostly by taps at screen
 * points, and compares seats, names, banners, results and the stored profile with what a player
 * should see. The fixture boots to the menu; seatFriends then walks from the home screen to the
 * seats page, and playByTaps carries a started table to its results. The manager and the table are
 * reached as shared instances, so tests read live state from them and also set it by hand to skip
 * the steps before the part under test. Screens change over time, so most steps run the clock or
 * wait for a condition first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "economy/PlayerData.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "framework/Events.h"
#include "match/GameFinishWindowController.h"
#include "match/MatchController.h"
#include "match/OfflineConfigrationController.h"
#include "match/PassAndPlaySeats.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LeaveRoomPopup.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"

namespace {

// Root of the setup popup. The first page hangs under "/Panel" and the seats page under
// "/Seats/Panel", so the suffix a test appends picks the page.
const std::string kSetup = "CanvasManager/OfflineConfigrationController";

GameManager* gm() { return GameManager::Instance(); }

// What a game could pay into the profile and the store.
struct Record {
    // Of fills these by position, so a new field must take the same place in both lists.
    int coins, wins, xp, played, chests, captures, gamesPlayed;
    static Record Of(engine::Engine& eng) {
        PlayerData& pd = *gm()->PlayerData;
        auto& prefs = eng.prefs();
        // A key that was not stored reads as 0, so a profile without captures or games compares
        // equal before and after when nothing is written.
        return {pd.Coins(), pd.TotalWins(), pd.PlayerXp(), pd.PlayedGames(), int(pd.ChestList().size()),
                prefs.GetInt("KilledPawn", 0), prefs.GetInt("GamesPlayed", 0)};
    }
    // Compares all seven numbers, so one EXPECT_EQ covers the whole record. There is no printer
    // for the type, so a mismatch shows up as raw bytes and not as named fields.
    bool operator==(const Record&) const = default;
};

// Takes the middle in the node's own space and then applies the world transform, so parents'
// offsets and scales count. A local rect at (-50, -20) sized 100 by 40 gives the local point (0,
// 0).
engine::Vec2 centreOf(const engine::Node* n) {
    const engine::Rect r = n->localRect();
    return n->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2});
}

void tapNode(AppHarness& app, engine::Node* n) {
    app.tapAt(centreOf(n));
}

// A null pointer gives false, which lets callers pass a button that may not exist yet.
bool tappable(engine::Selectable* b) { return b && b->activeInHierarchy() && b->isInteractable(); }

class PassAndPlayTest : public ::testing::Test {
protected:
    AppHarness app;

    // When this assertion fails, gtest skips the test body but still runs TearDown.
    void SetUp() override { ASSERT_TRUE(app.untilScene("MenuScene")); }
    // The tests write flags such as Type, Mode and JoinedByID straight onto the shared manager,
    // which is not part of the fixture, so the reset has to run after each test whether it passed
    // or failed.
    void TearDown() override { gm()->resetAllDataOnLogout(); }

    // Null when the node is missing or of another type. Looked up on each call, so no pointer is
    // kept across a scene change.
    OfflineConfigrationController* setup() {
        return dynamic_cast<OfflineConfigrationController*>(app.find(kSetup));
    }
    void openSetup() {
        app.run(0.5f);
        ASSERT_TRUE(app.tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
        ASSERT_TRUE(app.runUntil([&] { return app.active(kSetup + "/Panel"); }, 30));
        app.run(0.5f);
    }
    // Local players at every seat of a table of `players`, the second one named.
    void seatFriends(int players) {
        // An assertion that fails inside openSetup leaves openSetup alone and not this helper, so
        // the failure is followed by further ones from the taps below.
        openSetup();
        ASSERT_TRUE(app.tap(kSetup + "/Panel/OpponentType/LocalPlayer"));
        ASSERT_TRUE(app.tap(kSetup + "/Panel/PlayerCount/" + std::to_string(players) + "Players"));
        // With local players the first page leads on to the seats page and does not start the
        // game, hence the label.
        EXPECT_EQ(app.text(kSetup + "/Panel/BtnPlay"), "NEXT");
        ASSERT_TRUE(app.tap(kSetup + "/Panel/BtnPlay"));
        ASSERT_TRUE(app.active(kSetup + "/Seats/Panel"));
        EXPECT_FALSE(app.active(kSetup + "/Panel"));
        // Row 1 is the second seat. The spaces around the name are deliberate: the tests expect
        // plain "Ann" wherever it is read back.
        setup()->SeatsPage->rows[1].name->setText("  Ann ");
    }
    // Plays the table to its results by tapping the current seat's dice and
    // its first highlighted pawn. Counts the taps per seat.
    bool playByTaps(std::map<std::string, int>& rolls, std::map<std::string, int>& moves) {
        GameGUIController* table = GameGUIController::Instance;
        for (int step = 0; step < 200000; ++step) {
            if (!table || table->resultsOpened) return table != nullptr;
            PlayerController* cur = gm()->mCurrentPlayer;
            if (cur && !cur->IsBot && tappable(cur->mDice->mButton)) {
                tapNode(app, cur->mDice->mButton);
                ++rolls[cur->mName];
            } else if (cur) {
                // One pawn per step: the clock has to run before the tap shows its effect and the
                // buttons are worth looking at again.
                for (LudoPawnController* p : cur->mPawns)
                    if (tappable(p->button)) {
                        tapNode(app, p->button);
                        ++moves[cur->mName];
                        break;
                    }
            }
            app.run(0.1f);
        }
        return false;
    }
};

}  // namespace

TEST_F(PassAndPlayTest, FourFriendsPlayByTapsToTheEndAndNothingIsPaid) {
    // Taken before the setup and compared twice, on the results window and back in the menu, so a
    // payment made on the way home is caught too.
    const Record before = Record::Of(app.engine());
    seatFriends(4);
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/BtnPlay"));
    ASSERT_TRUE(app.untilScene("GameScene"));
    GameGUIController* table = GameGUIController::Instance;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(gm()->mActivePlayers.size(), 4u);
    EXPECT_TRUE(gm()->PassAndPlay);
    // Names default to the colours the seats are dealt, as the seats page showed them.
    std::vector<std::string> names;
    for (PlayerController* p : gm()->mActivePlayers) {
        EXPECT_FALSE(p->IsBot) << p->mName;
        names.push_back(p->mName);
    }
    // The list fixes the order of the seats as well. Entry 1 is the typed name without its outer
    // spaces; the other three are untouched defaults.
    EXPECT_EQ(names, (std::vector<std::string>{"Yellow", "Ann", "Red", "Green"}));

    // Each person's turn is announced on the seat banner.
    ASSERT_TRUE(app.runUntil([&] { return table->TurnBanner->activeInHierarchy(); }, 10));
    EXPECT_EQ(table->TurnBannerText->text, "Yellow's turn");

    // Nobody taps: Yellow's clock plays Yellow's turn, and the phone goes on to Blue.
    PlayerController* yellow = gm()->mActivePlayers[0];
    ASSERT_TRUE(app.runUntil([&] { return gm()->mCurrentPlayer != yellow; }, 120));
    EXPECT_EQ(gm()->mCurrentPlayer->mName, "Ann");
    EXPECT_TRUE(gm()->IsMyTurn) << "a person's turn is played at this phone";
    // The banner may follow the change of player a little later, so it gets up to five seconds.
    ASSERT_TRUE(app.runUntil([&] { return table->TurnBannerText->text == "Ann's turn"; }, 5));

    // Counting starts here, so the turn Yellow's clock played is not in it. A seat that was not
    // tapped reads as 0 below and fails the check by name.
    std::map<std::string, int> rolls, moves;
    ASSERT_TRUE(playByTaps(rolls, moves)) << "the game did not end";
    for (const std::string& n : names) {
        EXPECT_GT(rolls[n], 10) << n << " rolled by taps";
        EXPECT_GT(moves[n], 0) << n << " moved by taps";
    }
    ASSERT_EQ(table->playersFinished.size(), 4u);
    std::set<std::string> placed;
    // The four names differ, so four entries in the set mean that no seat finished twice.
    for (PlayerController* p : table->playersFinished) placed.insert(p->mName);
    EXPECT_EQ(placed.size(), 4u);

    GameFinishWindowController* window = GameFinishWindowController::Of(table->mGameFinishWindow);
    ASSERT_TRUE(app.runUntil([&] { return window->paidOut(); }, 10));
    // paidOut marks the result as settled, which happens here although nothing is paid. Three more
    // seconds give a late write or a late bubble the time to appear before the checks.
    app.run(3);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(window->mNames[i]->text, table->playersFinished[i]->mName) << "row " << i;
        EXPECT_FALSE(window->mAdFriends[i]->activeSelf()) << "row " << i;
        EXPECT_FALSE(window->mChatBubble[i]->activeSelf()) << "row " << i;
    }
    // Any of the four may win, so the expected line is built from whoever finished first.
    EXPECT_EQ(window->mOutcome->text, table->playersFinished.front()->mName + " WINS!");
    EXPECT_FALSE(window->mCoinsObject->activeSelf());
    EXPECT_FALSE(window->mChestObject->activeSelf());
    EXPECT_EQ(Record::Of(app.engine()), before) << "a pass-and-play game pays nothing";

    // Home: still nothing paid.
    ASSERT_TRUE(app.runUntil([&] { return window->mBackButton->isInteractable(); }, 10));
    tapNode(app, window->mBackButton);
    ASSERT_TRUE(app.untilScene("MenuScene"));
    EXPECT_EQ(Record::Of(app.engine()), before);
    EXPECT_FALSE(gm()->PassAndPlay);
}

// Takes seat 3 through a change of kind and the table through three, two and again three players,
// then compares who sits where before and after Play again.
TEST_F(PassAndPlayTest, SeatsPageChoosesPeopleAndComputersAndPlayAgainKeepsThem) {
    seatFriends(3);
    PassAndPlaySeats* seats = setup()->SeatsPage;
    // Node names count seats from 1 and the code from 0, so Seat3 is index 2.
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/Seat3/Kind"));
    EXPECT_FALSE(seats->IsPlayer(2));
    EXPECT_EQ(app.text(kSetup + "/Seats/Panel/Seat3/Kind"), "COMPUTER");
    EXPECT_FALSE(app.active(kSetup + "/Seats/Panel/Seat4")) << "three players show three seats";
    // The first seat is the phone's owner: always a person.
    EXPECT_FALSE(seats->rows[0].kind->isInteractable());

    // Back on the first page, the count changes; the untouched names follow their new colours.
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/BackButton"));
    ASSERT_TRUE(app.tap(kSetup + "/Panel/PlayerCount/2Players"));
    ASSERT_TRUE(app.tap(kSetup + "/Panel/BtnPlay"));
    EXPECT_EQ(seats->NameOf(0), "Yellow");
    EXPECT_EQ(seats->NameOf(1), "Ann");
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/BackButton"));
    // Seat 3 was out of the two-player table. That it comes back as a computer is shown by the
    // seated list below.
    ASSERT_TRUE(app.tap(kSetup + "/Panel/PlayerCount/3Players"));
    ASSERT_TRUE(app.tap(kSetup + "/Panel/BtnPlay"));
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/BtnPlay"));
    ASSERT_TRUE(app.untilScene("GameScene"));

    // Joins name and kind into one string, in seat order. The strings are copies, so the first
    // list can still be compared after the table has been loaded again.
    auto seated = [] {
        std::vector<std::string> s;
        for (PlayerController* p : gm()->mActivePlayers) s.push_back(p->mName + (p->IsBot ? ":bot" : ":person"));
        return s;
    };
    std::vector<std::string> first = seated();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], "Yellow:person");
    EXPECT_EQ(first[1], "Ann:person");
    EXPECT_EQ(first[2], "Computer:bot") << "the only computer seat is named as one";
    EXPECT_TRUE(gm()->PassAndPlay);

    // To the results on automatic play, then Play again: the same table once more.
    GameGUIController* table = GameGUIController::Instance;
    ASSERT_TRUE(app.runUntil([&] {
        // Set again at each poll, so automatic play holds until the results. The limit is three
        // hours of game time.
        table->mAutoPlay = true;
        return table->resultsOpened;
    }, 3 * 3600));
    GameFinishWindowController* window = GameFinishWindowController::Of(table->mGameFinishWindow);
    ASSERT_TRUE(app.runUntil([&] { return tappable(window->mRematch); }, 10));
    EXPECT_EQ(window->mRematch->label->text, "PLAY AGAIN");
    int loads = 0;
    // The table's scene is active both before and after the tap, so a wait for the scene itself
    // would end at once; counting loads shows the reload. The callback refers to a local and is
    // removed as soon as it has served.
    const int cb = app.engine().scenes.onLoaded([&loads](int) { ++loads; });
    tapNode(app, window->mRematch);
    ASSERT_TRUE(app.runUntil([&] { return loads > 0; }, 15));
    app.engine().scenes.removeOnLoaded(cb);
    EXPECT_EQ(app.engine().scenes.activeIndex(), 2) << "straight back to the table";
    app.run(1);
    std::vector<std::string> again = seated();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(again[1], first[1]);
    EXPECT_EQ(again[2], first[2]);
    EXPECT_TRUE(gm()->PassAndPlay);
}

TEST_F(PassAndPlayTest, SeveralComputerSeatsAreToldApartByTheirColours) {
    seatFriends(4);
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/Seat3/Kind"));
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/Seat4/Kind"));
    ASSERT_TRUE(app.tap(kSetup + "/Seats/Panel/BtnPlay"));
    ASSERT_TRUE(app.untilScene("GameScene"));
    app.run(1);
    std::vector<std::string> computers;
    for (PlayerController* p : gm()->mActivePlayers)
        if (p->IsBot) computers.push_back(p->mName);
    // Sorted on both sides, since the order of the seats is not what is tested.
    std::sort(computers.begin(), computers.end());
    std::vector<std::string> expected{"Computer " + PassAndPlaySeats::ColourName(PassAndPlaySeats::ColourOf(2, 4)),
                                      "Computer " + PassAndPlaySeats::ColourName(PassAndPlaySeats::ColourOf(3, 4))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(computers, expected);
    // Without this, two seats given the same colour would still pass the comparison above.
    EXPECT_NE(expected[0], expected[1]);
}

TEST_F(PassAndPlayTest, PrivateRoomShowsItsCodeAtOnceAndStartsPassAndPlay) {
    auto* match = dynamic_cast<MatchController*>(app.find("CanvasManager/MatchController"));
    ASSERT_NE(match, nullptr);
    // Counts toasts over both rounds, so the zero expected in the second also covers everything
    // since the first.
    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    gm()->Type = GameType::Private;
    gm()->JoinedByID = false;
    gm()->Mode = GameMode::Master;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Events::RequestGameMatch.Call("");
        app.run(1);
        const std::string code = match->roomIDText->text;
        ASSERT_EQ(code.size(), 5u) << code;
        // The digits 0 and 1 are not accepted, so a code holding either one fails.
        for (char c : code) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '9')) << code;
        EXPECT_EQ(gm()->PrivateRoomID, code);
        EXPECT_TRUE(match->buttonShare->interactable);
        EXPECT_TRUE(match->buttonStart->activeInHierarchy() && match->buttonStart->interactable);
        if (round == 0) {
            // Leaving the room blames no search.
            match->OnBack();
            app.run(0.5f);
            auto* confirm = dynamic_cast<LeaveRoomPopup*>(app.find("CanvasManager/LeaveRoomPopup"));
            ASSERT_TRUE(confirm && confirm->isShown());
            tapNode(app, confirm->mBtnLeave);
            // The confirmation shows its interstitial first.
            EXPECT_TRUE(app.runUntil([&] { return !match->isShown(); }, 30));
            app.run(1);
            EXPECT_EQ(toasts.count, 0);
            // The second round asks for a match again, which shows that a room that was left does
            // not stand in the way of a new one.
            continue;
        }
        // START: the pass-and-play setup, with the room's mode and local players.
        tapNode(app, match->buttonStart);
        app.run(1);
        EXPECT_FALSE(match->isShown());
        EXPECT_EQ(toasts.count, 0);
        OfflineConfigrationController* popup = setup();
        ASSERT_TRUE(popup && popup->isShown());
        EXPECT_EQ(popup->mOpponentType, OpponentType::LocalPlayer);
        // The mode set on the manager before the loop has to reach the popup.
        EXPECT_EQ(popup->mGameMode, GameMode::Master);
        EXPECT_EQ(app.text(kSetup + "/Panel/BtnPlay"), "NEXT");
    }
    // Joining by code waits as before: no code of its own, no start button.
    gm()->JoinedByID = true;
    Events::RequestGameMatch.Call("");
    app.run(1);
    EXPECT_EQ(match->roomIDText->text, "Fetching...");
    EXPECT_FALSE(match->buttonStart->activeSelf());
}

TEST_F(PassAndPlayTest, PlayAgainFromATierTableOpensItsMatchmakingAndTheTableTakesTheFeeAgain) {
    app.run(0.5f);
    // Read before the trip home, so the last check sees whatever is taken between here and the
    // started table.
    const int coins = gm()->PlayerData->Coins();
    // As the results window leaves it after a two-player Quick game at tier 1.
    gm()->Type = GameType::TwoPlayer;
    gm()->Mode = GameMode::Quick;
    gm()->PayoutCoins = 500;
    gm()->mRegion = 1;
    gm()->PlayAgainMatch = true;
    GameGUIController::GoHome();
    MatchController* match = nullptr;
    ASSERT_TRUE(app.runUntil([&] {
        // Looked up at each poll, because the home scene is still loading and the node may not be
        // there yet.
        match = dynamic_cast<MatchController*>(app.find("CanvasManager/MatchController"));
        return match && match->isShown();
    }, 15)) << "the home screen did not go straight to the matchmaking";
    EXPECT_FALSE(gm()->PlayAgainMatch) << "once only";
    EXPECT_EQ(match->entryFeeText->text, "500");
    ASSERT_TRUE(app.untilScene("GameScene", 30));
    // The scene can be active before its players are seated, so both the table and the seats are
    // waited for.
    ASSERT_TRUE(app.runUntil([&] { return GameGUIController::Instance && !gm()->mActivePlayers.empty(); }, 5));
    EXPECT_EQ(gm()->Mode, GameMode::Quick);
    EXPECT_EQ(gm()->mActivePlayers.size(), 2u);
    // The fee is taken once: one charge of the 500 set above, and no prize, as no game was
    // finished.
    EXPECT_EQ(gm()->PlayerData->Coins(), coins - 500);
}
