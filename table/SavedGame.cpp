/*
 * Turns a game in progress into JSON and back, so that it can be continued later. SetupOf collects
 * the setup from the GameManager, and ToJson or ToText writes it together with the table and the
 * turn counters. On the way back, Load parses the text, FromJson checks each value as it reads it,
 * and ApplyTo puts the setup into a GameManager. A value that does not fit throws; Load catches
 * that, drops the kept game and returns nothing. The format is spelled out in several places here,
 * which have to change together.
 */
#include "table/SavedGame.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "economy/StaticDataController.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "table/RuleSets.h"

using Json = nlohmann::ordered_json;

namespace {

// The exception leaves FromJson and Check for their caller to handle; Load puts its message into
// the log.
[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("saved game: " + what); }

// Tells a parent that is not an object from a missing key, so the message names the real trouble.
// The reference points into j and lives no longer than j does.
const Json& member(const Json& j, const char* key) {
    if (!j.is_object()) refuse("not an object where \"" + std::string(key) + "\" belongs");
    auto it = j.find(key);
    if (it == j.end()) refuse("no \"" + std::string(key) + "\"");
    return *it;
}

int whole(const Json& j, const char* key, int lo, int hi) {
    const Json& v = member(j, key);
    if (!v.is_number_integer()) refuse(std::string(key) + " is not a whole number");
    // An unsigned value above INT32_MAX counts as INT64_MAX, which is over every possible hi.
    // Converted directly, 18446744073709551615 would become -1.
    const long long x = v.is_number_unsigned() ? (v.get<uint64_t>() > uint64_t(INT32_MAX) ? INT64_MAX : v.get<long long>())
                                               : v.get<long long>();
    if (x < lo || x > hi)
        refuse(std::string(key) + " = " + std::to_string(x) + " is outside " + std::to_string(lo) + ".." +
               std::to_string(hi));
    return int(x);
}

bool flag(const Json& j, const char* key) {
    const Json& v = member(j, key);
    if (!v.is_boolean()) refuse(std::string(key) + " is not true or false");
    return v.get<bool>();
}

std::string text(const Json& j, const char* key) {
    const Json& v = member(j, key);
    if (!v.is_string()) refuse(std::string(key) + " is not a text");
    return v.get<std::string>();
}

// Keys and value types must match what setupFrom reads. Enums are written as their integer values,
// so renumbering one changes the meaning of games already kept.
Json setupJson(const SavedGame::Setup& s) {
    Json j;
    j["mode"] = int(s.mode);
    j["type"] = int(s.type);
    j["players"] = s.players;
    j["region"] = s.region;
    j["fee"] = s.fee;
    j["offline"] = s.offline;
    j["rotation"] = s.rotation;
    j["firstPrize"] = s.firstPrize;
    j["secondPrize"] = s.secondPrize;
    j["firstPlayer"] = s.firstPlayer;
    // An ordered_json object keeps its members in a vector, so adding a key may leave a reference
    // to another member dangling. The loop is done with ops before botDelays is added.
    auto& ops = j["opponents"] = Json::array();
    for (const auto& o : s.opponents) {
        Json e;
        e["id"] = o.id;
        e["data"] = o.data;
        ops.push_back(std::move(e));
    }
    j["botDelays"] = s.botDelays;
    j["difficulty"] = int(s.difficulty);
    j["passAndPlay"] = s.passAndPlay;
    j["seatNames"] = s.seatNames;
    return j;
}

// The limits here are repeated in Check; a change to one belongs in the other as well. The order
// of the opponents is kept, because entry k - 1 is matched with seat k.
SavedGame::Setup setupFrom(const Json& j) {
    SavedGame::Setup s;
    s.mode = GameMode(whole(j, "mode", 0, kRuleSetCount - 1));
    s.type = GameType(whole(j, "type", 0, 3));
    s.players = whole(j, "players", 2, 4);
    s.region = whole(j, "region", 0, 1000);
    s.fee = whole(j, "fee", 0, INT32_MAX);
    s.offline = flag(j, "offline");
    s.rotation = whole(j, "rotation", 0, 3);
    s.firstPrize = whole(j, "firstPrize", 0, INT32_MAX);
    s.secondPrize = whole(j, "secondPrize", 0, INT32_MAX);
    s.firstPlayer = text(j, "firstPlayer");
    const Json& ops = member(j, "opponents");
    if (!ops.is_array()) refuse("opponents is not a list");
    for (const Json& e : ops) {
        SavedGame::SavedOpponent o;
        o.id = text(e, "id");
        // An empty id means an empty seat, so no opponent may carry one.
        if (o.id.empty()) refuse("an opponent has no id");
        const Json& d = member(e, "data");
        if (!d.is_object()) refuse("the profile of " + o.id + " is not an object");
        for (auto it = d.begin(); it != d.end(); ++it) {
            if (!it.value().is_string()) refuse("the profile value " + it.key() + " of " + o.id + " is not a text");
            o.data[it.key()] = it.value().get<std::string>();
        }
        s.opponents.push_back(std::move(o));
    }
    const Json& delays = member(j, "botDelays");
    if (!delays.is_array()) refuse("botDelays is not a list");
    for (const Json& d : delays) {
        // The type is tested first because get<double> throws on anything but a number. NaN
        // compares false with both limits, so the range test alone would let it through.
        if (!d.is_number() || !std::isfinite(d.get<double>()) || d.get<double>() < 0 || d.get<double>() > 3600)
            refuse("botDelays holds " + d.dump() + ", not a number of seconds");
        s.botDelays.push_back(d.get<float>());
    }
    // Choices added since the first kept games: absent means as before.
    if (j.contains("difficulty")) s.difficulty = BotDifficulty(whole(j, "difficulty", 0, 2));
    if (j.contains("passAndPlay")) s.passAndPlay = flag(j, "passAndPlay");
    if (j.contains("seatNames")) {
        const Json& names = member(j, "seatNames");
        if (!names.is_array() || names.size() > 4) refuse("seatNames is not a list of up to 4 names");
        for (const Json& n : names) {
            if (!n.is_string()) refuse("seatNames holds " + n.dump() + ", not a name");
            s.seatNames.push_back(n.get<std::string>());
        }
    }
    return s;
}

// The table must be the one the setup seats, at the start of a turn.
void fitsItsSetup(const SavedGame& g) {
    const SavedGame::Setup& s = g.setup;
    const TableModel& t = g.table;
    if (t.mode != s.mode) refuse("the table plays another mode than its setup");
    // The loop below indexes seats and opponents up to s.players, so both sizes must be settled
    // before it runs.
    if (int(t.seats.size()) != s.players) refuse("the table has another number of seats than its setup");
    // The local player is not listed: four seats go with three opponents.
    if (int(s.opponents.size()) != s.players - 1) refuse("the setup names another number of opponents than seats");
    for (int k = 0; k < s.players; ++k) {
        const TableModel::Seat& seat = t.seats[size_t(k)];
        if (seat.color != TableModel::ColorOfSeat(s.players, k, s.rotation))
            refuse("seat " + std::to_string(k) + " has a colour the board rotation does not give it");
        if (seat.local != (k == 0)) refuse("the local player is not the first seat");
        // Seat 1 must carry the id of opponents[0], seat 2 that of opponents[1], and so on.
        if (k > 0 && seat.id != s.opponents[size_t(k - 1)].id) refuse("seat " + std::to_string(k) + " is not its opponent");
    }
    if (t.over) refuse("the game is over");
    if (t.current < 0 || !t.seats[size_t(t.current)].active) refuse("the turn belongs to no seat in play");
    if (!t.candidates.empty()) refuse("a roll is half played");
}

}  // namespace

