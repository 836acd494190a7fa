// Login, logout and user switch of the profile-service manager.

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"

void PlayFabManager::Login() {
    GameManager* gm = GameManager::Instance();
    PlayFabId = gm->PlayerData->PlayerID();
    // First-run set-up comes before the flags and the loading event, so what the event opens finds
    // a filled profile.
    if (gm->PlayerData->NeedsFirstLogin()) {
        engine::Log::info("First login: setting up a new profile");
        gm->PlayerData->InitialUserData();
    }
    gm->isLogedIn = true;
    isInLobby = true;
    Events::RequestLoading.Call(1);
}

void PlayFabManager::LogOutRestart(bool softreset) {
    GameManager* gm = GameManager::Instance();
    gm->isLogedIn = false;
    // The wipe must precede the restart, or the start scene would read the old profile and
    // settings. Save follows DeleteAll so that the deletion itself is stored.
    if (!softreset) {
        gm->resetAllDataOnLogout();
        gm->PlayerData->data.clear();
        if (engine::Engine::exists()) {
            engine::Prefs& prefs = engine::Engine::get().prefs();
            prefs.DeleteAll();
            prefs.Save();
        }
    }
    gm->RestartForConnectionRefresh();
}

// Leaves isLogedIn as it is, unlike LogOutRestart.
void PlayFabManager::switchUser() { GameManager::Instance()->RestartForConnectionRefresh(); }
