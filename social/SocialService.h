#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "economy/InboxMessage.h"
#include "economy/PlayerFriend.h"
#include "engine/Node.h"
#include "engine/Picture.h"
#include "framework/GameMode.h"

class PlayerData;
namespace engine {
class PictureDownload;
}

// The local stand-in for the social service. An optional `social.json` in
// the data directory lists the player's friends, inbox messages and timed
// friend activity:
//
//   { "friends": [ { "mId": "f1", "mName": "Maya", "isOnline": true, "mAvatar": 3,
//                    "mFrame": 1, "mRank": 12, "LastSeen": "2026-12-24T18:00:00Z" } ],
//     "inbox":   [ { "Id": 7, "mSender": "f1", "mFriend": { ... }, "mMessage": "...", "Action": 102 } ],
//     "events":  [ { "after": 5, "type": "challenge", "friend": "f1", "region": 0, "mode": 1 } ] }
//
// Event types: "online", "offline", "friendRequest", "challenge",
// "challengeAccepted" (with "room") and "privateInvite" (with "room").
// The file is read once at start and never written; the inbox the game keeps
// ("INBOX_MESSAGES", written when a message is removed) wins over the file's.
// No file: an empty social state. A file that does not parse: one log line
// and an empty social state. Each unsound record: one log line; what is
// sound is kept.
class SocialService : public engine::Node {
public:
    static inline SocialService* Instance = nullptr;
    static constexpr const char* kFileName = "social.json";
    static constexpr size_t kMaxFriends = 20000;
    // An inbox row shows this many characters of a message at most; a
    // longer text is cut where it is read, and so is a sender longer than a
    // player's name.
    static constexpr size_t kMaxMessageLength = 120;

    struct TimedEvent {
        double after = 0;  // seconds after start
        std::string type;
        std::string friendId;
        int region = 0;
        GameMode mode = GameMode::Classic;
        std::string room;
        bool fired = false;
    };
    struct State {
        std::vector<PlayerFriend> friends;
        std::vector<InboxMessage> inbox;
        std::vector<TimedEvent> events;
    };

    // Reads the text of a social.json; `where` names it in log lines.
    static State Parse(const std::string& text, const std::string& where);
    // One friend record; unsound fields are repaired and named in `problems`.
    static std::optional<PlayerFriend> ParseFriend(const nlohmann::ordered_json& o, std::string& problems);
    // Puts the friends and the inbox into the profile (the stored inbox first).
    static void ApplyTo(PlayerData& profile, const State& state);

    // Made once for the run (kept across scenes) and loaded from the data
    // directory; later calls return the one there is.
    static SocialService* Ensure();

    State state;
    double elapsed = 0;  // real seconds since loading

    void update() override;
    void onDestroy() override;
    // Raises a timed event now (also used by tests).
    void Fire(const TimedEvent& e);

    // Picture download for friends' picture addresses. The service installs
    // its own (the engine's picture download, delivered in update()) when it
    // is made, unless one is already set (tests set their own); unset, every
    // download fails (logged by the caller). Each address is fetched once a
    // run: later rows get the picture, or the failure, it ended with.
    using PictureDone = std::function<void(engine::PicturePtr, const std::string& error)>;
    static inline std::function<void(const std::string& url, PictureDone)> DownloadPicture;
    void Download(const std::string& url, PictureDone done);

    // The player's friend operations (served here; nothing leaves the device).
    static bool RemoveFriend(const std::string& id);
    static PlayerFriend* FindFriend(const std::string& id);

    ~SocialService() override;

private:
    const PlayerData* appliedTo_ = nullptr;
    bool ownsDownload_ = false;
    std::unique_ptr<engine::PictureDownload> downloads_;
    struct Fetched {
        bool done = false;
        engine::PicturePtr picture;
        std::string error;
        std::vector<PictureDone> waiting;
    };
    std::map<std::string, Fetched> pictures_;
    std::deque<std::string> fetchedOrder_;  // finished addresses, oldest first
    static constexpr size_t kKeptPictures = 128;
    static constexpr int kPictureSide = 256;  // rows show avatars far smaller
    void stopDownloads();
    void applyToProfile();
};
