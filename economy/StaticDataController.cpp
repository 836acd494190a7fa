/*
 * Reads the game's configuration from JSON and keeps one holder of it for the run. ParseConfig
 * starts from the built-in catalogue and lays the file's values over it part by part, so a part
 * that is missing or unusable leaves the built-in one in place. Reader checks single members and
 * logs the bad ones; the functions below it build records and lists from them. Each list is
 * gathered aside and moved into the configuration only once it is accepted. Instance loads on
 * first use, while Load and Create replace the holder and destroy the one before it.
 */
#include "economy/StaticDataController.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "framework/DataDir.h"

using json = nlohmann::ordered_json;

namespace {

// Reads one member of a JSON object into `out` when it is there and of the
// right kind; a member of the wrong kind is logged and left alone.
class Reader {
public:
    explicit Reader(std::string origin) : origin_(std::move(origin)) {}

    void warn(const std::string& what) const { engine::Log::warning("Config " + origin_ + ": " + what); }

    // True means that out was written. A missing key returns false without a word, a bad value
    // returns false with a warning, and in both cases out keeps what the caller put there, which
    // is how defaults survive.
    bool num(const json& o, const char* key, int& out, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) return false;
        // The library treats 3.0 as a float, so it is refused here just like a string. The comma
        // runs the warning first and then yields false.
        if (!it->is_number_integer()) return wrong(where, key), false;
        const auto v = it->get<int64_t>();
        // Checked in 64 bits before narrowing: 3000000000 is above the int limit of 2147483647 and
        // would turn into another number in the cast.
        if (v < INT32_MIN || v > INT32_MAX) return wrong(where, key), false;
        out = static_cast<int>(v);
        return true;
    }
    bool num(const json& o, const char* key, float& out, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) return false;
        // Whole numbers are welcome here, so 2 is read as 2.0.
        if (!it->is_number()) return wrong(where, key), false;
        out = it->get<float>();
        return true;
    }
    bool text(const json& o, const char* key, std::string& out, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) return false;
        // A null is a valid way to say "no text": it empties out and counts as read. The number
        // readers treat null as the wrong kind.
        if (it->is_null()) return out.clear(), true;
        if (!it->is_string()) return wrong(where, key), false;
        out = it->get<std::string>();
        return true;
    }
    bool picture(const json& o, const char* key, PictureRef& out, const std::string& where) const {
        std::string s;
        if (!text(o, key, s, where)) return false;
        out = PictureRef::Parse(s);
        // An unknown name is reported but has already replaced out with a picture of kind None.
        // Null and empty text raise no warning.
        if (out.kind() == PictureRef::Kind::None && !s.empty()) warn(where + "." + key + ": unknown picture \"" + s + "\"");
        return true;
    }
    bool pictures(const json& o, const char* key, std::vector<PictureRef>& out, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) return false;
        if (!it->is_array()) return wrong(where, key), false;
        // Gathered aside so that out changes only once the whole array has been read.
        std::vector<PictureRef> list;
        for (size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            PictureRef p = e.is_string() ? PictureRef::Parse(e.get<std::string>()) : PictureRef();
            if (p.kind() == PictureRef::Kind::None) warn(where + key + "[" + std::to_string(i) + "]: not a known picture");
            // A bad element is still added, as a picture of kind None, so the others keep their
            // index: a list of three with a bad second element still has its third at index 2. An
            // empty array gives an empty list and returns true; callers who mind must test for it.
            list.push_back(p);
        }
        out = std::move(list);
        return true;
    }

private:
    std::string origin_;
    // The two parts are joined as they are, so where has to be empty or end with a dot, as in
    // "mChests[2]." followed by "mCoins".
    void wrong(const std::string& where, const char* key) const { warn(where + key + " has the wrong kind of value"); }
};

DiceSide readSide(const Reader& r, const json& o, const std::string& where) {
    DiceSide s;
    // The results are ignored on purpose in the record readers: a member that cannot be read
    // leaves the default of the new record.
    r.num(o, "mValue", s.mValue, where);
    r.num(o, "Probability", s.Probability, where);
    r.picture(o, "mValueSprite", s.mValueSprite, where);
    r.picture(o, "mAnimSprite", s.mAnimSprite, where);
    return s;
}

