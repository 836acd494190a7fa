/*
 * Checks a frame's `id` against the loaded profile's choice, or the stored index when no profile
 * is loaded, and fetches its picture by that `id`.
 */
#include "economy/UserAvatarFrame.h"

#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "table/GameManager.h"

bool UserAvatarFrame::InUse() const {
    auto& profile = GameManager::Instance()->PlayerData;
    return id == (profile ? profile->AvatarFrameIndex() : PlayerData::StoredInt("AVATAR_FRAME_INDEX", 0));
}

engine::PicturePtr UserAvatarFrame::GetFrame() const { return StaticDataController::Instance()->mConfig.GetFrame(id); }
