// The fair-dice record: counting faces and runs, its stored form, what fair
// dice give for the longest run without a six, and the one store write per
// turn.
#include "table/DiceRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tests/ForwardingPrefs.h"

namespace {

// Rolls go through Add in the order given, which matters because both run counters depend on where
// the sixes fall.
DiceRecord recordOf(const std::vector<int>& rolls) {
    DiceRecord r;
    for (int f : rolls) r.Add(f);
    return r;
}

// A store that counts its writes.
class CountingPrefs : public ForwardingPrefs {
public:
    int writes = 0;
    // The count goes up for a write to any key, and a test's own SetString on this store counts as
    // well, so a test that checks writes must not seed the store through it first.
    void SetString(const std::string& k, const std::string& v) override { ++writes, ForwardingPrefs::SetString(k, v); }
    void SetInt(const std::string& k, int v) override { ++writes, ForwardingPrefs::SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { ++writes, ForwardingPrefs::SetFloat(k, v); }
};

// E[longest run without a six] by walking every six / not-six pattern of n rolls.
double bruteForceLongest(int n) {
    // Sums probability times longest run over all 2^n patterns. For n = 2: no six has 25/36 and
    // run 2, one six has 5/36 twice and run 1, two sixes give 0, so the result is 60/36, about
    // 1.67.
    double e = 0;
    // The shift needs n below 32, and the work doubles with each further roll, so this serves
    // small n only.
    for (uint32_t mask = 0; mask < (1u << n); ++mask) {  // bit set: a six
        double p = 1;
        int run = 0, longest = 0;
        for (int i = 0; i < n; ++i) {
            const bool six = (mask >> i) & 1u;
            p *= six ? 1.0 / 6 : 5.0 / 6;
            // A six restarts the current run at 0 while longest keeps the best seen so far.
            run = six ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        e += p * longest;
    }
    return e;
}

}  // namespace

TEST(DiceRecord, CountsFacesAndRunsWithoutASix) {
    struct Case {
        const char* what;
        std::vector<int> rolls;
        // Index 0 counts ones and index 5 counts sixes.
        std::array<int64_t, 6> faces;
        int64_t rolled, sinceSix, longest;
    };
    const Case cases[] = {
        {"nothing rolled", {}, {0, 0, 0, 0, 0, 0}, 0, 0, 0},
        {"a run before the first six counts", {1, 2, 3}, {1, 1, 1, 0, 0, 0}, 3, 3, 3},
        {"a six ends the run, the longest stays", {5, 5, 5, 6, 2}, {0, 1, 0, 0, 3, 1}, 5, 1, 3},
        {"a later run that is longer replaces it", {4, 6, 1, 1, 1, 1, 6}, {4, 0, 0, 1, 0, 2}, 7, 0, 4},
        {"sixes only", {6, 6, 6}, {0, 0, 0, 0, 0, 3}, 3, 0, 0},
        {"values that are no face change nothing", {0, 7, -1, 3}, {0, 0, 1, 0, 0, 0}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh record, so no run carries over from the case before. In
        // the last case only the 3 counts: 0, 7 and -1 must leave the run counters alone too, not
        // just the faces.
        const DiceRecord r = recordOf(c.rolls);
        EXPECT_EQ(r.faces, c.faces);
        EXPECT_EQ(r.Rolls(), c.rolled);
        EXPECT_EQ(r.sinceSix, c.sinceSix);
        EXPECT_EQ(r.longestWithoutSix, c.longest);
    }
    // Two sixes in four rolls.
    EXPECT_DOUBLE_EQ(recordOf({6, 1, 2, 6}).SixShare(), 0.5);
    // With no rolls the share has to be a plain 0, not the NaN that 0/0 would give.
    EXPECT_DOUBLE_EQ(DiceRecord{}.SixShare(), 0.0);
}

TEST(DiceRecord, StoredFormReadsBackAndBrokenTextIsRefused) {
    // The six in third place splits the rolls into a run of 2 and a run of 4 that is still going
    // on, so sinceSix and longestWithoutSix are both 4.
    const DiceRecord r = recordOf({1, 2, 6, 3, 3, 4, 5});
    // The text is compared character by character, so a change in key order or spacing fails here
    // even if Parse still reads it.
    EXPECT_EQ(r.Json(), R"({"faces":[1,1,2,1,1,1],"sinceSix":4,"longestWithoutSix":4})");
    auto back = DiceRecord::Parse(r.Json());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->faces, r.faces);
    EXPECT_EQ(back->sinceSix, r.sinceSix);
    EXPECT_EQ(back->longestWithoutSix, r.longestWithoutSix);

    // From the fourth entry on, each text departs from a valid record in one point: five faces, a
    // negative count, a string, a fraction, a missing sinceSix, a negative sinceSix. A check
    // dropped from Parse therefore shows up as its own entry.
    const char* broken[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"faces":[1,1,1,1,1],"sinceSix":0,"longestWithoutSix":0})",
        R"({"faces":[1,1,1,1,1,-1],"sinceSix":0,"longestWithoutSix":0})",
        R"({"faces":[1,1,1,1,1,"2"],"sinceSix":0,"longestWithoutSix":0})",
        R"({"faces":[1,1,1,1,1,1.5],"sinceSix":0,"longestWithoutSix":0})",
        R"({"faces":[1,1,1,1,1,1],"longestWithoutSix":0})",
        R"({"faces":[1,1,1,1,1,1],"sinceSix":-3,"longestWithoutSix":0})",
    };
    for (const char* text : broken) EXPECT_FALSE(DiceRecord::Parse(text)) << text;
    // A longest run shorter than the run going on is read as that run.
    auto mended = DiceRecord::Parse(R"({"faces":[3,0,0,0,0,0],"sinceSix":3,"longestWithoutSix":1})");
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->longestWithoutSix, 3);
}

