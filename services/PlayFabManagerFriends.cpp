// The profile-service manager's friend operations. There is no friends
// server: the list is the one the local social stand-in loaded.

#include "economy/Profile.h"
#include "engine/Log.h"
#include "services/PlayFabManager.h"

const std::vector<PlayerFriend>& PlayFabManager::GetFriendsList() const {
    static const std::vector<PlayerFriend> none;
    const auto profile = ProfileStore();
    return profile ? profile->mFriendsList : none;
}

void PlayFabManager::SendChallenge(const std::string& friendId, int region, GameMode mode) {
    engine::Log::info("Challenge for " + friendId + " at tier " + std::to_string(region) + " in mode " +
                      std::to_string(static_cast<int>(mode)) + " kept on this device");
}

// A mode other than 0 is logged as gift requests. Only the number of ids is used.
void PlayFabManager::SendGift(const std::vector<std::string>& friendIds, int mode) {
    engine::Log::info(std::string(mode == 0 ? "Gifts" : "Gift requests") + " for " + std::to_string(friendIds.size()) +
                      " friends kept on this device");
}
