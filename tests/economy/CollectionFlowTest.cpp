// The collection screen and the chest opening on the real menu scene:
// every card of a hand granted once, skip, the sale, an opening cut short
// by a kill, bad stored collections, and the design the next table uses.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/AppHarness.h"
#include "app/MainMenu.h"
#include "art/Art.h"
#include "services/AdsManagerAdmob.h"
#include "economy/CollectGiftCardPopup.h"
#include "economy/EquipmentsController.h"
#include "economy/OpenChest.h"
#include "economy/PlayerData.h"
#include "economy/SalePopup.h"
#include "economy/SloteInfoPopUp.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "framework/Events.h"
#include "match/GameFinishWindowController.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"

namespace fs = std::filesystem;

namespace {

// Each of these paths ends in a slash, so a child's name can be appended directly.
const std::string kHome = "CanvasManager/MainMenu/";
const std::string kPage = kHome + "Pages/Equipment/EquipmentsController/";
const std::string kStage = "CanvasManager/OpenChest/Stage/";

// Looks the player up on every call, so the helpers read whatever the manager holds after launch()
// has reset its data.
PlayerData& pd() { return *GameManager::Instance()->PlayerData; }

// Screenshots go to $LUDO_SHOTS when it is set.
void shot(AppHarness& h, const std::string& name) {
    // An empty variable counts as unset. The null test has to come first, because *d reads through
    // the pointer.
    if (const char* d = std::getenv("LUDO_SHOTS"); d && *d) h.screenshot(std::string(d) + "/" + name + ".png");
}

// What a hand can change: balances and the pieces of every design.
struct Totals {
    // These are long long because sums over all designs can pass the int range: one test stores a
    // single count of 2147483647, which leaves no room to add another in 32 bits.
    long long coins = 0, gems = 0, dice = 0, pawns = 0;
};
// Pieces are added up over every design, so a grant to the wrong design does not show here; tests
// that care about the design look at its entry or card.
Totals totals() {
    Totals t;
    t.coins = pd().Coins();
    t.gems = pd().Gems();
    for (const Dice& d : pd().DicesList()) t.dice += d.mPiecesCount;
    for (const Pawn& p : pd().PawnsList()) t.pawns += p.mPiecesCount;
    return t;
}
// What the dealt cards say they granted.
Totals shown(const OpenChest& o) {
    // Adds up what each card reports as granted. The kill test compares this with the balances in
    // the middle of a hand, so it relies on cards not yet granted reporting 0.
    Totals t;
    for (const RewardCard* c : o.mDealtCards) {
        switch (c->mKind) {
            case CardRules::CardKind::Coin: t.coins += c->granted; break;
            case CardRules::CardKind::Gem: t.gems += c->granted; break;
            case CardRules::CardKind::Dice: t.dice += c->granted; break;
            case CardRules::CardKind::Pawn: t.pawns += c->granted; break;
            // The free card has nothing of its own to add; a card that replaces it is counted
            // under its own kind.
            case CardRules::CardKind::Free: break;
        }
    }
    return t;
}
// Compares the change in each balance with what the cards claim. For a coin card of 250 the
// balance has to move by 250: a change of 0 means the grant was lost, 500 that it was made twice.
void expectGrantedOnce(const Totals& before, const Totals& after, const Totals& cards) {
    EXPECT_EQ(after.coins - before.coins, cards.coins);
    EXPECT_EQ(after.gems - before.gems, cards.gems);
    EXPECT_EQ(after.dice - before.dice, cards.dice);
    EXPECT_EQ(after.pawns - before.pawns, cards.pawns);
}

// Runs the whole app on a temporary data directory and drives it by tapping scene paths. SetUp
// leaves the app on the menu; a test calls launch() again to play a restart on the same stored
// data. Pointers into the scene must not be used after that call, because the harness that owned
// it is gone.
class CollectionFlow : public ::testing::Test {
protected:
    std::string dir;
    std::unique_ptr<AppHarness> h;
    void SetUp() override {
        // A random suffix keeps test processes that run side by side out of each other's stored
        // data.
        std::random_device rd;
        dir = (fs::temp_directory_path() / ("ludo-cards-" + std::to_string(rd()))).string();
        // Set before the launch, so that start-up code already sees the test date.
        Ticks::SetNowForTesting(Ticks::FromDate(2026, 6, 1, 12));
        launch();
    }
    void TearDown() override {
        // The app goes first, while its data and directory still exist. The manager is a singleton
        // that outlives the fixture, so it is reset here to keep one test's player out of the
        // next.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        Ticks::SetNowForTesting(std::nullopt);
        // With an error_code, remove_all reports a failure here instead of throwing out of the
        // teardown; the result is ignored.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The app started on the data directory (again).
    void launch() {
        // The old app is shut down and destroyed before the manager is reset and the new one is
        // built, so two apps never share the directory and the player has to come back from
        // storage. On the first launch there is no app yet, hence the test.
        if (h) h->shutdown();
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        AppHarness::Options o;
        o.dataDir = dir;
        h = std::make_unique<AppHarness>(o);
        // A failed ASSERT_ leaves only the function it stands in, so the calling test carries on
        // after this helper returns.
        ASSERT_TRUE(h->untilScene("MenuScene", 30));
        h->run(0.5f);
    }
    // Read through the static pointer each time, so no test keeps the popup of an app that
    // launch() has destroyed.
    OpenChest& popup() { return *OpenChest::current; }
    // A ready chest of `kind` in the next free slot, opened by a tap on it.
    Chest openFromSlot(int kind) {
        Chest c = StaticDataController::Instance()->mConfig.CreateChest(kind);
        c.mState = 2;
        pd().ChestList();
        pd().AddToChests(c);
        // The menu is told about the new chest and given two frames before the slot is tapped.
        Events::RequestChestsUpdate.Call();
        h->frames(2);
        // The stored entry is read back from the end of the list because its mSlot names the
        // button to tap.
        const Chest placed = pd().mChestList.back();
        // EXPECT_ rather than ASSERT_, because an ASSERT_ can only be used in a function that
        // returns void.
        EXPECT_TRUE(h->tap(kHome + "Pages/Home/ChestSlots/ChestRow/ChestSlot" + std::to_string(placed.mSlot) + "/Button"));
        return placed;
    }
    bool promptShown() { return h->active(kStage + "TapToContinue"); }
    void untilPrompt() { ASSERT_TRUE(h->runUntil([&] { return promptShown(); }, 10)); }
    // Taps from card to card until the results with their Back button are up. Each round waits for
    // the prompt, taps it and lets a moment pass so that the tap takes effect.
    void tapThrough() {
        while (!h->active(kStage + "Back")) {
            untilPrompt();
            ASSERT_TRUE(h->tap(kStage + "TapToContinue"));
            h->run(0.05f);
            // A popup that is no longer busy shows no further prompt, so going round again would
            // only run into the ten-second limit.
            if (!popup().busy()) break;
            // The last card may lead straight to the results without another prompt, so here
            // either one ends the wait. mCurrentCard counts from 0: in a hand of 4 the last card
            // is 3, and 3 + 1 equals the size.
            if (popup().mCurrentCard + 1 == int(popup().mDealtCards.size()) && !promptShown())
                { ASSERT_TRUE(h->runUntil([&] { return promptShown() || h->active(kStage + "Back"); }, 10)); }
        }
    }
    void untilResults() { ASSERT_TRUE(h->runUntil([&] { return h->active(kStage + "Back"); }, 20)); }
    void openEquipment() {
        ASSERT_TRUE(h->tap(kHome + "TabBar/Equipment"));
        h->run(0.3f);
    }
    // Tab 0 is dice and 1 is pawns; every other number gives the trade view, which the tests ask
    // for as 2.
    EquipmentTab* view(int tab) {
        return h->engine().sceneRoot()->findAs<EquipmentTab>(kPage + (tab == 0 ? "DicesView" : tab == 1 ? "PawnsView" : "TradeView"));
    }
};

}  // namespace

// The chest is earned in a real match instead of being put into a slot, so the test runs through
// the hand-out after the game, the unlock timer, the opening, the Equipment tab and a restart in
// one go.
TEST_F(CollectionFlow, AWonChestOpensOnceReadyAndEveryCardIsGrantedOnce) {
    // A game on automatic play to its results.
    ASSERT_TRUE(h->tap(kHome + "Pages/Home/PlayButtons/PlayWithComputer"));
    ASSERT_TRUE(h->runUntil([&] { return h->active("CanvasManager/OfflineConfigrationController/Panel"); }, 30));
    h->run(0.5f);
    ASSERT_TRUE(h->tap("CanvasManager/OfflineConfigrationController/Panel/PlayerCount/2Players"));
    ASSERT_TRUE(h->tap("CanvasManager/OfflineConfigrationController/Panel/BtnPlay"));
    ASSERT_TRUE(h->untilScene("GameScene"));
    auto* table = GameGUIController::Instance;
    // Automatic play is switched on again at every check, so it stays on even if the table turns
    // it off. The limit is 10800 seconds, but the wait ends as soon as the results open.
    ASSERT_TRUE(h->runUntil([&] {
        table->mAutoPlay = true;
        return table->resultsOpened;
    }, 3 * 3600));
    ASSERT_TRUE(h->runUntil([&] { return GameFinishWindowController::Of(table->mGameFinishWindow)->isShown(); }, 5));
    engine::Button* home = GameFinishWindowController::Of(table->mGameFinishWindow)->mBackButton;
    // Leaving is held back until the button accepts taps and the chest is in the player's list,
    // because the rest of the test needs that chest.
    ASSERT_TRUE(h->runUntil([&] { return home->isInteractable() && !pd().ChestList().empty(); }, 60));
    engine::Rect r = home->localRect();
    // Taps the centre of the button: the middle of its local rectangle, taken through the world
    // transform. A rectangle with x -50 and width 100 gives local x 0.
    h->tapAt(home->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2}));
    ASSERT_TRUE(h->untilScene("MenuScene"));
    h->run(8);  // a level-up popup has its say
    while (h->active("CanvasManager/LevelUp")) h->run(1);

    // Unlock the won chest, wait for it, open it.
    Chest won = pd().ChestList().front();
    const std::string slot = kHome + "Pages/Home/ChestSlots/ChestRow/ChestSlot" + std::to_string(won.mSlot) + "/Button";
    // The same slot button is tapped twice in this test: on the locked chest it brings up the
    // popup with StartUnlock, and once the time is over it opens the chest.
    ASSERT_TRUE(h->tap(slot));
    h->run(0.5f);
    ASSERT_TRUE(h->tap("CanvasManager/SloteInfoPopUp/Panel/StartUnlock"));
    h->run(0.5f);
    ASSERT_TRUE(h->tap("CanvasManager/SloteInfoPopUp/Panel/CloseButton"));
    // Moves the clock one second past the end of the unlock time, in ticks: a chest of 30 seconds
    // gets 31. The run that follows gives the menu time to notice.
    Ticks::AdvanceForTesting(won.UnlockSeconds() * Ticks::PerSecond + Ticks::PerSecond);
    h->run(1.5f);
    // Has to be read before the tap, since cards are granted one by one while the hand is shown.
    const Totals before = totals();
    ASSERT_TRUE(h->tap(slot));
    h->frames(2);
    ASSERT_TRUE(popup().busy());
    // Checked while the opening is still going on. The chest is already gone from the list, so
    // from here on only the journal can bring back the cards still to come.
    for (const Chest& c : pd().ChestList()) EXPECT_NE(c.mId, won.mId) << "the chest left its slot";
    // The counter starts at 3 with the first card and is gone at the last.
    untilPrompt();
    EXPECT_EQ(popup().mCounterLabel->text, "3");
    EXPECT_TRUE(popup().mCounter->activeInHierarchy());
    shot(*h, "chest_mid");
    tapThrough();
    EXPECT_FALSE(popup().mCounter->activeInHierarchy());
    untilResults();
    EXPECT_EQ(popup().mResultLabel->text, "You Got:");
    shot(*h, "chest_result");
    // Asks the popup's own record for each card; expectGrantedOnce then checks the same hand
    // against the balances.
    for (size_t i = 0; i < popup().mDealtCards.size(); ++i) EXPECT_TRUE(popup().granted(i)) << i;
    h->run(2);  // the last flights land
    expectGrantedOnce(before, totals(), shown(popup()));
    // Copied now because Back empties mDealtCards, as checked below.
    const Totals cards = shown(popup());
    ASSERT_TRUE(h->tap(kStage + "Back"));
    h->run(1);
    EXPECT_FALSE(popup().busy());
    EXPECT_TRUE(popup().mDealtCards.empty());
    // With the journal gone, the next start has no hand left to finish.
    EXPECT_FALSE(h->engine().prefs().HasKey(OpenChest::kJournalKey));

    // The pieces show in the Equipment tab, and come back after a restart.
    const Totals after = totals();
    openEquipment();
    // The tab fills up over several frames, so the cards are read only when it is done.
    ASSERT_TRUE(h->runUntil([&] { return !view(0)->building(); }, 2));
    long long shownPieces = 0;
    for (DesignCard* c : view(0)->mCards) {
        // FindDesign may find nothing, so the result is tested before it is used as an index.
        auto at = CardRules::FindDesign(pd().DicesList(), c->id);
        ASSERT_TRUE(at);
        const Dice& d = pd().DicesList()[*at];
        EXPECT_EQ(c->mUnlockedProgress->text, std::to_string(c->progress) + "/" + std::to_string(d.mPieces));
        // Puts the stored count together again from what the card shows. With 10 pieces to a set,
        // 23 pieces are 2 sets and a progress of 3, labelled 3/10, and 2 * 10 + 3 gives 23.
        shownPieces += c->sets * d.mPieces + c->progress;
    }
    EXPECT_EQ(shownPieces, after.dice);
    // Without at least one piece in the hand, the piece comparisons above and below would prove
    // nothing.
    EXPECT_GT(cards.dice + cards.pawns, 0);
    launch();
    const Totals again = totals();
    EXPECT_EQ(again.dice, after.dice);
    EXPECT_EQ(again.pawns, after.pawns);
    EXPECT_EQ(again.coins, after.coins);
    EXPECT_EQ(again.gems, after.gems);
}

