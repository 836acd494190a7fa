#include "table/BotStrategy.h"

#include <algorithm>
#include <array>
#include <functional>

#include "table/RuleSets.h"
#include "table/TableModel.h"

namespace {

using Seat = TableModel::Seat;
constexpr int kHome = TableModel::kHome;
constexpr int kLastRing = TableModel::kRing - 2;  // a pawn's last ring square on its path

// What Hard weighs. A pawn's worth is how far it has come, plus what it
// cost to bring it out (a six); reaching the column makes it untouchable.
struct Weights {
    double out = 10;        // a pawn on the board over one in the yard
    double column = 6;      // in the home column: no one can take it any more
    double home = 8;        // finished
    double risk = 0.85;     // share of a pawn's worth lost with its chance of being taken
    double theirs = 0.45;   // an opponent's pawn worth against one of ours (four seats)
    double theirs2 = 1.0;   // the same with two seats
    double again = 5;       // one more roll, one roll further than Hard looks
    double unlock = 15;     // the seat's home column opens
    double spare = 0.3;     // with two pawns to bring home, each pawn beyond the two best
    // Our next roll's chance of taking a lone pawn: with three opponents a
    // capture helps the other two as well; while our home column is locked
    // a capture is what opens it.
    double hunt = 3;
    double hunt2 = 20;      // with two seats
    double huntLocked = 30;
    double doorCap = 12;    // while locked, the last squares before the door count a fifth
};

const Weights& W() {
    static const Weights w;
    return w;
}

double worth(int pos) {
    if (pos < 0) return 0;
    double v = W().out + pos;
    if (pos > kLastRing) v += W().column;
    if (pos == kHome) v += W().home;
    return v;
}

// Who stands where, gathered once per position: the pawns of each seat on
// every square and the seats with a joint there.
struct Board {
    std::array<std::array<uint8_t, 4>, TableModel::kSquares> count{};
    std::array<uint8_t, TableModel::kSquares> joints{};
    bool anyJoint = false;

