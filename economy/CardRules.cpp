/*
 * Decides what a chest deals and what each card is worth, working on the numbers and lists passed
 * in. Random amounts go through draw, which includes both ends, so callers state plain bounds and
 * leave empty ranges to it. DealTemplates and HandPieces describe the same hands, one by dealing
 * them and one by adding up their extremes, so a change to the dealing rule has to be made in
 * both.
 */
#include "economy/CardRules.h"

#include <algorithm>
#include <climits>

#include "engine/Log.h"
#include "engine/Random.h"

namespace CardRules {

namespace {
// A whole number from lo to hi, both included (lo when hi < lo). A ceiling
// at the largest int (a damaged stored chest) draws up to one below it
// rather than overflowing the exclusive end.
int draw(engine::Random& rnd, int lo, int hi) {
    if (hi <= lo) return lo;
    if (hi == INT_MAX) {
        static bool said = false;
        if (!said) engine::Log::warning("Cards: a reward ceiling of the largest whole number; drawn up to one below it");
        said = true;
        return rnd.range(lo, hi);
    }
    return rnd.range(lo, hi + 1);
}
}  // namespace

const char* KindName(CardKind k) {
    switch (k) {
        case CardKind::Coin: return "Coin";
        case CardKind::Gem: return "Gem";
        case CardKind::Dice: return "Dice";
        case CardKind::Pawn: return "Pawn";
        case CardKind::Free: return "Free";
    }
    return "";
}

std::optional<CardKind> KindFromName(const std::string& name) {
    // Compares against KindName, so a new kind has to be added to this list as well as to that
    // switch.
    for (CardKind k : {CardKind::Coin, CardKind::Gem, CardKind::Dice, CardKind::Pawn, CardKind::Free})
        if (name == KindName(k)) return k;
    return std::nullopt;
}

std::vector<int> DealTemplates(int chestKind, int n, engine::Random& rnd) {
    std::vector<int> out;
    if (n <= 0) return out;
    if (n < 4) {
        for (int i = 0; i < n; ++i) out.push_back(i);
        return out;
    }
    if (chestKind == 0) {
        for (int i = 1; i < n; ++i) out.push_back(i);
        return out;
    }
    for (int i = 0; i <= n - 2; ++i) out.push_back(i);
    // With n = 6 the hand is 0 to 4 plus a draw from 2 to 3. With n = 4, n - 3 is 1, so max holds
    // the extra at 2.
    out.push_back(draw(rnd, 2, std::max(2, n - 3)));
    return out;
}

int DrawReplacement(int n, engine::Random& rnd) { return n < 3 ? -1 : draw(rnd, 1, n - 2); }

std::vector<size_t> DiceCandidates(const std::vector<Dice>& owned, int chestKind) {
    // An empty type list means any type, which covers kind 5 and every number outside 0 to 4.
    auto types = [chestKind]() -> std::vector<DiceType> {
        switch (chestKind) {
            case 0: return {DiceType::Classic, DiceType::Palladium};
            case 1: return {DiceType::Silver, DiceType::Gold};
            case 2: return {DiceType::Ruthenium, DiceType::Iridium};
            case 3:
            case 4: return {DiceType::Rhodium};
            default: return {};
        }
    }();
    std::vector<size_t> out;
    for (size_t i = 0; i < owned.size(); ++i)
        if (types.empty() || std::find(types.begin(), types.end(), owned[i].mType) != types.end()) out.push_back(i);
    if (out.empty())
        for (size_t i = 0; i < owned.size(); ++i) out.push_back(i);
    return out;
}

// 20 chest pieces give 4 to 9; anything below 12 leaves no range and gives 4.
int DicePieces(int chestPieces, engine::Random& rnd) { return draw(rnd, 4, chestPieces / 2 - 1); }

int PawnPieces(int chestPieces, engine::Random& rnd) { return draw(rnd, 3, chestPieces - 1); }

Range HandPieces(int chestKind, const std::vector<CardKind>& templates, int chestPieces) {
    const int n = int(templates.size());
    auto cardRange = [&](int t) -> Range {
        switch (templates[size_t(t)]) {
            case CardKind::Dice: return {4, std::max(4, chestPieces / 2 - 1)};
            case CardKind::Pawn: return {3, std::max(3, chestPieces - 1)};
            default: return {0, 0};
        }
    };
    // Every hand DealTemplates can make: its fixed part, and each possible
    // drawn extra.
    std::vector<int> fixed;
    std::vector<int> extras;
    if (n < 4) {
        for (int i = 0; i < n; ++i) fixed.push_back(i);
    } else if (chestKind == 0) {
        for (int i = 1; i < n; ++i) fixed.push_back(i);
    } else {
        for (int i = 0; i <= n - 2; ++i) fixed.push_back(i);
        for (int e = 2; e <= std::max(2, n - 3); ++e) extras.push_back(e);
    }
    Range base;
    for (int t : fixed) {
        const Range r = cardRange(t);
        base.lo += r.lo;
        base.hi += r.hi;
    }
    if (extras.empty()) return base;
    // Starts at the far ends so the first extra sets both. For coin, gem, dice, pawn, free with
    // kind 1 and 20 chest pieces, the base is 4 + 3 = 7 to 9 + 19 = 28. The one possible extra,
    // position 2, is a second dice card, so the result is 11 to 37.
    Range out{INT_MAX, 0};
    for (int e : extras) {
        const Range r = cardRange(e);
        out.lo = std::min(out.lo, base.lo + r.lo);
        out.hi = std::max(out.hi, base.hi + r.hi);
    }
    return out;
}

int CoinAmount(const Chest* chest, engine::Random& rnd) { return chest ? draw(rnd, 50, chest->mCoins) : 50; }

int GemAmount(const Chest* chest, engine::Random& rnd) { return chest ? draw(rnd, 2, chest->mGmes) : draw(rnd, 5, 30); }

int SaturatingAdd(int a, int b) {
    // Summed in 64 bits, so the clamp sees the true total; a negative b can take the result down
    // to 0 but not below.
    const long long s = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(s, 0, INT_MAX));
}

// 25 pieces at 10 per set give 2 sets, progress 5 and 15 spare; exactly 10 give 1 set, progress 0,
// unlocked with nothing spare. perSet is raised to at least 1 before it divides.
DesignState StateOf(int piecesCount, int piecesPerSet) {
    DesignState s;
    s.pieces = std::max(0, piecesCount);
    s.perSet = std::max(1, piecesPerSet);
    s.sets = s.pieces / s.perSet;
    s.progress = s.pieces % s.perSet;
    s.locked = s.sets <= 0;
    s.spare = std::max(0, s.pieces - s.perSet);
    return s;
}

int SaleAmount(int count, int price) {
    // Widened before multiplying, so a large product is cut at INT_MAX instead of overflowing.
    const long long a = static_cast<long long>(std::max(0, count)) * std::max(0, price);
    return static_cast<int>(std::min<long long>(a, INT_MAX));
}

}  // namespace CardRules
