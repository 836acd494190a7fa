// The table's dice record, colour-blind marks and computer pace, at a real
// table scene: what the player rolls reaches the store once a turn ends, each
// seat's faces are counted for the results, the marks follow the setting
// from one frame to the next, and Fast shortens the computer's waits and
// the pawns' walks.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "match/HowToPlay.h"
#include "services/PlayFabManager.h"
#include "table/BoardLayout.h"
#include "table/ColorMarks.h"
#include "table/DiceRecord.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/LudoPathObjectController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "table/RulesRead.h"
#include "ui/PlaySettings.h"

namespace {

class TableExtras : public ::testing::Test {
protected:
    engine::Engine eng;
    GameManager* gm = GameManager::Instance();
    GameGUIController* table = nullptr;

    void SetUp() override {
        gm->resetAllDataOnLogout();
        GameApp::registerScenes(eng);
        engine::Random::instance().seed(11);
        GameDiceController::forcedRolls.clear();
        RulesRead::MarkAllRead();  // the tables here are not a player's first
    }
    void TearDown() override {
        GameDiceController::forcedRolls.clear();
        gm->resetAllDataOnLogout();
    }

    // The local player against one computer player, past the start banner.
    void open() {
        gm->resetAllData();
        gm->Mode = GameMode::Classic;
        gm->Type = GameType::TwoPlayer;
        gm->PayoutCoins = 0;
        gm->RequiredPlayers = gm->ReadyPlayersCount = gm->mPlayersCount = 2;
        Opponent o;
        o.mId = "_BOT_1";
        o.data = PlayFabManager::CreateFakeData();
        gm->mOpponents = {o};
        gm->botDelays = {1.3f, 1.3f, 1.3f, 1.3f};
        gm->RoomOwner = false;
        int loaded = 0;
        int cb = eng.scenes.onLoaded([&loaded](int) { ++loaded; });
        eng.scenes.load("GameScene");
        for (int i = 0; i < 10 && !loaded; ++i) eng.step(1.f / 60);
        eng.scenes.removeOnLoaded(cb);
        table = GameGUIController::Instance;
        ASSERT_NE(table, nullptr);
        gm->RoomOwner = true;
        table->PrepareBoard(0);
        eng.runFor(3.3f);
    }
    PlayerController* me() { return table->mPlayers[0]; }
    PlayerController* bot() { return table->mPlayers[2]; }
    bool stored() { return eng.prefs().HasKey(DiceRecord::kKey); }
    void roll(int face) {
        GameDiceController::forcedRolls = {face};
        ASSERT_TRUE(me()->mDice->mButton->invokeClick());
        eng.runFor(0.5f);
    }
    LudoPawnController* firstHighlighted() {
        for (auto* p : me()->mPawns)
            if (p->highlight->activeSelf()) return p;
        return nullptr;
    }
};

}  // namespace

