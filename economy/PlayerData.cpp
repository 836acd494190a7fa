/*
 * Holds the local player's profile as text under string keys, written both to an in-memory map and
 * to the engine's preference store. Setters turn a value into text and go through
 * UpdateOrAddUserData; number getters parse the text again on each call and write a repaired value
 * back when it cannot be used. Transact groups writes and remembers the map entries they touch, so
 * a failed commit can be rolled back; Pay and Credit are built on it. The lists are stored as JSON
 * arrays and, when read, are completed or corrected against the catalogues in
 * StaticDataController's config.
 */
#include "economy/PlayerData.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "economy/Config.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "framework/TextRules.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "framework/Events.h"

using json = nlohmann::ordered_json;

namespace {

engine::Prefs& prefs() { return engine::Engine::get().prefs(); }

const Config& config() { return StaticDataController::Instance()->mConfig; }

// The whole text must be one int: "12" gives 12, while "12a", " 12", "+12", "" and numbers beyond
// int give nullopt, because from_chars skips no blanks, takes no plus sign and has to stop exactly
// at the end.
std::optional<int> parseInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}


// Member readers for stored list entries: a member that is missing or of
// another kind keeps the record's default.
int getInt(const json& o, const char* key, int def) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return def;
    // Read as 64 bits first, so that a stored 3000000000 is seen to be too large and gives the
    // default rather than being narrowed to some other number.
    const auto v = it->get<int64_t>();
    return v < INT32_MIN || v > INT32_MAX ? def : static_cast<int>(v);
}
bool getBool(const json& o, const char* key, bool def) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : def;
}
std::string getText(const json& o, const char* key, const std::string& def) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : def;
}

// Parses a stored list; nullopt (with a log line) when the text is not a JSON array.
std::optional<json> parseArray(const std::string& key, const std::string& text) {
    try {
        json j = json::parse(text);
        // Valid JSON of another kind, such as an object, ends at the same nullopt as text that
        // does not parse, so callers have one failure case to handle.
        if (j.is_array()) return j;
        engine::Log::error("PlayerData: stored " + key + " is not a JSON array");
    } catch (const std::exception& e) {
        engine::Log::error("PlayerData: stored " + key + " does not parse: " + e.what());
    }
    return std::nullopt;
}

// Keeps the text of a list that could not be read under "<key>_BACKUP" so
// nothing the player had is thrown away.
void backUp(const std::string& key, const std::string& text) {
    // Written straight to the store, so the backup never enters the `data` map. There is one
    // backup for each key, and a later one replaces it.
    prefs().SetString(key + "_BACKUP", text);
    prefs().Save();
    engine::Log::warning("PlayerData: " + key + " kept under " + key + "_BACKUP and the list rebuilt");
}

}  // namespace

// ---------------------------------------------------------------- scalars

void PlayerData::UpdateOrAddUserData(const std::string& key, const std::string& value) {
    // Inside a transaction the entry is remembered before its first change only. Coins going 100,
    // 70, 50 in one transaction keeps 100 for the rollback. A nullopt records that the key was
    // absent, so that undoing erases it. This has to come before the assignment below, or the new
    // value would be remembered as the old one.
    if (txDepth_ > 0 && !txData_.count(key)) {
        auto it = data.find(key);
        txData_.emplace(key, it == data.end() ? std::nullopt : std::optional<UserDataRecord>(it->second));
    }
    data[key].Value = value;
    prefs().SetString(key, value);
    prefs().Save();
}

// ---------------------------------------------------------------- spending and earning

bool PlayerData::Transact(const std::function<void()>& writes) {
    // A nested call runs its writes as part of the outer transaction. True then means only that
    // they ran: whether they are kept is decided when the outermost call commits, so a nested Pay
    // can return true and still be rolled back.
    if (txDepth_ > 0) {
        writes();
        return true;
    }
    // Puts the map back as it was and empties the record, so the next transaction starts with
    // nothing remembered. It writes to `data` directly, since UpdateOrAddUserData would write to
    // the store as well.
    auto undoData = [this] {
        for (auto& [key, was] : txData_) {
            if (was)
                data[key] = *was;
            else
                data.erase(key);
        }
        txData_.clear();
    };
    // Raised before the writes run: a depth above zero is what makes UpdateOrAddUserData remember
    // old entries and nested calls join this one.
    ++txDepth_;
    bool ok = false;
    try {
        ok = prefs().Transact(writes);
    } catch (...) {
        // An exception from the writes must not leave the depth raised, or later calls would take
        // themselves for nested ones and never commit. The map is restored before listeners are
        // told to refresh, and the exception then goes on to the caller.
        --txDepth_;
        undoData();
        Events::RequestCurrencyUpdateUI.Call(false);
        throw;
    }
    --txDepth_;
    if (ok) {
        txData_.clear();
    } else {
        undoData();
        // Lists kept in memory are read again from what the store holds.
        dicesLoaded_ = pawnsLoaded_ = false;
        // The balances shown in the meantime were never stored.
        Events::RequestCurrencyUpdateUI.Call(false);
    }
    return ok;
}