Dice readDice(const Reader& r, const json& o, const std::string& where) {
    Dice d;
    // Read first, because the attached pictures and the faces and rolls of the sides are chosen by
    // this id.
    r.num(o, "id", d.id, where);
    d.AttachPictures();  // pictures of the design unless the entry names others
    r.text(o, "mName", d.mName, where);
    int type = 0;
    // Reader has no overload for the enum, so the number goes through an int and is cast only when
    // it was really read; otherwise the default type stays.
    if (r.num(o, "mType", type, where)) d.mType = static_cast<DiceType>(type);
    r.picture(o, "mIcon", d.mIcon, where);
    r.num(o, "mPiecesCount", d.mPiecesCount, where);
    r.num(o, "mPieces", d.mPieces, where);
    r.num(o, "mBooster", d.mBooster, where);
    if (auto it = o.find("mSides"); it != o.end() && it->is_array()) {
        for (size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            if (!e.is_object()) continue;
            DiceSide s = readSide(r, e, where + "mSides[" + std::to_string(i) + "].");
            // Tests for the key and not for a successful read, so a side that names its picture,
            // even as null, is left as the file has it. It must follow readSide, which supplies
            // mValue.
            if (!e.contains("mValueSprite")) s.mValueSprite = PictureRef(PictureRef::Kind::DiceFace, d.id, s.mValue);
            // The roll pictures repeat after six sides: the seventh, with i = 6, uses picture 0
            // again. The index counts positions in the file, skipped entries included.
            if (!e.contains("mAnimSprite")) s.mAnimSprite = PictureRef(PictureRef::Kind::DiceRoll, d.id, static_cast<int>(i % 6));
            d.mSides.push_back(s);
        }
    }
    return d;
}

Pawn readPawn(const Reader& r, const json& o, const std::string& where) {
    Pawn p;
    r.num(o, "id", p.id, where);
    // Placed after the id and before mIcon and mColors, so that pictures named in the file replace
    // the attached ones.
    p.AttachPictures();
    r.text(o, "mName", p.mName, where);
    int type = 0;
    if (r.num(o, "mType", type, where)) p.mType = static_cast<PawnType>(type);
    r.picture(o, "mIcon", p.mIcon, where);
    r.pictures(o, "mColors", p.mColors, where);
    r.num(o, "mPiecesCount", p.mPiecesCount, where);
    r.num(o, "mPieces", p.mPieces, where);
    r.num(o, "mColor", p.mColor, where);
    return p;
}

Chest readChest(const Reader& r, const json& o, const std::string& where) {
    Chest c;
    r.text(o, "mId", c.mId, where);
    r.num(o, "mSlot", c.mSlot, where);
    r.text(o, "mName", c.mName, where);
    r.num(o, "mType", c.mType, where);
    // Needs mType, so it follows that read, and it comes before the picture members below so that
    // the file's own pictures win.
    c.AttachPictures();
    r.num(o, "mState", c.mState, where);
    r.num(o, "mCoins", c.mCoins, where);
    r.num(o, "mGmes", c.mGmes, where);
    r.num(o, "mPieces", c.mPieces, where);
    r.num(o, "TimerMaxHours", c.TimerMaxHours, where);
    r.num(o, "TimerMaxMinutes", c.TimerMaxMinutes, where);
    r.num(o, "TimerMaxSeconds", c.TimerMaxSeconds, where);
    r.num(o, "UnLockGems", c.UnLockGems, where);
    r.num(o, "BuyGems", c.BuyGems, where);
    r.picture(o, "mIcon", c.mIcon, where);
    r.pictures(o, "mOpenAnimation", c.mOpenAnimation, where);
    r.pictures(o, "mCloseAnimation", c.mCloseAnimation, where);
    return c;
}

BidCard readBidCard(const Reader& r, const json& o, const std::string& where) {
    BidCard b;
    r.num(o, "mId", b.mId, where);
    // The emblem follows from the id, so a card with mId 3 gets emblem 3 unless the entry names a
    // logo itself.
    b.logo = PictureRef(PictureRef::Kind::TierEmblem, b.mId);
    r.text(o, "mName", b.mName, where);
    r.picture(o, "logo", b.logo, where);
    r.num(o, "entryFee", b.entryFee, where);
    return b;
}

// A catalogue list: kept from the built-in asset unless the file has a
// non-empty array of objects under `key`.
template <class T, class F>
void readList(const Reader& r, const json& root, const char* key, std::vector<T>& out, F readOne) {
    auto it = root.find(key);
    if (it == root.end()) return r.warn(std::string(key) + " is missing; using the built-in list");
    if (!it->is_array() || it->empty()) return r.warn(std::string(key) + " is not a list of entries; using the built-in list");
    // An accepted list replaces the built-in one as a whole; entries are not merged. A member left
    // out of an entry therefore gets the record's default, not the value of the built-in entry at
    // that position.
    std::vector<T> list;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& e = (*it)[i];
        const std::string where = std::string(key) + "[" + std::to_string(i) + "].";
        if (!e.is_object()) {
            r.warn(where + " is not an object; skipped");
            // Skipping closes the gap: if the second of three entries is bad, the third ends up at
            // index 1. checkIds reports such a shift when the entry's id no longer matches its
            // place.
            continue;
        }
        list.push_back(readOne(r, e, where));
    }
    // Reached when the array had elements but none of them was an object.
    if (list.empty()) return r.warn(std::string(key) + " has no usable entry; using the built-in list");
    out = std::move(list);
}

