#pragma once
#include <map>
#include <string>

#include "economy/UserDataRecord.h"
#include "engine/Picture.h"

// A seat taken by somebody other than the local player. Computer players
// get an id of "_BOT_" and a number; `data` holds the generated profile under
// the same keys as the player's own ("PLAYER_NAME", "PLAYER_LEVEL", ...).
class Opponent {
public:
    std::string mId;
    engine::PicturePtr mAvatar;
    engine::PicturePtr mFrame;
    std::map<std::string, UserDataRecord> data;

    bool isBot() const;
    // A whole-number profile value; `def` when it is missing or not a number (logged).
    int IntValue(const std::string& key, int def = 0) const;
};