bool PlayerData::Pay(Currency currency, long long price, const std::function<void()>& grant) {
    const char* name = currency == Currency::Gems ? "gems" : "coins";
    // A negative price would raise the balance when subtracted. A price of 0 is allowed: the
    // balance is written unchanged and `grant` runs.
    if (price < 0) {
        engine::Log::error("PlayerData: a price of " + std::to_string(price) + " " + name +
                           " is below zero; nothing bought, nothing taken");
        return false;
    }
    bool paid = false;
    const bool stored = Transact([&] {
        const int balance = Balance(currency);
        // Leaving early is not a failure of the transaction, so Transact can still return true.
        // With a balance of 50 and a price of 80, `stored` is true and `paid` stays false, which
        // is why the result needs both.
        if (balance < price) return;
        // The price is taken before `grant` runs, so a grant that reads or credits the same
        // currency works on the reduced balance. The subtraction cannot go below zero, because the
        // balance was checked just above.
        if (currency == Currency::Gems)
            Gems(balance - price);
        else
            Coins(balance - price);
        if (grant) grant();
        paid = true;
    });
    return stored && paid;
}

bool PlayerData::Credit(Currency currency, long long amount, const std::function<void()>& also) {
    if (amount < 0) {
        engine::Log::error("PlayerData: a reward of " + std::to_string(amount) + " " +
                           (currency == Currency::Gems ? "gems" : "coins") + " is below zero; nothing credited");
        return false;
    }
    // The amount goes in first, so `also` sees the new balance. The sum stops at the top of int:
    // 2147483600 plus 100 is stored as 2147483647.
    return Transact([&] {
        if (currency == Currency::Gems)
            AddGems(amount);
        else
            AddCoins(amount);
        if (also) also();
    });
}

std::optional<std::string> PlayerData::readText(const std::string& key) {
    // The store wins whenever it has the key; the map answers only for a key the store lacks. With
    // the key in neither, the result is nullopt, which lets callers tell a missing value from an
    // empty one.
    if (prefs().HasKey(key) || !data.count(key)) {
        if (!prefs().HasKey(key)) return std::nullopt;
        return prefs().GetString(key);
    }
    return data[key].Value;
}

// Clamping happens in 64 bits, before the cast: with `lo` 0, -5 becomes 0 and 3000000000 becomes
// 2147483647.
int PlayerData::Saturated(long long v, int lo) {
    return static_cast<int>(std::clamp<long long>(v, lo, std::numeric_limits<int>::max()));
}

namespace {
// Keeps a stored scalar's text that could not be used under "<key>_BACKUP".
void backUpScalar(const std::string& key, const std::string& text, const std::string& why, int reading) {
    engine::Log::warning("PlayerData: stored " + key + " \"" + text + "\" " + why + "; reading " +
                         std::to_string(reading) + ", the text kept under " + key + "_BACKUP");
    // Not flushed here. The callers write the repaired value right afterwards through
    // UpdateOrAddUserData, and its Save covers this text too.
    prefs().SetString(key + "_BACKUP", text);
}
}  // namespace

// Reading can write: text that cannot be used is backed up and replaced at once. A missing key
// just returns `def` and stores nothing. With `lo` 0, "-20" reads as 0, "3000000000" as 2147483647
// and "12x" as `def`.
int PlayerData::readAmount(const std::string& key, int def, int lo) {
    const auto text = readText(key);
    if (!text) return def;
    if (auto v = parseInt(*text); v && *v >= lo) return *v;
    // A whole number beyond either end reads as that end; anything else as the default.
    long long wide = 0;
    const char* end = text->data() + text->size();
    auto [p, ec] = std::from_chars(text->data(), end, wide);
    int sound = def;
    std::string why = "is not a number";
    // Both a number that fits 64 bits and one too long even for that count as whole numbers, as
    // long as the digits run to the end of the text.
    if (!text->empty() && p == end && (ec == std::errc() || ec == std::errc::result_out_of_range)) {
        const bool negative = (*text)[0] == '-';
        // When the number overflows 64 bits, from_chars leaves `wide` at 0, so the leading minus
        // sign decides which end is meant: "99999999999999999999" reads as the largest int.
        sound = ec == std::errc() ? Saturated(wide, lo) : (negative ? lo : std::numeric_limits<int>::max());
        why = "is out of range";
    }
    backUpScalar(key, *text, why, sound);
    // Storing the repaired value lets the next read take the short path above, so the warning and
    // the backup are not repeated on every access.
    writeInt(key, sound, lo);
    return sound;
}

// Text that is no int and an int that `known` refuses are treated alike: the text is backed up and
// 0 is stored. With five avatars, a stored "7" reads as 0. An absent key also gives 0, but then
// nothing is written.
int PlayerData::readIndex(const std::string& key, const std::function<bool(int)>& known) {
    const auto text = readText(key);
    if (!text) return 0;
    if (auto v = parseInt(*text); v && known(*v)) return *v;
    backUpScalar(key, *text, "is not a design of the catalogue", 0);
    writeInt(key, 0);
    return 0;
}

