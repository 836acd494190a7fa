/*
 * Checks how the player's profile is read from the store, repaired, changed and written back.
 * Tests either put raw text in the store and read it through PlayerData, or change the profile and
 * look at the stored text, so the key names and the format of the lists are pinned as well. A
 * second PlayerData is made where a value must come from the store and not from memory. Damaged
 * values are expected to be logged, kept under a backup key and replaced by a sound one. The last
 * tests cover payments, where the balance and what is granted must change together or not at all.
 */
#include "economy/PlayerData.h"

#include <functional>
#include <limits>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "tests/ForwardingPrefs.h"

using json = nlohmann::ordered_json;

namespace {

// A plain function with a global counter, so that the same handler can be named again when it is
// taken off the event. It counts a call only if refresh is true.
int g_currencyEvents = 0;
void OnCurrency(bool refresh) {
    if (refresh) ++g_currencyEvents;
}

class PlayerDataTest : public ::testing::Test {
protected:
    // The order of the members matters: prefs refers into eng, and the catalogue is loaded before
    // pd is built. Members are destroyed in reverse, so pd goes before the engine.
    engine::Engine eng;
    engine::Prefs& prefs = eng.prefs();
    const Config& cfg = StaticDataController::Load()->mConfig;
    PlayerData pd;

    // The test clock is shared by the whole process, so a time left set would reach the tests that
    // run later.
    void TearDown() override { Ticks::SetNowForTesting(std::nullopt); }

