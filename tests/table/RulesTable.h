#pragma once
// A table for the rules tests: the real board, seats, pawns, dice, clocks,
// turn logic and table controller, seated by hand (no start banner), on a
// headless engine with a virtual clock. Dice are fixed with Roll().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/GameServiceIds.h"
#include "services/PlayGamesController.h"
#include "table/BoardLayout.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/LudoPathObjectController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "table/RuleSets.h"
#include "table/UpdatePlayerTimer.h"
#include "ui/SoundsController.h"

class RulesTable : public ::testing::Test {
public:
    engine::Engine eng;
    engine::LogCapture log;
    GameManager* g = GameManager::Instance();
    engine::Node* scene = nullptr;
    SoundsController* sounds = nullptr;
    PlayGamesController* games = nullptr;
    BoardLayout* board = nullptr;
    LudoGameController* logic = nullptr;
    GameGUIController* gui = nullptr;
    std::vector<PlayerController*> seats;  // the four seat places

    static constexpr const char* kMe = "Player_1";

    void SetUp() override {
        g->resetAllDataOnLogout();
        GameDiceController::forcedRolls.clear();
        LudoPawnController::killedpawn = 0;
        scene = eng.root()->make<engine::Node>("Table");
    }

    void TearDown() override {
        GameDiceController::forcedRolls.clear();
        g->mActivePlayers.clear();
        g->mCurrentPlayer = nullptr;
    }

    // Seats `players` players (the local player, then computer players at
    // the places the table gives them) under board rotation `rotation`.
    void Open(int players, GameMode mode = GameMode::Classic, int rotation = 0) {
        g->Mode = mode;
        g->RoomOwner = true;
        g->botDelays = {1.3f, 1.3f, 1.3f, 1.3f};
        sounds = scene->make<SoundsController>();
        games = scene->make<PlayGamesController>();
        board = scene->make<BoardLayout>();
        logic = scene->make<LudoGameController>();
        gui = scene->make<GameGUIController>();
        gui->ludoBoard = board;
        gui->myId = kMe;
        gui->autoPlay = scene->make<engine::Node>("AutoPlayIndicator");
        gui->autoPlay->setActive(false);
        for (int k = 0; k < 4; ++k) {
            auto* seat = scene->make<PlayerController>("Seat" + std::to_string(k));
            seat->mPawns = board->CreatePawns(k);
            seat->mDice = seat->make<GameDiceController>();
            seat->mTimer = seat->make<UpdatePlayerTimer>();
            seat->mHomeLock = seat->make<engine::Node>("HomeLock");
            seats.push_back(seat);
        }
        gui->mPlayers = seats;
        board->SetupSeats(rotation, seats);
        for (int k = 0; k < players; ++k) {
            auto* seat = seats[size_t(BoardLayout::SeatPlaceOf(k, players))];
            std::string id = k == 0 ? std::string(kMe) : "_BOT_" + std::to_string(k);
            seat->SetupPlayer(id, true, id, nullptr, nullptr, 1, 0, 0, seat->mColor);
        }
        g->needToKillOpponentToEnterHome = RuleSetOf(mode).homeLock;
        for (auto* seat : seats) {
            if (seat->mId.empty()) {
                seat->setActive(false);
                for (auto* p : seat->mPawns) p->setActive(false);
                continue;
            }
            g->mActivePlayers.push_back(seat);
            for (auto* p : seat->mPawns) p->PreparePawn(seat);
            seat->mDice->PrepareDice(seat);
            seat->mDice->DisableShot();
            seat->canEnterHome = !g->needToKillOpponentToEnterHome;
            seat->mHomeLock->setActive(g->needToKillOpponentToEnterHome);
        }
        gui->ActivePlayersInRoom = int32_t(g->mActivePlayers.size());
        gui->currentPlayerIndex = kMe;
        g->mCurrentPlayer = seats[0];
    }

    PlayerController* me() { return seats[0]; }
    PlayerController* opposite() { return seats[2]; }
    LudoPawnController* pawn(PlayerController* seat, int k) { return seat->mPawns[size_t(k)]; }

    // The seat's turn begins, as the table starts it.
    void StartTurn(PlayerController* seat) {
        LaidOut();
        gui->currentPlayerIndex = seat->mId;
        gui->SetTurn();
    }

    // A test lays the table out on the scene by hand (Place, Join, a seat's
    // fields); the rules then take it as it stands, as the table takes its
    // seating when it opens. Every roll does this first.
    void LaidOut() { logic->SeatTable(); }

    // Stands a pawn on index i of its path, as if it had walked there.
    void Place(LudoPawnController* p, int i) {
        p->isOnBoard = true;
        p->currentPosition = i;
        p->mPath[size_t(i)]->AddPawn(p);
        p->position = p->PointOf(p->mPath[size_t(i)]);
        LaidOut();
    }

    // Makes a joint of two pawns standing on one square; `main` formed it.
    void Join(LudoPawnController* main, LudoPawnController* other) {
        main->pawnInJoint = other;
        main->mainInJoint = true;
        other->pawnInJoint = main;
        other->mainInJoint = false;
        LaidOut();
    }

    // The seat's home column is open, as after its first capture.
    void OpenHome(PlayerController* seat) {
        seat->canEnterHome = true;
        LaidOut();
    }

    // Ring square i (the squares shared by every colour).
    LudoPathObjectController* ring(int i) { return board->ring[size_t(((i % 52) + 52) % 52)]; }
    // Path index of ring square `ringIndex` on a seat's path.
    int indexOn(PlayerController* seat, LudoPathObjectController* square) {
        auto& path = seat->mPawns[0]->mPath;
        for (size_t i = 0; i < path.size(); ++i)
            if (path[i] == square) return int(i);
        return -1;
    }

    // The current seat rolls `value` (its dice, as a tap or the clock would)
    // and the roll animation plays out.
    void Roll(int value) {
        LaidOut();
        GameDiceController::forcedRolls.push_back(value);
        g->mCurrentPlayer->mDice->RollDice(0);
        run(0.35f);
    }

    void run(float seconds) { eng.runFor(seconds); }

    // Achievement progress the game services received for a role, in order.
    std::vector<double> reported(const std::string& role) {
        std::vector<double> out;
        const std::string id = GameServiceIds::Id(role);
        for (auto& s : games->platform.sent())
            if (s.what == GameServices::Sent::What::Progress && s.id == id) out.push_back(s.progress);
        return out;
    }

    int plays(const std::string& clip) {
        int n = 0;
        for (auto& r : eng.audio().played()) n += r.clip == clip;
        return n;
    }
};