// Limits are applied before the number becomes text, so readAmount with the same `lo` accepts what
// is stored here. For the selected designs this turns a negative index into 0, while one beyond
// the catalogue is stored as given and refused at the next read.
void PlayerData::writeInt(const std::string& key, long long v, int lo) {
    UpdateOrAddUserData(key, std::to_string(Saturated(v, lo)));
}

// Looks only in the store, since a static method has no map, and repairs nothing: text that is no
// int gives `def`, and a negative number is returned as it stands.
int PlayerData::StoredInt(const std::string& key, int def) {
    auto& p = prefs();
    if (!p.HasKey(key)) return def;
    return parseInt(p.GetString(key)).value_or(def);
}

namespace {
// An id `list` has an entry for; an empty catalogue (none loaded) refuses nothing.
template <class T>
std::function<bool(int)> inCatalogue(const std::vector<T>& list) {
    // Searches by id, so the ids of a catalogue need not run from 0 without gaps. The list is held
    // by reference, so the predicate must not outlive the catalogue; readIndex uses it within the
    // call.
    return [&list](int id) {
        return list.empty() || std::any_of(list.begin(), list.end(), [id](const T& e) { return e.id == id; });
    };
}
std::function<bool(int)> below(size_t count) {
    // For catalogues whose entries are known by position: a count of 5 accepts 0 to 4. A count of
    // 0 accepts every id, so a selection is not reset while no catalogue is loaded.
    return [count](int id) { return count == 0 || (id >= 0 && static_cast<size_t>(id) < count); };
}
}  // namespace

// The default is returned, not stored, until something writes the key. On a profile without a
// balance, AddCoins(50) therefore stores 10050.
int PlayerData::Coins() { return readAmount(Config::COINS_KEY, 10000); }
void PlayerData::Coins(long long v) {
    writeInt(Config::COINS_KEY, v);
    // Raised after the write, so a listener that asks for the balance gets the new one. Within a
    // transaction this comes before the commit; if that fails, Transact raises the event again
    // with false.
    Events::RequestCurrencyUpdateUI.Call(true);
}
int PlayerData::Gems() { return readAmount(Config::GEMS_KEY, 10); }
void PlayerData::Gems(long long v) {
    writeInt(Config::GEMS_KEY, v);
    Events::RequestCurrencyUpdateUI.Call(true);
}
int PlayerData::PlayerLevel() { return readAmount(Config::PLAYER_LEVEL_KEY, 1, 1); }
void PlayerData::PlayerLevel(long long v) { writeInt(Config::PLAYER_LEVEL_KEY, v, 1); }
int PlayerData::PlayerXp() { return readAmount(Config::PLAYER_XP_KEY, 1); }
void PlayerData::PlayerXp(long long v) { writeInt(Config::PLAYER_XP_KEY, v); }
int PlayerData::AvatarIndex() { return readIndex(Config::AVATAR_INDEX_KEY, below(config().customAvatars.size())); }
void PlayerData::AvatarIndex(int v) { writeInt(Config::AVATAR_INDEX_KEY, v); }
int PlayerData::AvatarFrameIndex() {
    return readIndex(Config::AVATAR_FRAME_INDEX_KEY, below(config().customAvatarFrames.size()));
}
void PlayerData::AvatarFrameIndex(int v) { writeInt(Config::AVATAR_FRAME_INDEX_KEY, v); }
int PlayerData::DiceIndex() { return readIndex(Config::PLAYER_DICE_KEY, inCatalogue(config().customDices)); }
void PlayerData::DiceIndex(int v) { writeInt(Config::PLAYER_DICE_KEY, v); }
int PlayerData::PawnIndex() { return readIndex(Config::PLAYER_PAWN_KEY, inCatalogue(config().customPawns)); }
void PlayerData::PawnIndex(int v) { writeInt(Config::PLAYER_PAWN_KEY, v); }
int PlayerData::Spins() { return readAmount(Config::FORTUNE_WHEEL_SPIN_KEY, 0); }
void PlayerData::Spins(long long v) { writeInt(Config::FORTUNE_WHEEL_SPIN_KEY, v); }
int PlayerData::TotalEarnings() { return readAmount(Config::TOTAL_EARNINGS_KEY, 0); }
void PlayerData::TotalEarnings(long long v) { writeInt(Config::TOTAL_EARNINGS_KEY, v); }
int PlayerData::TotalWins() {
    // Until a total of its own is stored, the total is the sum of the two counters: 3 and 2 give
    // 5. The first AddTotalWin then stores 6, and from there on the stored total stands apart from
    // them. The sum is made in 64 bits so two large counters cannot overflow.
    if (readText(Config::TOTAL_WINS_KEY)) return readAmount(Config::TOTAL_WINS_KEY, 0);
    return Saturated(static_cast<long long>(TwoPlayerWins()) + FourPlayerWins());
}
void PlayerData::TotalWins(long long v) { writeInt(Config::TOTAL_WINS_KEY, v); }
int PlayerData::TwoPlayerWins() { return readAmount(Config::TWO_PLAYER_WINS_KEY, 0); }
void PlayerData::TwoPlayerWins(long long v) { writeInt(Config::TWO_PLAYER_WINS_KEY, v); }
int PlayerData::FourPlayerWins() { return readAmount(Config::FOUR_PLAYER_WINS_KEY, 0); }
void PlayerData::FourPlayerWins(long long v) { writeInt(Config::FOUR_PLAYER_WINS_KEY, v); }
int PlayerData::PlayedGames() { return readAmount(Config::GAMES_PLAYED_KEY, 0); }
void PlayerData::PlayedGames(long long v) { writeInt(Config::GAMES_PLAYED_KEY, v); }

