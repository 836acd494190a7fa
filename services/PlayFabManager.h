#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "economy/PlayerFriend.h"
#include "economy/UserDataRecord.h"
#include "engine/Node.h"

enum class GameMode : int32_t;  // framework/GameMode.h

// The profile-service manager, one for the whole run (made by the start
// scene, kept across scenes; a newer one replaces the older). There is no
// server: it knows the local player's id, makes up the profiles of computer
// opponents and writes their thinking-delay script.
class PlayFabManager : public engine::Node {
public:
    static inline PlayFabManager* Instance = nullptr;

    PlayFabManager();
    ~PlayFabManager() override;

    // The local player's id. Login sets it from the stored player id; until
    // then it is filled from the profile the first time the manager is made
    // with an engine running.
    std::string PlayFabId;

    // A generated opponent profile under the player's own profile keys:
    // "PLAYER_NAME" "Guest_" + 100000..999998, "AVATAR_INDEX" 0..B-2 of the
    // bot avatars, "AVATAR_FRAME_INDEX" 0..F-2 of the frames, "PLAYER_LEVEL"
    // 1..9, "PLAYER_DICE" 0..5, "PLAYER_PAWN" 0..4, "GAMES_PLAYED" 500..999,
    // "TWO_PLAYER_WINS" / "FOUR_PLAYER_WINS" 1..249, "TOTAL_EARNINGS"
    // 100 x 10000..49999 and "COINS" 100 x 1..9999.
    static std::map<std::string, UserDataRecord> CreateFakeData();

    // The computer players' script: 100 dice values 1..6 joined by ",", a
    // ";", then 100 delays in seconds between PlayerTime/10 (at least 1.5)
    // and PlayerTime x 0.125, written with "." and up to seven significant
    // digits.
    static std::string generateBotMoves();
    // Parses a script into GameManager's botDiceValues and botDelays,
    // replacing both lists. A script without its delay half leaves the
    // lists as they were (the computer players need at least one delay).
    static void extractBotMoves(std::string_view text);

    // One delay as the script writes it (locale-independent).
    static std::string FormatDelay(float seconds);

    // Logged in and in the lobby: set by Login().
    bool isInLobby = false;

    // There is no server: logging in takes the stored player id, runs the
    // profile's first-run set-up when "TITLE_FIRST_LOGIN" is missing, marks
    // the player logged in and opens the home screen.
    void Login();
    // Logs out and restarts from the start scene; without `softreset` the
    // whole local profile and every stored setting are wiped first.
    // False when a full logout was refused (no copy of the store could be kept).
    bool LogOutRestart(bool softreset);
    // What the player is told when a logout erased nothing for want of a copy.
    static constexpr const char* kNothingErased = "Your progress could not be kept, so nothing was erased.";
    // Restarts from the start scene, keeping the profile.
    void switchUser();

    // --- coins and chat packs (the profile on this device) ---
    // Stored coins + count (count may be negative).
    // Append ";'index'" to "CHAT" / "EMOJI": the pack is owned from now on.
    static void updateBoughtChats(int index);
    static void UpdateBoughtEmojis(int index);
    // There is no account service behind the e-mail screen: the request is
    // answered at once with Events::RequestOnResetPassword.
    static void ResetPassword(const std::string& email);

    // --- friends: served by the local social stand-in (social/SocialService);
    // nothing leaves the device ---
    // The player's friends as the profile holds them.
    const std::vector<PlayerFriend>& GetFriendsList() const;
    // A challenge to a friend at a table tier; logged, no answer comes.
    void SendChallenge(const std::string& friendId, int region, GameMode mode);
    // Gifts (mode 0) or gift requests (mode 1) to friends; logged.
    void SendGift(const std::vector<std::string>& friendIds, int mode);

    void start() override;
    void onDestroy() override;

private:
    void unregister();
};