Json SavedGame::SetupJson(const Setup& s) { return setupJson(s); }

Json SavedGame::ToJson() const { return ToJson(setupJson(setup)); }

// Takes a setup already converted, so that a caller can build it once with SetupJson and reuse it
// for later saves.
Json SavedGame::ToJson(Json setupValue) const {
    Json j;
    j["version"] = kVersion;
    j["setup"] = std::move(setupValue);
    j["turn"] = turn;
    j["botCounter"] = botCounter;
    j["faces"] = faces;
    j["table"] = table.ToJson();
    return j;
}

// Writes the same members as ToJson, in the same order, directly into a string. setupText goes in
// as it stands, so it must be a complete JSON object. A member added to ToJson has to be added
// here too.
std::string SavedGame::ToText(const std::string& setupText) const {
    std::string out;
    // Room for the setup and about 1500 more characters; a longer text merely costs another
    // allocation.
    out.reserve(setupText.size() + 1500);
    out += "{\"version\":";
    out += std::to_string(kVersion);
    out += ",\"setup\":";
    out += setupText;
    out += ",\"turn\":";
    out += std::to_string(turn);
    out += ",\"botCounter\":";
    out += std::to_string(botCounter);
    out += ",\"faces\":[";
    for (size_t k = 0; k < faces.size(); ++k) {
        // The comma goes before every entry but the first, so an empty faces gives [] and two
        // seats give [[...],[...]].
        if (k) out += ',';
        out += '[';
        for (size_t f = 0; f < 6; ++f) {
            if (f) out += ',';
            out += std::to_string(faces[k][f]);
        }
        out += ']';
    }
    out += "],\"table\":";
    table.AppendJson(out);
    out += '}';
    return out;
}