std::string PlayerData::PlayerName() {
    // Only the map is asked here. While it has no name of more than two characters,
    // CreateGuestName supplies the one in the store, or a new guest name if there is none, and the
    // write below copies it into the map for later calls.
    if (auto it = data.find(Config::PLAYER_NAME_KEY); it != data.end() && TextRules::Characters(it->second.Value) > 2)
        return ShortName(it->second.Value);
    const std::string name = CreateGuestName();
    UpdateOrAddUserData(Config::PLAYER_NAME_KEY, name);
    return name;
}
void PlayerData::PlayerName(const std::string& v) { UpdateOrAddUserData(Config::PLAYER_NAME_KEY, ShortName(v)); }

std::string PlayerData::ShortName(const std::string& name) {
    return TextRules::FirstCharacters(name, kMaxNameLength);
}

std::string PlayerData::CreateGuestName() {
    std::string name = "Guest_";
    auto& rnd = engine::Random::instance();
    // The digits are drawn before the store is asked, so each call moves the shared random
    // generator on by six draws, even when a stored name is returned.
    for (int i = 0; i < 6; ++i) name += static_cast<char>('0' + rnd.range(0, 9));
    if (prefs().HasKey(Config::PLAYER_NAME_KEY)) return prefs().GetString(Config::PLAYER_NAME_KEY);
    UpdateOrAddUserData(Config::PLAYER_NAME_KEY, name);
    return name;
}

std::string PlayerData::PlayerID() {
    if (auto it = data.find(Config::UNIQUE_IDENTIFIER_KEY); it != data.end()) return it->second.Value;
    return StaticDataController::Instance()->mConfig.GetIniqueId();
}

std::string PlayerData::AvatarUrl() { return readText(Config::PLAYER_AVATAR_URL_KEY).value_or(""); }
void PlayerData::AvatarUrl(const std::string& v) { UpdateOrAddUserData(Config::PLAYER_AVATAR_URL_KEY, v); }
std::string PlayerData::PlayerCountryFlag() { return readText(Config::PLAYER_COUNTRY_KEY).value_or(""); }
// The fallback "error" contains no quoted number, so OwnsPack finds no pack in it, and WithPack
// can still append to it.
std::string PlayerData::Chats() { return readText(Config::CHAT_KEY).value_or("error"); }
void PlayerData::Chats(const std::string& v) { UpdateOrAddUserData(Config::CHAT_KEY, v); }
std::string PlayerData::Emoji() { return readText(Config::EMOJI_KEY).value_or("error"); }
void PlayerData::Emoji(const std::string& v) { UpdateOrAddUserData(Config::EMOJI_KEY, v); }

std::string PlayerData::LoginType() {
    if (auto it = data.find(Config::LOGIN_TYPE_KEY); it != data.end()) return it->second.Value;
    return prefs().HasKey(Config::LOGIN_TYPE_KEY) ? prefs().GetString(Config::LOGIN_TYPE_KEY) : "NONE";
}
void PlayerData::LoginType(const std::string& v) { UpdateOrAddUserData(Config::LOGIN_TYPE_KEY, v); }

std::string PlayerData::LastFortuneTime() {
    const std::string key = Config::FORTUNE_WHEEL_LAST_FREE_TIME_KEY;
    if (prefs().HasKey(key)) return prefs().GetString(key);
    if (auto it = data.find(key); it != data.end()) return it->second.Value;
    // With no time stored, the first read stores one that lies a day ahead. Without that write,
    // each call would return a new time and the wait would never end.
    const std::string next = Ticks::ToText(Ticks::Now() + Ticks::PerDay);
    UpdateOrAddUserData(key, next);
    return next;
}
void PlayerData::LastFortuneTime(const std::string& ticks) { UpdateOrAddUserData(Config::FORTUNE_WHEEL_LAST_FREE_TIME_KEY, ticks); }

bool PlayerData::OwnsPack(const std::string& list, int pack) {
    // The quotes are part of the search, so pack 2 is not found in ";'12';'25'".
    return list.find("'" + std::to_string(pack) + "'") != std::string::npos;
}

std::string PlayerData::WithPack(const std::string& list, int pack) { return list + ";'" + std::to_string(pack) + "'"; }

// ---------------------------------------------------------------- JSON forms

std::string PlayerData::DicesJson(const std::vector<Dice>& list) {
    // Only the id and the piece count are read back by DicesList; names, pictures and the rest
    // come from the catalogue. IsRevealed is worked out at the time of writing and is ignored when
    // loading.
    json a = json::array();
    for (const auto& d : list) {
        json o;
        o["id"] = d.id;
        o["mPiecesCount"] = d.mPiecesCount;
        o["IsRevealed"] = d.IsRevealed();
        a.push_back(std::move(o));
    }
    return a.dump(2);
}

