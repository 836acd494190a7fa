// Coins and bought chat and emoji packs, written to the local profile, and
// the account requests of the e-mail screen.

#include <algorithm>
#include <limits>

#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "services/PlayFabManager.h"



void PlayFabManager::updateBoughtChats(int index) {
    PlayerData& pd = Profile();
    pd.Chats(PlayerData::WithPack(pd.Chats() == "error" ? "" : pd.Chats(), index));
}

void PlayFabManager::UpdateBoughtEmojis(int index) {
    PlayerData& pd = Profile();
    pd.Emoji(PlayerData::WithPack(pd.Emoji() == "error" ? "" : pd.Emoji(), index));
}

void PlayFabManager::ResetPassword(const std::string& email) {
    if (email.empty()) {
        Events::RequestOnResetPassword.Call("Please enter your email");
        return;
    }
    engine::Log::info("A password reset was asked for; this device has no account service to send it.");
    Events::RequestOnResetPassword.Call("Password reset is not available on this device");
}
