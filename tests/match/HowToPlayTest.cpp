// The rules pages: what each rule set's page says and shows, where it is
// opened from, and the first game of a rule set waiting for its page.

#include "match/HowToPlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/AppHarness.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/RulesRead.h"
#include "tests/match/RulesUnreadHome.h"

namespace {

const std::string kPage = "CanvasManager/HowToPlay";
const std::string kSetup = "CanvasManager/OfflineConfigrationController";

GameManager* gm() { return GameManager::Instance(); }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Distinct colours in a picture: a drawn scene has many, an empty one one.
size_t coloursIn(const engine::Picture& p) {
    std::set<uint32_t> seen;
    for (int y = 0; y < p.height; y += 3)
        for (int x = 0; x < p.width; x += 3) {
            const uint8_t* px = p.at(x, y);
            seen.insert(uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3]);
        }
    return seen.size();
}

class HowToPlayTest : public RulesUnreadHome {
protected:
    HowToPlay* page() const { return dynamic_cast<HowToPlay*>(h->find(kPage)); }
    // VS COMPUTER with `mode`, two seats, PLAY: the table's scene is up.
    void playOffline(const char* mode) {
        ASSERT_TRUE(h->tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
        ASSERT_TRUE(h->runUntil([&] { return h->active(kSetup + "/Panel"); }, 30));
        h->run(1);
        ASSERT_TRUE(h->tap(kSetup + "/Panel/GameMode/" + mode));
        ASSERT_TRUE(h->tap(kSetup + "/Panel/BtnPlay"));
        ASSERT_TRUE(h->untilScene("GameScene"));
    }
};

}  // namespace

TEST(HowToPlayRules, EachRuleSetSaysWhatWinsAndWhatIsItsOwnBesideAPictureOfTheBoard) {
    engine::Engine eng;
    struct Case {
        GameMode mode;
        const char* wins;
        const char* own;      // what this rule set has that Classic has not
        bool locked, joints;  // the home lock, the joints
    } cases[] = {
        {GameMode::Classic, "all 4 pawns", "safe", false, false},
        {GameMode::Quick, "2 pawns", "locked", true, false},
        {GameMode::Master, "all 4 pawns", "joint", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_TRUE(contains(HowToPlay::Goal(c.mode), c.wins)) << HowToPlay::Goal(c.mode);
        const auto steps = HowToPlay::Steps(c.mode);
        ASSERT_EQ(steps.size(), size_t(HowToPlay::kSteps));
        std::string all;
        for (const auto& s : steps) {
            all += s.text + " ";
            ASSERT_NE(s.picture, nullptr) << s.text;
            s.picture->ensure();
            EXPECT_GT(coloursIn(*s.picture), 20u) << "a drawn scene: " << s.text;
        }
        EXPECT_TRUE(contains(all, c.own)) << all;
        EXPECT_EQ(contains(all, "locked"), c.locked) << all;
        EXPECT_EQ(contains(all, "joint"), c.joints) << all;
    }
}

TEST_F(HowToPlayTest, TheFirstGameOfARuleSetWaitsForItsPageAndTheNextDoesNot) {
    boot();
    playOffline("Quick");
    if (HasFatalFailure()) return;
    h->run(5);
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(page()->isShown());
    EXPECT_EQ(page()->shownMode, GameMode::Quick);
    GameGUIController* table = GameGUIController::Instance;
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->Popup_Start->activeInHierarchy()) << "the game waits for the rules";
    EXPECT_EQ(gm()->ReadyPlayersCount, gm()->RequiredPlayers) << "nobody has sat down for the start";
    EXPECT_FALSE(RulesRead::Read(GameMode::Quick));

    ASSERT_TRUE(h->tap(kPage + "/Panel/GotIt"));
    EXPECT_TRUE(RulesRead::Read(GameMode::Quick));
    EXPECT_FALSE(RulesRead::Read(GameMode::Classic));
    ASSERT_TRUE(h->runUntil([&] { return table->Popup_Start->activeInHierarchy(); }, 2)) << "then the start banner";
    h->run(0.5f);
    EXPECT_FALSE(page()->isShown());

    // The same rule set again, after a restart: straight to the start banner.
    const std::string dir = h->dataDir();
    AppHarness::Options keep;
    keep.dataDir = dir;
    keep.rulesRead = false;
    h->shutdown();
    gm()->resetAllDataOnLogout();  // a new process, as far as the game can tell
    h = std::make_unique<AppHarness>(keep);
    ASSERT_TRUE(h->untilScene("MenuScene"));
    h->run(1);
    // The cut-short game is offered back; left, the fee stays spent.
    if (h->active("CanvasManager/ResumeGamePopup")) {
        ASSERT_TRUE(h->tap("CanvasManager/ResumeGamePopup/Panel/Leave"));
        h->run(1);
    }
    playOffline("Quick");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(h->runUntil([&] { return GameGUIController::Instance && GameGUIController::Instance->Popup_Start->activeInHierarchy(); }, 3));
    EXPECT_FALSE(page()->isShown());
}

TEST_F(HowToPlayTest, TheTierScreenAndTheOfflineSetupOpenThePageOfTheirRuleSet) {
    boot();
    // The tier screen, Master chosen.
    gm()->Type = GameType::TwoPlayer;
    Events::RequestGameConfig.Call();
    h->run(0.5f);
    ASSERT_TRUE(h->tap("CanvasManager/GameConfigrationController/GameMode/Master"));
    ASSERT_TRUE(h->tap("CanvasManager/GameConfigrationController/HowToPlay"));
    h->run(0.6f);
    ASSERT_TRUE(page()->isShown());
    EXPECT_EQ(page()->shownMode, GameMode::Master);
    EXPECT_EQ(page()->goalText->text, HowToPlay::Goal(GameMode::Master));
    EXPECT_EQ(page()->texts[1]->text, HowToPlay::Steps(GameMode::Master)[1].text);
    // The tabs turn to the other rule sets.
    ASSERT_TRUE(h->tap(kPage + "/Panel/TabQUICK"));
    EXPECT_EQ(page()->shownMode, GameMode::Quick);
    EXPECT_EQ(page()->texts[2]->text, HowToPlay::Steps(GameMode::Quick)[2].text);
    // The back key closes it like its close button; what was read is remembered.
    h->engine().input.backKey();
    h->run(0.6f);
    EXPECT_FALSE(page()->isShown());
    EXPECT_TRUE(RulesRead::Read(GameMode::Master));
    EXPECT_TRUE(RulesRead::Read(GameMode::Quick));
    EXPECT_FALSE(RulesRead::Read(GameMode::Classic));
    ASSERT_TRUE(h->tap("CanvasManager/GameConfigrationController/BackButton"));
    h->run(0.6f);

    // The offline setup, Classic as it opens.
    ASSERT_TRUE(h->tap("CanvasManager/MainMenu/Pages/Home/PlayButtons/PlayWithComputer"));
    ASSERT_TRUE(h->runUntil([&] { return h->active(kSetup + "/Panel"); }, 30));
    h->run(0.5f);
    ASSERT_TRUE(h->tap(kSetup + "/Panel/HowToPlay"));
    h->run(0.6f);
    ASSERT_TRUE(page()->isShown());
    EXPECT_EQ(page()->shownMode, GameMode::Classic);
    ASSERT_TRUE(h->tap(kPage + "/Panel/GotIt"));
    h->run(0.6f);
    EXPECT_FALSE(page()->isShown());
    EXPECT_TRUE(h->active(kSetup + "/Panel")) << "the setup is still there";
}
