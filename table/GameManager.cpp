#include "table/GameManager.h"

#include "engine/Engine.h"
#include "framework/Events.h"

GameManager::GameManager() : PlayerData(std::make_shared<::PlayerData>()) {}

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
}

void GameManager::resetTurnVariables() { StopTimer = false; }

void GameManager::resetAllDataOnLogout() {
    // Reset in place: whoever still holds this record sees the fresh one
    // instead of a dangling pointer.
    *this = GameManager();
}

void GameManager::RestartForConnectionRefresh() {
    isLogedIn = false;
    gameSceneStarted = false;
    // The restart itself (tearing down the services, back to the start scene) is added with app start.
    DoReStartStatic();
}

void GameManager::DoReStartStatic() {
    // Completed with app start: destroys the persistent services and raises RequestLoading(0).
}
