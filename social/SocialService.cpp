/*
 * Loads friends, messages and timed events from a JSON file, copies the first two into the
 * player's profile and plays the events as time passes. Ensure creates the node, installs the
 * picture download, and runs Parse and then ApplyTo. From then on FindFriend, RemoveFriend and
 * Fire work on the profile's list, while state keeps what was loaded. update drives the rest: it
 * delivers finished downloads and fires events that have come due. The static data must be there
 * first, because records are checked against its avatars, frames and bid cards.
 */
#include "social/SocialService.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "economy/Config.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/PictureDownload.h"
#include "framework/Events.h"
#include "framework/TextRules.h"
#include "social/SocialRules.h"
#include "table/RuleSets.h"

using json = nlohmann::ordered_json;
using engine::Log;

namespace {

void note(std::string& problems, const std::string& what) {
    if (!problems.empty()) problems += "; ";
    problems += what;
}

// Returns true only when out was written; otherwise out keeps the caller's default. A missing key
// or a null is silent, while a wrong type adds a note, so callers need not report that themselves.
// A whole number outside 32 bits, such as 2147483648, counts as a wrong type, and so does 3.0.
template <class T>
bool member(const json& o, const char* key, T& out, std::string& problems) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return false;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) {
            out = it->get<std::string>();
            return true;
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) {
            out = it->get<bool>();
            return true;
        }
    } else {
        if (it->is_number_integer()) {
            const auto v = it->get<int64_t>();
            if (v >= INT32_MIN && v <= INT32_MAX) {
                out = static_cast<T>(v);
                return true;
            }
        }
    }
    note(problems, std::string(key) + " has the wrong type");
    return false;
}

