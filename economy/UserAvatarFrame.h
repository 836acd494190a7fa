#pragma once
#include "engine/Picture.h"

// The player's entry for one catalogue avatar frame.
struct UserAvatarFrame {
    int id = 0;
    bool isRevealed = false;
    bool isLocked = true;
    int price = 10;  // gems to unlock

    bool InUse() const;
    // The catalogue frame at `id`.
    engine::PicturePtr GetFrame() const;
};
