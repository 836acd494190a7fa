#include "table/GameManager.h"

#include <exception>
#include <vector>

#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "services/PlayFabManager.h"
#include "services/PlayGamesController.h"
#include "table/PlayerController.h"

GameManager::GameManager() : PlayerData(ProfileStore()) {}

Session& Session::Current() { return *GameManager::Instance(); }

GameManager* GameManager::Instance() {
    if (!instance) {
        instance = new GameManager();
        IsRestarting = false;
    }
    return instance;
}

void GameManager::IsConnected(bool value) {
    isConnected = value;
    if (!value && engine::Engine::exists() && engine::Engine::get().scenes.activeIndex() >= 0)
        Events::RequestNetworkErrorPopup.Call();
}

void GameManager::resetAllData() {
    ReadyPlayersCount = 0;
    gameSceneStarted = false;
    mPlayersCount = 0;
    myTurnDone = false;
    opponentDisconnected = false;
    messageTime = 0;
    StopTimer = false;
    opponentActive = true;
    JoinedByID = false;
    botDifficulty = BotDifficulty::Normal;
    PassAndPlay = false;
    SeatNames.clear();
    OfflineTable = false;
}

bool GameManager::IsLocalSeat(const PlayerController* seat, const std::string& myId) const {
    return seat && (seat->mId == myId || (PassAndPlay && !seat->IsBot));
}

void GameManager::ForgetSeat(const PlayerController* seat) {
    std::erase(mActivePlayers, seat);
    if (mCurrentPlayer == seat) mCurrentPlayer = nullptr;
}

void GameManager::resetTurnVariables() { StopTimer = false; }

void GameManager::resetAllDataOnLogout() {
    // Reset in place: whoever still holds this record sees the fresh one
    // instead of a dangling pointer.
    NewProfile();
    *this = GameManager();
}

void GameManager::RestartForConnectionRefresh() {
    isLogedIn = false;
    gameSceneStarted = false;
    // The restart itself (tearing down the services, back to the start scene) is added with app start.
    DoReStartStatic();
}

void GameManager::DoReStartStatic() {
    // Every service the start scene makes again goes, except the ads manager
    // (its app-open step is done for this run) and the social-login manager
    // (the start scene's new one replaces it). Each step is tried on its own,
    // so one that fails does not keep the others alive; the start scene is
    // asked for in every case.
    auto step = [](const char* what, auto&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            engine::Log::warning(std::string("Restart: ") + what + " failed: " + e.what());
        } catch (...) {
            engine::Log::warning(std::string("Restart: ") + what + " failed");
        }
    };
    IsRestarting = true;
    step("the application manager", [] {
        if (destroyApplicationManager) destroyApplicationManager();
    });
    // The configuration holder is not an object of the scene: the start
    // scene reads the configuration afresh while IsRestarting is set, and
    // the new holder replaces this one there, when no screen of the old
    // scene is left to hold on to it.
    step("the profile service", [] {
        if (PlayFabManager::Instance && !PlayFabManager::Instance->isDestroyed()) PlayFabManager::Instance->destroy();
    });
    step("the connectivity watcher", [] {
        if (destroyConnectionWatcher) destroyConnectionWatcher();
    });
    step("the game services", [] {
        if (PlayGamesController::instance) PlayGamesController::instance->Destroy();
    });
    try {
        Events::RequestLoading.Call(0);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Restart failed: ") + e.what());
    }
}