// mCount, IsRevealed, isLocked, InUse and mPiecesPrice are derived when the text is written, and
// PawnsList does not read them back. InUse shows the selection at that moment: setting PawnIndex
// alone does not rewrite this list.
std::string PlayerData::PawnsJson(const std::vector<Pawn>& list, int pawnIndex) {
    json a = json::array();
    for (const auto& p : list) {
        json o;
        o["id"] = p.id;
        o["mName"] = p.mName;
        o["mType"] = static_cast<int>(p.mType);
        o["mPiecesCount"] = p.mPiecesCount;
        o["mPieces"] = p.mPieces;
        o["mColor"] = p.mColor;
        o["mCount"] = p.mCount();
        o["IsRevealed"] = p.IsRevealed();
        o["isLocked"] = p.isLocked();
        o["InUse"] = p.id == pawnIndex;
        o["mPiecesPrice"] = p.mPiecesPrice();
        a.push_back(std::move(o));
    }
    return a.dump(2);
}

namespace {
template <class T>
std::string entriesJson(const std::vector<T>& list, int inUse) {
    // InUse is derived from the selected index and is not read back by parseEntries; the other
    // four members are.
    json a = json::array();
    for (const auto& e : list) {
        json o;
        o["id"] = e.id;
        o["isRevealed"] = e.isRevealed;
        o["isLocked"] = e.isLocked;
        o["price"] = e.price;
        o["InUse"] = e.id == inUse;
        a.push_back(std::move(o));
    }
    return a.dump(2);
}

template <class T>
std::vector<T> parseEntries(const json& a) {
    std::vector<T> list;
    for (const auto& o : a) {
        // Entries that are not objects are skipped silently, and ids are not checked against a
        // catalogue. Members that are missing keep the defaults of T.
        if (!o.is_object()) continue;
        T e;
        e.id = getInt(o, "id", e.id);
        e.isRevealed = getBool(o, "isRevealed", e.isRevealed);
        e.isLocked = getBool(o, "isLocked", e.isLocked);
        e.price = getInt(o, "price", e.price);
        list.push_back(e);
    }
    return list;
}
}  // namespace

std::string PlayerData::AvatarsJson(const std::vector<UserAvatar>& list, int avatarIndex) { return entriesJson(list, avatarIndex); }

std::string PlayerData::FramesJson(const std::vector<UserAvatarFrame>& list, int frameIndex) { return entriesJson(list, frameIndex); }

std::string PlayerData::ChestsJson(const std::vector<Chest>& list) {
    // The member names are the stored format and must match those ChestList reads, "mGmes"
    // included; a name changed on one side alone makes the value fall back to its default.
    // Pictures are not stored, but attached after loading.
    json a = json::array();
    for (const auto& c : list) {
        json o;
        o["mId"] = c.mId;
        o["mSlot"] = c.mSlot;
        o["mName"] = c.mName;
        o["mType"] = c.mType;
        o["mState"] = c.mState;
        o["mCoins"] = c.mCoins;
        o["mGmes"] = c.mGmes;
        o["mPieces"] = c.mPieces;
        o["TimerMaxHours"] = c.TimerMaxHours;
        o["TimerMaxMinutes"] = c.TimerMaxMinutes;
        o["TimerMaxSeconds"] = c.TimerMaxSeconds;
        o["UnLockGems"] = c.UnLockGems;
        o["BuyGems"] = c.BuyGems;
        a.push_back(std::move(o));
    }
    return a.dump(2);
}

// ---------------------------------------------------------------- dice and pawns

namespace {

// The stored text of a list key: the store first, then the memory mirror.
std::optional<std::string> storedList(const std::map<std::string, UserDataRecord>& data, const std::string& key) {
    if (prefs().HasKey(key)) return prefs().GetString(key);
    if (auto it = data.find(key); it != data.end()) return it->second.Value;
    return std::nullopt;
}

// Shared loading of the owned dice / pawn lists: parse, refresh from the
// catalogue, drop designs the catalogue no longer has, append new designs.
template <class T, class Parse, class Refresh>
bool loadOwned(std::map<std::string, UserDataRecord>& data, const std::string& key, const std::vector<T>& catalogue,
               std::vector<T>& out, Parse parseOne, Refresh refresh) {
    // Becomes true when the list differs from the stored text by an entry dropped, added or
    // rebuilt. Fields merely refreshed from the catalogue do not set it, as they are refreshed
    // again at each load.
    bool store = false;
    out.clear();
    std::optional<json> parsed;
    if (auto text = storedList(data, key)) {
        parsed = parseArray(key, *text);
        if (!parsed) {
            backUp(key, *text);
            store = true;
        }
    }
    if (parsed) {
        for (const auto& o : *parsed) {
            if (!o.is_object()) {
                engine::Log::warning("PlayerData: an entry of " + key + " is not an object; dropped");
                store = true;
                continue;
            }
            T e = parseOne(o);
            auto it = std::find_if(catalogue.begin(), catalogue.end(), [&](const T& c) { return c.id == e.id; });
            if (it == catalogue.end()) {
                engine::Log::warning("PlayerData: " + key + " design " + std::to_string(e.id) + " is not in the catalogue; dropped");
                store = true;
                continue;
            }
            refresh(e, *it);
            out.push_back(std::move(e));
        }
    } else {
        // Reached both when nothing is stored and when the text could not be read; in the second
        // case the text was backed up above.
        out = catalogue;
        store = true;
    }
    // With catalogue ids 0 to 4 and stored ids 0, 1 and 7, design 7 was dropped above and 2, 3 and
    // 4 are added here. They go to the end, so positions in the list need not follow the
    // catalogue: look designs up by id.
    if (out.size() < catalogue.size()) {
        std::set<int> have;
        for (const auto& e : out) have.insert(e.id);
        for (const auto& c : catalogue)
            if (!have.count(c.id)) {
                out.push_back(c);
                store = true;
            }
    }
    return store;
}

}  // namespace