// Skip is pressed at different points of the hand. What the cards report has to match the balances
// each time, whether a card was granted at its reveal or by the skip.
TEST_F(CollectionFlow, SkipGrantsTheRestOfTheHandExactlyOnce) {
    struct Case {
        int kind;
        int tapsBeforeSkip;
        size_t cards;
    };
    // The first two cases skip at the first card, the third during the reveal after two taps. Kind
    // 0 deals 4 cards, kinds 3 and 5 deal 5.
    for (Case c : {Case{0, 0, 4}, Case{3, 0, 5}, Case{5, 2, 5}}) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // Read again for each case, because the grants of the earlier ones stay with the player.
        const Totals before = totals();
        openFromSlot(c.kind);
        untilPrompt();
        ASSERT_EQ(popup().mDealtCards.size(), c.cards);
        // By its prompt the first card is already granted and the second is not, so the skip meets
        // both sorts.
        EXPECT_TRUE(popup().granted(0));
        EXPECT_FALSE(popup().granted(1));
        for (int t = 0; t < c.tapsBeforeSkip; ++t) {
            untilPrompt();
            ASSERT_TRUE(h->tap(kStage + "TapToContinue"));
            h->run(0.1f);  // skipped halfway through the next card's reveal
        }
        ASSERT_TRUE(h->tap(kStage + "Skip"));
        untilResults();
        // Lets the flights land before the balances are read.
        h->run(2);
        expectGrantedOnce(before, totals(), shown(popup()));
        ASSERT_TRUE(h->tap(kStage + "Back"));
        h->run(0.5f);
    }
}

