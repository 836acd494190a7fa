#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "economy/Chest.h"
#include "economy/Dice.h"
#include "economy/Pawn.h"

namespace engine {
class Random;
}

// The rules of cards, collections and chest hands, decided without any
// screen: what a chest deals, what each card grants, how a design shows and
// in which order the collection lists it.
namespace CardRules {

// What a card template of a chest hand is.
enum class CardKind : int { Coin = 0, Gem = 1, Dice = 2, Pawn = 3, Free = 4 };
const char* KindName(CardKind k);
// "Coin", "Gem", ... back to a kind; nullopt for any other text.
std::optional<CardKind> KindFromName(const std::string& name);

// The hand's templates, by position in the template list. Kind 0 deals every
// template but the first; kinds 1 to 5 every template but the last, plus
// one more copy of a template drawn from positions 2 to n-3 (position 2
// when n is 4 or 5). A list too short for that deals each template once.
std::vector<int> DealTemplates(int chestKind, int templateCount, engine::Random& rnd);

// The template that takes a free card's place: positions 1 to n-2 (-1
// when the list has no such position).
int DrawReplacement(int templateCount, engine::Random& rnd);

// Positions in `owned` of the dice designs a chest kind draws from: 0
// Classic or Palladium, 1 Silver or Gold, 2 Ruthenium or Iridium, 3 and 4
// Rhodium, 5 every design. When the list holds none of those types, every
// design.
std::vector<size_t> DiceCandidates(const std::vector<Dice>& owned, int chestKind);
// Pieces of a dice card: 4 to (chest pieces / 2) - 1, exactly 4 when that
// range is empty.
int DicePieces(int chestPieces, engine::Random& rnd);
// Pieces of a pawn card: 3 to chest pieces - 1 (3 when that range is empty).
int PawnPieces(int chestPieces, engine::Random& rnd);
// The fewest and the most pieces (dice and pawn cards together) a hand of
// `chestKind` dealt from `templates` can give, before any free card's
// replacement: what a chest's label promises.
struct Range {
    int lo = 0, hi = 0;
};
Range HandPieces(int chestKind, const std::vector<CardKind>& templates, int chestPieces);
// Coins of a coin card: 50 to the chest's ceiling (50 without a chest or a
// ceiling below 50).
int CoinAmount(const Chest* chest, engine::Random& rnd);
// Gems of a gem card: 2 to the chest's ceiling; 5 to 30 without a chest.
int GemAmount(const Chest* chest, engine::Random& rnd);

// a + b held to the range of a stored amount (0 .. INT32_MAX).
int SaturatingAdd(int a, int b);

// How a design shows on its card. Bad stored values (negative counts, a
// design of no pieces) show as an empty, locked design.
struct DesignState {
    int pieces = 0;     // pieces collected, never negative
    int perSet = 1;     // pieces of one set, at least 1
    int sets = 0;       // complete sets
    int progress = 0;   // pieces toward the next set
    bool locked = true;
    int spare = 0;      // pieces beyond one set (what the trade tab sells)
};
DesignState StateOf(int piecesCount, int piecesPerSet);

// Coins for `count` spare pieces at `price` each, held to a stored amount.
int SaleAmount(int count, int price);

// The order of a design tab as positions in the owned list: first the
// designs in use or unlocked (the one in use first unless the tab is being
// rebuilt after a pick), then the locked ones, each group in list order.
template <class T>
std::vector<size_t> TabOrder(const std::vector<T>& owned, int inUseId, bool selectionChanged) {
    std::vector<size_t> open, locked;
    for (size_t i = 0; i < owned.size(); ++i) {
        const bool inUse = owned[i].id == inUseId;
        if (inUse || !StateOf(owned[i].mPiecesCount, owned[i].mPieces).locked)
            open.push_back(i);
        else
            locked.push_back(i);
    }
    if (!selectionChanged)
        for (size_t k = 0; k < open.size(); ++k)
            if (owned[open[k]].id == inUseId) {
                const size_t first = open[k];
                open.erase(open.begin() + static_cast<long>(k));
                open.insert(open.begin(), first);
                break;
            }
    open.insert(open.end(), locked.begin(), locked.end());
    return open;
}

// The designs with spare pieces, most pieces first (ties in list order).
template <class T>
std::vector<size_t> TradeOrder(const std::vector<T>& owned) {
    std::vector<size_t> out;
    for (size_t i = 0; i < owned.size(); ++i)
        if (StateOf(owned[i].mPiecesCount, owned[i].mPieces).spare > 0) out.push_back(i);
    std::stable_sort(out.begin(), out.end(), [&](size_t a, size_t b) { return owned[a].mPiecesCount > owned[b].mPiecesCount; });
    return out;
}

// The position of design `id` in `owned`, or nullopt.
template <class T>
std::optional<size_t> FindDesign(const std::vector<T>& owned, int id) {
    for (size_t i = 0; i < owned.size(); ++i)
        if (owned[i].id == id) return i;
    return std::nullopt;
}

}  // namespace CardRules
