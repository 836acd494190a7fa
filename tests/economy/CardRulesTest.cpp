// The rules of cards and chest hands, without any screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "economy/CardRules.h"
#include "economy/Config.h"
#include "engine/Random.h"

using namespace CardRules;

namespace {

// The engine's one shared generator, handed to each rule that draws. A test that draws seeds it
// first, so its numbers are the same on each run whatever ran before it.
engine::Random& rnd() {
    auto& r = engine::Random::instance();
    return r;
}

}  // namespace

// Deals 200 hands per case. The leading cards must be identical, in the same order, in each hand;
// only the last card of the kinds with an extra may vary, and its positions are gathered in a set.
TEST(CardRules, HandsByChestKindAndTemplatePosition) {
    rnd().seed(7);
    struct Case {
        int kind, n;
        std::vector<int> fixed;  // every template dealt before the extra one
        int extraLo, extraHi;    // -1: no extra card
    };
    // Kind 0 leaves out template 0, so 5 templates give 1 to 4. Kinds 1, 3 and 5 deal all but the
    // last template and then one more: kind 1 with 4 templates gives 0, 1, 2 and again 2.
    const Case cases[] = {
        {0, 5, {1, 2, 3, 4}, -1, -1},
        {0, 8, {1, 2, 3, 4, 5, 6, 7}, -1, -1},
        {1, 4, {0, 1, 2}, 2, 2},
        {3, 5, {0, 1, 2, 3}, 2, 2},
        {5, 8, {0, 1, 2, 3, 4, 5, 6}, 2, 5},
        {2, 3, {0, 1, 2}, -1, -1},  // too few templates: each once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.n) + " templates");
        std::set<int> extras;
        for (int draw = 0; draw < 200; ++draw) {
            const auto hand = DealTemplates(c.kind, c.n, rnd());
            const size_t fixed = c.fixed.size();
            // A fatal check, because the next lines step the iterator over the fixed cards and
            // read the last one; a shorter hand would take them past its end.
            ASSERT_EQ(hand.size(), fixed + (c.extraLo >= 0 ? 1 : 0));
            EXPECT_EQ(std::vector<int>(hand.begin(), hand.begin() + long(fixed)), c.fixed);
            if (c.extraLo >= 0) extras.insert(hand.back());
        }
        if (c.extraLo >= 0) {
            // The set is sorted, so its first and last elements are the lowest and highest extra
            // positions drawn.
            EXPECT_EQ(*extras.begin(), c.extraLo);
            EXPECT_EQ(*extras.rbegin(), c.extraHi) << "every position of the range is drawn";
        }
    }
}