// Covers three interrupted states in turn: a hand left half shown, a single grant noted in the
// journal, and a sale between its two steps. Each is finished from the journal, and a damaged
// journal closes the test.
TEST_F(CollectionFlow, AKillMidOpeningOrSaleLosesNothingAndGrantsNothingTwice) {
    const Totals before = totals();
    openFromSlot(2);
    untilPrompt();
    ASSERT_TRUE(h->tap(kStage + "TapToContinue"));
    // Two cards are now granted and the others are still open, which gives the restart something
    // to finish.
    ASSERT_TRUE(h->runUntil([&] { return popup().granted(1); }, 5));
    // Kept as a plain number because the popup does not survive the launch below.
    const size_t dealt = popup().mDealtCards.size();
    const Totals partly = totals();
    const Totals shownSoFar = shown(popup());
    expectGrantedOnce(before, partly, shownSoFar);
    // The process dies here; the next launch finishes the hand.
    launch();
    h->run(1);
    EXPECT_FALSE(h->engine().prefs().HasKey(OpenChest::kJournalKey));
    EXPECT_TRUE(pd().ChestList().empty()) << "the chest does not come back";
    const Totals after = totals();
    EXPECT_GE(after.coins, partly.coins);
    // Only a lower bound is possible, since the hand is no longer there to be read. A hand of four
    // or more cards must bring at least 4 further pieces: from 20 the count has to reach 24.
    EXPECT_GE(after.dice + after.pawns, partly.dice + partly.pawns + 4 * long(dealt >= 4 ? 1 : 0))
        << "the cards not yet shown are granted on the next start";

    // A grant recorded in the journal: written once, whether or not it had arrived.
    struct Case {
        const char* what;
        int coinsNow;
        int expected;
    };
    // The journal says the balance goes from 1000 to 1250. At 1000 the grant is still owed and
    // 1250 is written; at 1250 it has arrived and stays; 700 matches neither, so the balance is
    // left alone.
    for (Case c : {Case{"had not arrived", 1000, 1250}, Case{"had arrived", 1250, 1250}, Case{"changed since", 700, 700}}) {
        SCOPED_TRACE(c.what);
        pd().Coins(c.coinsNow);
        // The one card is already marked as granted, so the pending entry is all that is left to
        // settle. It holds the balance before and after, not the amount, which is what lets the
        // resume tell whether the grant arrived.
        h->engine().prefs().SetString(OpenChest::kJournalKey,
                                      R"({"chest":{"mId":"CH-1-1","mType":1,"mCoins":250,"mGmes":2,"mPieces":10},)"
                                      R"("cards":["Coin"],"granted":[true],)"
                                      R"("pending":{"kind":"Coin","id":0,"before":1000,"after":1250}})");
        EXPECT_TRUE(popup().ResumeJournal());
        EXPECT_EQ(pd().Coins(), c.expected);
    }
    // A sale cut short after the pieces left and before the coins came: the coins follow.
    auto& dice = pd().DicesList();
    // Design 2 holds exactly one set, as if 3 spare pieces had just been sold.
    dice[2].mPiecesCount = dice[2].mPieces;
    pd().UpdateDice();
    pd().Coins(1000);
    // The dice step's after value matches the stored count, so it is done and must not be
    // repeated. The coin step's before value matches the balance of 1000, so the coins are still
    // owed and become 1150.
    h->engine().prefs().SetString(SalePopup::kJournalKey,
                                  R"([{"kind":"Dice","id":2,"before":)" + std::to_string(dice[2].mPieces + 3) +
                                      R"(,"after":)" + std::to_string(dice[2].mPieces) +
                                      R"(},{"kind":"Coin","id":0,"before":1000,"after":1150}])");
    EXPECT_TRUE(SalePopup::ResumeJournal());
    EXPECT_EQ(pd().Coins(), 1150);
    EXPECT_EQ(pd().DicesList()[2].mPiecesCount, dice[2].mPieces) << "the pieces are not taken twice";
    EXPECT_FALSE(SalePopup::ResumeJournal()) << "finished once";

    // A damaged journal is dropped with a line in the log and nothing else happens.
    pd().Coins(500);
    // This is valid JSON with the wrong types, a number for mId and text for cards, so it gets
    // past the parser and has to be turned down when the members are read.
    h->engine().prefs().SetString(OpenChest::kJournalKey, R"({"chest":{"mId":7},"cards":"x"})");
    popup().ResumeJournal();
    EXPECT_EQ(pd().Coins(), 500);
    // The key has to go too, or every later start would meet the same damaged text.
    EXPECT_FALSE(h->engine().prefs().HasKey(OpenChest::kJournalKey));
}