    explicit Board(const TableModel& m) {
        for (size_t s = 0; s < m.seats.size() && s < 4; ++s)
            for (const TableModel::Pawn& p : m.seats[s].pawns) {
                const int sq = TableModel::SquareOf(m.seats[s].color, p.pos);
                if (sq < 0) continue;
                ++count[size_t(sq)][s];
                // Pawns at home are finished: they never stand in anyone's way.
                if (p.partner >= 0 && p.pos < kHome) {
                    joints[size_t(sq)] |= uint8_t(1u << s);
                    anyJoint = true;
                }
            }
    }
};

// Rolls 1 .. 6 as bits 1 .. 6: how many of them a mask holds.
int rollsIn(unsigned mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

// Where a pawn on the ring gets to with a roll, -1 when it cannot move: the
// table's own rule, read off the gathered board.
int reach(const TableModel& m, const Board& b, int seat, int pawn, int r) {
    const Seat& S = m.seats[size_t(seat)];
    const TableModel::Pawn& P = S.pawns[size_t(pawn)];
    const int p = P.pos;
    int t;
    if (P.partner < 0) {
        t = p + r;
        if (t > kHome) return -1;
        if (b.anyJoint && b.joints[size_t(TableModel::SquareOf(S.color, t))]) return -1;
        for (int i = 1; i < r && b.anyJoint; ++i)
            if (b.joints[size_t(TableModel::SquareOf(S.color, p + i))] & ~(1u << seat)) return -1;
    } else {
        if (r % 2 != 0) return -1;
        t = p + r / 2;
        if (t > kHome) return -1;
    }
    return t <= kLastRing || m.HomeOpen(seat) ? t : -1;
}

// For each of `me`'s pawns on the ring, the chance that it is taken there
// before `me` plays again, were it alone: each other seat's pawns that a
// roll (or a six and then a roll) would bring onto it, from where they
// stand now.
std::array<double, TableModel::kPawns> danger(const TableModel& m, const Board& b, int me) {
    const Seat& mine = m.seats[size_t(me)];
    std::array<int, TableModel::kPawns> at{};
    bool any = false;
    for (size_t k = 0; k < at.size(); ++k) {
        const int pos = mine.pawns[k].pos;
        at[k] = pos >= 0 && pos <= kLastRing ? TableModel::SquareOf(mine.color, pos) : -1;
        any = any || at[k] >= 0;
    }
    std::array<double, TableModel::kPawns> safeFrom{};
    safeFrom.fill(1.0);
    if (!any) return {};
    for (int o = 0; o < int(m.seats.size()); ++o) {
        const Seat& S = m.seats[size_t(o)];
        if (o == me || !S.active) continue;
        std::array<uint8_t, TableModel::kSquares> direct{};
        std::array<uint8_t, TableModel::kSquares> twice{};
        bool yard = false;
        for (int k = 0; k < TableModel::kPawns; ++k) {
            const int q = S.pawns[size_t(k)].pos;
            if (q < 0) {
                yard = true;
                continue;
            }
            if (q > kLastRing) continue;
            for (int r = 1; r <= 6; ++r) {
                const int t = reach(m, b, o, k, r);
                if (t < 0 || t > kLastRing) continue;
                direct[size_t(TableModel::SquareOf(S.color, t))] |= uint8_t(1u << r);
                // A six, then this roll.
                if (S.pawns[size_t(k)].partner < 0 && q + 6 + r <= kLastRing)
                    twice[size_t(TableModel::SquareOf(S.color, q + 6 + r))] |= uint8_t(1u << r);
            }
        }
        if (yard)
            for (int r = 1; r <= 5; ++r) twice[size_t(TableModel::SquareOf(S.color, r))] |= uint8_t(1u << r);
        for (size_t k = 0; k < at.size(); ++k) {
            if (at[k] < 0) continue;
            const size_t s = size_t(at[k]);
            const double p = rollsIn(direct[s]) / 6.0 + rollsIn(twice[s]) / 36.0;
            safeFrom[k] *= 1.0 - std::min(1.0, p);
        }
    }
    std::array<double, TableModel::kPawns> out{};
    for (size_t k = 0; k < out.size(); ++k) out[k] = at[k] < 0 ? 0 : 1.0 - safeFrom[k];
    return out;
}

// Whether a pawn of `me` on its square can be taken there at all.
bool exposed(const TableModel& m, const Board& b, int me, int pawn) {
    const Seat& S = m.seats[size_t(me)];
    const int pos = S.pawns[size_t(pawn)].pos;
    if (pos < 0 || pos > kLastRing) return false;
    const int sq = TableModel::SquareOf(S.color, pos);
    if (TableModel::IsSafeSquare(sq)) return false;
    if (b.joints[size_t(sq)]) return false;  // a joint guards its square
    if (RuleSetOf(m.mode).joints) return true;
    // Two of one colour on a square make a block nobody takes.
    return b.count[size_t(sq)][size_t(me)] == 1;
}

// A seat's pawns together: all four count where all four must come home;
// where fewer must, that many of the best count in full.
double seatWorth(const TableModel& m, std::array<double, TableModel::kPawns> v) {
    const int needed = RuleSetOf(m.mode).pawnsToWin;
    if (needed >= TableModel::kPawns) return v[0] + v[1] + v[2] + v[3];
    std::sort(v.begin(), v.end(), std::greater<>());
    double best = 0, spare = 0;
    for (int k = 0; k < TableModel::kPawns; ++k) (k < needed ? best : spare) += v[size_t(k)];
    return best + W().spare * spare;
}

// The share of our next rolls that would take a lone pawn of another seat.
double captureChance(const TableModel& m, const Board& b, int me) {
    const Seat& S = m.seats[size_t(me)];
    unsigned rolls = 0;
    for (const TableModel::Pawn& p : S.pawns) {
        if (p.pos < 0 || p.pos > kLastRing || p.partner >= 0) continue;
        for (int r = 1; r <= 6 && p.pos + r <= kLastRing; ++r) {
            const int sq = TableModel::SquareOf(S.color, p.pos + r);
            if (TableModel::IsSafeSquare(sq) || b.joints[size_t(sq)]) continue;
            for (size_t o = 0; o < b.count[size_t(sq)].size(); ++o)
                if (int(o) != me && b.count[size_t(sq)][o] == 1) rolls |= 1u << r;
        }
    }
    return rollsIn(rolls) / 6.0;
}

// The position from `me`'s side: our pawns' worth less what each is likely
// to lose, and our chance of a capture, against the other seats' pawns.
double positionValue(const TableModel& m, int me) {
    const Weights& w = W();
    const Board b(m);
    const auto risk = danger(m, b, me);
    const Seat& S = m.seats[size_t(me)];
    const bool locked = !S.canEnterHome;
    // While the column is locked a pawn at the door only waits there.
    const double doorValue = w.out + kLastRing - w.doorCap;
    std::array<double, TableModel::kPawns> v{};
    for (int k = 0; k < TableModel::kPawns; ++k) {
        const int pos = S.pawns[size_t(k)].pos;
        v[size_t(k)] = worth(pos);
        if (exposed(m, b, me, k)) v[size_t(k)] -= w.risk * risk[size_t(k)] * worth(pos);
        if (locked && pos >= 0 && v[size_t(k)] > doorValue)
            v[size_t(k)] = doorValue + 0.2 * (v[size_t(k)] - doorValue);
    }
    double theirs = 0;
    int others = 0;
    for (int o = 0; o < int(m.seats.size()); ++o) {
        if (o == me || !m.seats[size_t(o)].active) continue;
        ++others;
        std::array<double, TableModel::kPawns> t{};
        for (int k = 0; k < TableModel::kPawns; ++k) t[size_t(k)] = worth(m.seats[size_t(o)].pawns[size_t(k)].pos);
        theirs += seatWorth(m, t);
    }
    const double hunt = locked ? w.huntLocked : others <= 1 ? w.hunt2 : w.hunt;
    const double share = others <= 1 ? w.theirs2 : w.theirs;
    return seatWorth(m, v) + hunt * captureChance(m, b, me) - share * theirs;
}

bool isJointPair(const TableModel& m) {
    return m.candidates.size() == 2 && m.InJoint(m.current, m.candidates[1]);
}

// The value of moving `pawn`. A move that earns another roll is worth the
// best move of each roll that may follow, on average (`ahead`); one roll
// further on it counts a flat bonus.
double hardValue(const TableModel& m, int pawn, bool ahead) {
    const int me = m.current;
    TableModel after = m;
    const TableModel::Landing land = after.Move(pawn);
    if (after.seats[size_t(me)].place) return 1e9;  // the move finishes the seat
    const double unlock = land.homeOpened ? W().unlock : 0;
    if (land.next != TableModel::Next::RollAgain) return positionValue(after, me) + unlock;
    if (!ahead) return positionValue(after, me) + unlock + W().again;
    double sum = 0, here = 0;
    bool valued = false;
    for (int r = 1; r <= 6; ++r) {
        TableModel next = after;
        const TableModel::RollOutcome out = next.Roll(r);
        if (out.thirdSix || next.candidates.empty()) {
            // The turn ends where the move left it.
            if (!valued) here = positionValue(after, me) + unlock;
            valued = true;
            sum += here;
            continue;
        }
        double best = -1e18;
        for (int k : next.candidates) best = std::max(best, hardValue(next, k, false));
        sum += best + unlock;
    }
    return sum / 6;
}

}  // namespace

namespace BotStrategy {

const char* NameOf(BotDifficulty d) {
    switch (d) {
        case BotDifficulty::Easy: return "easy";
        case BotDifficulty::Hard: return "hard";
        case BotDifficulty::Normal: break;
    }
    return "normal";
}

std::optional<BotDifficulty> Parse(const std::string& word) {
    for (BotDifficulty d : {BotDifficulty::Easy, BotDifficulty::Normal, BotDifficulty::Hard})
        if (word == NameOf(d)) return d;
    return std::nullopt;
}

double HardValue(const TableModel& m, int pawn) { return hardValue(m, pawn, true); }

int EasyChoice(TableModel& m) {
    const int me = m.current;
    std::vector<int> takes, others;
    for (int k : m.candidates) {
        const int t = m.Target(me, k, m.roll);
        bool capture = false;
        const int sq = TableModel::SquareOf(m.seats[size_t(me)].color, t);
        if (t > 0 && !TableModel::IsSafeSquare(sq))
            for (const TableModel::PawnRef& r : m.PawnsOn(sq)) capture = capture || r.seat != me;
        (capture ? takes : others).push_back(k);
    }
    if (!takes.empty() && (others.empty() || m.DrawRoll(2) == 1)) return takes.front();
    const std::vector<int>& pool = others.empty() ? takes : others;
    return pool[size_t(m.DrawRoll(int(pool.size())) - 1)];
}

int Choose(TableModel& m, BotDifficulty d) {
    if (m.candidates.empty() || m.current < 0) return -1;
    if (d == BotDifficulty::Normal || m.candidates.size() == 1 || isJointPair(m)) return m.Choice();
    if (d == BotDifficulty::Easy) return EasyChoice(m);
    int best = -1;
    double bestValue = 0;
    for (int k : m.candidates) {
        const double v = HardValue(m, k);
        if (best < 0 || v > bestValue) {
            best = k;
            bestValue = v;
        }
    }
    return best;
}

ModelGameResult PlayGame(TableModel& m, const std::vector<BotDifficulty>& seats, std::vector<int>* journal,
                         int maxRolls) {
    auto choose = [&seats](TableModel& t) {
        const size_t seat = size_t(t.current);
        return Choose(t, seat < seats.size() ? seats[seat] : BotDifficulty::Normal);
    };
    return PlayModelGame(m, choose, journal, maxRolls);
}

}  // namespace BotStrategy