bool isWebAddress(const std::string& url) {
    auto starts = [&](const char* p) {
        const size_t n = std::char_traits<char>::length(p);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

const Config& config() { return StaticDataController::Instance()->mConfig; }

// A copy at most `side` pixels a side (the same picture when it is smaller).
engine::PicturePtr Shrunk(engine::PicturePtr pic, int side) {
    if (!pic || (pic->width <= side && pic->height <= side)) return pic;
    // The longer side sets the scale: 1024 x 512 with side 256 gives k = 0.25 and 256 x 128. A
    // strip of 1024 x 1 would round to height 0, so both sides are held at 1 or more.
    const float k = float(side) / float(std::max(pic->width, pic->height));
    const int w = std::max(1, int(pic->width * k + 0.5f)), h = std::max(1, int(pic->height * k + 0.5f));
    auto out = std::make_shared<engine::Picture>(w, h, pic->name);
    engine::Painter(*out).blit(*pic, {0, 0, float(w), float(h)});
    out->touch();
    return out;
}

}  // namespace

// Refuses a record only when it is no object or has no usable id, because friends are found by id.
// Other fields fall back to a default.
std::optional<PlayerFriend> SocialService::ParseFriend(const json& o, std::string& problems) {
    if (!o.is_object()) {
        note(problems, "not an object");
        return std::nullopt;
    }
    PlayerFriend f;
    if (!member(o, "mId", f.mId, problems) || f.mId.empty()) {
        note(problems, "no friend id");
        return std::nullopt;
    }
    if (!member(o, "mName", f.mName, problems) || TextRules::IsBlank(f.mName)) {
        if (!o.contains("mName")) note(problems, "no name");
        f.mName = f.mId;  // the id stands in, so the row can be found
    }
    // A friend is a player too: a name as long as a player's may be.
    if (const std::string cut = PlayerData::ShortName(f.mName); cut != f.mName) {
        note(problems, "name longer than " + std::to_string(PlayerData::kMaxNameLength) + " characters cut");
        f.mName = cut;
    }
    member(o, "FacebookId", f.FacebookId, problems);
    member(o, "isOnline", f.isOnline, problems);
    member(o, "mAvatarUrl", f.mAvatarUrl, problems);
    // This has to come before the avatar check: a negative avatar is accepted only with a picture
    // address, so clearing a bad address here makes -1 fall back to 0 below.
    if (!f.mAvatarUrl.empty() && !isWebAddress(f.mAvatarUrl)) {
        note(problems, "picture address is not http(s)");
        f.mAvatarUrl.clear();
    }
    const int avatars = static_cast<int>(config().customAvatars.size());
    if (member(o, "mAvatar", f.mAvatar, problems) && (f.mAvatar >= avatars || (f.mAvatar < 0 && f.mAvatarUrl.empty()))) {
        note(problems, "unknown avatar " + std::to_string(f.mAvatar));
        f.mAvatar = 0;
    }
    const int frames = static_cast<int>(config().customAvatarFrames.size());
    if (member(o, "mFrame", f.mFrame, problems) && (f.mFrame < 0 || f.mFrame >= frames)) {
        note(problems, "unknown frame " + std::to_string(f.mFrame));
        f.mFrame = 0;
    }
    if (member(o, "mRank", f.mRank, problems) && f.mRank < 0) {
        note(problems, "negative rank " + std::to_string(f.mRank));
        f.mRank = 1;
    }
    // Set before reading, so a friend whose LastSeen is missing or unreadable counts as seen at
    // load time.
    f.LastSeen = Ticks::UtcNow();
    std::string seen;
    if (member(o, "LastSeen", seen, problems)) {
        if (auto t = Ticks::ParseIso(seen))
            f.LastSeen = *t;
        else
            note(problems, "LastSeen \"" + seen + "\" is not a date-time");
    }
    return f;
}

SocialService::State SocialService::Parse(const std::string& text, const std::string& where) {
    State s;
    json root;
    try {
        root = json::parse(text);
    } catch (const std::exception& e) {
        Log::error(where + " does not parse (" + e.what() + "); no friends or messages this run");
        return s;
    }
    if (!root.is_object()) {
        Log::error(where + " is not a JSON object; no friends or messages this run");
        return s;
    }
    // A missing list is normal and stays silent. The pointer leads into root and must not outlive
    // it.
    auto list = [&](const char* key) -> const json* {
        auto it = root.find(key);
        if (it == root.end()) return nullptr;
        if (it->is_array()) return &*it;
        Log::warning(where + ": \"" + key + "\" is not a list; ignored");
        return nullptr;
    };

    if (const json* friends = list("friends")) {
        size_t index = 0;
        for (const json& o : *friends) {
            if (s.friends.size() >= kMaxFriends) {
                Log::warning(where + ": more than " + std::to_string(kMaxFriends) + " friends; the rest are left out");
                break;
            }
            std::string problems;
            auto f = ParseFriend(o, problems);
            // The number is the position in the file, counted from 0 and including records left
            // out, so a log line leads to its record.
            const std::string name = "friend " + std::to_string(index++) + (f ? " (" + f->mId + ")" : "");
            if (!f) {
                Log::warning(where + ": " + name + " left out: " + problems);
                continue;
            }
            // The first record with an id wins. Ids must be unique because FindFriend stops at the
            // first match. The scan grows with the square of the list, which kMaxFriends bounds.
            if (std::any_of(s.friends.begin(), s.friends.end(), [&](const PlayerFriend& g) { return g.mId == f->mId; })) {
                Log::warning(where + ": " + name + " left out: the id is listed twice");
                continue;
            }
            if (!problems.empty()) Log::warning(where + ": " + name + " repaired: " + problems);
            s.friends.push_back(std::move(*f));
        }
    }

    if (const json* inbox = list("inbox")) {
        size_t index = 0;
        for (const json& o : *inbox) {
            const std::string name = "message " + std::to_string(index++);
            std::string problems;
            if (!o.is_object()) {
                Log::warning(where + ": " + name + " left out: not an object");
                continue;
            }
            InboxMessage m;
            if (!member(o, "Id", m.Id, problems)) {
                Log::warning(where + ": " + name + " left out: no Id" + (problems.empty() ? "" : "; " + problems));
                continue;
            }
            member(o, "mSender", m.mSender, problems);
            if (!member(o, "mMessage", m.mMessage, problems) && !o.contains("mMessage")) note(problems, "no message text");
            if (const std::string cut = TextRules::FirstCharacters(m.mMessage, kMaxMessageLength); cut != m.mMessage) {
                note(problems, "text longer than " + std::to_string(kMaxMessageLength) + " characters cut");
                m.mMessage = cut;
            }
            if (const std::string cut = PlayerData::ShortName(m.mSender); cut != m.mSender) {
                note(problems, "sender longer than " + std::to_string(PlayerData::kMaxNameLength) + " characters cut");
                m.mSender = cut;
            }
            int action = 0;
            if (member(o, "Action", action, problems)) {
                m.Action = static_cast<InboxEvent>(action);
                if (!SocialRules::InboxButtonText(m.Action)) note(problems, "unknown action " + std::to_string(action));
            }
            if (auto it = o.find("mFriend"); it != o.end() && !it->is_null()) {
                // Collected apart so these notes can be marked as the sender's. If the record is
                // refused, mFriend stays empty and the message is kept.
                std::string fp;
                m.mFriend = ParseFriend(*it, fp);
                if (!fp.empty()) note(problems, "sender: " + fp);
            }
            if (m.mSender.empty() && m.mFriend) m.mSender = m.mFriend->mId;
            if (!problems.empty()) Log::warning(where + ": " + name + " repaired: " + problems);
            s.inbox.push_back(std::move(m));
        }
    }

    // Has to run after the friends, since an event's friend must be among those kept above. Unlike
    // friends and messages, an event with a single note is dropped and not repaired.
    if (const json* events = list("events")) {
        size_t index = 0;
        for (const json& o : *events) {
            const std::string name = "event " + std::to_string(index++);
            std::string problems;
            TimedEvent e;
            if (!o.is_object()) {
                Log::warning(where + ": " + name + " left out: not an object");
                continue;
            }
            if (auto it = o.find("after"); it != o.end() && it->is_number() && it->get<double>() >= 0)
                e.after = it->get<double>();
            else
                note(problems, "no time (\"after\", seconds)");
            member(o, "type", e.type, problems);
            member(o, "friend", e.friendId, problems);
            member(o, "region", e.region, problems);
            int mode = 0;
            if (member(o, "mode", mode, problems)) {
                if (auto m = StoredMode(mode)) e.mode = *m;
                else note(problems, "unknown mode " + std::to_string(mode));
            }
            member(o, "room", e.room, problems);
            // Fire tests for these same words, so a new type needs an entry here and a branch
            // there.
            static const char* kTypes[] = {"online", "offline", "friendRequest", "challenge", "challengeAccepted",
                                           "privateInvite"};
            if (std::find(std::begin(kTypes), std::end(kTypes), e.type) == std::end(kTypes))
                note(problems, "unknown type \"" + e.type + "\"");
            if (std::none_of(s.friends.begin(), s.friends.end(), [&](const PlayerFriend& f) { return f.mId == e.friendId; }))
                note(problems, "no friend \"" + e.friendId + "\"");
            if (e.region < 0 || e.region >= static_cast<int>(config().bidCards.size()))
                note(problems, "unknown tier " + std::to_string(e.region));
            if (!problems.empty()) {
                Log::warning(where + ": " + name + " left out: " + problems);
                continue;
            }
            s.events.push_back(std::move(e));
        }
    }
    return s;
}

// The file's lists go in first, so an early return leaves the file's inbox in place. A stored
// inbox replaces that list as a whole, even when it is empty, so removed messages do not come
// back.
void SocialService::ApplyTo(PlayerData& profile, const State& state) {
    profile.mFriendsList = state.friends;
    profile.mMessageList = state.inbox;
    auto& prefs = engine::Engine::get().prefs();
    if (!prefs.HasKey(Config::INBOX_MESSAGES_KEY)) return;
    const std::string text = prefs.GetString(Config::INBOX_MESSAGES_KEY);
    // The stored inbox has the file's form of a message list.
    bool isList = false;
    try {
        // The text is parsed alone before it is spliced into an object below: [],"events":[] would
        // fit between the braces there, but it is not one array and is refused here.
        isList = json::parse(text).is_array();
    } catch (const std::exception&) {
    }
    if (!isList) {
        Log::warning("Social: stored INBOX_MESSAGES is not a message list; the inbox of social.json is shown");
        return;
    }
    profile.mMessageList = Parse("{\"inbox\":" + text + "}", "stored INBOX_MESSAGES").inbox;
}

SocialService* SocialService::Ensure() {
    if (Instance) {
        Instance->applyToProfile();
        return Instance;
    }
    auto& eng = engine::Engine::get();
    auto* s = eng.persistentRoot()->make<SocialService>();
    s->name = "SocialService";
    s->dontDestroyOnLoad();
    Instance = s;
    if (!DownloadPicture) {
        s->ownsDownload_ = true;
        // Finds the service through Instance at call time and captures no pointer, so a copy of
        // this function held elsewhere answers with an error once the service is gone.
        DownloadPicture = [](const std::string& url, PictureDone done) {
            if (Instance)
                Instance->Download(url, std::move(done));
            else if (done)
                done(nullptr, "the social service is gone (" + url + ")");
        };
    }
    const std::string dir = eng.device.dataDir;
    if (!dir.empty()) {
        const std::filesystem::path file = std::filesystem::path(dir) / kFileName;
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (in.bad())
                Log::error(file.string() + " cannot be read; no friends or messages this run");
            else
                s->state = Parse(text.str(), file.string());
            Log::info("Social: " + std::to_string(s->state.friends.size()) + " friends, " +
                      std::to_string(s->state.inbox.size()) + " messages, " + std::to_string(s->state.events.size()) +
                      " timed events from " + file.string());
        }
    }
    // Runs without a file too: the empty state then replaces the profile's friends, and its
    // messages unless a stored inbox applies.
    s->applyToProfile();
    return s;
}

