/*
 * Supplies the built-in catalogues and the lookups that the rest of the game makes on them.
 * BuiltIn fills the lists by position, and the picture getters use an id as an index into those
 * lists, so order and id must stay in step. CreateChest copies a catalogue chest into a new one
 * with its own id, and GetIniqueId settles the player's identifier. Both keep their state in the
 * preferences, so the chest counter and the identifier carry over from one run to the next.
 */
#include "economy/Config.h"

#include <cmath>
#include <cstdint>

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/Session.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "framework/Format.h"

std::string Config::StoreLink() { return StorePageAddress + AndroidPackageName; }

const std::vector<std::string> Config::chatMessages = {
    "Please don't kill", "Play Fast", "I will eat you", "You are good", "Well played", "Today is your day",
    "Hehehe", "Unlucky", "Thanks", "Yeah", "Remove Blockade", "Good Game",
    "Oops", "Today is my day", "All the best", "Hi", "Hello", "Nice move",
};

const std::vector<std::string> Config::chatNames = {"Motivate", "Emoticons", "Cheers", "Gags", "Laughing", "Talking"};

const std::vector<int> Config::chatPrices = {1000, 5000, 10000, 50000, 100000, 250000};

const std::vector<int> Config::emojisPrices = {1000, 5000, 10000, 50000, 100000};

// Six groups of phrases, as many as chatNames and chatPrices have entries; adding a group here
// alone breaks that match.
const std::vector<std::vector<std::string>> Config::chatMessagesExtended = {
    {"Never give up", "You can do it", "I know you have it in you!", "You play like a pro!", "You can win now!", "You're great!"},
    {":)", ":(", ":o", ";D", ":P", ":|"},
    {"Keep it going", "Go opponents!", "Fabulastic", "You're awesome", "Best shot ever", "That was amazing"},
    {"OMG", "LOL", "ROFL", "O'RLY?!", "CYA", "YOLO"},
    {"Hahaha!!!", "Ho ho ho!!!", "Mwhahahaa", "Jejeje", "Booooo!", "Muuuuuuuhhh!"},
    {"Yes", "No", "I don't know", "Maybe", "Definitely", "Of course"},
};

// Thirteen titles from lowest to highest. GetRankName indexes this list up to 12 when the loaded
// names run short, so it must not get shorter.
std::vector<std::string> Config::DefaultRankNames() {
    return {"Beginner", "Trainee", "Explorer", "Hero", "Veteran", "Guru", "Lord",
            "Champion", "Elite", "Super Star", "Celebrity", "Phenomenon", "Legend"};
}

std::vector<CardRules::CardKind> Config::DefaultCards() {
    // Gems first and the free card last: a wooden chest (no gems) deals the
    // coin, dice and pawn cards and the free card; the other chests deal
    // gems, coins, a pawn card and two dice cards.
    using K = CardRules::CardKind;
    return {K::Gem, K::Coin, K::Dice, K::Pawn, K::Free};
}

// Eight sectors whose weights add up to 101: the draw takes r from 1 to 100,
// so every weight reads as a percentage (the last sector, the jackpot, keeps
// one point less). A bought spin is worth a little under its 300 coins.
std::vector<FortuneWheelSector> Config::DefaultWheelSectors() {
    using R = FortuneWheelSector::Reward;
    struct Row { const char* value; int weight; R kind; int amount; };
    // The text and the amount are separate fields, so a changed prize needs both edited, as in
    // "1,000" and 1000.
    static constexpr Row rows[] = {
        {"100", 26, R::Coins, 100}, {"1", 10, R::Gems, 1},   {"200", 20, R::Coins, 200},  {"1,000", 6, R::Coins, 1000},
        {"150", 22, R::Coins, 150}, {"5", 4, R::Gems, 5},    {"400", 11, R::Coins, 400},  {"5,000", 2, R::Coins, 5000},
    };
    std::vector<FortuneWheelSector> out;
    for (const Row& r : rows) {
        FortuneWheelSector s;
        s.RewardValue = r.value;
        s.Probability = r.weight;
        s.kind = r.kind;
        s.amount = r.amount;
        out.push_back(std::move(s));
    }
    return out;
}

