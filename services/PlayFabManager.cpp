/*
 * Keeps one manager node registered in Instance, makes up random opponent profiles, and writes and
 * reads the computer players' move script. generateBotMoves() produces dice values, a semicolon
 * and delays; extractBotMoves() reads that same layout into the Session's two lists, so the two
 * functions must change together. Node construction claims Instance, and both teardown paths
 * release it through unregister().
 */
#include "services/PlayFabManager.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <vector>

#include "economy/Profile.h"
#include "economy/Session.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace {

// Entries in each half of a generated script; the reader takes halves of other lengths too.
constexpr int kScriptLength = 100;

// Whole number in [lo, hi], both ends included.
int drawInclusive(int lo, int hi) { return engine::Random::instance().range(lo, hi + 1); }

// The pieces are views into `s`, so its text must outlive them. There is always at least one
// piece: "" gives one empty piece and "1,,2" gives three, the middle one empty.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(sep, from);
        if (at == std::string_view::npos) {
            out.push_back(s.substr(from));
            return out;
        }
        out.push_back(s.substr(from, at - from));
        from = at + 1;
    }
}

// Accepts an item only when the number uses up all of it: "3" passes, while "3x", " 3" and ""
// fail.
template <class T>
bool parseWhole(std::string_view item, T& out) {
    auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), out);
    return !item.empty() && ec == std::errc() && p == item.data() + item.size();
}

}  // namespace

PlayFabManager::PlayFabManager() : engine::Node("PlayFabManager") {
    // The newest manager takes over; the older one goes.
    if (Instance && Instance != this && !Instance->isDestroyed()) Instance->destroy();
    // An older manager that is torn down after this point finds another node in Instance, so its
    // unregister() leaves this registration alone.
    Instance = this;
    if (engine::Engine::exists()) {
        // A failing profile read costs only a warning: the manager is still built, and Login()
        // reads the id again.
        try {
            if (PlayFabId.empty()) PlayFabId = Profile().PlayerID();
        } catch (const std::exception& e) {
            engine::Log::warning(std::string("PlayFabManager: no stored player id: ") + e.what());
        }
    }
}

PlayFabManager::~PlayFabManager() { unregister(); }

void PlayFabManager::start() {
    if (engine::Engine::exists()) {
        engine::Node* keep = engine::Engine::get().persistentRoot();
        if (keep && parent() != keep) setParent(keep);
    }
    dontDestroyOnLoad();
}

void PlayFabManager::onDestroy() { unregister(); }

// Runs from both onDestroy() and the destructor; the comparison makes the second call harmless and
// keeps a replaced manager from clearing its successor.
void PlayFabManager::unregister() {
    if (Instance == this) Instance = nullptr;
}

std::map<std::string, UserDataRecord> PlayFabManager::CreateFakeData() {
    const Config& cfg = StaticDataController::Instance()->mConfig;
    const int avatars = static_cast<int>(cfg.botAvatars.size());
    const int frames = static_cast<int>(cfg.customAvatarFrames.size());
    std::map<std::string, UserDataRecord> d;
    auto put = [&d](const char* key, int value) { d[key].Value = std::to_string(value); };
    d["PLAYER_NAME"].Value = "Guest_" + std::to_string(drawInclusive(100000, 999998));
    // The last picture of each list is never handed out.
    put("AVATAR_INDEX", avatars > 1 ? drawInclusive(0, avatars - 2) : 0);
    // With 5 frames the draw is 0..3. With one or none the range would end below 0, so the index
    // is fixed at 0.
    put("AVATAR_FRAME_INDEX", frames > 1 ? drawInclusive(0, frames - 2) : 0);
    put("PLAYER_LEVEL", drawInclusive(1, 9));
    put("PLAYER_DICE", drawInclusive(0, 5));
    put("PLAYER_PAWN", drawInclusive(0, 4));
    // At least 500 games against at most 249 + 249 = 498 wins, so a made-up profile never shows
    // more wins than games.
    put("GAMES_PLAYED", drawInclusive(500, 999));
    put("TWO_PLAYER_WINS", drawInclusive(1, 249));
    put("FOUR_PLAYER_WINS", drawInclusive(1, 249));
    put("TOTAL_EARNINGS", 100 * drawInclusive(10000, 49999));
    put("COINS", 100 * drawInclusive(1, 9999));
    return d;
}

// The decimal mark must be a point whatever the locale, because a comma separates the script's
// entries. Trailing zeros are not written: 1.5 gives "1.5".
std::string PlayFabManager::FormatDelay(float seconds) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::general, 7);
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

std::string PlayFabManager::generateBotMoves() {
    const float turn = Session::Current().PlayerTime;
    // The 1.5 s floor applies to turns shorter than 15 s, and the two bounds meet at 12 s. A 20 s
    // turn gives 2 to 2.5 s.
    const float lower = std::max(turn / 10.f, 1.5f);
    const float upper = turn * 0.125f;
    // With the usual 10 s turn the bounds stand reversed (1.5 over 1.25);
    // the draw takes them in whichever order they come.
    const float lo = std::min(lower, upper), hi = std::max(lower, upper);
    auto& rnd = engine::Random::instance();
    std::string out;
    out.reserve(kScriptLength * 12);
    for (int i = 0; i < kScriptLength; ++i) {
        if (i) out += ',';
        out += std::to_string(rnd.range(1, 7));
    }
    out += ';';
    for (int i = 0; i < kScriptLength; ++i) {
        if (i) out += ',';
        out += FormatDelay(rnd.range(lo, hi));
    }
    return out;
}

// Both halves are parsed into local lists first, so an early return leaves the Session's lists
// untouched. Unreadable entries are dropped and later ones move up: "3,x,5;1.5,2" gives dice 3, 5
// and delays 1.5, 2, with one entry counted as bad.
void PlayFabManager::extractBotMoves(std::string_view text) {
    auto pieces = split(text, ';');
    if (pieces.size() < 2) {
        engine::Log::error("extractBotMoves: the bot script has no delays; the old script stays");
        return;
    }
    std::vector<int32_t> values;
    std::vector<float> delays;
    int bad = 0;
    for (auto item : split(pieces[0], ',')) {
        int32_t v = 0;
        if (parseWhole(item, v)) values.push_back(v);
        else ++bad;
    }
    for (auto item : split(pieces[1], ',')) {
        float v = 0;
        if (parseWhole(item, v)) delays.push_back(v);
        else ++bad;
    }
    if (bad) engine::Log::warning("extractBotMoves: skipped " + std::to_string(bad) + " unreadable entries");
    if (delays.empty()) {
        engine::Log::error("extractBotMoves: the bot script has no readable delay; the old script stays");
        return;
    }
    Session* gm = &Session::Current();
    gm->botDiceValues = std::move(values);
    gm->botDelays = std::move(delays);
}