TEST_F(CollectionFlow, AnAssembledDesignIsEquippedAndTheNextTableShowsIt) {
    auto& dice = pd().DicesList();
    auto& pawns = pd().PawnsList();
    // Exactly one set: design 3 is unlocked but has nothing spare. The trade tab can therefore be
    // empty once the five extra pawn pieces are sold.
    dice[3].mPiecesCount = dice[3].mPieces;
    pd().UpdateDice();
    // One set to unlock the design and 5 pieces above it to sell. The reference is read again
    // after the sale, but after the restart the lists are fetched afresh.
    pawns[2].mPiecesCount = pawns[2].mPieces + 5;
    pd().UpdatePawn();
    openEquipment();
    shot(*h, "equipment_dice");
    ASSERT_TRUE(h->runUntil([&] { return !view(0)->building(); }, 2));
    // The unlocked design comes right after the one in use; picking it keeps the order.
    ASSERT_GE(view(0)->mCards.size(), 2u);
    EXPECT_EQ(view(0)->mCards[0]->id, 0);
    EXPECT_EQ(view(0)->mCards[1]->id, 3);
    ASSERT_TRUE(h->tap(kPage + "DicesView/Scroll/Cards/Dice_Card_1/Button"));  // locked: nothing
    EXPECT_EQ(pd().DiceIndex(), 0);
    // Cards are named by design and not by position: Dice_Card_3 is the second card here.
    ASSERT_TRUE(h->tap(kPage + "DicesView/Scroll/Cards/Dice_Card_3/Button"));
    EXPECT_EQ(pd().DiceIndex(), 3);
    // The pick rebuilds the cards. The list must also have something in it, because mCards[0] is
    // read next.
    ASSERT_TRUE(h->runUntil([&] { return !view(0)->building() && !view(0)->mCards.empty(); }, 2));
    EXPECT_EQ(view(0)->mCards[0]->id, 0) << "a pick rebuilds the tab without reordering it";
    EXPECT_TRUE(view(0)->mCards[1]->isSelected);

    // Asked for from another screen, the collection opens on the tab asked for.
    Events::RequestHome.Call();
    ASSERT_TRUE(h->tap(kHome + "TabBar/Home"));
    h->run(0.2f);
    EXPECT_FALSE(h->active(kPage + "PawnsView"));
    // The first argument picks the tab, 1 being pawns.
    Events::RequestEquipments.Call(1, false);
    h->run(0.3f);
    EXPECT_TRUE(h->active(kPage + "PawnsView"));
    EXPECT_FALSE(h->active(kPage + "DicesView"));
    shot(*h, "equipment_pawns");
    ASSERT_TRUE(h->tap(kPage + "PawnsView/Scroll/Cards/Pawn_Card_2/Button"));
    EXPECT_EQ(pd().PawnIndex(), 2);

    // The spare pawn pieces are for sale: five at the design's price.
    const int coins = pd().Coins();
    ASSERT_TRUE(h->tap(kPage + "TabTRADE"));
    h->run(0.3f);
    shot(*h, "equipment_trade");
    ASSERT_TRUE(h->tap(kPage + "TradeView/Scroll/Cards/Pawn_Card_2/Button"));
    h->run(0.6f);
    auto* sale = h->engine().sceneRoot()->findAs<SalePopup>("CanvasManager/SalePopup");
    ASSERT_NE(sale, nullptr);
    // The amount is the spare count times the price of one piece: at a price of 30 the text would
    // ask for 150.
    EXPECT_EQ(sale->mInfoLabel->text, "Are you sure you want to sale 5 extra Pawn Pieces for " +
                                          std::to_string(5 * pawns[2].mPiecesPrice()) + "?");
    // The label is compared letter by letter, spelling included.
    EXPECT_EQ(sale->mCountLabel->text, "5 Pices =");
    shot(*h, "sale_popup");
    ASSERT_TRUE(h->tap("CanvasManager/SalePopup/Panel/OkButton"));
    EXPECT_FALSE(sale->mOk->activeInHierarchy()) << "no second sale while the coins fly";
    ASSERT_TRUE(h->runUntil([&] { return !sale->isShown(); }, 5));
    EXPECT_EQ(pd().Coins(), coins + 5 * pawns[2].mPiecesPrice());
    // Only the spare pieces go. The full set stays, so the design in use is still owned.
    EXPECT_EQ(pawns[2].mPiecesCount, pawns[2].mPieces);
    h->run(0.5f);
    EXPECT_TRUE(view(2)->mEmptyNotice->activeInHierarchy()) << "the trade tab was rebuilt";

    // A restart keeps the designs in use, and the next table plays with them.
    launch();
    EXPECT_EQ(pd().DiceIndex(), 3);
    EXPECT_EQ(pd().PawnIndex(), 2);
    EXPECT_EQ(pd().PawnsList()[2].mPiecesCount, pd().PawnsList()[2].mPieces);
    ASSERT_TRUE(h->tap(kHome + "Pages/Home/PlayButtons/PlayWithComputer"));
    ASSERT_TRUE(h->runUntil([&] { return h->active("CanvasManager/OfflineConfigrationController/Panel"); }, 30));
    h->run(0.5f);
    ASSERT_TRUE(h->tap("CanvasManager/OfflineConfigrationController/Panel/BtnPlay"));
    ASSERT_TRUE(h->untilScene("GameScene"));
    h->run(1);
    PlayerController* me = GameGUIController::Instance->mPlayers[0];
    EXPECT_EQ(me->mDiceId, 3);
    EXPECT_EQ(me->mPawnId, 2);
    ASSERT_FALSE(me->mDice->mSides.empty());
    // Compares picture objects, not pixels, so the die must hold the very picture that Art gives
    // for design 3. The face value is taken from the side itself.
    EXPECT_EQ(me->mDice->mSides[0].mValueSprite.get(), Art::DiceFace(3, me->mDice->mSides[0].mValue));
    EXPECT_EQ(me->mPawns[0]->pawnSprite, Art::Pawn(2, int(me->mColor)));
}

