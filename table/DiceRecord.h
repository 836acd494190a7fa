#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Prefs;
}

// Every roll the local player has made, over all games: the count of each
// face, the run of rolls without a six that is going on now and the longest
// such run. The profile's dice panel shows it beside what fair dice give.
//
// Stored as one JSON value under "DICE_RECORD":
//   {"faces":[n1,n2,n3,n4,n5,n6],"sinceSix":n,"longestWithoutSix":n}
struct DiceRecord {
    static constexpr const char* kKey = "DICE_RECORD";
    static constexpr int kFaces = 6;

    std::array<int64_t, kFaces> faces{};
    int64_t sinceSix = 0;           // rolls since the last six (all rolls, before the first)
    int64_t longestWithoutSix = 0;  // never shorter than sinceSix

    // Counts a roll of `face` (1..6); any other value changes nothing.
    void Add(int face);
    int64_t Rolls() const;
    // Share of sixes among all rolls, 0 before the first roll.
    double SixShare() const;

    std::string Json() const;
    // The record in `text`; nothing for text that is not a sound record
    // (not JSON, counts missing, negative or of the wrong kind).
    static std::optional<DiceRecord> Parse(std::string_view text);

    // The stored record. A broken one is logged, kept aside under
    // "DICE_RECORD_BROKEN" (once) and read as an empty record.
    static DiceRecord Load(engine::Prefs& prefs);
    void Store(engine::Prefs& prefs) const;
};

// The longest run without a six that fair dice give on average in `rolls`
// rolls: exact up to a few thousand rolls, the well-known asymptotic
// formula for longest runs beyond (it is within a hundredth there).
double ExpectedLongestWithoutSix(int64_t rolls);

// The local player's rolls of the turn under way. They reach the stored
// record together when the turn ends: one store write per turn, however
// many sixes the turn rolled.
class DiceRecordBatch {
public:
    void Note(int face) { pending_.push_back(face); }
    bool empty() const { return pending_.empty(); }
    // Adds the pending rolls to the stored record and writes it once; no
    // pending roll, no write.
    void Flush(engine::Prefs& prefs);

private:
    std::vector<int> pending_;
};