// Each design's id is its position in the list. The numbers of avatars, frames, emojis, dice and
// pawns come from Art, while chests and tables have fixed counts that must match the arrays beside
// their loops.
Config Config::BuiltIn() {
    Config c;
    using K = PictureRef::Kind;
    for (int i = 0; i < Art::kAvatars; ++i) c.customAvatars.emplace_back(K::Avatar, i);
    for (int i = 0; i < Art::kBotAvatars; ++i) c.botAvatars.emplace_back(K::BotAvatar, i);
    for (int i = 0; i < Art::kFrames; ++i) c.customAvatarFrames.emplace_back(K::Frame, i);
    for (int i = 0; i < Art::kEmojis; ++i) c.emojis.emplace_back(K::Emoji, i);
    for (int i = 0; i < Art::kDiceDesigns; ++i) {
        Dice d;
        d.id = i;
        d.mType = static_cast<DiceType>(Art::DiceClass(i));
        d.mName = Art::DiceName(i);
        // Each step of the dice type adds two pieces and 0.05 booster: type value 0 gives 6 pieces
        // and 0.15, type value 2 gives 10 pieces and 0.25.
        d.mPieces = 6 + 2 * static_cast<int>(d.mType);
        // Design 0 starts with its full number of pieces, the others with none.
        d.mPiecesCount = i == 0 ? d.mPieces : 0;
        d.mBooster = 0.15f + 0.05f * static_cast<float>(d.mType);
        for (int v = 1; v <= 6; ++v) d.mSides.push_back(DiceSide{{}, {}, v, 100});
        d.AttachPictures();
        c.customDices.push_back(std::move(d));
    }
    static constexpr PawnType pawnTypes[] = {PawnType::Classic, PawnType::Palladium, PawnType::Silver,
                                             PawnType::Gold, PawnType::Iridium, PawnType::Rhodium};
    // Runs parallel to pawnTypes, and both wrap after six designs: design 1 is Palladium with 6
    // pieces, and a design 7 would be the same again.
    static constexpr int pawnPieces[] = {4, 6, 8, 10, 12, 16};
    for (int i = 0; i < Art::kPawnDesigns; ++i) {
        Pawn p;
        p.id = i;
        p.mType = pawnTypes[i % 6];
        p.mName = Art::PawnName(i);
        p.mPieces = pawnPieces[i % 6];
        p.mPiecesCount = i == 0 ? p.mPieces : 0;
        p.AttachPictures();
        c.customPawns.push_back(std::move(p));
    }
    const char* chestNames[] = {"Wooden Chest", "Silver Chest", "Golden Chest", "Magic Chest", "Legendary Chest", "Royal Chest"};
    const int coins[] = {100, 250, 500, 1000, 2500, 5000};
    const int gems[] = {0, 2, 5, 10, 20, 50};
    const int hours[] = {3, 3, 6, 8, 12, 24};
    const int unlockGems[] = {20, 40, 60, 90, 150, 250};
    const int buyGems[] = {100, 150, 200, 200, 500, 1500};
    // The six arrays above are read by the same k, which also becomes mType, the value CreateChest
    // searches for. Pieces grow by four per kind, from 8 for the wooden chest to 28 for the royal
    // one.
    for (int k = 0; k < 6; ++k) {
        Chest ch;
        ch.mName = chestNames[k];
        ch.mType = k;
        ch.mCoins = coins[k];
        ch.mGmes = gems[k];
        ch.mPieces = 8 + 4 * k;
        // For kind 0 this time is only the catalogue value; CreateChest replaces it with a step of
        // its own schedule.
        ch.TimerMaxHours = hours[k];
        ch.TimerMaxMinutes = 0;
        ch.TimerMaxSeconds = 0;
        ch.UnLockGems = unlockGems[k];
        ch.BuyGems = buyGems[k];
        ch.AttachPictures();
        c.mChests.push_back(std::move(ch));
    }
    const int fees[] = {500, 1000, 2500, 5000, 10000, 25000, 50000, 100000, 250000, 500000};
    const char* tierNames[] = {"Bronze Table", "Silver Table", "Gold Table", "Emerald Table", "Sapphire Table",
                               "Amethyst Table", "Ruby Table", "Diamond Table", "Master Table", "Grand Master Table"};
    for (int t = 0; t < 10; ++t) {
        BidCard b;
        b.mId = t;
        b.mName = tierNames[t];
        b.logo = PictureRef(K::TierEmblem, t);
        b.entryFee = fees[t];
        c.bidCards.push_back(std::move(b));
    }
    return c;
}

