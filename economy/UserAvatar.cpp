/*
 * Checks an avatar's id against the player's current choice and fetches pictures through the
 * static data config.
 */
#include "economy/UserAvatar.h"

#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"

bool UserAvatar::InUse() const {
    const auto profile = ProfileStore();
    return id == (profile ? profile->AvatarIndex() : PlayerData::StoredInt("AVATAR_INDEX", 0));
}

void UserAvatar::GetAvatar(const std::function<void(engine::PicturePtr)>& deliver) const {
    StaticDataController::Instance()->mConfig.GetAvatar(deliver, id, true);
}

// The stored frame index picks the picture, not this avatar's id, so every avatar gives the same
// frame.
engine::PicturePtr UserAvatar::GetFrame() const {
    return StaticDataController::Instance()->mConfig.GetFrame(PlayerData::StoredInt("AVATAR_FRAME_INDEX", 0));
}