// Holds a game in memory to the limits that reading applies, and throws at the first value outside
// them. The table is checked on its own before it is compared with the setup.
void SavedGame::Check() const {
    auto outside = [](const char* what, long long x, long long lo, long long hi) {
        if (x < lo || x > hi)
            refuse(std::string(what) + " = " + std::to_string(x) + " is outside " + std::to_string(lo) + ".." +
                   std::to_string(hi));
    };
    const Setup& s = setup;
    outside("mode", int(s.mode), 0, kRuleSetCount - 1);
    outside("type", int(s.type), 0, 3);
    outside("players", s.players, 2, 4);
    outside("region", s.region, 0, 1000);
    outside("fee", s.fee, 0, INT32_MAX);
    outside("rotation", s.rotation, 0, 3);
    outside("firstPrize", s.firstPrize, 0, INT32_MAX);
    outside("secondPrize", s.secondPrize, 0, INT32_MAX);
    for (const SavedOpponent& o : s.opponents)
        if (o.id.empty()) refuse("an opponent has no id");
    for (float d : s.botDelays)
        if (!std::isfinite(d) || d < 0 || d > 3600) refuse("botDelays holds " + std::to_string(d) + ", not a number of seconds");
    outside("difficulty", int(s.difficulty), 0, 2);
    if (s.seatNames.size() > 4) refuse("seatNames is not a list of up to 4 names");
    outside("turn", turn, 1, INT32_MAX);
    outside("botCounter", botCounter, 0, INT32_MAX);
    // An empty list is allowed and means that no counts were kept.
    if (!faces.empty() && faces.size() != table.seats.size()) refuse("faces is not a list per seat");
    for (const auto& counts : faces)
        for (int32_t c : counts)
            if (c < 0) refuse("faces holds a negative count");
    table.Check();
    fitsItsSetup(*this);
}

SavedGame SavedGame::FromJson(const Json& j) {
    if (!j.is_object()) refuse("not an object");
    auto v = j.find("version");
    // The version is settled before any other member is read, so a game in another format is
    // refused for its version and not for some member it happens to lack.
    if (v == j.end() || !v->is_number_integer()) refuse("no version: a format older than this game's");
    if (v->get<long long>() != kVersion) refuse("version " + v->dump() + ", this game reads " + std::to_string(kVersion));
    SavedGame g;
    g.setup = setupFrom(member(j, "setup"));
    g.turn = whole(j, "turn", 1, INT32_MAX);
    g.botCounter = whole(j, "botCounter", 0, INT32_MAX);
    // Read before faces, whose length is compared with the number of seats.
    g.table = TableModel::FromJson(member(j, "table"));
    // A kept game without faces is accepted and leaves the list empty.
    if (j.contains("faces")) {
        const Json& f = member(j, "faces");
        if (!f.is_array() || (!f.empty() && f.size() != g.table.seats.size())) refuse("faces is not a list per seat");
        for (const Json& seat : f) {
            if (!seat.is_array() || seat.size() != 6) refuse("faces holds " + seat.dump() + ", not six counts");
            std::array<int32_t, 6> counts{};
            for (size_t k = 0; k < 6; ++k) {
                // A count too big for long long turns negative and fails the first comparison; the
                // second stops the rest above INT32_MAX. What passes fits int32_t.
                if (!seat[k].is_number_integer() || seat[k].get<long long>() < 0 || seat[k].get<long long>() > INT32_MAX)
                    refuse("faces holds " + seat.dump() + ", not six counts");
                counts[k] = seat[k].get<int32_t>();
            }
            g.faces.push_back(counts);
        }
    }

    fitsItsSetup(g);
    return g;
}

// A game that reads well stays in the prefs, so it remains there until Clear removes it or Write
// replaces it.
std::optional<SavedGame> SavedGame::Load(engine::Prefs& prefs) {
    if (!prefs.HasKey(kKey)) return std::nullopt;
    const std::string value = prefs.GetString(kKey);
    try {
        // Malformed JSON and a refused value both arrive as std::exception, so a single handler
        // covers them.
        return FromJson(Json::parse(value));
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("The interrupted game cannot be continued and is dropped (") + e.what() + ")");
    }
    // Reached only after a failure, since success returns from the try. Deleting the key keeps the
    // same bad text from being offered again.
    prefs.DeleteKey(kKey);
    prefs.Save();
    return std::nullopt;
}

void SavedGame::Write(engine::Prefs& prefs) const {
    prefs.SetString(kKey, ToJson().dump());
    prefs.Save();
}

