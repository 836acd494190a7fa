#pragma once
#include <string>
#include <vector>

#include "economy/PictureRef.h"

// A chest kind of the catalogue, and a chest sitting in one of the four slots.
struct Chest {
    std::string mId;      // "CH-{kind}-{utc ticks}" for a chest in a slot
    int mSlot = 0;        // 0..3
    std::string mName;
    int mType = 0;        // kind = index in the chest catalogue
    int mState = 0;       // 0 locked, 1 unlocking, 2 ready to open
    int mCoins = 0;       // coin reward ceiling, 0 = none
    int mGmes = 0;        // gem reward ceiling, 0 = none
    int mPieces = 8;      // card-piece figure of the kind
    int TimerMaxHours = 0;
    int TimerMaxMinutes = 0;
    int TimerMaxSeconds = 30;
    int UnLockGems = 20;
    int BuyGems = 100;
    PictureRef mIcon;                       // closed chest
    std::vector<PictureRef> mOpenAnimation;  // lid opening frames
    std::vector<PictureRef> mCloseAnimation; // lid closing frames

    // Fills the pictures of the kind `mType` (drawn on first use).
    void AttachPictures();
    // Unlock duration in seconds.
    long long UnlockSeconds() const { return TimerMaxHours * 3600LL + TimerMaxMinutes * 60LL + TimerMaxSeconds; }
};