// The card templates: a list of kind names ("Coin", "Gem", "Dice", "Pawn",
// "Free"); an unknown name is skipped, a list of fewer than four kept
// templates falls back to the built-in one.
void readCards(const Reader& r, const json& root, std::vector<CardRules::CardKind>& out) {
    auto it = root.find("mAllCards");
    if (it == root.end()) return r.warn("mAllCards is missing; using the built-in card templates");
    if (!it->is_array()) return r.warn("mAllCards is not a list; using the built-in card templates");
    std::vector<CardRules::CardKind> list;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& e = (*it)[i];
        // A non-string element and an unknown name both end as an empty optional, so one test
        // below covers the two.
        auto k = e.is_string() ? CardRules::KindFromName(e.get<std::string>()) : std::nullopt;
        if (!k) {
            r.warn("mAllCards[" + std::to_string(i) + "] is not a card kind; skipped");
            continue;
        }
        list.push_back(*k);
    }
    // Counted after the skipping: five names of which two are unknown leave three, and the
    // built-in templates stay.
    if (list.size() < 4) return r.warn("mAllCards holds fewer than 4 card templates; using the built-in card templates");
    out = std::move(list);
}

// The wheel: a list of {"RewardValue", "Probability" 0-100, "reward" "coins"
// or "gems", "amount" > 0}. A bad entry, or a wheel whose weights add up to
// nothing, leaves the built-in wheel in place.
void readWheel(const Reader& r, const json& root, std::vector<FortuneWheelSector>& out) {
    auto it = root.find("wheelSectors");
    // Unlike the catalogue lists, a missing wheel is not reported.
    if (it == root.end()) return;
    if (!it->is_array() || it->empty()) return r.warn("wheelSectors is not a list of sectors; using the built-in wheel");
    std::vector<FortuneWheelSector> list;
    int total = 0;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& e = (*it)[i];
        const std::string where = "wheelSectors[" + std::to_string(i) + "].";
        FortuneWheelSector s;
        std::string kind = "coins";
        // The chain makes all four members required, since Reader returns false for a missing one.
        // It stops at the first failure, so only that one is reported. The "coins" set above is
        // never a fallback for a missing reward.
        const bool ok = e.is_object() && r.text(e, "RewardValue", s.RewardValue, where) &&
                        r.num(e, "Probability", s.Probability, where) && r.text(e, "reward", kind, where) &&
                        r.num(e, "amount", s.amount, where);
        if (!ok || s.Probability < 0 || s.Probability > 100 || s.amount <= 0 || (kind != "coins" && kind != "gems"))
            return r.warn(where + " is not a usable sector; using the built-in wheel");
        s.kind = kind == "gems" ? FortuneWheelSector::Reward::Gems : FortuneWheelSector::Reward::Coins;
        total += s.Probability;
        list.push_back(std::move(s));
    }
    // The weights need not add up to 100: 10, 20 and 30 are accepted with a total of 60. Single
    // sectors may weigh 0 as long as one of them has some weight.
    if (total <= 0) return r.warn("wheelSectors has no weight at all; using the built-in wheel");
    out = std::move(list);
}

// Compares each entry's id, or mType for chests, with its index in the list. It only warns and
// changes nothing, so a mismatched list stays in use.
void checkIds(const Reader& r, const Config& c) {
    for (size_t i = 0; i < c.customDices.size(); ++i)
        if (c.customDices[i].id != static_cast<int>(i)) r.warn("customDices[" + std::to_string(i) + "] has id " + std::to_string(c.customDices[i].id));
    for (size_t i = 0; i < c.customPawns.size(); ++i)
        if (c.customPawns[i].id != static_cast<int>(i)) r.warn("customPawns[" + std::to_string(i) + "] has id " + std::to_string(c.customPawns[i].id));
    for (size_t i = 0; i < c.mChests.size(); ++i)
        if (c.mChests[i].mType != static_cast<int>(i)) r.warn("mChests[" + std::to_string(i) + "] has mType " + std::to_string(c.mChests[i].mType));
}

}  // namespace

std::unique_ptr<StaticDataController>& StaticDataController::holder() {
    // A static inside the function is created on the first call, so the holder exists even when
    // another static object asks for it during start-up.
    static std::unique_ptr<StaticDataController> h;
    return h;
}