// Broken records are written straight into the preferences and the app is started on them, so they
// come in by the normal loading path.
TEST_F(CollectionFlow, BadStoredCollectionsShowWhatIsSoundAndUnknownChestsOpenNothing) {
    auto& prefs = h->engine().prefs();
    // A negative count, a design outside the catalogue, and the largest 32-bit count, to which
    // nothing can be added without overflow.
    prefs.SetString("DICES", R"([{"id":0,"mPiecesCount":-40},{"id":99,"mPiecesCount":5},{"id":4,"mPiecesCount":2147483647}])");
    // Here the set size is 0, which cannot be used to divide pieces into sets.
    prefs.SetString("PAWNS", R"([{"id":1,"mPiecesCount":-3,"mPieces":0},{"id":57,"mPiecesCount":1}])");
    prefs.SetString("PLAYER_DICE", "99");
    prefs.SetString("PLAYER_PAWN", "-7");
    launch();
    // Starts after the launch, so the lines checked below come from opening the screens and the
    // chest.
    engine::LogCapture log;
    openEquipment();
    ASSERT_TRUE(h->runUntil([&] { return !view(0)->building(); }, 2));
    // One card for each catalogue design: id 99 gets none, and designs absent from the stored list
    // still get theirs.
    EXPECT_EQ(view(0)->mCards.size(), StaticDataController::Instance()->mConfig.customDices.size());
    EXPECT_EQ(view(0)->mCards[0]->id, 0) << "design 0 stands in for the unknown design in use";
    EXPECT_TRUE(view(0)->mCards[0]->isSelected);
    for (DesignCard* c : view(0)->mCards) {
        EXPECT_GE(c->progress, 0);
        EXPECT_GE(c->sets, 0);
    }
    ASSERT_TRUE(h->tap(kPage + "TabPAWNS"));
    ASSERT_TRUE(h->runUntil([&] { return !view(1)->building() && !view(1)->mCards.empty(); }, 2));
    EXPECT_TRUE(view(1)->mCards[0]->isSelected);
    ASSERT_TRUE(h->tap(kPage + "TabTRADE"));
    h->run(0.3f);
    ASSERT_FALSE(view(2)->mCards.empty());
    EXPECT_EQ(view(2)->mCards[0]->id, 4) << "the huge count sells, held to a sound amount";
    EXPECT_TRUE(log.contains("99")) << "the unknown design in use is named in the log";

    // A chest of an unknown kind opens nothing and leaves its slot.
    Chest odd = StaticDataController::Instance()->mConfig.CreateChest(1);
    // The catalogue's kinds run from 0 to 5, so 9 matches none of them.
    odd.mType = 9;
    odd.mState = 2;
    pd().ChestList();
    pd().AddToChests(odd);
    const Totals before = totals();
    // Sent as an event, so the test does not depend on the slot drawing a chest of this kind.
    Events::RequestOpenChest.Call(odd);
    h->run(1);
    EXPECT_FALSE(popup().busy());
    EXPECT_TRUE(pd().ChestList().empty());
    const Totals after = totals();
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.dice, before.dice);
    EXPECT_TRUE(log.contains("unknown kind 9"));
}

