// Saves the screens of the fair-dice record and the table settings:
//   extras_shots OUT_DIR
// profile_dice.png (the profile's dice page with a lifetime of rolls),
// table_marks.png (the colour-blind marks on every colour, with a joint),
// settings.png (the settings popup with its table rows).
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/AppHarness.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "match/OfflineConfigrationController.h"
#include "social/PlayerProfileController.h"
#include "table/BoardLayout.h"
#include "table/DiceRecord.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoPathObjectController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "ui/PlaySettings.h"
#include "match/GameFinishWindowController.h"

namespace fs = std::filesystem;

namespace {

// Plays one session of the game through a harness and takes pictures at chosen moments, each stage
// starting where the last one left the app. After the menu's pictures it starts a four-seat table,
// where place and join put pawns on squares directly instead of rolling for them, then leaves and
// lets a second game run to its results. The stages share the prefs store and the GameManager
// singleton, so their order matters. A scene or condition that does not arrive in time ends the
// run with 1.
void place(LudoPawnController* p, int i) {
    p->isOnBoard = true;
    p->currentPosition = i;
    p->mPath[size_t(i)]->AddPawn(p);
    p->position = p->PointOf(p->mPath[size_t(i)]);
}

// The link goes both ways but mainInJoint is true on one pawn only, so the order of the arguments
// decides which one leads. Neither pawn is moved here: the caller places both on the same square
// first.
void join(LudoPawnController* main, LudoPawnController* other) {
    main->pawnInJoint = other;
    main->mainInJoint = true;
    other->pawnInJoint = main;
    other->mainInJoint = false;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? argv[1] : ".";
    fs::create_directories(out);
    AppHarness h;
    if (!h.untilScene("MenuScene")) return 1;
    h.run(1);
    auto& prefs = h.engine().prefs();

    Events::RequestSettings.Call();
    h.run(1);
    h.screenshot((out / "settings.png").string());
    h.tap("CanvasManager/SettingsScreen/Panel/CloseButton");
    h.run(1);

    // A few thousand fair rolls.
    DiceRecord record;
    // The fixed seed gives the same rolls on each run. The remainder is 0 to 5, so adding 1 makes
    // a die face: a draw of 14 leaves 2 and is recorded as a 3.
    std::mt19937_64 rng(5);
    for (int i = 0; i < 2317; ++i) record.Add(int(rng() % 6) + 1);
    // The record is a local object and reaches the game only through prefs, so it is stored before
    // the profile is requested.
    record.Store(prefs);
    Events::RequestPlayerProfile.Call();
    h.run(1);
    if (auto* pc = PlayerProfileController::instance) pc->ShowTab(3);
    h.run(0.5f);
    h.screenshot((out / "profile_dice.png").string());
    if (auto* pc = PlayerProfileController::instance) pc->OnClose();
    h.run(1);

    GameManager::Instance()->tableSeed = 7;
    {
        GameManager::Instance()->resetAllData();
        OfflineConfigrationController setup;
        setup.mGameMode = GameMode::Master;
        setup.mOpponentType = OpponentType::Computer;
        setup.mPlayerCount = PlayerCount::FourPlayers;
        setup.Play();
    }
    if (!h.untilScene("GameScene")) return 1;
    auto* gui = GameGUIController::Instance;
    PlayerController* me = gui->mPlayers[0];
    // The turn alone is not enough: the die's button must accept a press too, so the pawns are set
    // down while the table waits for this seat.
    if (!h.runUntil([&] { return GameManager::Instance()->IsMyTurn && me->mDice->mButton->interactable; }, 20)) return 1;
    place(me->mPawns[0], 11);
    place(me->mPawns[1], 11);
    join(me->mPawns[1], me->mPawns[0]);
    place(me->mPawns[2], 52);
    for (int s = 1; s < 4; ++s) {
        PlayerController* seat = gui->mPlayers[size_t(s)];
        // The index counts along the pawn's own mPath, not along squares numbered for the whole
        // board. Seats 1, 2 and 3 get 5, 7 and 9.
        place(seat->mPawns[0], 3 + 2 * s);
        place(seat->mPawns[1], 53);
    }
    h.run(0.3f);
    h.screenshot((out / "table_marks.png").string());
    if (argc > 2 && std::string(argv[2]) == "--zoom") {
        gui->ludoBoard->scale = gui->ludoBoard->scale * 2.5f;
        gui->ludoBoard->position = gui->ludoBoard->position + engine::Vec2(-200, 300);
        h.run(0.1f);
        h.screenshot((out / "table_marks_zoom.png").string());
        // The scale of 2.5 stays; only the board moves, this time to an absolute position where
        // the step before added an offset.
        gui->ludoBoard->position = {960, 140};
        h.run(0.1f);
        h.screenshot((out / "table_marks_zoom_yellow.png").string());
    }

    // A whole four-seat game on automatic play, Fast pace, to its results.
    gui->LeaveTable();
    if (!h.untilScene("MenuScene")) return 1;
    h.run(2);
    PlaySettings::SetComputerPace(prefs, PlaySettings::Pace::Fast);
    {
        GameManager::Instance()->resetAllData();
        OfflineConfigrationController setup;
        setup.mGameMode = GameMode::Quick;
        setup.mOpponentType = OpponentType::Computer;
        setup.mPlayerCount = PlayerCount::FourPlayers;
        setup.Play();
    }
    if (!h.untilScene("GameScene")) return 1;
    // Held on from the table's arrival until the payout, so that no seat waits for a tap.
    GameManager::HoldAutoPlay = true;
    auto* window = GameFinishWindowController::Of(GameGUIController::Instance->mGameFinishWindow);
    if (!h.runUntil([&] { return window->paidOut(); }, 3600)) return 1;
    GameManager::HoldAutoPlay = false;
    h.run(3);
    h.screenshot((out / "results_faces.png").string());
    // The bubbles of a two-seat result stand clear of the faces.
    for (int r = 1; r < 4; ++r) window->ShowMessage(r, GameFinishWindowController::kCantPlay);
    h.run(1);
    h.screenshot((out / "results_bubbles.png").string());
    // The pace was written to prefs, so Normal is written back, whatever stood there before the
    // run.
    PlaySettings::SetComputerPace(prefs, PlaySettings::Pace::Normal);
    std::printf("saved to %s\n", out.string().c_str());
    return 0;
}
