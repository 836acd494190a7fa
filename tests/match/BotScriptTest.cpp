/*
 * Checks the text script that the computer players follow, from generateBotMoves, which writes
 * dice and delays, to extractBotMoves, which parses them into the lists of the shared GameManager.
 * It also checks the ranges of the random fake profiles and that a new PlayFabManager takes over
 * from the old one. The fixture clears the GameManager around every test and seeds the random
 * generator, so no test depends on what ran before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"

namespace {

// Empty pieces are kept: "1,2," gives "1", "2" and "". A stray comma therefore shows up as a wrong
// count, 101 instead of 100.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(sep, from);
        out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

class BotScriptTest : public ::testing::Test {
protected:
    engine::Engine eng;
    GameManager* gm = GameManager::Instance();
    void SetUp() override {
        gm->resetAllDataOnLogout();
        // A fixed seed keeps the draws the same from run to run, so checks such as "all six faces
        // appear" do not fail by chance.
        engine::Random::instance().seed(7);
    }
    void TearDown() override { gm->resetAllDataOnLogout(); }
};

}  // namespace

TEST_F(BotScriptTest, ScriptIsOneAsciiLineOfHundredDiceAndHundredDelays) {
    const std::string text = PlayFabManager::generateBotMoves();
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 1);
    // This rules out signs, spaces and exponents in the delays as well as letters.
    for (char c : text) EXPECT_TRUE((c >= '0' && c <= '9') || c == '.' || c == ',' || c == ';') << c;
    EXPECT_NE(text.back(), ',');

    auto halves = split(text, ';');
    auto dice = split(halves[0], ',');
    auto delays = split(halves[1], ',');
    ASSERT_EQ(dice.size(), 100u);
    ASSERT_EQ(delays.size(), 100u);
    // The set drops repeats, so one comparison shows that every face occurs and that nothing
    // outside 1 to 6 does.
    std::set<std::string> faces(dice.begin(), dice.end());
    EXPECT_EQ(faces, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(BotScriptTest, DelaysLieBetweenTheBoundsInWhicheverOrderTheyStand) {
    struct Case {
        // lo and hi are the smaller and the larger bound, whichever of them the generator treats
        // as its upper one.
        float playerTime, lo, hi;
    } cases[] = {
        {10, 1.25f, 1.5f},  // L = 1.5 over U = 1.25: reversed
        {20, 2.0f, 2.5f},
        {8, 1.0f, 1.5f},    // L held at 1.5
    };
    for (const auto& c : cases) {
        // The delays depend on the player's time, so it has to be set before the script is made
        // and parsed.
        gm->PlayerTime = c.playerTime;
        PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
        ASSERT_EQ(gm->botDelays.size(), 100u) << c.playerTime;
        auto [mn, mx] = std::minmax_element(gm->botDelays.begin(), gm->botDelays.end());
        EXPECT_GE(*mn, c.lo) << c.playerTime;
        EXPECT_LE(*mx, c.hi) << c.playerTime;
        // Catches a generator stuck near one value: for a time of 20 the 100 delays must span more
        // than 0.25.
        EXPECT_GT(*mx - *mn, (c.hi - c.lo) / 2) << "delays should spread over the range";
    }
}

TEST_F(BotScriptTest, ParsedScriptWritesBackToTheSameText) {
    const std::string text = PlayFabManager::generateBotMoves();
    PlayFabManager::extractBotMoves(text);
    std::string again;
    // The comma goes in front of every value but the first, so none trails at the end.
    for (size_t i = 0; i < gm->botDiceValues.size(); ++i) again += (i ? "," : "") + std::to_string(gm->botDiceValues[i]);
    again += ';';
    // The delay went from text to float; getting the same text back shows that the format loses
    // nothing between the two.
    for (size_t i = 0; i < gm->botDelays.size(); ++i) again += (i ? "," : "") + PlayFabManager::FormatDelay(gm->botDelays[i]);
    EXPECT_EQ(again, text);

    // Seven significant digits at most.
    for (const auto& d : split(split(text, ';')[1], ',')) {
        // Digits on both sides of the point count, a leading zero included; the point itself does
        // not.
        int digits = 0;
        for (char c : d) digits += (c >= '0' && c <= '9');
        EXPECT_LE(digits, 7) << d;
    }
}

TEST_F(BotScriptTest, EachParseReplacesBothLists) {
    // Both lists start filled, so a parse that appended would leave the 9s and the 7 in front.
    gm->botDiceValues = {9, 9, 9};
    gm->botDelays = {7.f};
    PlayFabManager::extractBotMoves("1,2,3;1.5,1.25;4,4");  // a third piece is ignored
    EXPECT_EQ(gm->botDiceValues, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(gm->botDelays, (std::vector<float>{1.5f, 1.25f}));

    PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
    EXPECT_EQ(gm->botDiceValues.size(), 100u);
    EXPECT_EQ(gm->botDelays.size(), 100u);
}

TEST_F(BotScriptTest, ScriptWithoutDelaysKeepsTheWorkingOne) {
    // The computer players divide by the number of delays: an empty list would stop them.
    gm->botDiceValues = {4};
    gm->botDelays = {1.3f};
    engine::LogCapture log;
    PlayFabManager::extractBotMoves("1,2,3");
    // Here a delay half exists, but neither "x" nor the empty piece is a number. The dice 1 and 2
    // are readable and still not stored: a rejected script changes neither list.
    PlayFabManager::extractBotMoves("1,2;x,");
    EXPECT_EQ(gm->botDelays, (std::vector<float>{1.3f}));
    EXPECT_EQ(gm->botDiceValues, (std::vector<int32_t>{4}));
    EXPECT_EQ(log.errors(), 2);
}

TEST_F(BotScriptTest, FakeProfilesStayInsideTheirRanges) {
    const Config& cfg = StaticDataController::Instance()->mConfig;
    const int avatars = int(cfg.botAvatars.size()), frames = int(cfg.customAvatarFrames.size());
    ASSERT_GT(avatars, 2);
    ASSERT_GT(frames, 2);
    const char* keys[] = {"PLAYER_NAME", "AVATAR_INDEX", "AVATAR_FRAME_INDEX", "PLAYER_LEVEL",
                          "PLAYER_DICE", "PLAYER_PAWN", "GAMES_PLAYED", "TWO_PLAYER_WINS",
                          "FOUR_PLAYER_WINS", "TOTAL_EARNINGS", "COINS"};
    // Both ends are inclusive. The top index is the size minus 2, so with 10 avatars the draws run
    // from 0 to 8.
    struct Range {
        const char* key;
        int lo, hi;
    } ranges[] = {{"AVATAR_INDEX", 0, avatars - 2}, {"AVATAR_FRAME_INDEX", 0, frames - 2},
                  {"PLAYER_LEVEL", 1, 9}, {"PLAYER_DICE", 0, 5}, {"PLAYER_PAWN", 0, 4},
                  {"GAMES_PLAYED", 500, 999}, {"TWO_PLAYER_WINS", 1, 249}, {"FOUR_PLAYER_WINS", 1, 249},
                  {"TOTAL_EARNINGS", 1000000, 4999900}, {"COINS", 100, 999900}};
    // Collects the distinct values over all profiles, so the ends of the ranges can be checked
    // after the loop.
    std::map<std::string, std::set<int>> seen;
    for (int n = 0; n < 3000; ++n) {
        auto d = PlayFabManager::CreateFakeData();
        // The right size together with the presence of each key below means there are no extra
        // keys.
        ASSERT_EQ(d.size(), std::size(keys));
        for (const char* k : keys) ASSERT_TRUE(d.count(k)) << k;
        const std::string& name = d["PLAYER_NAME"].Value;
        ASSERT_EQ(name.rfind("Guest_", 0), 0u) << name;
        // "Guest_" takes 6 characters and the number 6 more, which is why the number is read from
        // position 6.
        ASSERT_EQ(name.size(), 12u) << name;
        int number = std::stoi(name.substr(6));
        ASSERT_GE(number, 100000);
        ASSERT_LE(number, 999998);
        for (const auto& r : ranges) {
            int v = std::stoi(d[r.key].Value);
            ASSERT_GE(v, r.lo) << r.key;
            ASSERT_LE(v, r.hi) << r.key;
            seen[r.key].insert(v);
        }
        // Amounts come in hundreds, which is why their upper bounds above end in 900.
        ASSERT_EQ(std::stoi(d["TOTAL_EARNINGS"].Value) % 100, 0);
        ASSERT_EQ(std::stoi(d["COINS"].Value) % 100, 0);
        EXPECT_EQ(d["COINS"].LastUpdated, 0);
    }
    // Both ends of the small ranges come up; the last avatar and frame never do.
    EXPECT_TRUE(seen["PLAYER_LEVEL"].count(1) && seen["PLAYER_LEVEL"].count(9));
    EXPECT_TRUE(seen["PLAYER_DICE"].count(0) && seen["PLAYER_DICE"].count(5));
    EXPECT_TRUE(seen["PLAYER_PAWN"].count(4));
    EXPECT_TRUE(seen["AVATAR_INDEX"].count(avatars - 2));
    EXPECT_TRUE(seen["AVATAR_FRAME_INDEX"].count(frames - 2));
}

TEST_F(BotScriptTest, SingleAvatarCatalogueAlwaysGivesIndexZero) {
    Config one = StaticDataController::Instance()->mConfig;
    // With one entry the usual top index, size minus 2, would be -1; the draw has to fall back to
    // 0.
    one.botAvatars.resize(1);
    one.customAvatarFrames.resize(1);
    StaticDataController::Create(one);
    for (int n = 0; n < 50; ++n) {
        auto d = PlayFabManager::CreateFakeData();
        EXPECT_EQ(d["AVATAR_INDEX"].Value, "0");
        EXPECT_EQ(d["AVATAR_FRAME_INDEX"].Value, "0");
    }
    // The one-entry configuration was installed for the whole process, so the normal one is loaded
    // again for later tests.
    StaticDataController::Load();
}

TEST_F(BotScriptTest, NewestManagerReplacesTheOlderOne) {
    auto* first = eng.root()->make<PlayFabManager>();
    EXPECT_EQ(PlayFabManager::Instance, first);
    EXPECT_FALSE(first->PlayFabId.empty()) << "filled from the stored player id";
    // Copied now, because creating the second manager destroys the first.
    const std::string id = first->PlayFabId;
    auto* second = eng.root()->make<PlayFabManager>();
    EXPECT_EQ(PlayFabManager::Instance, second);
    EXPECT_TRUE(first->isDestroyed());
    // A frame lets the removal of the first manager run its course; that must not clear the
    // pointer to the second.
    eng.step(1.f / 60);
    EXPECT_EQ(PlayFabManager::Instance, second);
    EXPECT_TRUE(second->keptAcrossScenes());
    EXPECT_EQ(second->PlayFabId, id) << "the stored id, not a new one";
}
