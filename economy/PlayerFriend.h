#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "economy/Ticks.h"
#include "economy/UserDataRecord.h"

// A friend of the player. Date-times are local tick counts (economy/Ticks.h);
// the last three are never stored and start from the moment of creation.
struct PlayerFriend {
    std::string mId;
    std::string mName;
    std::string FacebookId;
    bool isOnline = false;
    int mAvatar = 0;
    std::string mAvatarUrl;
    int mFrame = 0;
    int mRank = 0;
    int64_t LastSeen = 0;  // UTC ticks
    int64_t LastStatusUpdateTime = Ticks::Now();
    int64_t LastGiftSentTime = Ticks::Now() - Ticks::PerDay;
    int64_t LastGiftRequestSentTime = Ticks::Now() - Ticks::PerDay;
    std::map<std::string, UserDataRecord> data;
};