std::vector<Dice>& PlayerData::DicesList() {
    // Later calls return the same list without parsing. A failed Transact clears the flag, and the
    // next call then refills the list, so references to its entries should not be kept across a
    // transaction.
    if (dicesLoaded_) return dicesList;
    const bool store = loadOwned(
        data, Config::DICES_KEY, config().customDices, dicesList,
        [](const json& o) {
            Dice d;
            d.id = getInt(o, "id", 0);
            d.mPiecesCount = getInt(o, "mPiecesCount", 0);
            return d;
        },
        [](Dice& d, const Dice& c) {
            // Everything but the id and the player's piece count is replaced, so a change in the
            // catalogue reaches dice that are already owned.
            d.mName = c.mName;
            d.mType = c.mType;
            d.mBooster = c.mBooster;
            d.mIcon = c.mIcon;
            d.mSides = c.mSides;
            d.mPieces = c.mPieces;
        });
    dicesLoaded_ = true;
    if (store) UpdateDice();
    return dicesList;
}

void PlayerData::DicesList(std::vector<Dice> v) {
    dicesList = std::move(v);
    dicesLoaded_ = true;
    UpdateDice();
}

// Writes whatever memory holds, so DicesList must have been loaded or set first. Before that the
// list is empty, and storing it would replace the player's piece counts.
void PlayerData::UpdateDice() { UpdateOrAddUserData(Config::DICES_KEY, DicesJson(dicesList)); }

std::vector<Pawn>& PlayerData::PawnsList() {
    if (pawnsLoaded_) return pawnsList;
    const bool store = loadOwned(
        data, Config::PAWNS_KEY, config().customPawns, pawnsList,
        [](const json& o) {
            Pawn p;
            p.id = getInt(o, "id", 0);
            p.mName = getText(o, "mName", "");
            p.mType = static_cast<PawnType>(getInt(o, "mType", 0));
            p.mPiecesCount = getInt(o, "mPiecesCount", 0);
            p.mPieces = getInt(o, "mPieces", p.mPieces);
            p.mColor = getInt(o, "mColor", 0);
            return p;
        },
        [](Pawn& p, const Pawn& c) {
            // mType and mColor are left as stored; the other catalogue fields replace what was
            // read.
            p.mIcon = c.mIcon;
            p.mName = c.mName;
            p.mColors = c.mColors;
            // Has to come before the next line, which fills design 0 up to this number: with 10
            // pieces in the catalogue, a stored count of 3 becomes 10.
            p.mPieces = c.mPieces;
            if (c.id == 0 && p.mPiecesCount < p.mPieces) p.mPiecesCount = p.mPieces;  // the default design is always complete
        });
    pawnsLoaded_ = true;
    if (store) UpdatePawn();
    return pawnsList;
}

void PlayerData::PawnsList(std::vector<Pawn> v) {
    pawnsList = std::move(v);
    pawnsLoaded_ = true;
    UpdatePawn();
}

// As with the dice, the pawns must have been loaded or set before this, or an empty list is
// stored.
void PlayerData::UpdatePawn() { UpdateOrAddUserData(Config::PAWNS_KEY, PawnsJson(pawnsList, PawnIndex())); }

// ---------------------------------------------------------------- avatars and frames

namespace {

template <class T>
bool loadEntries(std::map<std::string, UserDataRecord>& data, const std::string& key, size_t catalogueSize, std::vector<T>& out) {
    bool store = false;
    std::optional<json> parsed;
    if (auto text = storedList(data, key)) {
        parsed = parseArray(key, *text);
        if (!parsed) backUp(key, *text);
    }
    if (parsed) {
        out = parseEntries<T>(*parsed);
    } else {
        out.clear();
        for (size_t i = 0; i < catalogueSize; ++i) {
            T e;
            e.id = static_cast<int>(i);
            // A list built from nothing starts with ids 0 to 3 open. Ids added further down to a
            // list that was read keep the defaults of T.
            if (i < 4) {
                e.isRevealed = true;
                e.isLocked = false;
            }
            out.push_back(e);
        }
        store = true;
    }
    if (out.size() < catalogueSize) {
        // The catalogue is known here only by its size, so the ids expected are 0 to size - 1, and
        // those missing are appended at the end.
        std::set<int> have;
        for (const auto& e : out) have.insert(e.id);
        for (size_t i = 0; i < catalogueSize; ++i)
            if (!have.count(static_cast<int>(i))) {
                T e;
                e.id = static_cast<int>(i);
                out.push_back(e);
            }
        store = true;
    }
    return store;
}

}  // namespace