TEST_F(CollectionFlow, TheFreeCardBecomesAnotherCardOnlyAfterAVideoThatPays) {
    ASSERT_NE(AdsManagerAdmob::Instance, nullptr);
    auto& net = AdsManagerAdmob::Instance->network;
    // A short video, closed at 0.3 seconds when forceEarlyClose is set, keeps the waits below
    // brief.
    net.rewardedSeconds = 1;
    net.earlyCloseSeconds = 0.3f;
    openFromSlot(0);  // a wooden chest deals the free card last
    untilPrompt();
    ASSERT_TRUE(h->tap(kStage + "Skip"));
    untilResults();
    ASSERT_EQ(popup().mDealtCards.back()->mKind, CardRules::CardKind::Free);
    shot(*h, "chest_result_free_card");
    auto* free = static_cast<FreeCard*>(popup().mDealtCards.back());
    // Copied while the free card exists; both taps below use it.
    const std::string path = free->mButton->path();
    EventSpy<bool> loader(Events::ShowUILoader);

    // The player closes the video early: the overlay comes and goes, nothing else.
    net.forceEarlyClose = true;
    Totals before = totals();
    // Drops whatever comes before CanvasManager/, because the paths given to tap() here start
    // there.
    ASSERT_TRUE(h->tap(path.substr(path.find("CanvasManager/"))));
    EXPECT_TRUE(free->waiting());
    ASSERT_TRUE(h->runUntil([&] { return !free->waiting(); }, 15));
    h->run(1);
    // Two events, one to show the overlay and one to hide it; the last one carries false.
    EXPECT_EQ(loader.count, 2);
    EXPECT_FALSE(std::get<0>(loader.last));
    EXPECT_EQ(popup().mDealtCards.back(), free);
    const Totals unchanged = totals();
    EXPECT_EQ(unchanged.coins, before.coins);
    EXPECT_EQ(unchanged.dice + unchanged.pawns, before.dice + before.pawns);

    // A video that pays: the free card's place goes to another card, granted once.
    net.forceEarlyClose = false;
    ASSERT_TRUE(h->tap(path.substr(path.find("CanvasManager/"))));
    // From here on the free card may be destroyed, so its pointer is only compared and never
    // followed.
    ASSERT_TRUE(h->runUntil([&] { return popup().mDealtCards.back() != free; }, 15));
    RewardCard* card = popup().mDealtCards.back();
    EXPECT_NE(card->mKind, CardRules::CardKind::Free);
    // In this hand of four cards those are positions 1 and 2.
    EXPECT_NE(card->mKind, CardRules::CardKind::Gem) << "drawn from positions 1 to n-2";
    EXPECT_TRUE(popup().granted(popup().mDealtCards.size() - 1));
    h->run(2);
    const Totals after = totals();
    // The kind of the new card is random, so all four changes are added up and must equal its one
    // grant. The starting values are those read before the first video, which changed nothing.
    EXPECT_EQ((after.coins - before.coins) + (after.gems - before.gems) + (after.dice - before.dice) +
                  (after.pawns - before.pawns),
              card->granted);
    ASSERT_TRUE(h->tap(kStage + "Back"));
    h->run(0.5f);
}