TEST_F(TableExtras, ATurnsRollsAreStoredWhenTheTurnEndsAndEverySeatsFacesAreCounted) {
    open();
    ASSERT_EQ(gm->mCurrentPlayer, me());
    roll(6);
    EXPECT_FALSE(stored()) << "no write while the turn goes on";
    LudoPawnController* out = firstHighlighted();
    ASSERT_NE(out, nullptr);
    out->button->invokeClick();
    ASSERT_TRUE(eng.runUntil([&] { return me()->mDice->mButton->interactable; }, 3)) << "a six rolls again";
    roll(2);
    if (LudoPawnController* p = firstHighlighted()) p->button->invokeClick();  // else it went by itself
    eng.runFor(0.8f);
    EXPECT_EQ(out->currentPosition, 2);
    EXPECT_FALSE(stored()) << "still this turn";
    ASSERT_TRUE(eng.runUntil([&] { return gm->mCurrentPlayer == bot(); }, 3));

    DiceRecord r = DiceRecord::Load(eng.prefs());
    EXPECT_EQ(r.faces, (std::array<int64_t, 6>{0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(r.sinceSix, 1);
    EXPECT_EQ(me()->mRolledFaces, (std::array<int32_t, 6>{0, 1, 0, 0, 0, 1}));

    // The computer's rolls count for its seat only.
    ASSERT_TRUE(eng.runUntil([&] { return gm->mCurrentPlayer == me(); }, 60));
    const auto& botFaces = bot()->mRolledFaces;
    EXPECT_GE(std::accumulate(botFaces.begin(), botFaces.end(), 0), 1);
    EXPECT_EQ(DiceRecord::Load(eng.prefs()).Rolls(), 2);

    // Leaving in the middle of a turn keeps its rolls.
    roll(4);
    table->LeaveTable();
    EXPECT_EQ(DiceRecord::Load(eng.prefs()).faces[3], 1);
}

TEST_F(TableExtras, ColourMarksFollowTheSettingAtOnce) {
    PlaySettings::SetColorMarks(eng.prefs(), true);
    open();
    BoardLayout* board = table->ludoBoard;
    eng.step(1.f / 60);
    ASSERT_NE(board->marksLayer, nullptr);
    EXPECT_TRUE(board->marksLayer->activeInHierarchy());
    for (auto* seat : {me(), bot()})
        for (auto* p : seat->mPawns) {
            ASSERT_TRUE(p->colorMark->activeInHierarchy()) << p->name;
            EXPECT_EQ(p->colorMark->picture, ColorMarks::PawnMark(int(seat->mColor))) << p->name;
        }
    // One shape per colour, four different ones.
    EXPECT_NE(me()->mPawns[0]->colorMark->picture, bot()->mPawns[0]->colorMark->picture);
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(ColorMarks::ShapeOf(a), ColorMarks::ShapeOf(b));
    // A yard mark and five home-column marks per colour, upright on the turned board.
    EXPECT_EQ(board->marksLayer->children().size(), 4u * 6u);
    for (const auto& m : board->marksLayer->children()) EXPECT_NEAR(m->worldRotation(), 0, 1e-3) << m->name;

    PlaySettings::SetColorMarks(eng.prefs(), false);
    eng.step(1.f / 60);
    EXPECT_FALSE(board->marksLayer->activeInHierarchy());
    EXPECT_FALSE(me()->mPawns[0]->colorMark->activeInHierarchy());
    PlaySettings::SetColorMarks(eng.prefs(), true);
    eng.step(1.f / 60);
    EXPECT_TRUE(board->marksLayer->activeInHierarchy());
    EXPECT_TRUE(me()->mPawns[0]->colorMark->activeInHierarchy());
}

TEST_F(TableExtras, FastPaceShortensTheComputersWaitsAndThePawnsWalks) {
    struct Case {
        const char* what;
        PlaySettings::Pace pace;
        float normal, paced;
    };
    using PlaySettings::Pace;
    const Case cases[] = {
        {"a computer's wait goes to 15 %", Pace::Fast, 1.5f, 0.225f},
        {"the pause before the turn passes on", Pace::Fast, 1.f, 0.15f},
        {"a short wait stops at 0.07 s", Pace::Fast, 0.3f, 0.07f},
        {"a pawn's step, at its quickest readable", Pace::Fast, 0.13f, 0.07f},
        {"the walk out of the yard", Pace::Fast, 0.25f, 0.07f},
        {"what is already quicker stays as it is", Pace::Fast, 0.05f, 0.05f},
        {"Normal changes nothing", Pace::Normal, 1.5f, 1.5f},
        {"nothing stays nothing", Pace::Fast, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(PlaySettings::Paced(c.normal, c.pace), c.paced);
    }
    // A throw of six frames of 0.05 s tumbles 0.2 s in all at Fast.
    EXPECT_FLOAT_EQ(PlaySettings::PacedRollFrame(0.05f, 6, Pace::Fast), 0.2f / 6);
    EXPECT_FLOAT_EQ(PlaySettings::PacedRollFrame(0.05f, 6, Pace::Normal), 0.05f);
    EXPECT_FLOAT_EQ(PlaySettings::PacedRollFrame(0.01f, 6, Pace::Fast), 0.01f);

    // At the table: the computer rolls after 15 % of its scripted 1.3 s,
    // well within a quarter second of its turn.
    PlaySettings::SetComputerPace(eng.prefs(), Pace::Fast);
    open();
    roll(3);  // nothing can move: the turn passes 0.15 s later
    ASSERT_TRUE(eng.runUntil([&] { return gm->mCurrentPlayer == bot(); }, 1));
    EXPECT_TRUE(eng.runUntil([&] { return bot()->mDice->mDiceAnim->activeSelf(); }, 0.25f));
    // A stored value that is no pace plays at Normal.
    eng.prefs().SetInt(PlaySettings::kPaceKey, 7);
    EXPECT_EQ(PlaySettings::ComputerPace(), Pace::Normal);
}