std::vector<UserAvatar>& PlayerData::AvatarsList() {
    // The list is filled again from the stored text on each call, so entries changed in place are
    // lost unless the list is handed to the setter, and references from an earlier call do not
    // stay valid.
    if (loadEntries(data, Config::AVATARS_KEY, config().customAvatars.size(), userAvatars))
        UpdateOrAddUserData(Config::AVATARS_KEY, AvatarsJson(userAvatars, AvatarIndex()));
    return userAvatars;
}

void PlayerData::AvatarsList(std::vector<UserAvatar> v) {
    userAvatars = std::move(v);
    UpdateOrAddUserData(Config::AVATARS_KEY, AvatarsJson(userAvatars, AvatarIndex()));
}

std::vector<UserAvatarFrame>& PlayerData::AvatarFramesList() {
    if (loadEntries(data, Config::AVATAR_FRAMES_KEY, config().customAvatarFrames.size(), userAvatarFrames))
        UpdateOrAddUserData(Config::AVATAR_FRAMES_KEY, FramesJson(userAvatarFrames, AvatarFrameIndex()));
    return userAvatarFrames;
}

void PlayerData::AvatarFramesList(std::vector<UserAvatarFrame> v) {
    userAvatarFrames = std::move(v);
    UpdateOrAddUserData(Config::AVATAR_FRAMES_KEY, FramesJson(userAvatarFrames, AvatarFrameIndex()));
}

// ---------------------------------------------------------------- chests

std::vector<Chest>& PlayerData::ChestList() {
    const std::string key = Config::CHESTS_KEY;
    // A missing key counts as an empty list, so a new player gets no backup and no warning.
    const std::string text = prefs().HasKey(key) ? prefs().GetString(key) : "[]";
    auto parsed = parseArray(key, text);
    mChestList.clear();
    if (!parsed) {
        // The empty list is stored after the backup, so the next call finds readable text and does
        // not repeat this.
        backUp(key, text);
        UpdateOrAddUserData(key, ChestsJson(mChestList));
        return mChestList;
    }
    for (const auto& o : *parsed) {
        if (!o.is_object()) continue;
        Chest c;
        c.mId = getText(o, "mId", c.mId);
        c.mSlot = getInt(o, "mSlot", c.mSlot);
        c.mName = getText(o, "mName", c.mName);
        c.mType = getInt(o, "mType", c.mType);
        c.mState = getInt(o, "mState", c.mState);
        c.mCoins = getInt(o, "mCoins", c.mCoins);
        c.mGmes = getInt(o, "mGmes", c.mGmes);
        c.mPieces = getInt(o, "mPieces", c.mPieces);
        c.TimerMaxHours = getInt(o, "TimerMaxHours", c.TimerMaxHours);
        c.TimerMaxMinutes = getInt(o, "TimerMaxMinutes", c.TimerMaxMinutes);
        c.TimerMaxSeconds = getInt(o, "TimerMaxSeconds", c.TimerMaxSeconds);
        c.UnLockGems = getInt(o, "UnLockGems", c.UnLockGems);
        c.BuyGems = getInt(o, "BuyGems", c.BuyGems);
        mChestList.push_back(std::move(c));
    }
    if (RepairChests(mChestList)) {
        // The text is kept as it was before the repair, since chests that found no slot exist
        // nowhere else once the shortened list is stored.
        backUp(key, text);
        UpdateOrAddUserData(key, ChestsJson(mChestList));
    }
    // Done last, when kinds and slots are final.
    for (Chest& c : mChestList) c.AttachPictures();
    return mChestList;
}