// A free card's replacement that adds pieces to a design another card of
// the hand shows: that card shows the design's new count too. Seeds are
// tried until the replacement falls on such a design.
TEST_F(CollectionFlow, AReplacementOnADesignOfTheHandUpdatesTheEarlierCard) {
    auto& net = AdsManagerAdmob::Instance->network;
    net.rewardedSeconds = 1;
    bool met = false;
    // Each round opens a fresh chest and keeps its grants, and the loop stops at the first seed
    // that gives a match.
    for (uint64_t seed = 1; seed <= 60 && !met; ++seed) {
        openFromSlot(0);  // a wooden chest deals the free card last
        untilPrompt();
        ASSERT_TRUE(h->tap(kStage + "Skip"));
        untilResults();
        auto* free = dynamic_cast<FreeCard*>(popup().mDealtCards.back());
        ASSERT_NE(free, nullptr);
        // Seeded after the hand is dealt, so the seed steers the draw of the replacement and not
        // the hand itself.
        engine::Random::instance().seed(seed);
        const std::string path = free->mButton->path();
        ASSERT_TRUE(h->tap(path.substr(path.find("CanvasManager/"))));
        ASSERT_TRUE(h->runUntil([&] { return popup().mDealtCards.back() != free; }, 15));
        h->run(2);
        auto* added = dynamic_cast<DesignCard*>(popup().mDealtCards.back());
        // A replacement that is not a design card leaves added null and the loop is skipped. The
        // last position is left out because that is the new card, which would match itself.
        for (size_t i = 0; added && i + 1 < popup().mDealtCards.size(); ++i) {
            auto* earlier = dynamic_cast<DesignCard*>(popup().mDealtCards[i]);
            // Kind and id must both agree, since dice and pawn designs are numbered separately and
            // share ids.
            if (!earlier || earlier->mKind != added->mKind || earlier->id != added->id) continue;
            met = true;
            EXPECT_EQ(earlier->sets, added->sets) << "seed " << seed;
            EXPECT_EQ(earlier->progress, added->progress) << "seed " << seed;
        }
        ASSERT_TRUE(h->tap(kStage + "Back"));
        h->run(1);
    }
    // Keeps the test from passing without ever having made the comparison.
    EXPECT_TRUE(met) << "no seed put the replacement on a design of the hand";
}