TEST(DiceRecord, ABrokenStoredRecordIsKeptAsideAndCountingStartsAgain) {
    engine::LogCapture log;
    CountingPrefs prefs;
    prefs.SetString(DiceRecord::kKey, "{\"faces\":garbage");
    DiceRecordBatch batch;
    batch.Note(2);
    // Flush is the first call here to meet the broken text. It must move that text to the other
    // key before the new record takes its place under kKey.
    batch.Flush(prefs);
    EXPECT_TRUE(log.contains("is not a dice record"));
    EXPECT_EQ(prefs.GetString("DICE_RECORD_BROKEN", ""), "{\"faces\":garbage");
    auto r = DiceRecord::Parse(prefs.GetString(DiceRecord::kKey, ""));
    ASSERT_TRUE(r);
    // Just the noted 2 is counted; nothing is salvaged from the broken text.
    EXPECT_EQ(r->Rolls(), 1);

    // The first broken text stays the one kept.
    prefs.SetString(DiceRecord::kKey, "again broken");
    (void)DiceRecord::Load(prefs);
    EXPECT_EQ(prefs.GetString("DICE_RECORD_BROKEN", ""), "{\"faces\":garbage");

    // An empty record is said once too.
    engine::LogCapture empty;
    prefs.SetString(DiceRecord::kKey, "");
    // Three loads of the same empty value may log one message between them, so the second and
    // third have to stay silent.
    for (int i = 0; i < 3; ++i) (void)DiceRecord::Load(prefs);
    EXPECT_EQ(empty.count("is not a dice record"), 1);
}

TEST(DiceRecord, ATurnsRollsReachTheStoreInOneWrite) {
    CountingPrefs prefs;
    DiceRecordBatch batch;
    batch.Flush(prefs);
    EXPECT_EQ(prefs.writes, 0) << "no roll, no write";
    // Notes gather in the batch, and the three of them cost a single write at the Flush below.
    for (int f : {6, 6, 4}) batch.Note(f);
    EXPECT_FALSE(prefs.HasKey(DiceRecord::kKey)) << "nothing is written while the turn goes on";
    batch.Flush(prefs);
    EXPECT_EQ(prefs.writes, 1);
    batch.Note(1);
    batch.Flush(prefs);
    // Nothing was noted since the Flush before, so this one must not write and the count stays at
    // 2.
    batch.Flush(prefs);
    EXPECT_EQ(prefs.writes, 2);
    const DiceRecord r = DiceRecord::Load(prefs);
    // Both flushes add up to the rolls 6, 6, 4, 1: the second one continues the stored record
    // instead of replacing it.
    EXPECT_EQ(r.faces, (std::array<int64_t, 6>{1, 0, 0, 1, 0, 2}));
    // The run spans the two flushes, the 4 from the first and the 1 from the second.
    EXPECT_EQ(r.sinceSix, 2);
}

TEST(DiceRecord, ExpectedLongestRunWithoutASixIsWhatFairDiceGive) {
    EXPECT_EQ(ExpectedLongestWithoutSix(0), 0);
    // One roll gives a run of 1 with chance 5/6 and 0 otherwise.
    EXPECT_NEAR(ExpectedLongestWithoutSix(1), 5.0 / 6, 1e-12);
    // At 18 rolls the brute force walks 262144 patterns, which is still quick.
    for (int n : {2, 3, 7, 12, 18})
        EXPECT_NEAR(ExpectedLongestWithoutSix(n), bruteForceLongest(n), 1e-9) << n << " rolls";
    // Where the exact sum hands over to the formula the values run on smoothly.
    EXPECT_NEAR(ExpectedLongestWithoutSix(5001) - ExpectedLongestWithoutSix(5000), 0, 0.02);
    double last = 0;
    // 4999 and 5001 lie on either side of the change of method, so a drop at the seam would break
    // the strict rise.
    for (int64_t n : {10, 100, 1000, 4999, 5001, 100000, 10000000}) {
        const double e = ExpectedLongestWithoutSix(n);
        EXPECT_GT(e, last) << n;
        last = e;
    }
    // Each tenfold more rolls adds log(10) / log(6/5), about 12.6 rolls.
    EXPECT_NEAR(ExpectedLongestWithoutSix(1000000) - ExpectedLongestWithoutSix(100000), 12.63, 0.01);
}
