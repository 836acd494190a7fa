/*
 * Tells whether a catalogue avatar is the one in use, asking the loaded profile first and the
 * stored index otherwise, and fetches its pictures through the shared catalogue config.
 */
#include "economy/UserAvatar.h"

#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "table/GameManager.h"

bool UserAvatar::InUse() const {
    auto& profile = GameManager::Instance()->PlayerData;
    return id == (profile ? profile->AvatarIndex() : PlayerData::StoredInt("AVATAR_INDEX", 0));
}

void UserAvatar::GetAvatar(const std::function<void(engine::PicturePtr)>& deliver) const {
    StaticDataController::Instance()->mConfig.GetAvatar(deliver, id, true);
}

// Does not depend on `id`: the frame index has its own stored key, 0 by default.
engine::PicturePtr UserAvatar::GetFrame() const {
    return StaticDataController::Instance()->mConfig.GetFrame(PlayerData::StoredInt("AVATAR_FRAME_INDEX", 0));
}
