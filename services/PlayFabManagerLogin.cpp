// Login, logout and user switch of the profile-service manager.

#include "economy/Profile.h"
#include "economy/Session.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "services/PlayFabManager.h"

void PlayFabManager::Login() {
    Session* gm = &Session::Current();
    PlayFabId = Profile().PlayerID();
    if (Profile().NeedsFirstLogin()) {
        engine::Log::info("First login: setting up a new profile");
        Profile().InitialUserData();
    }
    gm->isLogedIn = true;
    isInLobby = true;
    Events::RequestLoading.Call(1);
}

bool PlayFabManager::LogOutRestart(bool softreset) {
    Session* gm = &Session::Current();
    if (!softreset && engine::Engine::exists()) {
        // The profile on this device goes: its store is kept beside it
        // first, as a store found unreadable is. No copy, no erasing.
        std::string kept;
        if (!engine::Engine::get().prefs().keepCopy("logout", kept)) {
            engine::Log::error("Logout stopped: the progress on this device could not be copied, so it is not erased.");
            Events::RequestToast.Call(kNothingErased);
            return false;
        }
        engine::Log::info("Logout: erasing the progress on this device" +
                          (kept.empty() ? std::string() : "; a copy is kept at " + kept));
    }
    gm->isLogedIn = false;
    if (!softreset) {
        gm->resetAllDataOnLogout();
        Profile().data.clear();
        if (engine::Engine::exists()) {
            engine::Prefs& prefs = engine::Engine::get().prefs();
            prefs.DeleteAll();
            prefs.Save();
        }
    }
    gm->RestartForConnectionRefresh();
    return true;
}

void PlayFabManager::switchUser() { Session::Current().RestartForConnectionRefresh(); }