void SocialService::applyToProfile() {
    // A new profile store (after a logout) gets the friends again.
    const auto profile = ProfileStore();
    // The address is compared, not dereferenced. Without this check a repeated Ensure would
    // overwrite the profile's lists and bring back friends removed during the run.
    if (!profile || profile.get() == appliedTo_) return;
    appliedTo_ = profile.get();
    ApplyTo(*profile, state);
}

SocialService::~SocialService() { stopDownloads(); }

// Runs from onDestroy and again from the destructor, so it must bear repeating: the second time
// ownsDownload_ is false, and a DownloadPicture set by someone else in between is left alone.
// Callbacks still waiting in pictures_ are dropped without being called.
void SocialService::stopDownloads() {
    downloads_.reset();
    pictures_.clear();
    fetchedOrder_.clear();
    if (ownsDownload_) {
        DownloadPicture = nullptr;
        ownsDownload_ = false;
    }
}

void SocialService::onDestroy() {
    stopDownloads();
    if (Instance == this) Instance = nullptr;
}

void SocialService::Download(const std::string& url, PictureDone done) {
    Fetched& f = pictures_[url];
    if (f.done) {
        if (done) done(f.picture, f.error);
        return;
    }
    // A non-empty waiting list marks the address as being fetched. That is why a null callback is
    // queued too: without it the next request would start a second download.
    const bool first = f.waiting.empty();
    f.waiting.push_back(std::move(done));
    if (!first) return;  // already on its way
    if (!downloads_) downloads_ = std::make_unique<engine::PictureDownload>();
    downloads_->start(url, [this, url](engine::PicturePtr picture, const std::string& error) {
        auto it = pictures_.find(url);
        if (it == pictures_.end()) return;
        picture = Shrunk(std::move(picture), kPictureSide);
        it->second.done = true;
        it->second.picture = picture;
        it->second.error = error;
        // The entry is marked done and its list moved out before the callbacks run, so a callback
        // that asks for this address again is answered at once and not queued.
        auto waiting = std::exchange(it->second.waiting, {});
        // Only the latest pictures are kept; an older one is fetched again if asked for.
        fetchedOrder_.push_back(url);
        // Goes by the order of finishing, not by last use: the 129th finished address pushes out
        // the first. Failures take a place as well. Addresses still being fetched are not in
        // fetchedOrder_, so their waiting callbacks are not lost here.
        while (fetchedOrder_.size() > kKeptPictures) {
            pictures_.erase(fetchedOrder_.front());
            fetchedOrder_.pop_front();
        }
        for (auto& cb : waiting)
            if (cb) cb(picture, error);
    });
}