// Keeps the lowest and highest of 2000 draws and compares them for equality, which proves two
// things at once: nothing falls outside the range, and both ends can really be drawn.
TEST(CardRules, RewardRangesFollowTheChest) {
    rnd().seed(11);
    struct Case {
        const char* what;
        // A plain function pointer. The lambdas below convert to it only because they capture
        // nothing, which is why they reach the generator through rnd().
        int (*draw)(int);
        int figure, lo, hi;
    };
    // The piece figures are not reached themselves: pawn pieces for 8 stop at 7. Coin and gem
    // ceilings are: 250 can be drawn from a ceiling of 250. A figure or ceiling below the floor
    // gives the floor, as 0 coins gives 50.
    const Case cases[] = {
        {"dice pieces, chest figure 8", [](int f) { return DicePieces(f, rnd()); }, 8, 4, 4},
        {"dice pieces, chest figure 24", [](int f) { return DicePieces(f, rnd()); }, 24, 4, 11},
        {"dice pieces, figure too small", [](int f) { return DicePieces(f, rnd()); }, 2, 4, 4},
        {"pawn pieces, chest figure 8", [](int f) { return PawnPieces(f, rnd()); }, 8, 3, 7},
        {"pawn pieces, figure too small", [](int f) { return PawnPieces(f, rnd()); }, 0, 3, 3},
        {"coins, ceiling 50", [](int f) { Chest c; c.mCoins = f; return CoinAmount(&c, rnd()); }, 50, 50, 50},
        {"coins, ceiling 250", [](int f) { Chest c; c.mCoins = f; return CoinAmount(&c, rnd()); }, 250, 50, 250},
        {"coins, no ceiling", [](int f) { Chest c; c.mCoins = f; return CoinAmount(&c, rnd()); }, 0, 50, 50},
        {"gems, ceiling 10", [](int f) { Chest c; c.mGmes = f; return GemAmount(&c, rnd()); }, 10, 2, 10},
        {"gems without a chest", [](int) { return GemAmount(nullptr, rnd()); }, 0, 5, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int lo = INT_MAX, hi = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            const int v = c.draw(c.figure);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
    // A stored chest whose ceilings are the largest int draws within range
    // (no overflow of the exclusive end), above the floor.
    Chest huge;
    huge.mCoins = INT_MAX;
    huge.mGmes = INT_MAX;
    int highest = 0;
    for (int i = 0; i < 200; ++i) {
        const int coins = CoinAmount(&huge, rnd()), gems = GemAmount(&huge, rnd());
        EXPECT_GE(coins, 50);
        // An ordinary ceiling can be drawn itself, which takes an exclusive end one above it.
        // INT_MAX has no int above it, so here the draw stays below the ceiling.
        EXPECT_LT(coins, INT_MAX);
        EXPECT_GE(gems, 2);
        EXPECT_LT(gems, INT_MAX);
        highest = std::max({highest, coins, gems});
    }
    EXPECT_GT(highest, 1000000) << "drawn over the whole range, not stuck at the floor";
}

// DiceCandidates returns positions in the owned list, in list order, for the designs whose type
// the chest kind draws from.
TEST(CardRules, DiceDesignsDrawnByChestKind) {
    std::vector<Dice> owned;
    // The first eight dice have a type equal to their position; the ninth repeats type 0, so a
    // kind drawing type 0 must return both 0 and 8.
    for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 0}) {
        Dice d;
        d.id = int(owned.size());
        d.mType = DiceType(t);
        owned.push_back(d);
    }
    struct Case {
        int kind;
        std::vector<size_t> picks;
    };
    const Case cases[] = {
        {0, {0, 1, 8}}, {1, {2, 3}}, {2, {4, 5}}, {3, {7}}, {4, {7}}, {5, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DiceCandidates(owned, c.kind), c.picks);
    }
    // A collection without a type the kind draws from still gives a card.
    owned.resize(2);
    // Only types 0 and 1 are left while kind 3 draws type 7, so the whole collection becomes the
    // choice instead of an empty list.
    EXPECT_EQ(DiceCandidates(owned, 3).size(), 2u);
}