// Takes the first limit that is not below the level, limits included: level 5 gives title 1 and
// level 6 gives title 2. Zero and negative levels get title 0.
std::string Config::GetRankName(int level) const {
    static constexpr int upper[] = {2, 5, 10, 15, 20, 30, 40, 55, 70, 90, 110, 135};
    // Levels above the last limit, 135, match nothing in the loop and keep this last title.
    size_t title = 12;
    for (size_t i = 0; i < std::size(upper); ++i)
        if (level <= upper[i]) {
            title = i;
            break;
        }
    // A loaded list may hold fewer names than there are titles; the missing ones come from the
    // defaults.
    if (title < rankNames.size()) return rankNames[title];
    return DefaultRankNames()[title];
}

// Shortens a number to its thousands, millions or billions, rounded rather than cut: 1500 becomes
// "2 K" and 12500 becomes "13 K". Values below 1000, negative ones included, get no suffix.
std::string Config::GetAbreviation(int value) {
    if (value == 0) return "0";
    int exponent = 0;
    if (value >= 1) {
        int digits = 0;
        for (int v = value; v > 0; v /= 10) ++digits;
        // Brings the exponent down to a multiple of three that leaves one to three digits in
        // front: 5 and 6 digits give 3, 7 digits give 6.
        exponent = digits % 3 == 0 ? digits - 3 : digits - digits % 3;
    }
    const float divisor = std::pow(10.0f, static_cast<float>(exponent));
    const float quotient = static_cast<float>(value) / divisor;
    std::string out = std::to_string(Format::RoundHalfAway(quotient));
    switch (exponent) {
        case 3: return out + " K";
        case 6: return out + " M";
        case 9: return out + " B";
        default: return out;
    }
}

// A stored identifier wins over CustomPlayerID, which wins over the newly built one. Whichever is
// used on the first call is stored, so later calls return the same text.
std::string Config::GetIniqueId() {
    auto& rnd = engine::Random::instance();
    // Draws one character at a random place, so a group of four can repeat digits and does not
    // keep the order of the tick text.
    auto pick = [&rnd](const std::string& s) { return s[static_cast<size_t>(rnd.range(0, static_cast<int>(s.size())))]; };
    const std::string local = Ticks::ToText(Ticks::Now());
    std::string a, b, c;
    for (int i = 0; i < 4; ++i) a += pick(local);
    for (int i = 0; i < 4; ++i) b += pick(Ticks::ToText(Ticks::UtcNow()));
    for (int i = 0; i < 4; ++i) c += pick(local);
    const std::string id = "KVRM-" + a + "-" + b + "-" + c + "-" + Format::Padded(Ticks::Millisecond(Ticks::UtcNow()), 4);

    auto& prefs = engine::Engine::get().prefs();
    if (prefs.HasKey(UNIQUE_IDENTIFIER_KEY)) return prefs.GetString(UNIQUE_IDENTIFIER_KEY);
    if (CustomPlayerID.empty()) CustomPlayerID = id;
    prefs.SetString(UNIQUE_IDENTIFIER_KEY, CustomPlayerID);
    prefs.Save();
    return CustomPlayerID;
}

// Copies the catalogue entry of the kind and gives it a fresh id. Each call advances the stored
// counter, whatever the kind, so creating a silver chest also moves the wooden chest schedule one
// step on.
Chest Config::CreateChest(int kind) const {
    // Ids carry the UTC ticks; two chests made within one tick still get
    // different ids, since an id names the chest's unlock key too.
    static int64_t lastTicks = 0;
    int64_t ticks = Ticks::UtcNow();
    // Also covers a clock set back during the run: with 500 used last and 500 or less read now,
    // the id takes 501.
    if (ticks <= lastTicks) ticks = lastTicks + 1;
    lastTicks = ticks;

    Chest chest;
    bool found = false;
    for (const auto& c : mChests)
        if (c.mType == kind) {
            chest = c;
            found = true;
            break;
        }
    // An unknown kind is logged but still yields a chest with its type, pictures and id, so the
    // caller has no failure to handle.
    if (!found) {
        engine::Log::error("CreateChest: no chest kind " + std::to_string(kind) + " in the catalogue");
        chest.mType = kind;
        chest.AttachPictures();
    }
    chest.mId = "CH-" + std::to_string(kind) + "-" + std::to_string(ticks);

    auto& prefs = engine::Engine::get().prefs();
    const int counter = prefs.GetInt(CREATE_CHEST_KEY, 0);
    if (kind == 0) {
        struct Duration { int h, m, s; };
        static constexpr Duration schedule[] = {{0, 0, 30}, {0, 10, 0}, {0, 30, 0}, {1, 30, 0}, {3, 0, 0}};
        // The counter is clamped to the five steps: 0 gives 30 seconds, 2 gives 30 minutes, and 4
        // or more stays at 3 hours.
        const Duration& d = schedule[counter < 0 ? 0 : (counter > 4 ? 4 : counter)];
        chest.TimerMaxHours = d.h;
        chest.TimerMaxMinutes = d.m;
        chest.TimerMaxSeconds = d.s;
    }
    // Counted after the schedule was read, so the first chest sees 0.
    prefs.AddInt(CREATE_CHEST_KEY, 1);
    prefs.Save();
    return chest;
}

