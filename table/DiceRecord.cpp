#include "table/DiceRecord.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

constexpr const char* kBrokenKey = "DICE_RECORD_BROKEN";
constexpr double kSix = 1.0 / 6.0, kNotSix = 5.0 / 6.0;
// Up to this many rolls the expectation is summed exactly.
constexpr int64_t kExactRolls = 5000;

// Accepts whole numbers from zero up; a JSON value such as 3.0 counts as a float and is refused.
std::optional<int64_t> count(const nlohmann::json& v) {
    if (!v.is_number_integer()) return std::nullopt;
    const int64_t n = v.get<int64_t>();
    if (n < 0) return std::nullopt;
    return n;
}

// P(the longest run without a six in n rolls is shorter than L).
double noRunOf(int L, int64_t n) {
    if (n < L) return 1;
    const double step = kSix * std::pow(kNotSix, L);
    // a[i] for i = 0..n, with a[i] = 1 for i < L and a[L] = 1 - q^L; from
    // L + 1 on a run of L either ended earlier or ends now after a six.
    std::vector<double> a(size_t(n) + 1, 1.0);
    a[size_t(L)] = 1 - std::pow(kNotSix, L);
    // For L = 1 and n = 2, a[1] is 1/6 and step is 5/36, so a[2] = 1/6 - 5/36 = 1/36, the chance
    // of two sixes.
    for (int64_t i = L + 1; i <= n; ++i) a[size_t(i)] = a[size_t(i - 1)] - step * a[size_t(i - L - 1)];
    return a[size_t(n)];
}

}  // namespace

void DiceRecord::Add(int face) {
    if (face < 1 || face > kFaces) return;
    faces[size_t(face - 1)] += 1;
    if (face == kFaces) {
        sinceSix = 0;
    } else {
        sinceSix += 1;
        // Updated on each roll without a six, so a run still going on already counts as the
        // longest.
        longestWithoutSix = std::max(longestWithoutSix, sinceSix);
    }
}

int64_t DiceRecord::Rolls() const {
    int64_t n = 0;
    for (int64_t f : faces) n += f;
    return n;
}

double DiceRecord::SixShare() const {
    const int64_t n = Rolls();
    return n > 0 ? double(faces[kFaces - 1]) / double(n) : 0.0;
}

std::string DiceRecord::Json() const {
    nlohmann::ordered_json j;
    j["faces"] = faces;
    j["sinceSix"] = sinceSix;
    j["longestWithoutSix"] = longestWithoutSix;
    return j.dump();
}

std::optional<DiceRecord> DiceRecord::Parse(std::string_view text) {
    // With exceptions switched off, bad JSON comes back as a discarded value, which the next line
    // turns into nullopt.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto f = j.find("faces");
    if (f == j.end() || !f->is_array() || f->size() != size_t(kFaces)) return std::nullopt;
    DiceRecord r;
    for (size_t i = 0; i < size_t(kFaces); ++i) {
        auto n = count((*f)[i]);
        if (!n) return std::nullopt;
        r.faces[i] = *n;
    }
    const auto since = j.find("sinceSix");
    const auto longest = j.find("longestWithoutSix");
    if (since == j.end() || longest == j.end()) return std::nullopt;
    auto s = count(*since), l = count(*longest);
    if (!s || !l) return std::nullopt;
    r.sinceSix = *s;
    // Restores the rule that the longest run is never shorter than the current one: a stored 4
    // beside a current run of 9 becomes 9.
    r.longestWithoutSix = std::max(*l, *s);
    return r;
}

DiceRecord DiceRecord::Load(engine::Prefs& prefs) {
    if (!prefs.HasKey(kKey)) return {};
    const std::string text = prefs.GetString(kKey);
    if (auto r = Parse(text)) return *r;
    if (!prefs.HasKey(kBrokenKey)) prefs.SetString(kBrokenKey, text);
    // Said once per text (an empty one too).
    static std::optional<std::string> reported;
    if (reported != text) {
        reported = text;
        engine::Log::warning(std::string("\"") + kKey + "\" is not a dice record; its text is kept under \"" +
                             kBrokenKey + "\" and the count starts again.");
    }
    return {};
}

void DiceRecord::Store(engine::Prefs& prefs) const { prefs.SetString(kKey, Json()); }

double ExpectedLongestWithoutSix(int64_t rolls) {
    if (rolls <= 0) return 0;
    // The exact sum walks all the rolls again for each L, which grows costly. The formula gives
    // about 40.6 for 6000 rolls.
    if (rolls > kExactRolls) {
        constexpr double kEulerGamma = 0.5772156649015329;
        const double lnq = std::log(1 / kNotSix);
        return std::log(double(rolls) * kSix) / lnq + kEulerGamma / lnq - 0.5;
    }
    // E[longest] = sum over L >= 1 of P(longest >= L); the terms fall off
    // geometrically once L passes the typical run.
    double e = 0;
    for (int L = 1; L <= rolls; ++L) {
        const double atLeast = 1 - noRunOf(L, rolls);
        e += atLeast;
        if (atLeast < 1e-12) break;
    }
    return e;
}

void DiceRecordBatch::Flush(engine::Prefs& prefs) {
    if (pending_.empty()) return;
    DiceRecord r = DiceRecord::Load(prefs);
    // Added in the order they were rolled, because the runs without a six depend on it.
    for (int face : pending_) r.Add(face);
    pending_.clear();
    r.Store(prefs);
}