// StateOf divides the pieces into full sets and a remainder; spare is what lies beyond the first
// set, and less than one set is locked. 13 pieces at 6 a set are 2 sets, 1 towards the next and 7
// spare.
TEST(CardRules, DesignStateAndSaleWithSoundAndBadCounts) {
    struct Case {
        const char* what;
        int pieces, perSet;
        int sets, progress, spare;
        bool locked;
    };
    // Bad counts must not divide by zero or go negative: -5 pieces read as none, and a set size of
    // 0 works as 1, so 5 pieces make 5 sets with 4 spare.
    const Case cases[] = {
        {"13 of 6", 13, 6, 2, 1, 7, false},
        {"3 of 4", 3, 4, 0, 3, 0, true},
        {"exactly one set", 4, 4, 1, 0, 0, false},
        {"negative count", -5, 6, 0, 0, 0, true},
        {"a design of no pieces", 5, 0, 5, 0, 4, false},
        {"the largest count", INT_MAX, 20, INT_MAX / 20, INT_MAX % 20, INT_MAX - 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DesignState s = StateOf(c.pieces, c.perSet);
        EXPECT_EQ(s.sets, c.sets);
        EXPECT_EQ(s.progress, c.progress);
        EXPECT_EQ(s.spare, c.spare);
        EXPECT_EQ(s.locked, c.locked);
    }
    Dice gold;
    gold.mType = DiceType::Gold;
    Pawn goldPawn;
    goldPawn.mType = PawnType::Gold;
    EXPECT_EQ(gold.mPiecesPrice(), 65);
    EXPECT_EQ(goldPawn.mPiecesPrice(), 45);
    // 7 pieces at 65 are 455. The product on the next line does not fit an int and must stop at
    // INT_MAX rather than wrap to a negative sum.
    EXPECT_EQ(SaleAmount(7, 65), 455);
    EXPECT_EQ(SaleAmount(INT_MAX - 20, 85), INT_MAX) << "held to the largest amount";
    EXPECT_EQ(SaturatingAdd(INT_MAX - 1, 50), INT_MAX);
}

// TabOrder lists positions: the design in use, then the unlocked ones, then the locked ones, each
// group in list order. After a pick the design in use keeps its ordinary place, so the cards do
// not jump under the player's finger.
TEST(CardRules, TabOrderPutsTheDesignInUseFirstUnlessAPickRebuildsIt) {
    std::vector<Pawn> owned(5);
    const int pieces[] = {4, 0, 6, 2, 8};  // per set 4: 0, 2 and 4 unlocked
    for (int i = 0; i < 5; ++i) {
        owned[size_t(i)].id = i;
        // mPieces is the size of one set and mPiecesCount the number owned; a design is unlocked
        // once the second reaches the first.
        owned[size_t(i)].mPieces = 4;
        owned[size_t(i)].mPiecesCount = pieces[i];
    }
    struct Case {
        int inUse;
        bool picked;
        std::vector<size_t> order;
    };
    const Case cases[] = {
        {4, false, {4, 0, 2, 1, 3}},
        {4, true, {0, 2, 4, 1, 3}},
        {1, false, {1, 0, 2, 4, 3}},  // in use though locked: shown with the usable ones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inUse) + (c.picked ? " after a pick" : ""));
        EXPECT_EQ(TabOrder(owned, c.inUse, c.picked), c.order);
    }
    // With 9 pieces position 0 passes position 4, which has 8. Positions 1 and 3 hold less than a
    // set and are left out.
    owned[0].mPiecesCount = 9;
    EXPECT_EQ(TradeOrder(owned), (std::vector<size_t>{0, 4, 2})) << "most pieces first";
}

// What a chest's label promises is what its hands give: every hand dealt
// and granted by the rules lies within HandPieces, and both ends are met.
TEST(CardRules, APromisedPiecesRangeHoldsEveryHand) {
    const std::vector<CardKind> cards = Config::DefaultCards();
    struct Case {
        int kind, figure, lo, hi;
    };
    // A low end of 11 is two dice cards at 4 and a pawn card at 3. With figure 24 the same hand
    // tops out at 11 + 11 + 23 = 45.
    const Case cases[] = {{0, 8, 7, 11}, {1, 8, 11, 15}, {3, 24, 11, 45}, {5, 2, 11, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Range r = HandPieces(c.kind, cards, c.figure);
        EXPECT_EQ(r.lo, c.lo);
        EXPECT_EQ(r.hi, c.hi);
        // Seeded anew for each case, so a case added or removed does not shift the draws of the
        // others. The top sum of 45 needs three highest draws in one hand, about 1 in 1344, so the
        // seed and the 3000 hands belong together.
        rnd().seed(5);
        int lo = INT_MAX, hi = 0;
        for (int i = 0; i < 3000; ++i) {
            int sum = 0;
            for (int t : DealTemplates(c.kind, int(cards.size()), rnd())) {
                // A dealt template is an index into cards. Cards of other kinds add nothing to the
                // sum, since the range counts pieces only.
                if (cards[size_t(t)] == CardKind::Dice) sum += DicePieces(c.figure, rnd());
                if (cards[size_t(t)] == CardKind::Pawn) sum += PawnPieces(c.figure, rnd());
            }
            lo = std::min(lo, sum);
            hi = std::max(hi, sum);
        }
        EXPECT_EQ(lo, r.lo);
        EXPECT_EQ(hi, r.hi);
    }
}
