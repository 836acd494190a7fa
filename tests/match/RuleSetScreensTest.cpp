// Every rule set where the player meets it: named on each screen that
// chooses a mode, chosen from there, and its rules page read and marked.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AppHarness.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "match/BidCardItem.h"
#include "match/GameConfigrationController.h"
#include "match/HowToPlay.h"
#include "match/MatchController.h"
#include "match/OfflineConfigrationController.h"
#include "match/PrivateConfigrationController.h"
#include "match/ResumeGamePopup.h"
#include "match/SliderMenu.h"
#include "table/GameManager.h"
#include "table/RuleSets.h"
#include "table/RulesRead.h"
#include "table/SavedGame.h"
#include "tests/match/RulesUnreadHome.h"

namespace {

// The harness takes these paths in find, tap and text, and the tests build longer ones by
// appending to them, so a node renamed in the scene has to be renamed here too.
const std::string kTiers = "CanvasManager/GameConfigrationController";
const std::string kOffline = "CanvasManager/OfflineConfigrationController";
const std::string kPrivate = "CanvasManager/PrivateConfigrationController";
const std::string kPage = "CanvasManager/HowToPlay";
const std::string kResume = "CanvasManager/ResumeGamePopup";

GameManager* gm() { return GameManager::Instance(); }

// A null node, or one without a Text child called "Label", gives "(no label)", so the comparison
// fails with a readable message instead of a null dereference.
std::string labelOf(engine::Node* n) {
    auto* t = n ? n->findAs<engine::Text>("Label") : nullptr;
    return t ? t->text : "(no label)";
}

// With coins enough for any table.
class RuleSetScreensTest : public RulesUnreadHome {
protected:
    // Hides the base class's boot, which is not virtual, and passes no directory, so these tests
    // run on a fresh store.
    void boot() {
        RulesUnreadHome::boot();
        gm()->PlayerData->Coins(1000000);
    }
};

}  // namespace

TEST_F(RuleSetScreensTest, EachRuleSetIsNamedAndChosenWhereAModeIsChosen) {
    // Each pass boots its own game, because the screens write Type and Mode into the one
    // GameManager and a choice left by one rule set could hide a failure in the next.
    for (int i = 0; i < kRuleSetCount; ++i) {
        const RuleSet& r = kRuleSets[i];
        SCOPED_TRACE(r.shown);
        boot();

        // The tables of two- and four-player games: a toggle, and the centred card's mode lines.
        gm()->Type = GameType::TwoPlayer;
        // Type is set before the request because the tier screen takes its title, markers and
        // prizes from it on opening.
        Events::RequestGameConfig.Call();
        h->run(0.4f);
        auto* tiers = dynamic_cast<GameConfigrationController*>(h->find(kTiers));
        ASSERT_NE(tiers, nullptr);
        ASSERT_EQ(tiers->GameModeToggles.size(), size_t(kRuleSetCount));
        // Toggles and kRuleSets share one order, so index i has to mean the same rule set in both.
        EXPECT_EQ(labelOf(tiers->GameModeToggles[size_t(i)]), r.shown);
        // The toggle at index 0 is already on when the screen opens, so for that rule set the mode
        // check holds from the opening choice; for the others it needs the toggle's handler to
        // run.
        tiers->GameModeToggles[size_t(i)]->setIsOn(true);
        EXPECT_EQ(gm()->Mode, r.mode);
        auto* slider = dynamic_cast<SliderMenu*>(h->find(kTiers + "/SliderMenu"));
        ASSERT_TRUE(slider && slider->SelectedDidItem);
        EXPECT_EQ(slider->SelectedDidItem->gameModeText->text, std::string(r.title) + ":");
        EXPECT_EQ(slider->SelectedDidItem->gameModeHintText->text, r.cardHint);
        tiers->OnBack();

        // Against the computer.
        auto* offline = dynamic_cast<OfflineConfigrationController*>(h->find(kOffline));
        ASSERT_NE(offline, nullptr);
        // The controller was looked up before this request, so the lookup relies on the screen's
        // node existing while the screen is still closed.
        Events::RequesOfflineMode.Call();
        h->run(0.5f);
        ASSERT_EQ(offline->GameModeToggles.size(), size_t(kRuleSetCount));
        EXPECT_EQ(labelOf(offline->GameModeToggles[size_t(i)]), r.shown);
        offline->GameModeToggles[size_t(i)]->setIsOn(true);
        // This screen's choice is read from its own mGameMode field, not from the game manager's
        // Mode as on the other two screens.
        EXPECT_EQ(offline->mGameMode, r.mode);
        offline->BtnClose->invokeClick();
        h->run(0.5f);

        // A private room: its mode button opens matchmaking under the mode's title.
        auto* room = dynamic_cast<PrivateConfigrationController*>(h->find(kPrivate));
        ASSERT_NE(room, nullptr);
        gm()->Type = GameType::Private;
        Events::RequestPrivateConfig.Call(PrivateConfigrationController::kSelectMode);
        h->run(0.5f);
        // The button's node is named after the text the player sees, so a change to r.shown moves
        // this path as well as the label.
        const std::string button = kPrivate + "/SelectMode/Panel/" + r.shown;
        EXPECT_EQ(h->text(button), r.shown);
        EXPECT_EQ(h->text(button + "/Hint"), r.cardHint);
        ASSERT_TRUE(h->tap(button));
        // Matchmaking is not requested at the tap but after the panel has closed, so the wait has
        // to cover both that and the opening of the next screen.
        h->run(1.5f);
        EXPECT_EQ(gm()->Mode, r.mode);
        auto* match = dynamic_cast<MatchController*>(h->find("CanvasManager/MatchController"));
        ASSERT_TRUE(match && match->isShown());
        EXPECT_EQ(match->titleText->text, r.title);
        // The harness goes before the record is cleared, as in TearDown. Without this line the
        // next boot would construct its new harness while the old one was still alive, since the
        // assignment destroys the old one last.
        h.reset();
        gm()->resetAllDataOnLogout();
    }
}

