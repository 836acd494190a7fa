/*
 * Matches a frame's id against the player's current choice and looks up its picture.
 */
#include "economy/UserAvatarFrame.h"

#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"

// The stored index is read only when there is no profile.
bool UserAvatarFrame::InUse() const {
    const auto profile = ProfileStore();
    return id == (profile ? profile->AvatarFrameIndex() : PlayerData::StoredInt("AVATAR_FRAME_INDEX", 0));
}

engine::PicturePtr UserAvatarFrame::GetFrame() const { return StaticDataController::Instance()->mConfig.GetFrame(id); }