void SocialService::update() {
    if (downloads_) downloads_->deliver();
    elapsed += engine::Engine::get().time.unscaledDeltaTime;
    // Events due in the same frame fire in list order, not by their times. Handlers must not add
    // or remove entries in state.events while this loop runs.
    for (auto& e : state.events)
        if (!e.fired && elapsed >= e.after) {
            // Set before Fire, so the event is spent even if its friend is gone, and a handler
            // cannot cause it to fire twice.
            e.fired = true;
            Fire(e);
        }
}

// The pointer leads into the profile's own vector: writing through it changes the profile, and it
// must not be kept once that list is altered or replaced.
PlayerFriend* SocialService::FindFriend(const std::string& id) {
    const auto profile = ProfileStore();
    if (!profile) return nullptr;
    for (auto& f : profile->mFriendsList)
        if (f.mId == id) return &f;
    return nullptr;
}

// Changes the profile's list but not state, so the friend is back when state is applied to a new
// profile. Listeners are told only if a record was erased; an unknown id just returns false.
bool SocialService::RemoveFriend(const std::string& id) {
    const auto profile = ProfileStore();
    if (!profile) return false;
    const size_t before = profile->mFriendsList.size();
    std::erase_if(profile->mFriendsList, [&](const PlayerFriend& f) { return f.mId == id; });
    if (profile->mFriendsList.size() == before) return false;
    Log::info("Social: " + id + " removed from the friends list for this run");
    Events::RequestUpdateFriends.Call();
    return true;
}