bool PlayerData::RepairChests(std::vector<Chest>& list) {
    bool repaired = false;
    const auto& kinds = config().mChests;
    // With no chest kinds loaded, every kind is left alone; otherwise a missing catalogue would
    // turn all chests into kind 0.
    for (Chest& c : list)
        if (!kinds.empty() && std::none_of(kinds.begin(), kinds.end(), [&](const Chest& k) { return k.mType == c.mType; })) {
            engine::Log::warning("PlayerData: chest " + c.mId + " is of kind " + std::to_string(c.mType) +
                                 ", which the catalogue does not have; it is now of kind 0");
            c.mType = 0;
            repaired = true;
        }
    // Four slots, one chest in each: a chest outside them (or sharing one)
    // moves to a free slot; chests beyond four stay only in the backup.
    bool taken[4] = {};
    std::vector<Chest*> homeless;
    // Chests with a valid slot are settled first, so one that has to move cannot take a place that
    // a later chest rightly holds. Slots 5, 0, 0, 2 become 1, 0, 3, 2: the second and fourth chest
    // stay, then the first and third get the lowest free slots.
    for (Chest& c : list) {
        if (c.mSlot >= 0 && c.mSlot < 4 && !taken[c.mSlot])
            taken[c.mSlot] = true;
        else
            homeless.push_back(&c);
    }
    std::set<const Chest*> dropped;
    for (Chest* c : homeless) {
        repaired = true;
        const auto free = std::find(std::begin(taken), std::end(taken), false);
        if (free == std::end(taken)) {
            dropped.insert(c);
            continue;
        }
        engine::Log::warning("PlayerData: chest " + c->mId + " stood in slot " + std::to_string(c->mSlot) +
                             "; moved to the free slot " + std::to_string(free - std::begin(taken)));
        *free = true;
        c->mSlot = static_cast<int>(free - std::begin(taken));
    }
    if (!dropped.empty()) {
        engine::Log::warning("PlayerData: " + std::to_string(dropped.size()) +
                             " stored chests do not fit the four slots; they are kept in the backup only");
        // Dropped chests are known by their address in `list`, so the list must not be resized or
        // reordered before this filter has run.
        std::vector<Chest> kept;
        for (Chest& c : list)
            if (!dropped.count(&c)) kept.push_back(std::move(c));
        list = std::move(kept);
    }
    return repaired;
}

// Stored as given, without RepairChests; the next ChestList() call checks it.
void PlayerData::ChestList(std::vector<Chest> v) {
    mChestList = std::move(v);
    UpdateOrAddUserData(Config::CHESTS_KEY, ChestsJson(mChestList));
}

// Works on the list in memory, so call ChestList() first: otherwise the stored chests are
// overwritten by this one alone. A full list is left unchanged and the caller is not told. The new
// chest takes the lowest free slot, so slots 0, 1 and 3 in use give 2.
void PlayerData::AddToChests(Chest chest) {
    if (mChestList.size() >= 4) return;
    int slot = 0;
    if (!mChestList.empty()) {
        for (slot = 0; slot < 4; ++slot)
            if (std::none_of(mChestList.begin(), mChestList.end(), [slot](const Chest& c) { return c.mSlot == slot; })) break;
        if (slot == 4) return;  // every slot number taken
    }
    chest.mSlot = slot;
    mChestList.push_back(std::move(chest));
    UpdateOrAddUserData(Config::CHESTS_KEY, ChestsJson(mChestList));
}

// Replaces the chest with the same mId and moves it to the end of the list; an unknown mId is
// simply added, with no check for four slots. The chest is taken by value, so passing an entry of
// the list itself is fine although that entry is erased first.
void PlayerData::UpdateChests(Chest chest) {
    std::erase_if(mChestList, [&](const Chest& c) { return c.mId == chest.mId; });
    mChestList.push_back(std::move(chest));
    UpdateOrAddUserData(Config::CHESTS_KEY, ChestsJson(mChestList));
}

void PlayerData::RemoveChest(const Chest& chest) {
    const std::string id = chest.mId;  // `chest` may be an entry of the list
    std::erase_if(mChestList, [&](const Chest& c) { return c.mId == id; });
    UpdateOrAddUserData(Config::CHESTS_KEY, ChestsJson(mChestList));
    // The store may also hold a value whose key is the chest's own id, and it goes with the chest.
    // Nothing written afterwards would flush the deletion, hence the separate Save.
    if (!id.empty()) {
        prefs().DeleteKey(id);
        prefs().Save();
    }
}

// ---------------------------------------------------------------- first login and level

bool PlayerData::NeedsFirstLogin() { return !prefs().HasKey(Config::TITLE_FIRST_LOGIN_KEY); }

// Overwrites progress, so call it only when NeedsFirstLogin() is true. Gems, experience and the
// avatar frame are not set here and keep their stored values or the defaults of their getters. The
// setters commit one by one unless the caller wraps this in Transact.
void PlayerData::InitialUserData() {
    Coins(10000);
    Spins(0);
    TotalEarnings(0);
    Chats("");
    Emoji("");
    AvatarIndex(0);
    PawnIndex(0);
    DiceIndex(0);
    PlayerLevel(1);
    PlayedGames(0);
    TwoPlayerWins(0);
    FourPlayerWins(0);
    LastFortuneTime(Ticks::ToText(Ticks::Now()));
    // The marker comes last: if the setup stops halfway, NeedsFirstLogin() stays true and it runs
    // again.
    UpdateOrAddUserData(Config::TITLE_FIRST_LOGIN_KEY, "NO");
}

int PlayerData::LevelFromXp(int level, int experience) {
    // The experience needed per level grows by 2.5 with each level, from 150 up to 500, which is
    // reached at level 140. The lower limit also keeps the division below from meeting a zero or
    // negative step.
    const double raw = std::clamp(level * 2.5 + 150.0, 150.0, 500.0);
    const int step = static_cast<int>(raw);
    const int reached = experience / step + 1;
    // At level 1 the step is 152, so 1000 experience gives 1000 / 152 + 1 = 7. Asked again at
    // level 7, the step is 167 and the result only 6; taking the larger value keeps the player
    // from losing a level.
    return reached > level ? reached : level;
}