    // The member names of every object of a stored list.
    std::vector<std::vector<std::string>> members(const std::string& key) {
        // The json alias is the ordered kind, which keeps members as they stand in the text. The
        // default kind sorts them by name and would hide a changed order.
        std::vector<std::vector<std::string>> out;
        for (const auto& o : json::parse(prefs.GetString(key))) {
            std::vector<std::string> names;
            for (auto it = o.begin(); it != o.end(); ++it) names.push_back(it.key());
            out.push_back(names);
        }
        return out;
    }
    // Sets just what the slot tests look at; every other field keeps the default of Chest.
    Chest chestIn(int slot, const std::string& id) {
        Chest c;
        c.mId = id;
        c.mSlot = slot;
        return c;
    }
};

TEST_F(PlayerDataTest, FreshStoreReadsTheDefaults) {
    EXPECT_EQ(pd.Coins(), 10000);
    EXPECT_EQ(pd.Gems(), 10);
    EXPECT_EQ(pd.PlayerLevel(), 1);
    EXPECT_EQ(pd.PlayerXp(), 1);
    EXPECT_EQ(pd.Chats(), "error");
    EXPECT_EQ(pd.Emoji(), "error");
    EXPECT_EQ(pd.LoginType(), "NONE");
    EXPECT_EQ(pd.AvatarUrl(), "");
    EXPECT_EQ(pd.PlayerCountryFlag(), "");
    for (int v : {pd.AvatarIndex(), pd.AvatarFrameIndex(), pd.DiceIndex(), pd.PawnIndex(), pd.Spins(), pd.TotalEarnings(),
                  pd.TotalWins(), pd.TwoPlayerWins(), pd.FourPlayerWins(), pd.PlayedGames()})
        EXPECT_EQ(v, 0);
    EXPECT_TRUE(pd.NeedsFirstLogin());
    // Reading a default must not write it. A stored default would make a fresh profile look like
    // one that had already been used.
    for (const char* key : {"COINS", "GEMS", "CHAT", "TOTAL_WINS_WINS", "TITLE_FIRST_LOGIN"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
    EXPECT_TRUE(pd.data.empty());
}

TEST_F(PlayerDataTest, FirstLoginWritesTheStartingProfile) {
    Ticks::SetNowForTesting(Ticks::FromDate(2024, 6, 1, 9));
    // A balance from before the first login is put back to the starting 10000, not added to it.
    pd.Coins(55);
    pd.InitialUserData();
    EXPECT_EQ(prefs.GetString("COINS"), "10000");
    EXPECT_EQ(prefs.GetString("CHAT"), "");
    EXPECT_EQ(prefs.GetString("EMOJI"), "");
    EXPECT_EQ(pd.Chats(), "");
    EXPECT_EQ(prefs.GetString("PLAYER_LEVEL"), "1");
    EXPECT_EQ(prefs.GetString("FORTUNE_WHEEL_SPIN"), "0");
    // The free spin's time is set to now, so a new player has it at once. A profile that never
    // went through the first login gets a time one day ahead instead, as NamesAndFortuneTime
    // shows.
    EXPECT_EQ(pd.LastFortuneTime(), Ticks::ToText(Ticks::Now()));
    EXPECT_EQ(prefs.GetString("TITLE_FIRST_LOGIN"), "NO");
    EXPECT_FALSE(pd.NeedsFirstLogin());
    // The first login leaves gems and experience unwritten; they go on reading as their defaults.
    EXPECT_FALSE(prefs.HasKey("GEMS"));
    EXPECT_FALSE(prefs.HasKey("PLAYER_XP"));
    EXPECT_EQ(pd.Gems(), 10);
}

TEST_F(PlayerDataTest, OnlyCoinAndGemWritesRaiseTheCurrencyEvent) {
    Events::RequestCurrencyUpdateUI += &OnCurrency;
    g_currencyEvents = 0;
    pd.Coins(123);
    pd.Gems(4);
    pd.PlayerLevel(3);
    pd.TotalEarnings(9);
    pd.Spins(2);
    // The event outlives the test, so the handler is taken off again before anything is checked.
    Events::RequestCurrencyUpdateUI -= &OnCurrency;
    EXPECT_EQ(g_currencyEvents, 2);
    EXPECT_EQ(prefs.GetString("COINS"), "123");
    EXPECT_EQ(prefs.GetString("GEMS"), "4");
    // A write goes to the profile's memory as text as well as to the store.
    EXPECT_EQ(pd.data.at("COINS").Value, "123");
    EXPECT_EQ(PlayerData().Coins(), 123);  // stored, not only in memory
}

TEST_F(PlayerDataTest, StoredListsHaveTheirMembersInOrder) {
    pd.InitialUserData();
    // The four design lists are written to the store as a side effect of being read for the first
    // time. Chests have no catalogue entries to start from, so one is added to give that list
    // something to store.
    pd.DicesList();
    pd.PawnsList();
    pd.AvatarsList();
    pd.AvatarFramesList();
    pd.ChestList();
    pd.AddToChests(StaticDataController::Instance()->mConfig.CreateChest(0));

    // These names in this order are the stored format. A field renamed, added or moved in the
    // writer fails here, before it can make existing profiles unreadable.
    const std::vector<std::string> dice = {"id", "mPiecesCount", "IsRevealed"};
    const std::vector<std::string> pawn = {"id", "mName", "mType", "mPiecesCount", "mPieces", "mColor",
                                           "mCount", "IsRevealed", "isLocked", "InUse", "mPiecesPrice"};
    const std::vector<std::string> entry = {"id", "isRevealed", "isLocked", "price", "InUse"};
    const std::vector<std::string> chest = {"mId", "mSlot", "mName", "mType", "mState", "mCoins", "mGmes",
                                            "mPieces", "TimerMaxHours", "TimerMaxMinutes", "TimerMaxSeconds", "UnLockGems", "BuyGems"};
    const struct {
        const char* key;
        const std::vector<std::string>* names;
        size_t count;
    } lists[] = {{"DICES", &dice, cfg.customDices.size()},          {"PAWNS", &pawn, cfg.customPawns.size()},
                 {"AVATARS", &entry, cfg.customAvatars.size()},     {"AVATAR_FRAMES", &entry, cfg.customAvatarFrames.size()},
                 {"CHESTS", &chest, 1}};
    for (const auto& l : lists) {
        const auto got = members(l.key);
        ASSERT_EQ(got.size(), l.count) << l.key;
        for (const auto& names : got) EXPECT_EQ(names, *l.names) << l.key;
        // Written as the JSON writer indents: two spaces a level.
        EXPECT_EQ(prefs.GetString(l.key), json::parse(prefs.GetString(l.key)).dump(2)) << l.key;
    }
    const json dices = json::parse(prefs.GetString("DICES"));
    EXPECT_EQ(dices[0]["IsRevealed"], true);
    EXPECT_EQ(dices[1]["IsRevealed"], false);
    const json pawns = json::parse(prefs.GetString("PAWNS"));
    EXPECT_EQ(pawns[0]["InUse"], true);
    EXPECT_EQ(pawns[1]["InUse"], false);
    // The price of a piece follows from the type: a type with the value 3 gives 3 * 5 + 30 = 45.
    EXPECT_EQ(pawns[1]["mPiecesPrice"], static_cast<int>(cfg.customPawns[1].mType) * 5 + 30);
}

TEST_F(PlayerDataTest, ReadersAcceptAnyWhiteSpace) {
    prefs.SetString("DICES", R"([{"id":0,"mPiecesCount":6,"IsRevealed":true},{"id":3,"mPiecesCount":2,"IsRevealed":false}])");
    prefs.SetString("AVATARS", "[\n\t{ \"id\" : 2 ,\"isRevealed\":true,\"isLocked\":false,\"price\":15,\"InUse\":false}\r\n]");
    auto& dice = pd.DicesList();
    // At least two and not exactly two, because designs of the catalogue that are not stored are
    // appended after the stored ones.
    ASSERT_GE(dice.size(), 2u);
    EXPECT_EQ(dice[1].id, 3);
    EXPECT_EQ(dice[1].mPiecesCount, 2);
    EXPECT_EQ(pd.AvatarsList()[0].id, 2);
    EXPECT_FALSE(pd.AvatarsList()[0].isLocked);
}

TEST_F(PlayerDataTest, BadStoredValuesAreLoggedAndTheRestKept) {
    // Text cut off in the middle of the first object, as a parser would find it after an
    // incomplete write.
    prefs.SetString("DICES", "[{\"id\":0,");
    prefs.SetString("COINS", "12abc");
    prefs.SetString("GEMS", "44");
    prefs.SetString("FORTUNE_WHEEL_SPIN", "many");
    prefs.SetString("PAWNS", "[]");
    engine::LogCapture log;

    // The leading 12 is not used: a value with anything behind the digits is bad as a whole and
    // gives the default.
    EXPECT_EQ(pd.Coins(), 10000);
    EXPECT_TRUE(log.contains("COINS"));
    EXPECT_EQ(pd.Spins(), 0);
    EXPECT_EQ(pd.Gems(), 44);
    EXPECT_EQ(prefs.GetString("COINS_BACKUP"), "12abc");  // kept for a later look

    const auto& dice = pd.DicesList();
    EXPECT_TRUE(log.contains("DICES"));
    EXPECT_EQ(dice.size(), cfg.customDices.size());
    EXPECT_EQ(dice[0].mPiecesCount, cfg.customDices[0].mPiecesCount);
    EXPECT_EQ(prefs.GetString("DICES_BACKUP"), "[{\"id\":0,");
    // The bad text is replaced in the store by a valid list, so the next launch reads it without
    // trouble.
    EXPECT_NO_THROW(json::parse(prefs.GetString("DICES")));
    EXPECT_EQ(prefs.GetString("PAWNS"), "[]");  // untouched until read

    prefs.SetString("CHESTS", "not json");
    EXPECT_TRUE(pd.ChestList().empty());
    EXPECT_EQ(prefs.GetString("CHESTS_BACKUP"), "not json");
    // Valid JSON of the wrong shape, an object where a list is due, is handled like text that does
    // not parse.
    prefs.SetString("AVATARS", "{\"id\":1}");
    EXPECT_EQ(pd.AvatarsList().size(), cfg.customAvatars.size());
    EXPECT_EQ(prefs.GetString("AVATARS_BACKUP"), "{\"id\":1}");
}

// Every amount and counter of the profile, with its credit.
struct Amount {
    // The getters share their names with setters, and the pointer type here picks the overload
    // without an argument. The credit is a std::function, so that counters which take no amount
    // fit the same table.
    const char* key;
    int (PlayerData::*get)();
    std::function<void(PlayerData&, long long)> add;
};
// The win and game counters ignore the amount they are handed and add one. Tests over this table
// have to allow for that.
const Amount kAmounts[] = {
    {"COINS", &PlayerData::Coins, &PlayerData::AddCoins},
    {"GEMS", &PlayerData::Gems, &PlayerData::AddGems},
    {"PLAYER_XP", &PlayerData::PlayerXp, &PlayerData::AddXp},
    {"TOTAL_EARNINGS", &PlayerData::TotalEarnings, &PlayerData::AddEarnings},
    {"TOTAL_WINS_WINS", &PlayerData::TotalWins, [](PlayerData& p, long long) { p.AddTotalWin(); }},
    {"TWO_PLAYER_WINS", &PlayerData::TwoPlayerWins, [](PlayerData& p, long long) { p.AddTwoPlayerWin(); }},
    {"FOUR_PLAYER_WINS", &PlayerData::FourPlayerWins, [](PlayerData& p, long long) { p.AddFourPlayerWin(); }},
    {"GAMES_PLAYED", &PlayerData::PlayedGames, [](PlayerData& p, long long) { p.AddPlayedGame(); }},
};
constexpr int kMax = std::numeric_limits<int>::max();

TEST_F(PlayerDataTest, CreditsStopAtTheLargestAmountAndDebitsAtZero) {
    for (const Amount& a : kAmounts) {
        SCOPED_TRACE(a.key);
        // One below the limit, so that even a counter that adds a single win reaches it. For the
        // amounts, 2147483646 + 704 does not fit an int and would wrap round to a negative balance
        // if it were added as one.
        prefs.SetString(a.key, std::to_string(kMax - 1));
        a.add(pd, 704);  // a win's prize on top of an almost full purse
        EXPECT_EQ((pd.*a.get)(), kMax);
        a.add(pd, 1);
        EXPECT_EQ((pd.*a.get)(), kMax);
        EXPECT_EQ(prefs.GetString(a.key), std::to_string(kMax));
    }
    prefs.SetString("COINS", "30");
    pd.AddCoins(-500);  // an entry fee larger than the purse
    EXPECT_EQ(pd.Coins(), 0);
    // The plain setters hold the limits too, not just the credits. A level has 1 as its lowest
    // value where an amount has 0.
    pd.Gems(-3);
    EXPECT_EQ(pd.Gems(), 0);
    pd.PlayerLevel(0);
    EXPECT_EQ(pd.PlayerLevel(), 1);
    EXPECT_EQ(prefs.AddInt("KilledPawn", 1, kMax), kMax);  // plain store counters too
}

TEST_F(PlayerDataTest, StoredAmountsOutOfRangeReadAsTheNearestSoundValue) {
    struct Case { const char* stored; int reads; };
    // A number out of range goes to the nearest end, while text that is no number gives the
    // default, marked here by -1. The two differ: "-5" reads as 0 for coins, but "lots" reads as
    // 10000. A key that is present but empty counts as bad and is reported.
    const Case cases[] = {
        {"2147483648", kMax}, {"99999999999999999999999", kMax}, {"-5", 0},
        {"-99999999999999999999999", 0}, {"lots", -1 /* the default */}, {"", -1}, {"7e3", -1},
    };
    for (const Amount& a : kAmounts)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(a.key) + " = \"" + c.stored + "\"");
            // Clears the value and the backup of the case before, so each check sees what this
            // case alone has written.
            prefs.DeleteAll();
            // The default is read from the emptied store through a short-lived profile, because it
            // differs from key to key.
            const int def = (PlayerData().*a.get)();
            prefs.SetString(a.key, c.stored);
            engine::LogCapture log;
            PlayerData fresh;
            const int want = c.reads < 0 ? def : c.reads;
            EXPECT_EQ((fresh.*a.get)(), want);
            EXPECT_TRUE(log.contains(a.key));
            EXPECT_EQ(prefs.GetString(std::string(a.key) + "_BACKUP"), c.stored);
            // The sound value is written back, which is why the second read below has nothing more
            // to log.
            EXPECT_EQ(prefs.GetString(a.key), std::to_string(want));
            log.clear();
            EXPECT_EQ((fresh.*a.get)(), want);
            EXPECT_FALSE(log.contains(a.key)) << "logged once";
        }
    prefs.SetString("PLAYER_LEVEL", "-2");
    EXPECT_EQ(pd.PlayerLevel(), 1);
}

TEST_F(PlayerDataTest, SelectedDesignsOutsideTheCatalogueFallBackToTheFirst) {
    struct Case { const char* key; const char* stored; int (PlayerData::*get)(); };
    // Dice are checked by id, so the first bad value is one above the last id. Avatars are checked
    // by position, so there it is the size of the list. Both strings must outlive the table, which
    // holds pointers into them.
    const std::string pastDice = std::to_string(cfg.customDices.back().id + 1);
    const std::string pastAvatars = std::to_string(cfg.customAvatars.size());
    const Case cases[] = {
        {"PLAYER_DICE", pastDice.c_str(), &PlayerData::DiceIndex},
        {"PLAYER_DICE", "-1", &PlayerData::DiceIndex},
        {"PLAYER_PAWN", "4096", &PlayerData::PawnIndex},
        {"AVATAR_INDEX", pastAvatars.c_str(), &PlayerData::AvatarIndex},
        {"AVATAR_FRAME_INDEX", "frame", &PlayerData::AvatarFrameIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        prefs.SetString(c.key, c.stored);
        engine::LogCapture log;
        PlayerData fresh;
        EXPECT_EQ((fresh.*c.get)(), 0);
        EXPECT_TRUE(log.contains(c.key));
        EXPECT_EQ(prefs.GetString(std::string(c.key) + "_BACKUP"), c.stored);
        EXPECT_EQ(prefs.GetString(c.key), "0");
    }
    // The last valid id itself has to be kept, so the limit is not one too low.
    prefs.SetString("PLAYER_DICE", std::to_string(cfg.customDices.back().id));
    EXPECT_EQ(pd.DiceIndex(), cfg.customDices.back().id);
}

TEST_F(PlayerDataTest, DiceListIsRefreshedFromTheCatalogue) {
    // Design 999 left the catalogue; design 2 holds pieces; the rest is new.
    prefs.SetString("DICES", R"([{"id":2,"mPiecesCount":9,"IsRevealed":true},{"id":999,"mPiecesCount":4,"IsRevealed":false}])");
    engine::LogCapture log;
    const auto& dice = pd.DicesList();
    // The dropped design is named in the log, since its 4 pieces go with it.
    EXPECT_TRUE(log.contains("999"));
    ASSERT_EQ(dice.size(), cfg.customDices.size());
    EXPECT_EQ(dice[0].id, 2);  // stored order first, then the appended designs
    EXPECT_EQ(dice[0].mPiecesCount, 9);
    // Name, type and sides are not part of the stored dice; they are filled in from the catalogue
    // entry with the same id.
    EXPECT_EQ(dice[0].mName, cfg.customDices[2].mName);
    EXPECT_EQ(dice[0].mType, cfg.customDices[2].mType);
    EXPECT_EQ(dice[0].mSides.size(), 6u);
    // Design 2 is already in the list, so the first one appended is design 0, with the piece count
    // the catalogue gives it.
    EXPECT_EQ(dice[1].id, 0);
    EXPECT_EQ(dice[1].mPiecesCount, cfg.customDices[0].mPiecesCount);
    const json stored = json::parse(prefs.GetString("DICES"));
    EXPECT_EQ(stored.size(), cfg.customDices.size());
    for (const auto& o : stored) EXPECT_NE(o["id"], 999);

    // Loaded once: later changes of the store are not read back.
    prefs.SetString("DICES", "[]");
    // The same address shows that the list is kept in memory. A caller may therefore change a
    // design through the reference, but the change reaches the store only with UpdateDice.
    EXPECT_EQ(&pd.DicesList(), &dice);
    EXPECT_EQ(pd.DicesList().size(), cfg.customDices.size());

    pd.DicesList()[0].mPiecesCount = 1;
    pd.UpdateDice();
    EXPECT_EQ(json::parse(prefs.GetString("DICES"))[0]["mPiecesCount"], 1);
}

TEST_F(PlayerDataTest, PawnDesignZeroIsAlwaysComplete) {
    // Both stored pawns claim 1 piece of 99 under an old name. The number needed and the name come
    // from the catalogue, and design 0 is then filled up to that number, so a player has at least
    // one complete pawn.
    prefs.SetString("PAWNS", R"([{"id":0,"mName":"Old","mType":3,"mPiecesCount":1,"mPieces":99,"mColor":2},
                                 {"id":1,"mName":"Old","mType":5,"mPiecesCount":1,"mPieces":99,"mColor":1}])");
    const auto& pawns = pd.PawnsList();
    ASSERT_EQ(pawns.size(), cfg.customPawns.size());
    EXPECT_EQ(pawns[0].mPieces, cfg.customPawns[0].mPieces);
    EXPECT_EQ(pawns[0].mPiecesCount, cfg.customPawns[0].mPieces);
    EXPECT_EQ(pawns[0].mName, cfg.customPawns[0].mName);
    EXPECT_EQ(pawns[0].mType, PawnType::Gold);  // type and colour stay as stored
    EXPECT_EQ(pawns[0].mColor, 2);
    EXPECT_EQ(pawns[1].mPiecesCount, 1);  // only design 0 is filled up
    EXPECT_EQ(pawns[1].getSprite(0), cfg.customPawns[1].getSprite(0));
}

TEST_F(PlayerDataTest, AvatarListIsBuiltThenExtended) {
    auto& avatars = pd.AvatarsList();
    ASSERT_EQ(avatars.size(), cfg.customAvatars.size());
    // The first four avatars, 0 to 3, are open from the start, and the rest are locked and not yet
    // revealed.
    for (size_t i = 0; i < avatars.size(); ++i) {
        EXPECT_EQ(avatars[i].id, static_cast<int>(i));
        EXPECT_EQ(avatars[i].isLocked, i >= 4);
        EXPECT_EQ(avatars[i].isRevealed, i < 4);
        EXPECT_EQ(avatars[i].price, 15);
    }
    EXPECT_EQ(pd.AvatarFramesList()[5].price, 10);

    prefs.SetString("AVATARS", R"([{"id":0,"isRevealed":true,"isLocked":false,"price":15,"InUse":true},
                                   {"id":5,"isRevealed":true,"isLocked":false,"price":15,"InUse":false}])");
    const auto& again = pd.AvatarsList();  // read afresh each time
    ASSERT_EQ(again.size(), cfg.customAvatars.size());
    // The stored entries 0 and 5 keep their places, and the missing ones follow in catalogue
    // order, so position 2 holds avatar 1. After this the position in the list is not the id.
    EXPECT_EQ(again[1].id, 5);
    EXPECT_FALSE(again[1].isLocked);
    EXPECT_EQ(again[2].id, 1);
    EXPECT_TRUE(again[2].isLocked);
    EXPECT_EQ(json::parse(prefs.GetString("AVATARS")).size(), cfg.customAvatars.size());
}

