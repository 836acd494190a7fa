#pragma once
#include <cstdint>
#include <vector>

#include "engine/Picture.h"

// What the run knows of the player's session beside the profile: online or
// not, signed in or not, the social picture and link, and what the profile
// service sends for the computer seats and the turn clock. The game record
// (table/GameManager) is the run's one session and carries these as its own
// fields; the folders below the table reach them here.
struct Session {
    bool isConnected = false;
    float PlayerTime = 10;  // seconds per turn
    std::vector<int32_t> botDiceValues;
    std::vector<float> botDelays;  // computer players' thinking delays
    bool isLogedIn = false;
    engine::PicturePtr FacebookAvatar;
    bool LinkFbAccount = false;

    // The run's session, the game record's (made on first use, never null).
    static Session& Current();

    // Everything back to a new record, with a new empty profile store.
    virtual void resetAllDataOnLogout() = 0;
    // Signed out, and back to the start scene with its services made anew.
    virtual void RestartForConnectionRefresh() = 0;

protected:
    ~Session() = default;
};
