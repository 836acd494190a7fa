// How the table shows what the rules allow: the pawns a roll can move pulse
// and bounce, the others stay still; the two pawns of a joint stand side by
// side under a "2". LUDO_TABLE_SHOTS=DIR also writes the screen as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppHarness.h"
#include "match/OfflineConfigrationController.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/LudoPathObjectController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"

namespace {

// The table laid out by hand, then taken by the rules as it stands.
void place(LudoPawnController* p, int i) {
    p->isOnBoard = true;
    p->currentPosition = i;
    p->mPath[size_t(i)]->AddPawn(p);
    p->position = p->PointOf(p->mPath[size_t(i)]);
    LudoGameController::Instance->SeatTable();
}

void join(LudoPawnController* main, LudoPawnController* other) {
    main->pawnInJoint = other;
    main->mainInJoint = true;
    other->pawnInJoint = main;
    other->mainInJoint = false;
    LudoGameController::Instance->SeatTable();
}

int pathIndexOf(LudoPawnController* p, const LudoPathObjectController* square) {
    for (size_t i = 0; i < p->mPath.size(); ++i)
        if (p->mPath[i] == square) return int(i);
    return -1;
}

void shot(AppHarness& app, const char* name) {
    if (const char* dir = std::getenv("LUDO_TABLE_SHOTS")) app.screenshot(std::string(dir) + "/" + name);
}

}  // namespace

TEST(TableLook, MovablePawnsBounceAndJointsShowAsPairs) {
    AppHarness app;
    ASSERT_TRUE(app.untilScene("MenuScene"));
    GameManager::Instance()->tableSeed = 7;
    {
        GameManager::Instance()->resetAllData();
        OfflineConfigrationController setup;
        setup.mGameMode = GameMode::Master;
        setup.mOpponentType = OpponentType::Computer;
        setup.mPlayerCount = PlayerCount::FourPlayers;
        setup.Play();
    }
    ASSERT_TRUE(app.untilScene("GameScene"));
    GameManager::Instance()->tableSeed = 0;
    auto* gui = GameGUIController::Instance;
    ASSERT_NE(gui, nullptr);
    PlayerController* me = gui->mPlayers[0];
    ASSERT_TRUE(app.runUntil([&] { return GameManager::Instance()->IsMyTurn && me->mDice->mButton->interactable; }, 20));

    // The local player: a joint on index 11, a pawn on 21 whose six would
    // land on the next seat's joint, one in the yard.
    auto& mine = me->mPawns;
    PlayerController* foe = gui->mPlayers[1];
    place(mine[0], 11);
    place(mine[1], 11);
    join(mine[1], mine[0]);
    place(mine[2], 21);
    LudoPathObjectController* blocked = mine[2]->mPath[27];
    place(foe->mPawns[0], pathIndexOf(foe->mPawns[0], blocked));
    place(foe->mPawns[1], pathIndexOf(foe->mPawns[1], blocked));
    join(foe->mPawns[0], foe->mPawns[1]);

    GameDiceController::forcedRolls = {6};
    me->mDice->RollDice(0);
    app.run(0.5f);
    for (int k : {0, 1, 3}) EXPECT_TRUE(mine[size_t(k)]->highlight->activeSelf()) << "pawn " << k << " can move";
    EXPECT_FALSE(mine[2]->highlight->activeSelf()) << "the joint ahead blocks pawn 2";
    for (auto* seat : gui->mPlayers)
        for (auto* p : seat->mPawns)
            if (seat != me) { EXPECT_FALSE(p->highlight->activeSelf()) << p->name; }

    // The movable pawns bounce off their squares; the blocked one stands still.
    float lowest = 0, highest = 0;
    for (int f = 0; f < 40; ++f) {
        app.frames(1);
        lowest = std::min(lowest, mine[3]->pawnImage->position.y);
        highest = std::max(highest, mine[3]->pawnImage->position.y);
        EXPECT_EQ(mine[2]->pawnImage->position.y, 0.f);
    }
    EXPECT_LT(lowest, -LudoPawnController::kBounceHeight * 0.8f);
    EXPECT_EQ(highest, 0.f);
    shot(app, "table_movable.png");
    if (std::getenv("LUDO_TABLE_SHOTS")) {
        // The ring on every colour, for the eye: one pawn of each other seat lit up.
        for (int s = 1; s < 4; ++s) {
            LudoPawnController* p = gui->mPlayers[size_t(s)]->mPawns[3];
            place(p, 4 + 6 * s);
            p->Highlight(true);
        }
        app.frames(7);
        shot(app, "table_rings.png");
        for (int s = 1; s < 4; ++s) gui->mPlayers[size_t(s)]->mPawns[3]->Highlight(false);
    }

    // Joints: side by side, one badge each, both in the same place.
    for (auto pair : {std::pair{mine[0], mine[1]}, std::pair{foe->mPawns[0], foe->mPawns[1]}}) {
        EXPECT_EQ(pair.first->position, pair.second->position);
        EXPECT_NEAR(std::fabs(pair.first->pawnImage->position.x - pair.second->pawnImage->position.x),
                    2 * LudoPawnController::kJointOffset, 1e-3);
        EXPECT_TRUE(pair.first->jointBadge->activeSelf());
        EXPECT_TRUE(pair.second->jointBadge->activeSelf());
    }
    EXPECT_FALSE(mine[2]->jointBadge->activeSelf());
    EXPECT_EQ(mine[2]->pawnImage->position.x, 0.f);

    // Tapping the joint moves it by three; the highlight goes off everywhere.
    mine[0]->button->invokeClick();
    app.run(1.0f);
    for (auto* p : mine) EXPECT_FALSE(p->highlight->activeSelf()) << p->name;
    EXPECT_EQ(mine[0]->currentPosition, 14);
    EXPECT_TRUE(mine[0]->jointBadge->activeSelf());
    shot(app, "table_joint.png");
}