void SocialService::Fire(const TimedEvent& e) {
    PlayerFriend* f = FindFriend(e.friendId);
    if (!f) {
        Log::warning("Social: " + e.type + " of " + e.friendId + " skipped: not a friend any more");
        return;
    }
    Log::info("Social: " + e.type + " from " + e.friendId);
    if (e.type == "online" || e.type == "offline") {
        f->isOnline = e.type == "online";
        // LastSeen has to be UTC, because StatusText subtracts it from a UTC time. It is stamped
        // on going online as well as offline.
        f->LastSeen = Ticks::UtcNow();
        f->LastStatusUpdateTime = Ticks::Now();
        // Handlers of RequestUpdateFriends may change the friends list, which can leave f
        // dangling, so the notification after it uses this copy.
        const PlayerFriend copy = *f;
        Events::RequestUpdateFriends.Call();
        if (copy.isOnline) Events::RequestOnlineNotification.Call(copy);
    } else if (e.type == "friendRequest") {
        Events::RequestFriendNotification.Call(*f);
    } else if (e.type == "challenge") {
        Events::RequestChallengeNotification.Call(*f, e.region, e.mode);
    } else if (e.type == "challengeAccepted") {
        Events::RequestChallengeAcceptedNotification.Call(*f, e.room, e.region, e.mode);
    } else if (e.type == "privateInvite") {
        Events::RequestPrivateGameInvitation.Call(*f, e.room, e.mode);
    }
}