StaticDataController* StaticDataController::Instance() {
    // Load ends with a holder in place even when the file cannot be used, because ReadConfig then
    // returns the built-in catalogue. The result is therefore not null.
    if (!holder()) Load();
    return holder().get();
}

StaticDataController* StaticDataController::Load(const std::string& path) {
    // The file is read and parsed in full before Create runs, so the old holder stays in use until
    // the new configuration is complete.
    return Create(ReadConfig(path.empty() ? ConfigPath() : path));
}

StaticDataController* StaticDataController::Create(Config config) {
    // The assignment destroys the previous holder. Pointers from an earlier Instance() and
    // references into its mConfig are invalid from here on, so callers should ask again rather
    // than keep them.
    holder() = std::make_unique<StaticDataController>(std::move(config));
    return holder().get();
}

std::string StaticDataController::DataDir() { return GameDataDir(); }

Config StaticDataController::ReadConfig(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::error("Config: cannot read " + path + "; using the built-in catalogue");
        return Config::BuiltIn();
    }
    std::stringstream ss;
    // An empty file yields empty text, which the parser rejects, so it also ends in the built-in
    // catalogue.
    ss << in.rdbuf();
    return ParseConfig(ss.str(), path);
}

Config StaticDataController::ParseConfig(const std::string& jsonText, const std::string& origin) {
    json root;
    try {
        // The parser throws on malformed text; the catch turns that into a log entry and the
        // built-in catalogue, so no parse error reaches the caller.
        root = json::parse(jsonText);
    } catch (const std::exception& e) {
        engine::Log::error("Config: " + origin + " is not valid JSON (" + e.what() + "); using the built-in catalogue");
        return Config::BuiltIn();
    }
    if (!root.is_object()) {
        engine::Log::error("Config: " + origin + " does not hold an object; using the built-in catalogue");
        return Config::BuiltIn();
    }

    // All readers below write over this copy, and what they leave alone is the fallback.
    Config c = Config::BuiltIn();
    const Reader r(origin);
    auto pictureList = [&](const char* key, std::vector<PictureRef>& out) {
        std::vector<PictureRef> list;
        if (!r.pictures(root, key, list, "")) return r.warn(std::string(key) + " is missing or not a list; using the built-in list");
        // Reader accepts an empty array, but here it would leave nothing to choose from, so the
        // built-in pictures stay.
        if (list.empty()) return r.warn(std::string(key) + " is empty; using the built-in list");
        out = std::move(list);
    };
    pictureList("botAvatars", c.botAvatars);
    pictureList("customAvatars", c.customAvatars);
    pictureList("customAvatarFrames", c.customAvatarFrames);
    readList(r, root, "customDices", c.customDices, readDice);
    readList(r, root, "customPawns", c.customPawns, readPawn);
    readList(r, root, "mChests", c.mChests, readChest);
    readList(r, root, "bidCards", c.bidCards, readBidCard);
    readCards(r, root, c.mAllCards);
    pictureList("emojis", c.emojis);

    if (auto it = root.find("rankNames"); it != root.end()) {
        std::vector<std::string> names;
        // All or nothing: a single element that is not text drops the names gathered so far and
        // keeps the default titles. A missing list is not reported.
        bool ok = it->is_array() && !it->empty();
        if (ok)
            for (const auto& e : *it) {
                if (!e.is_string()) { ok = false; break; }
                names.push_back(e.get<std::string>());
            }
        if (ok) c.rankNames = std::move(names);
        else r.warn("rankNames is not a list of titles; using the default titles");
    }

    auto timerPart = [&](const char* key, int& out, int max) {
        // Read into a copy, so that a number out of range never reaches out.
        int v = out;
        if (!r.num(root, key, v, "")) return;
        // A max of 0 means no upper limit. Minutes of 75 are refused against 59 and the old value
        // stays, while hours of 75 pass. Negative values are refused for both.
        if (v < 0 || (max > 0 && v > max)) return r.warn(std::string(key) + " out of range; keeping " + std::to_string(out));
        out = v;
    };
    timerPart("TimerMaxHours", c.TimerMaxHours, 0);
    timerPart("TimerMaxMinutes", c.TimerMaxMinutes, 59);
    timerPart("TimerMaxSeconds", c.TimerMaxSeconds, 59);
    timerPart("adTimerMaxHours", c.adTimerMaxHours, 0);
    timerPart("adTimerMaxMinutes", c.adTimerMaxMinutes, 59);
    timerPart("adTimerMaxSeconds", c.adTimerMaxSeconds, 59);

    readWheel(r, root, c.wheelSectors);

    // Runs after the lists are settled, so it checks what will be used, whether that came from the
    // file or is built in.
    checkIds(r, c);
    return c;
}