void SavedGame::Clear(engine::Prefs& prefs) {
    if (!prefs.HasKey(kKey)) return;
    prefs.DeleteKey(kKey);
    prefs.Save();
}

bool SavedGame::Exists(engine::Prefs& prefs) { return prefs.HasKey(kKey); }

// The rotation and the two prizes are not taken from gm; they stay as Setup starts them unless the
// caller fills them in.
SavedGame::Setup SavedGame::SetupOf(const GameManager& gm) {
    Setup s;
    s.mode = gm.Mode;
    s.type = gm.Type;
    s.region = gm.mRegion;
    s.fee = gm.PayoutCoins;
    s.offline = gm.OfflineTable;
    s.firstPlayer = gm.firstPlayerInGame;
    auto add = [&s](const Opponent& o) {
        SavedOpponent so;
        so.id = o.mId;
        // Only each record's Value is kept, under its key.
        for (const auto& [key, record] : o.data) so.data[key] = record.Value;
        s.opponents.push_back(std::move(so));
    };
    // With no seats filled yet, the opponents list gives the number of players: three opponents
    // and the local player make four.
    if (gm.mActivePlayers.empty()) {
        s.players = int(gm.mOpponents.size()) + 1;
        for (const Opponent& o : gm.mOpponents) add(o);
    } else {
        // The seats as they sit, each with the profile it was given.
        s.players = int(gm.mActivePlayers.size());
        // Starts at 1 because seat 0 is the local player, who has no opponent entry.
        for (size_t k = 1; k < gm.mActivePlayers.size(); ++k) {
            const PlayerController* seat = gm.mActivePlayers[k];
            // Matched by id and not by position, so the entries come out in seat order even if
            // mOpponents is ordered otherwise. fitsItsSetup depends on that order.
            auto it = std::find_if(gm.mOpponents.begin(), gm.mOpponents.end(),
                                   [seat](const Opponent& o) { return o.mId == seat->mId; });
            if (it != gm.mOpponents.end()) {
                add(*it);
                continue;
            }
            // A seat found in no opponent entry still needs one, or the count would not fit the
            // seats; its name and level make up a minimal profile.
            Opponent o;
            o.mId = seat->mId;
            o.data["PLAYER_NAME"].Value = seat->mName;
            o.data["PLAYER_LEVEL"].Value = std::to_string(seat->mRank);
            add(o);
        }
    }
    s.botDelays = gm.botDelays;
    s.difficulty = gm.botDifficulty;
    s.passAndPlay = gm.PassAndPlay;
    s.seatNames = gm.SeatNames;
    return s;
}

// Restores the setup only. The table, turn, botCounter, faces, rotation and prizes are left for
// the caller to take from this object.
void SavedGame::ApplyTo(GameManager& gm) const {
    gm.Mode = setup.mode;
    gm.Type = setup.type;
    gm.mRegion = setup.region;
    gm.PayoutCoins = setup.fee;
    gm.OfflineTable = setup.offline;
    gm.firstPlayerInGame = setup.firstPlayer;
    // All three counts get the full number of seats, so the room stands as complete with nobody
    // left to wait for.
    gm.RequiredPlayers = setup.players;
    gm.mPlayersCount = setup.players;
    gm.ReadyPlayersCount = setup.players;
    gm.RoomOwner = true;
    gm.botDelays = setup.botDelays;
    gm.botDifficulty = setup.difficulty;
    gm.PassAndPlay = setup.passAndPlay;
    gm.SeatNames = setup.seatNames;
    // Has to follow the assignment of botDelays, which it tests: only a setup kept without delays
    // has bot moves generated.
    if (gm.botDelays.empty()) PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
    // Emptied first, so opponents from an earlier setup do not stay beside the restored ones.
    gm.mOpponents.clear();
    const Config& cfg = StaticDataController::Instance()->mConfig;
    for (size_t k = 0; k < setup.opponents.size(); ++k) {
        const SavedOpponent& so = setup.opponents[k];
        Opponent o;
        o.mId = so.id;
        // The profile is copied before the pictures are chosen, because a computer player's avatar
        // and frame are looked up by the indexes in it.
        for (const auto& [key, value] : so.data) o.data[key].Value = value;
        if (o.isBot()) {
            o.mAvatar = cfg.RandomAvatar(o.IntValue("AVATAR_INDEX"));
            o.mFrame = cfg.GetFrame(o.IntValue("AVATAR_FRAME_INDEX"));
        } else {
            // A friend at this phone sits with the avatar of their seat, as the offline setup gives it.
            o.mAvatar = cfg.GetAvatar(int(k) + 1);
            o.mFrame = cfg.GetFrame(0);
        }
        gm.mOpponents.push_back(std::move(o));
    }
}