TEST_F(PlayerDataTest, ChestSlots) {
    pd.ChestList();
    pd.ChestList({chestIn(0, "A"), chestIn(2, "B")});
    // The slot a new chest asks for is not used. With 0 and 2 taken it gets the lowest free one,
    // 1, and the next chest gets 3.
    pd.AddToChests(chestIn(3, "C"));
    EXPECT_EQ(pd.mChestList.back().mSlot, 1);
    pd.AddToChests(chestIn(0, "D"));
    EXPECT_EQ(pd.mChestList.back().mSlot, 3);
    const std::string full = prefs.GetString("CHESTS");
    // With all four slots taken a further chest is dropped, and the stored list stays the same to
    // the letter.
    pd.AddToChests(chestIn(0, "E"));
    EXPECT_EQ(pd.mChestList.size(), 4u);
    EXPECT_EQ(prefs.GetString("CHESTS"), full);

    Chest moved = chestIn(0, "A");
    moved.mState = 1;
    // The chest is found by its id, taken out and put at the end. The list goes from A, B, C, D to
    // B, C, D, A, so positions do not survive an update.
    pd.UpdateChests(moved);
    ASSERT_EQ(pd.ChestList().size(), 4u);
    EXPECT_EQ(pd.mChestList.back().mId, "A");
    EXPECT_EQ(pd.mChestList.back().mState, 1);

    prefs.SetString("B", "638500000000000000");  // its unlock start
    // The first entry is now B. Removing a chest also removes the start time stored under its id,
    // which would otherwise stay in the store with no chest to belong to.
    pd.RemoveChest(pd.mChestList[0]);
    EXPECT_FALSE(prefs.HasKey("B"));
    EXPECT_EQ(pd.ChestList().size(), 3u);
    pd.ChestList({});
    pd.AddToChests(chestIn(2, "F"));
    EXPECT_EQ(pd.mChestList[0].mSlot, 0);
}