TEST_F(RuleSetScreensTest, EachRuleSetHasATabAndAPageWhoseReadingIsStored) {
    boot();
    auto* page = dynamic_cast<HowToPlay*>(h->find(kPage));
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < kRuleSetCount; ++i) {
        const RuleSet& r = kRuleSets[i];
        SCOPED_TRACE(r.shown);
        // One boot serves all the rule sets, so from the second pass on this also shows that
        // reading one page does not mark another as read.
        EXPECT_FALSE(RulesRead::Read(r.mode));
        EXPECT_EQ(page->tabs[size_t(i)]->label->text, r.title);
        Events::RequestHowToPlay.Call(r.mode, nullptr);
        h->run(0.5f);
        EXPECT_EQ(page->goalText->text, r.goal);
        ASSERT_TRUE(h->tap(kPage + "/Panel/GotIt"));
        h->run(0.5f);
        EXPECT_TRUE(RulesRead::Read(r.mode));
        // The stored value is checked apart from RulesRead, with 0 as the default so that a
        // missing key differs from a written 1.
        EXPECT_EQ(h->engine().prefs().GetInt(r.readKey, 0), 1);
    }
}

TEST_F(RuleSetScreensTest, TheOfferToResumeAGameNamesItsRuleSetAndCountsItsPawnsToWin) {
    boot();
    auto* popup = dynamic_cast<ResumeGamePopup*>(h->find(kResume));
    ASSERT_NE(popup, nullptr);
    for (const RuleSet& r : kRuleSets) {
        SCOPED_TRACE(r.shown);
        SavedGame g;
        g.table = TableModel::NewGame(r.mode, 2, 3);
        g.setup.mode = r.mode;
        g.setup.players = 2;
        // The opponent's id is copied from seat 1 of the new table, so the setup and the table
        // speak of the same player.
        g.setup.opponents.push_back({g.table.seats[1].id, {{"PLAYER_NAME", "Bea"}}});
        popup->ShowGame(g);
        // rfind with position 0 can match only at the start, so this is a prefix test; what
        // follows the dot is left open.
        EXPECT_EQ(popup->setupText->text.rfind(std::string(r.shown) + " \u00b7 ", 0), 0u) << popup->setupText->text;
        // No pawn is home in a new game, so a rule set that needs 4 pawns reads "0/4 home".
        EXPECT_EQ(popup->rows[0].progress->text, "0/" + std::to_string(r.pawnsToWin) + " home");
    }
}
