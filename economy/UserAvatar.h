#pragma once
#include <functional>

#include "engine/Picture.h"

// The player's entry for one catalogue avatar.
struct UserAvatar {
    int id = 0;
    bool isRevealed = false;
    bool isLocked = true;
    int price = 15;  // gems to unlock

    bool InUse() const;
    // Delivers this avatar's picture as the player's own (see StaticDataController::GetAvatar).
    void GetAvatar(const std::function<void(engine::PicturePtr)>& deliver) const;
    // The frame picture the player has in use.
    engine::PicturePtr GetFrame() const;
};
