#pragma once
#include <string>

#include "economy/PictureRef.h"

// One table tier; its index in the catalogue is the game's region index.
struct BidCard {
    int mId = 0;
    std::string mName;
    PictureRef logo;
    int entryFee = 0;  // coins
};