// Returns null for an id outside the list, unlike the callback form, which falls back to the first
// avatar.
engine::PicturePtr Config::GetAvatar(int id) const {
    if (id < 0 || id >= static_cast<int>(customAvatars.size())) return nullptr;
    return customAvatars[static_cast<size_t>(id)].get();
}

// The callback may run at once, later, or not at all. It is not called for another player's id 0
// or -1, nor when the player's picture has yet to be loaded and no loader is installed.
void Config::GetAvatar(const PictureCallback& callback, int id, bool isPlayer) const {
    const int count = static_cast<int>(customAvatars.size());
    // Gives null when the catalogue is empty, so a callback has to accept a null picture.
    auto first = [&]() { return count > 0 ? customAvatars[0].get() : nullptr; };
    if (id != 0 && id != -1) {
        if (!callback) return;
        callback(id < 0 || id >= count ? first() : customAvatars[static_cast<size_t>(id)].get());
        return;
    }
    // 0 and -1 stand for the picture of the player's social account.
    Session* gm = &Session::Current();
    const std::string url = Profile().AvatarUrl();
    // Without an account picture address there is nothing to load, so the player gets the first
    // avatar.
    if (isPlayer && url.empty()) {
        if (callback) callback(first());
        return;
    }
    if (!isPlayer) return;  // the caller shows that player's own picture
    // A picture the session already holds is delivered immediately, without asking the loader.
    if (gm->FacebookAvatar) {
        if (callback) callback(gm->FacebookAvatar);
        return;
    }
    if (!url.empty() && ProfilePictureLoader) ProfilePictureLoader(callback);
}

void Config::GetAvatar(engine::Image* image, int id, bool isPlayer) const {
    if (!image) return;
    // The loader may answer after the image is destroyed; the weak token lets the callback check
    // for that before it touches the raw pointer.
    std::weak_ptr<void> alive = image->lifeToken();
    GetAvatar([image, alive](engine::PicturePtr p) {
        if (!alive.expired()) image->picture = std::move(p);
    }, id, isPlayer);
}

// An unknown id falls back to frame 0, so an outdated id still shows a frame.
engine::PicturePtr Config::GetFrame(int id) const {
    if (customAvatarFrames.empty()) return nullptr;
    if (id < 0 || id >= static_cast<int>(customAvatarFrames.size())) id = 0;
    return customAvatarFrames[static_cast<size_t>(id)].get();
}

// Nothing is drawn at random here: the caller chooses the index, and one outside the list gives
// null.
engine::PicturePtr Config::RandomAvatar(int index) const {
    if (index < 0 || index >= static_cast<int>(botAvatars.size())) return nullptr;
    return botAvatars[static_cast<size_t>(index)].get();
}

engine::PicturePtr Config::GetCountryFlag(const std::string& code) const {
    // Only names of the loaded flag set are ever looked up.
    std::string name = "flag_";
    // Only the letters a to z are raised, independent of the locale, so "us" and "US" both look up
    // "flag_US".
    for (char ch : code) name += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    for (const auto& n : Art::FlagNames())
        if (n == name) {
            // A listed name whose picture is null leaves the loop and ends at the default flag,
            // like an unknown code.
            if (auto p = Art::Flag(n)) return p;
            break;
        }
    return Art::Flag("flag_DEFAULT");
}
