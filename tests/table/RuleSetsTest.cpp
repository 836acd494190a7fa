// The rule sets as rows: each row's mode is stored and read back as itself,
// found by its name, and a stored value that is no row's is refused.
#include "table/RuleSets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "table/SavedGame.h"

namespace {

using Json = nlohmann::ordered_json;

// A two-seat game of `mode` just begun, with a setup that seats it.
SavedGame newGame(GameMode mode) {
    SavedGame g;
    // Table and setup are built from the same mode and seat count, because a saved game whose two
    // halves disagree is refused when it is read back.
    g.table = TableModel::NewGame(mode, 2, 5);
    g.setup.mode = mode;
    g.setup.type = GameType::TwoPlayer;
    g.setup.players = 2;
    // The opponent's id has to be the one the table gives its second seat; a setup naming somebody
    // who is not at the table cannot be continued.
    g.setup.opponents.push_back({"_BOT_1", {{"PLAYER_NAME", "Guest_100001"}}});
    g.setup.botDelays = {2.5f};
    return g;
}

}  // namespace

TEST(RuleSets, EachRowIsStoredAsItselfAndFoundByItsName) {
    std::set<std::string> names, keys;
    for (const RuleSet& r : kRuleSets) {
        SCOPED_TRACE(r.shown);
        // Addresses are compared, so the lookup has to hand out the row of kRuleSets itself; a
        // copy with equal fields would fail.
        EXPECT_EQ(&RuleSetOf(r.mode), &r);
        EXPECT_EQ(StoredMode(int(r.mode)), r.mode);
        EXPECT_EQ(RuleSetNamed(r.shown), &r);
        EXPECT_TRUE(names.insert(r.shown).second) << "two rule sets shown alike";
        EXPECT_TRUE(keys.insert(r.readKey).second) << "two rule sets share a rules page mark";
        EXPECT_GE(r.pawnsToWin, 1);
        EXPECT_LE(r.pawnsToWin, TableModel::kPawns);
    }
    // StoredMode refuses the values just outside the rows, -1 and kRuleSetCount, while RuleSetOf
    // below answers an out-of-range mode with the first row. A stored number therefore has to pass
    // through StoredMode before it is used as a mode.
    for (int64_t outside : {-1, kRuleSetCount, 7}) EXPECT_EQ(StoredMode(outside), std::nullopt) << outside;
    for (const char* name : {"", "classic", "CLASSIC", "Turbo"}) EXPECT_EQ(RuleSetNamed(name), nullptr) << name;
    EXPECT_EQ(&RuleSetOf(GameMode(kRuleSetCount)), &kRuleSets[0]) << "a value made in code reads as the first row";
}

// The English texts are the keys of their translations: a change here is a
// change to every catalogue.
TEST(RuleSets, NamesAndHintsReadAsTheCataloguesHaveThem) {
    const struct {
        GameMode mode;
        const char *shown, *title, *hint;
    } cases[] = {{GameMode::Classic, "Classic", "CLASSIC", "score 4 pucks"},
                 {GameMode::Quick, "Quick", "QUICK", "score 2 pucks"},
                 {GameMode::Master, "Master", "MASTER", "score 4 pucks"}};
    // A row added to kRuleSets stops the test here until its texts are listed above.
    ASSERT_EQ(std::size(cases), size_t(kRuleSetCount));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_STREQ(RuleSetOf(c.mode).shown, c.shown);
        EXPECT_STREQ(RuleSetOf(c.mode).title, c.title);
        EXPECT_STREQ(RuleSetOf(c.mode).cardHint, c.hint);
    }
}

TEST(RuleSets, EveryRowsGameComesBackFromTheStoreWithItsRules) {
    auto prefs = engine::makeMemoryPrefs();
    for (const RuleSet& r : kRuleSets) {
        SCOPED_TRACE(r.shown);
        const SavedGame g = newGame(r.mode);
        EXPECT_EQ(g.table.homeLock, r.homeLock);
        // The lock and the seats' permission are opposites at the start: a rule set with homeLock
        // begins with every seat shut out of its home column.
        for (const auto& s : g.table.seats) EXPECT_EQ(s.canEnterHome, !r.homeLock);
        g.Write(*prefs);
        const auto back = SavedGame::Load(*prefs);
        ASSERT_TRUE(back) << "a game of every rule set is offered again";
        EXPECT_EQ(back->setup.mode, r.mode);
        EXPECT_EQ(back->table.mode, r.mode);
        EXPECT_TRUE(back->table == g.table);
    }
}

TEST(RuleSets, AStoredModeThatIsNoRowsIsRefusedWithALogLine) {
    auto prefs = engine::makeMemoryPrefs();
    // A game that loads is the base, so the mode written over it below is the one reason left for
    // a refusal.
    const Json good = newGame(kRuleSets[kRuleSetCount - 1].mode).ToJson();
    for (int64_t outside : {int64_t(kRuleSetCount), int64_t(-1)}) {
        Json table = good["table"];
        table["mode"] = outside;
        EXPECT_THROW(TableModel::FromJson(table), std::invalid_argument) << "the table alone refuses it too";
        for (const std::string where : {"setup", "table", "setup and table"}) {
            SCOPED_TRACE(where + " mode " + std::to_string(outside));
            Json j = good;
            // The part names are searched for inside the label, so "setup and table" changes both.
            // The halves then agree with each other, and the refusal has to come from the mode
            // itself, not from a mismatch.
            for (const char* part : {"setup", "table"})
                if (where.find(part) != std::string::npos) j[part]["mode"] = outside;
            prefs->SetString(SavedGame::kKey, j.dump());
            engine::LogCapture log;
            EXPECT_FALSE(SavedGame::Load(*prefs));
            EXPECT_TRUE(log.contains("cannot be continued"));
            EXPECT_TRUE(log.contains("mode"));
            // Load removes the value it refused, so each round has to store its own text again.
            EXPECT_FALSE(prefs->HasKey(SavedGame::kKey));
        }
    }
}