TEST_F(PlayerDataTest, AStoredChestListIsRepairedToFourSlots) {
    // Six chests: two in slot 0, one in slot 5, one in slot -1, one of a kind
    // the catalogue does not have.
    std::vector<Chest> stored = {chestIn(0, "A"), chestIn(0, "B"), chestIn(5, "C"), chestIn(-1, "D"), chestIn(2, "E"), chestIn(3, "F")};
    // Entry 4 is chest E, which becomes the one of an unknown kind. It sits in a slot of its own,
    // so its kind alone is the reason to drop it.
    stored[4].mType = 99;
    const std::string text = PlayerData::ChestsJson(stored);
    prefs.SetString("CHESTS", text);
    engine::LogCapture log;

    const auto& list = pd.ChestList();
    ASSERT_EQ(list.size(), 4u);
    std::set<int> slots;
    for (const Chest& c : list) {
        slots.insert(c.mSlot);
        EXPECT_NE(c.mType, 99) << c.mId;
    }
    // Each slot is used exactly once: chests whose slot was doubled or outside 0 to 3 have been
    // moved to free ones.
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(list[0].mId, "A");
    EXPECT_EQ(prefs.GetString("CHESTS_BACKUP"), text);  // the two extras are not lost
    EXPECT_TRUE(log.contains("slot"));
    EXPECT_EQ(json::parse(prefs.GetString("CHESTS")).size(), 4u);

    log.clear();
    EXPECT_EQ(pd.ChestList().size(), 4u);  // stored repaired: read again quietly
    EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(PlayerDataTest, OwnedPackLists) {
    std::string list;
    // Each pack is added as a semicolon and its number in quotes, so the empty list becomes ;'2'
    // and then ;'2';'5'.
    list = PlayerData::WithPack(list, 2);
    list = PlayerData::WithPack(list, 5);
    EXPECT_EQ(list, ";'2';'5'");
    EXPECT_TRUE(PlayerData::OwnsPack(list, 2));
    EXPECT_TRUE(PlayerData::OwnsPack(list, 5));
    EXPECT_FALSE(PlayerData::OwnsPack(list, 0));
    // The quotes belong to what is searched for. Without them pack 1 or pack 2 would be found
    // inside 12.
    EXPECT_FALSE(PlayerData::OwnsPack(";'12'", 1));
    EXPECT_FALSE(PlayerData::OwnsPack(";'12'", 2));
    EXPECT_FALSE(PlayerData::OwnsPack("error", 0));

    EXPECT_FALSE(pd.HasChatPack(1));
    // Before the first login the list reads as "error", which holds no pack. The login writes an
    // empty list, so the first purchase gives ;'1' and nothing in front of it.
    pd.InitialUserData();
    pd.BuyChatPack(1);
    pd.BuyEmojiPack(0);
    EXPECT_EQ(prefs.GetString("CHAT"), ";'1'");
    EXPECT_TRUE(pd.HasChatPack(1));
    EXPECT_TRUE(pd.HasEmojiPack(0));
    EXPECT_FALSE(pd.HasEmojiPack(1));
}

TEST_F(PlayerDataTest, LevelFromExperience) {
    // The result is not lower than the level passed in: 100000 experience lifts level 140 to 201
    // but leaves level 300 as it is. The pair 151 and 152 pins the edge between levels 1 and 2,
    // and experience below zero changes nothing.
    const struct {
        int level, xp, expected;
    } cases[] = {
        {1, 300, 2}, {1, 1000, 7}, {1, 151, 1}, {1, 152, 2}, {1, 1, 1}, {4, 0, 4},
        {140, 500 * 200, 201}, {300, 500 * 200, 300}, {50, 275 * 10 - 1, 50}, {1, -40, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayerData::LevelFromXp(c.level, c.xp), c.expected) << c.level << " " << c.xp;
    // The level is not stored here, so the evaluation starts from the default of 1 and agrees with
    // the case of 1000 above.
    pd.PlayerXp(1000);
    EXPECT_EQ(pd.EvaluateLevel(), 7);
}

TEST_F(PlayerDataTest, TotalWinsAddsUpUntilWritten) {
    pd.TwoPlayerWins(3);
    pd.FourPlayerWins(4);
    // While the total has no value of its own it is the sum of the two counters, 3 + 4 = 7. Once
    // it is written, 2 stands even though the sum would now be 10 + 4.
    EXPECT_EQ(pd.TotalWins(), 7);
    pd.TotalWins(2);
    pd.TwoPlayerWins(10);
    EXPECT_EQ(pd.TotalWins(), 2);
}

TEST_F(PlayerDataTest, NamesAndFortuneTime) {
    const std::string guest = pd.PlayerName();
    EXPECT_TRUE(std::regex_match(guest, std::regex("Guest_[0-8]{6}"))) << guest;
    // A guest name is made on the first read and stored at once; otherwise the player would have a
    // new name on each launch.
    EXPECT_EQ(prefs.GetString("PLAYER_NAME"), guest);
    EXPECT_EQ(PlayerData().PlayerName(), guest);

    prefs.SetString("PLAYER_NAME", "Al");
    PlayerData shortName;
    EXPECT_EQ(shortName.PlayerName(), "Al");
    struct Case { const char* given; const char* kept; };
    // The limit counts characters and not bytes. In UTF-8 each Å takes two bytes, so the twelve
    // that are kept fill 24. A guest name is exactly 12 characters long and passes uncut.
    for (Case c : {Case{"Wwwwwwwwwwwwwwwwwwwwwwww", "Wwwwwwwwwwww"}, Case{"ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅÅÅ"},
                   Case{"Guest_123456", "Guest_123456"}}) {
        pd.PlayerName(c.given);
        EXPECT_EQ(pd.PlayerName(), c.kept);  // cut at 12 characters, never inside one
    }
    pd.PlayerName("Zoë");
    EXPECT_EQ(pd.PlayerName(), "Zoë");

    Ticks::SetNowForTesting(Ticks::FromDate(2024, 2, 2, 2));
    // With nothing stored, the first read sets the time one day ahead and saves it. An hour later
    // the same time comes back, so asking again does not push the free spin further away.
    const std::string due = pd.LastFortuneTime();
    EXPECT_EQ(due, Ticks::ToText(Ticks::Now() + Ticks::PerDay));
    EXPECT_EQ(prefs.GetString("FORTUNE_WHEEL_LAST_FREE_TIME"), due);
    Ticks::AdvanceForTesting(Ticks::PerHour);
    EXPECT_EQ(pd.LastFortuneTime(), due);

    // The id is a static member shared by all tests. It is emptied first so that one is made here,
    // and again at the end so that no later test finds it.
    Config::CustomPlayerID.clear();
    const std::string id = pd.PlayerID();
    EXPECT_EQ(id.rfind("KVRM-", 0), 0u);
    EXPECT_EQ(pd.PlayerID(), id);
    Config::CustomPlayerID.clear();
}

}  // namespace

namespace {

TEST_F(PlayerDataTest, PayTakesThePriceAndGrantsTogetherOrNeither) {
    using C = PlayerData::Currency;
    // Here paid says whether the price is taken and the grant made, and logged whether an error is
    // expected. Being short of money is an ordinary refusal and logs none.
    struct Case {
        const char* what;
        C currency;
        int balance;
        long long price;
        bool paid;
        bool logged;
    };
    const Case cases[] = {
        {"gems, enough", C::Gems, 100, 30, true, false},
        {"gems, exactly the price", C::Gems, 30, 30, true, false},
        {"gems, one short", C::Gems, 29, 30, false, false},
        {"coins, free", C::Coins, 0, 0, true, false},
        {"coins, short", C::Coins, 299, 300, false, false},
        // A damaged stored price below zero would credit: refused.
        {"gems, a price below zero", C::Gems, 10, -15, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        c.currency == C::Gems ? pd.Gems(c.balance) : pd.Coins(c.balance);
        pd.Spins(0);
        // The grant sets the spins to 1, which makes it visible whether it was called. They are
        // put back to 0 before each case.
        const bool paid = pd.Pay(c.currency, c.price, [&] { pd.Spins(1); });
        EXPECT_EQ(paid, c.paid);
        // A refused payment leaves the balance untouched. Taking the price of -15 from 10 gems
        // would have raised them to 25.
        EXPECT_EQ(pd.Balance(c.currency), c.paid ? c.balance - c.price : c.balance);
        EXPECT_EQ(pd.Spins(), c.paid ? 1 : 0) << "granted exactly when paid";
        EXPECT_EQ(log.errors() > 0, c.logged);
    }
    engine::LogCapture log;
    pd.Coins(5);
    // Credit applies the same rule to a reward: the amount is refused before the grant runs, so
    // the spins stay at 0.
    EXPECT_FALSE(pd.Credit(C::Coins, -100, [&] { pd.Spins(7); })) << "a reward below zero is refused";
    EXPECT_EQ(pd.Coins(), 5);
    EXPECT_EQ(pd.Spins(), 0);
    EXPECT_EQ(log.errors(), 1);
}

// A commit that fails leaves the profile as it was, the lists kept in
// memory included.
TEST_F(PlayerDataTest, APurchaseWhoseCommitFailsLeavesTheProfileAsItWas) {
    // This store refuses the commit. From the swap on the test reads through pd alone, because the
    // prefs reference of the fixture was bound before it.
    auto failing = std::make_unique<RefusingPrefs>();
    eng.replacePrefs(std::move(failing));
    pd.Gems(100);
    pd.Coins(50);
    const int pieces = pd.DicesList().front().mPiecesCount;
    // The grant touches another balance, a list kept in memory and a text value, so that each way
    // of holding data has to be undone.
    const bool paid = pd.Pay(PlayerData::Currency::Gems, 40, [&] {
        pd.AddCoins(1000);
        pd.DicesList().front().mPiecesCount += 9;
        pd.UpdateDice();
        pd.Chats(";'1'");
    });
    EXPECT_FALSE(paid);
    EXPECT_EQ(pd.Gems(), 100);
    EXPECT_EQ(pd.Coins(), 50);
    // The list is asked for again and not kept by reference across the failed payment. The 9
    // pieces added in memory must be gone, or the next UpdateDice would store pieces that were
    // never paid for.
    EXPECT_EQ(pd.DicesList().front().mPiecesCount, pieces);
    // Back to the default, which shows that the key was not left behind with an empty or partial
    // value.
    EXPECT_EQ(pd.Chats(), "error");
    // A credit undoes its grant in the same way, so a reward that was not stored is not shown as
    // received.
    EXPECT_FALSE(pd.Credit(PlayerData::Currency::Coins, 10, [&] { pd.Spins(3); }));
    EXPECT_EQ(pd.Coins(), 50);
    EXPECT_EQ(pd.Spins(), 0);
}

}  // namespace