TEST_F(CollectionFlow, AGiftCardIsCreditedAndAPaidVideoGivesOneMore) {
    auto& net = AdsManagerAdmob::Instance->network;
    net.rewardedSeconds = 1;
    net.earlyCloseSeconds = 0.3f;
    const std::string kGift = "CanvasManager/CollectGiftCardPopup/Panel/";
    auto* gift = h->engine().sceneRoot()->findAs<CollectGiftCardPopup>("CanvasManager/CollectGiftCardPopup");
    ASSERT_NE(gift, nullptr);
    const Totals before = totals();
    Events::RequestCollectGift.Call("A gift from a friend", true);
    // Stored as it is given, before its reveal.
    ASSERT_NE(gift->mCard, nullptr);
    // Checked before any frame runs, so a kill during the reveal could not lose the gift.
    EXPECT_GT(totals().dice, before.dice);
    h->run(0.6f);
    ASSERT_NE(gift->mCard, nullptr);
    EXPECT_EQ(gift->mCard->mKind, CardRules::CardKind::Dice);
    EXPECT_GE(gift->mCard->granted, 2);
    EXPECT_LE(gift->mCard->granted, 4);
    EXPECT_EQ(totals().dice - before.dice, gift->mCard->granted);
    EXPECT_TRUE(h->active(kGift + "FreeGift"));
    shot(*h, "gift_card");

    net.forceEarlyClose = true;
    ASSERT_TRUE(h->tap(kGift + "FreeGift"));
    // Long enough for the video to be closed at 0.3 seconds and for a wrong grant to show.
    h->run(3);
    EXPECT_EQ(gift->mTitle->text, "A gift from a friend") << "a video that does not pay changes nothing";
    net.forceEarlyClose = false;
    // A new starting point, so that the second gift is measured without the first.
    const Totals once = totals();
    ASSERT_TRUE(h->tap(kGift + "FreeGift"));
    // The changed title is the sign that the second card has taken the place of the first.
    ASSERT_TRUE(h->runUntil([&] { return gift->mTitle->text == CollectGiftCardPopup::kFreeGiftTitle; }, 10));
    h->run(0.6f);
    EXPECT_FALSE(h->active(kGift + "FreeGift"));
    ASSERT_NE(gift->mCard, nullptr);
    EXPECT_EQ(totals().dice - once.dice, gift->mCard->granted);
    ASSERT_TRUE(h->tap(kGift + "Collect"));
    h->run(0.6f);
    EXPECT_FALSE(gift->isShown());
    EXPECT_EQ(gift->mCard, nullptr);
}
