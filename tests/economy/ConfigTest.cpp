/*
 * Checks the game's catalogue and the lookups built on it, from reading the data file to rank
 * titles, chest creation, player ids and pictures. A fixture provides an engine, whose preferences
 * hold the stored counter and id, and a reference to the controller's loaded config. Tests of bad
 * or moved files parse into configs of their own and compare them with the built-in catalogue. The
 * test clock, the custom player id and the game mode are shared by the whole process, so the
 * fixture puts them back after each test.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "table/GameManager.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // Members are built in the order written, so the engine exists before the config is loaded.
    engine::Engine eng;
    // A reference into the controller and not a copy: a test that changed it would change the
    // controller's own catalogue.
    Config& cfg = StaticDataController::Load()->mConfig;

    // CustomPlayerID is static and would otherwise carry a value over from whatever ran before.
    void SetUp() override { Config::CustomPlayerID.clear(); }
    void TearDown() override {
        Ticks::SetNowForTesting(std::nullopt);
        Config::CustomPlayerID.clear();
        GameManager::Instance()->Mode = GameMode::Classic;
    }
};

TEST_F(ConfigTest, TheDataFileLoadsWithoutComplaint) {
    engine::LogCapture log;
    const Config read = StaticDataController::ReadConfig(StaticDataController::ConfigPath());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().message;
    EXPECT_EQ(read.customDices.size(), cfg.customDices.size());
}

TEST_F(ConfigTest, DiceCatalogueMeetsWhatTheGameDrawsFrom) {
    ASSERT_GE(cfg.customDices.size(), 21u);
    std::set<DiceType> types;
    for (size_t i = 0; i < cfg.customDices.size(); ++i) {
        const Dice& d = cfg.customDices[i];
        // A design's id has to be its position in the list.
        EXPECT_EQ(d.id, static_cast<int>(i));
        EXPECT_FALSE(d.mName.empty());
        EXPECT_GT(d.mPieces, 0);
        // Stops here if a side is missing, because the next line indexes all six.
        ASSERT_EQ(d.mSides.size(), 6u) << d.id;
        for (int f = 0; f < 6; ++f) EXPECT_EQ(d.mSides[f].mValue, f + 1) << d.id;
        types.insert(d.mType);
    }
    EXPECT_EQ(types.size(), 8u);  // every class
    // True when at least one of the given classes has a design; each group below needs one to draw
    // from.
    auto has = [&](std::initializer_list<DiceType> any) {
        return std::any_of(any.begin(), any.end(), [&](DiceType t) { return types.count(t) > 0; });
    };
    EXPECT_TRUE(has({DiceType::Classic, DiceType::Palladium}));
    EXPECT_TRUE(has({DiceType::Silver, DiceType::Gold}));
    EXPECT_TRUE(has({DiceType::Ruthenium, DiceType::Iridium}));
    EXPECT_TRUE(has({DiceType::Rhodium}));
    EXPECT_GE(cfg.customDices[0].mCount(), 1);  // a new player owns design 0
    // Sides count from 0 and faces from 1, so side 3 shows face 4.
    EXPECT_EQ(cfg.customDices[0].mSides[3].mValueSprite.get(), Art::DiceFace(0, 4));
}

TEST_F(ConfigTest, PawnCatalogueHasAPicturePerSeatColour) {
    ASSERT_GE(cfg.customPawns.size(), 5u);
    for (size_t i = 0; i < cfg.customPawns.size(); ++i) {
        const Pawn& p = cfg.customPawns[i];
        EXPECT_EQ(p.id, static_cast<int>(i));
        ASSERT_EQ(p.mColors.size(), 4u);
        EXPECT_EQ(p.mColors[2].kind(), PictureRef::Kind::Pawn);
    }
    EXPECT_GE(cfg.customPawns[0].mCount(), 1);
    EXPECT_EQ(cfg.customPawns[1].getSprite(3), Art::Pawn(1, 3));
    // Colours run from 0 to 3. Index 4 is one past the end and gives null.
    EXPECT_EQ(cfg.customPawns[1].getSprite(4), nullptr);
}

TEST_F(ConfigTest, ChestKindsTiersAndPictureLists) {
    ASSERT_EQ(cfg.mChests.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        const Chest& c = cfg.mChests[k];
        EXPECT_EQ(c.mType, static_cast<int>(k));
        EXPECT_FALSE(c.mName.empty());
        EXPECT_GE(c.mCoins, 50);
        // A chest has either no gems or at least 2; a single gem is not allowed.
        if (c.mGmes != 0) { EXPECT_GE(c.mGmes, 2); }
        EXPECT_GE(c.mPieces, 8);
        EXPECT_GT(c.UnlockSeconds(), 0);
        EXPECT_GT(c.UnLockGems, 0);
        EXPECT_FALSE(c.mOpenAnimation.empty());
        EXPECT_EQ(c.mOpenAnimation.size(), c.mCloseAnimation.size());
        // The closing frames end on the picture the opening starts from, so the two can follow
        // each other without a jump.
        EXPECT_EQ(c.mOpenAnimation.front(), c.mCloseAnimation.back());
    }
    ASSERT_GE(cfg.bidCards.size(), 10u);
    EXPECT_LE(cfg.bidCards[0].entryFee, 10000);  // affordable with the starting coins
    for (size_t t = 0; t < cfg.bidCards.size(); ++t) {
        EXPECT_EQ(cfg.bidCards[t].mId, static_cast<int>(t));
        EXPECT_FALSE(cfg.bidCards[t].mName.empty());
        EXPECT_EQ(cfg.bidCards[t].logo.kind(), PictureRef::Kind::TierEmblem);
        // Fees must rise strictly from tier to tier; the first has no tier before it to compare
        // with.
        if (t > 0) { EXPECT_GT(cfg.bidCards[t].entryFee, cfg.bidCards[t - 1].entryFee); }
    }
    EXPECT_EQ(cfg.emojis.size(), 12u);
    EXPECT_EQ(cfg.customAvatars.size(), 16u);
    EXPECT_EQ(cfg.botAvatars.size(), 16u);
    EXPECT_EQ(cfg.customAvatarFrames.size(), 10u);
    EXPECT_EQ(cfg.rankNames, Config::DefaultRankNames());
    for (int v : {cfg.TimerMaxMinutes, cfg.TimerMaxSeconds, cfg.adTimerMaxMinutes, cfg.adTimerMaxSeconds}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 59);
    }
}

TEST_F(ConfigTest, UnusableFilesFallBackToTheBuiltInCatalogue) {
    // Four ways to be unusable: text that breaks off, an array at the top level, a member of the
    // wrong type beside an empty list, and an object without members. Each has to leave its own
    // words in the log.
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        {"{\"customDices\": [", "not valid JSON"},
        {"[1, 2, 3]", "does not hold an object"},
        {"{\"customDices\": 5, \"customPawns\": []}", "customDices"},
        {"{}", "missing"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        const Config got = StaticDataController::ParseConfig(c.text, "test.json");
        EXPECT_TRUE(log.contains(c.logged)) << c.text;
        EXPECT_EQ(got.customDices.size(), Config::BuiltIn().customDices.size()) << c.text;
        // An empty customPawns list counts as unusable too, so the built-in pawns take its place.
        EXPECT_EQ(got.customPawns.size(), Config::BuiltIn().customPawns.size()) << c.text;
        EXPECT_EQ(got.mChests.size(), 6u) << c.text;
    }
    engine::LogCapture log;
    const Config missing = StaticDataController::ReadConfig("/nonexistent/config.json");
    EXPECT_TRUE(log.contains("cannot read"));
    EXPECT_EQ(missing.bidCards.size(), 10u);

    // A good member is taken even when others are not.
    const Config partial = StaticDataController::ParseConfig(
        R"({"bidCards": [{"mId": 0, "mName": "Only", "entryFee": 7}], "rankNames": "x", "TimerMaxSeconds": 75})", "test.json");
    ASSERT_EQ(partial.bidCards.size(), 1u);
    EXPECT_EQ(partial.bidCards[0].mName, "Only");
    // The text gives no logo, so the emblem is filled in while reading.
    EXPECT_EQ(partial.bidCards[0].logo.kind(), PictureRef::Kind::TierEmblem);
    EXPECT_EQ(partial.rankNames, Config::DefaultRankNames());
    // 75 is outside 0 to 59. The value goes back to the default of 10 and is not cut down to 59.
    EXPECT_EQ(partial.TimerMaxSeconds, 10);
}

TEST_F(ConfigTest, DataDirCanBeMovedByTheEnvironment) {
    const std::string dir = ::testing::TempDir() + "ludo_cfg_env";
    std::system(("mkdir -p " + dir).c_str());
    std::ofstream(dir + "/config.json") << R"({"bidCards": [{"mId": 0, "mName": "Elsewhere", "entryFee": 1}]})";
    setenv("LUDO_DATA_ASSETS", dir.c_str(), 1);
    const Config moved = StaticDataController::ReadConfig(StaticDataController::ConfigPath());
    // Removed before the first check, so that a failing ASSERT_ cannot leave the variable set for
    // later tests.
    unsetenv("LUDO_DATA_ASSETS");
    ASSERT_EQ(moved.bidCards.size(), 1u);
    EXPECT_EQ(moved.bidCards[0].mName, "Elsewhere");
    // The directory is worked out on each call: with the variable gone, the usual one is back.
    EXPECT_EQ(StaticDataController::DataDir(), LUDO_SOURCE_DATA_DIR);
}

TEST_F(ConfigTest, RankNameBands) {
    const struct {
        int level;
        const char* title;
    } cases[] = {
        {-3, "Beginner"}, {0, "Beginner"},      {1, "Beginner"},    {2, "Beginner"},  {3, "Trainee"},     {5, "Trainee"},
        {6, "Explorer"},  {10, "Explorer"},     {11, "Hero"},       {16, "Veteran"},  {20, "Veteran"},    {21, "Guru"},
        {30, "Guru"},     {31, "Lord"},         {41, "Champion"},   {55, "Champion"}, {56, "Elite"},      {70, "Elite"},
        {71, "Super Star"}, {90, "Super Star"}, {91, "Celebrity"},  {110, "Celebrity"}, {111, "Phenomenon"},
        {135, "Phenomenon"}, {136, "Legend"},   {INT_MAX, "Legend"},
    };
    // The levels sit on both sides of the band edges, such as 2 and 3 or 135 and 136. Levels below
    // 1 take the first title and there is no upper limit.
    for (const auto& c : cases) EXPECT_EQ(cfg.GetRankName(c.level), c.title) << c.level;

    Config shortList;
    shortList.rankNames = {"A", "B"};
    // Level 3 is in the second band, so it reads entry 1 of the short list.
    EXPECT_EQ(shortList.GetRankName(3), "B");
    EXPECT_EQ(shortList.GetRankName(200), "Legend");  // titles the asset lacks come from the defaults
}

TEST_F(ConfigTest, AbbreviationEdges) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"},        {1, "1"},          {999, "999"},       {1000, "1 K"},      {1499, "1 K"},
        {1500, "2 K"},   {2500, "3 K"},     {25000, "25 K"},    {999999, "1000 K"}, {1000000, "1 M"},
        {1500000, "2 M"}, {999999999, "1000 M"}, {1000000000, "1 B"}, {INT_MAX, "2 B"}, {-5, "-5"},
    };
    // Halves round up: 1499 gives 1 K, 1500 gives 2 K and 2500 gives 3 K. The unit is chosen
    // before rounding, so 999999 stays in thousands and reads 1000 K. Values below 1000, negative
    // ones included, are written as they are.
    for (const auto& c : cases) EXPECT_EQ(Config::GetAbreviation(c.value), c.text) << c.value;
}

TEST_F(ConfigTest, ChestCreationFollowsTheIntroductorySchedule) {
    auto& prefs = eng.prefs();
    // A copy, so that the checks at the end can tell whether creating chests changed the catalogue
    // entry.
    const Chest catalogueKind0 = cfg.mChests[0];
    // Waiting times of the first chests ever created, as hours, minutes and seconds. The sixth
    // repeats the fifth, which shows the time settling at three hours.
    const struct {
        int h, m, s;
    } schedule[] = {{0, 0, 30}, {0, 10, 0}, {0, 30, 0}, {1, 30, 0}, {3, 0, 0}, {3, 0, 0}};
    for (int n = 0; n < 6; ++n) {
        const Chest c = cfg.CreateChest(0);
        EXPECT_EQ(c.TimerMaxHours, schedule[n].h) << n;
        EXPECT_EQ(c.TimerMaxMinutes, schedule[n].m) << n;
        EXPECT_EQ(c.TimerMaxSeconds, schedule[n].s) << n;
        EXPECT_EQ(c.mName, catalogueKind0.mName);
        EXPECT_EQ(c.mCoins, catalogueKind0.mCoins);
        // The place in the schedule is kept in the preferences and grows by one with each chest.
        EXPECT_EQ(prefs.GetInt("CreateChest"), n + 1);
    }
    EXPECT_EQ(cfg.mChests[0].TimerMaxSeconds, catalogueKind0.TimerMaxSeconds);  // the catalogue is untouched
    EXPECT_EQ(cfg.mChests[0].TimerMaxHours, catalogueKind0.TimerMaxHours);

    // Shop chests count too, and keep their own duration.
    prefs.DeleteKey("CreateChest");
    const Chest shop1 = cfg.CreateChest(3);
    cfg.CreateChest(4);
    EXPECT_EQ(shop1.TimerMaxHours, cfg.mChests[3].TimerMaxHours);
    EXPECT_EQ(shop1.mType, 3);
    const Chest third = cfg.CreateChest(0);
    // The chests of kinds 3 and 4 used up the first two places, so this one gets the third, 30
    // minutes.
    EXPECT_EQ(third.TimerMaxMinutes, 30);
    EXPECT_EQ(prefs.GetInt("CreateChest"), 3);
}

TEST_F(ConfigTest, ChestIdsAreUniqueEvenWithinOneTick) {
    // With the clock held still, ids made from the time alone would be equal.
    Ticks::SetNowForTesting(Ticks::FromDate(2024, 5, 1, 8));
    const Chest a = cfg.CreateChest(1);
    const Chest b = cfg.CreateChest(1);
    EXPECT_NE(a.mId, b.mId);
    // The id is the kind followed by 18 digits, the length of a tick count for this date.
    EXPECT_TRUE(std::regex_match(a.mId, std::regex("CH-1-[0-9]{18}"))) << a.mId;
    EXPECT_EQ(a.mIcon.kind(), PictureRef::Kind::ChestIcon);
    EXPECT_EQ(a.mOpenAnimation.size(), static_cast<size_t>(Art::kChestFrames));
}

TEST_F(ConfigTest, UniqueIdIsMadeOnceAndStored) {
    Ticks::SetNowForTesting(Ticks::FromDate(2024, 5, 1, 8, 15, 42, 512));
    // The last group is the millisecond part padded to four digits: 512 becomes 0512.
    const std::string id = cfg.GetIniqueId();
    ASSERT_TRUE(std::regex_match(id, std::regex("KVRM-[0-9]{4}-[0-9]{4}-[0-9]{4}-0512"))) << id;
    const std::string local = Ticks::ToText(Ticks::Now()), utc = Ticks::ToText(Ticks::UtcNow());
    // Characters 5 to 8 and 15 to 18 must occur in the local tick text and 10 to 13 in the UTC
    // one. Only their presence is checked, not their place.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(local.find(id[5 + i]), std::string::npos);
        EXPECT_NE(utc.find(id[10 + i]), std::string::npos);
        EXPECT_NE(local.find(id[15 + i]), std::string::npos);
    }
    EXPECT_EQ(eng.prefs().GetString("UNIQUE_IDENTIFIER"), id);
    // The time has moved on, so an equal id can only be the stored one.
    Ticks::AdvanceForTesting(Ticks::PerSecond * 3);
    EXPECT_EQ(cfg.GetIniqueId(), id);

    // An id already in the store wins over a new one.
    eng.prefs().SetString("UNIQUE_IDENTIFIER", "KVRM-1111-2222-3333-0044");
    EXPECT_EQ(cfg.GetIniqueId(), "KVRM-1111-2222-3333-0044");
}

TEST_F(ConfigTest, CountryFlagsComeOnlyFromTheFlagSet) {
    const auto& names = Art::FlagNames();
    ASSERT_NE(std::find(names.begin(), names.end(), "flag_DEFAULT"), names.end());
    const auto fallback = Art::Flag("flag_DEFAULT");
    ASSERT_NE(fallback, nullptr);
    const auto country = std::find_if(names.begin(), names.end(), [](const std::string& n) { return n != "flag_DEFAULT"; });
    ASSERT_NE(country, names.end());
    // Cuts the five characters of flag_ and lowers the rest, so flag_XY would be asked for as xy:
    // the lookup has to ignore case.
    std::string lower = country->substr(5);
    // tolower is undefined for negative values, which a plain char may hold, hence the cast.
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(cfg.GetCountryFlag(lower), Art::Flag(*country));
    // Whatever is not a name in the set, down to text shaped like a file path, gets the default
    // flag.
    for (const char* code : {"", "zz", "DEFAULT_X", "../../etc/passwd", "/tmp/x.png"}) EXPECT_EQ(cfg.GetCountryFlag(code), fallback) << code;
}

TEST_F(ConfigTest, AvatarAndFrameLookupsClampToEntryZero) {
    EXPECT_EQ(cfg.GetFrame(3), Art::Frame(3));
    EXPECT_EQ(cfg.GetFrame(-1), Art::Frame(0));
    // Out of range means entry 0 at both ends; 99 does not turn into the last frame.
    EXPECT_EQ(cfg.GetFrame(99), Art::Frame(0));
    EXPECT_EQ(cfg.GetAvatar(5), Art::Avatar(5));
    EXPECT_EQ(cfg.RandomAvatar(2), Art::BotAvatar(2));

    std::vector<engine::PicturePtr> got;
    auto collect = [&](engine::PicturePtr p) { got.push_back(p); };
    cfg.GetAvatar(collect, 7, false);
    cfg.GetAvatar(collect, 99, true);
    cfg.GetAvatar(collect, -5, true);
    cfg.GetAvatar(collect, 0, true);   // the player without a social picture: avatar 0
    cfg.GetAvatar(collect, -1, false); // another player's social picture: the caller shows it
    cfg.GetAvatar(nullptr, 3, true);
    // Six calls give four pictures: -1 for another player calls nothing back, and an empty
    // callback is skipped.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], Art::Avatar(7));
    EXPECT_EQ(got[1], Art::Avatar(0));
    EXPECT_EQ(got[2], Art::Avatar(0));
    EXPECT_EQ(got[3], Art::Avatar(0));
}

TEST_F(ConfigTest, PlayersSocialPictureComesFromThisRunOrTheLoader) {
    GameManager* gm = GameManager::Instance();
    // The stored address is what marks the player as having a social picture.
    gm->PlayerData->AvatarUrl("https://example.org/me.png");
    int loads = 0;
    // Counts the requests and delivers nothing, which is why no picture arrives in the first call.
    Config::ProfilePictureLoader = [&](const Config::PictureCallback&) { ++loads; };
    std::vector<engine::PicturePtr> got;
    auto collect = [&](engine::PicturePtr p) { got.push_back(p); };

    cfg.GetAvatar(collect, 0, true);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(got.empty());
    cfg.GetAvatar(collect, -1, false);  // never for somebody else
    EXPECT_EQ(loads, 1);

    // A picture already in memory is handed over at once, so the loader's count stays at 1.
    gm->FacebookAvatar = std::make_shared<engine::Picture>(4, 4, "me");
    cfg.GetAvatar(collect, -1, true);
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], gm->FacebookAvatar);

    // The loader captures local variables by reference and is static, so it must be cleared before
    // they go out of scope. The manager's picture and address would also reach later tests.
    Config::ProfilePictureLoader = nullptr;
    gm->FacebookAvatar = nullptr;
    gm->PlayerData->AvatarUrl("");
}

}  // namespace
