/*
 * Plays a dice-and-pawns board game for two to four seats without any display: it decides which
 * moves are legal, carries out moves, captures, joints and placings, and stores the table. A turn
 * runs through Roll, which fills `candidates`, then Move, which accepts only a pawn from that list
 * and hands the landing to Land, whose `next` tells the caller whether to roll again or call
 * PassTurn. Pawns keep positions along their own seat's path, and SquareOf turns these into shared
 * board squares wherever seats can meet. The dice state lives in the table, so a stored game
 * continues with the same rolls. Storing goes through one set of field rows, walked by a reader, a
 * checker and two writers.
 */
#include "table/TableModel.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <stdexcept>
#include <type_traits>

#include "table/RuleSets.h"

namespace {

// Path indices count from a seat's own start square. L - 7 is the last ring square, the door of
// the home column, so `t <= L - 7` below means that a move stays on the ring.
constexpr int L = TableModel::kPathLength;

// Start squares and stars: four each, one per colour's quarter of the ring.
bool safeRing(int i) { return i % 13 == 0 || i % 13 == 8; }

// Advances the one-word state by an odd constant and returns a mixed copy of it. The state is all
// the generator needs, so saving that word saves the whole coming sequence; the unsigned
// arithmetic wraps by design.
uint64_t splitmix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// Seat 0 is the local person and the others are bots. A player count outside 2..4 is clamped, not
// refused. Where the mode locks the home column, seats start with it closed and must earn it by a
// capture or through OpenHomeIfParked.
TableModel TableModel::NewGame(GameMode mode, int players, uint64_t seed, int rotation) {
    TableModel m;
    m.mode = mode;
    m.homeLock = RuleSetOf(mode).homeLock;
    players = std::clamp(players, 2, 4);
    for (int k = 0; k < players; ++k) {
        Seat s;
        s.id = k == 0 ? "Player_1" : "_BOT_" + std::to_string(k);
        s.color = ColorOfSeat(players, k, rotation);
        s.bot = k != 0;
        s.local = k == 0;
        s.canEnterHome = !m.homeLock;
        m.seats.push_back(s);
    }
    m.SeedDice(seed);
    return m;
}

// With two players the second seat takes place 2, opposite the first, not the neighbouring
// quarter. Rotation may be negative or above 3: both remainders are lifted back into 0..3. For two
// players and rotation 1, seat 0 gets (0 - 1) → 3 and seat 1 gets (2 - 1) → 1, still two apart.
int TableModel::ColorOfSeat(int players, int seat, int rotation) {
    const int r = ((rotation % 4) + 4) % 4;
    const int place = (players == 2 && seat == 1) ? 2 : seat;
    return ((place - r) % 4 + 4) % 4;
}

// ---------------------------------------------------------------- board

int TableModel::SquareOf(int color, int i) {
    // -1 stands for "not on the board", which covers pawns in the yard. JointsOn and PawnsOn
    // return early on it, so yard pawns never appear to share a square.
    if (i < 0 || i >= L || color < 0 || color >= kColors) return -1;
    // Each colour starts 13 squares after the previous one and wraps round: on the ring of 52,
    // colour 1 at index 45 stands on (13 + 45) % 52 = 6.
    if (i < kRing - 1) return (13 * color + i) % kRing;
    // Home columns are numbered after the ring, six squares per colour, so colour 2 begins at
    // kRing + 12. No number is shared between colours, hence seats cannot meet there.
    return kRing + color * 6 + (i - (kRing - 1));
}

bool TableModel::IsSafeSquare(int square) { return square >= 0 && square < kRing && safeRing(square); }

int TableModel::SquareOfPawn(int seat, int pawn) const {
    const Seat& s = seats[size_t(seat)];
    return SquareOf(s.color, s.pawns[size_t(pawn)].pos);
}

// Returns one bit per seat that has a joint on the square: joints of seats 0 and 2 give binary
// 101. Callers clear their own bit with `& ~(1u << seat)` when only other seats' joints matter.
uint32_t TableModel::JointsOn(int square) const {
    uint32_t bits = 0;
    if (square < 0) return 0;
    for (size_t s = 0; s < seats.size(); ++s)
        for (const Pawn& p : seats[s].pawns)
            // Pawns at home are finished: they never stand in anyone's way.
            if (p.partner >= 0 && p.pos >= 0 && p.pos < kHome && SquareOf(seats[s].color, p.pos) == square)
                bits |= 1u << s;
    return bits;
}

std::vector<TableModel::PawnRef> TableModel::PawnsOn(int square) const {
    std::vector<PawnRef> out;
    if (square < 0) return out;
    for (size_t s = 0; s < seats.size(); ++s)
        for (size_t k = 0; k < kPawns; ++k)
            if (SquareOf(seats[s].color, seats[s].pawns[k].pos) == square) out.push_back({int(s), int(k)});
    // Oldest arrival first. Land walks the list from the back and so meets the newest pawn first.
    std::stable_sort(out.begin(), out.end(), [this](const PawnRef& a, const PawnRef& b) {
        return seats[size_t(a.seat)].pawns[size_t(a.pawn)].arrival < seats[size_t(b.seat)].pawns[size_t(b.pawn)].arrival;
    });
    return out;
}

// ---------------------------------------------------------------- rules

bool TableModel::CanMove(int seat, int pawn, int steps) const {
    // Roll relies on this one test through LegalMoves, and Move then trusts the resulting list, so
    // a rule left out here is not caught later.
    if (seat < 0 || seat >= int(seats.size()) || pawn < 0 || pawn >= kPawns || steps < 1) return false;
    const Seat& S = seats[size_t(seat)];
    const Pawn& P = S.pawns[size_t(pawn)];
    const int p = P.pos;
    // A yard pawn comes out on a six only. Its start square is not examined for joints, since a
    // start square is safe and a joint comes apart on landing there.
    if (p < 0) return steps == 6;
    if (P.partner < 0) {
        const int t = p + steps;
        if (p >= kHome || t > kHome) return false;  // home needs the exact count
        // A single pawn never lands on a joint, not even its own seat's, and
        // never passes another seat's joint.
        if (JointsOn(SquareOf(S.color, t))) return false;
        // Only the squares strictly between start and target are walked; the target was tested
        // above, against the pawn's own seat as well.
        for (int i = 1; i < steps; ++i)
            if (JointsOn(SquareOf(S.color, p + i)) & ~(1u << seat)) return false;
        return t <= L - 7 || HomeOpen(seat);
    }
    // A joint moves by half the roll, on even rolls, and no joint stops it.
    if (steps % 2 != 0) return false;
    // A roll of 6 moves a joint three squares and a roll of 4 moves it two.
    const int t = p + steps / 2;
    if (t >= L) return false;
    return t <= L - 7 || HomeOpen(seat);
}

// Fills the first n entries with pawn numbers in ascending order and returns n; the rest of `out`
// is left untouched. ChoiceIsForced depends on both pawns of a joint being listed, which holds
// because they share a position and so get the same answer from CanMove.
int TableModel::LegalMoves(int steps, std::array<int, kPawns>& out) const {
    int n = 0;
    if (current < 0 || current >= int(seats.size())) return 0;
    for (int k = 0; k < kPawns; ++k)
        if (CanMove(current, k, steps)) out[size_t(n++)] = k;
    return n;
}

// The path index the pawn would reach, or -1 for an illegal move. Leaving the yard uses up the
// whole six and ends on index 0, not 6.
int TableModel::Target(int seat, int pawn, int steps) const {
    if (!CanMove(seat, pawn, steps)) return -1;
    const Pawn& P = seats[size_t(seat)].pawns[size_t(pawn)];
    if (P.pos < 0) return 0;
    return P.pos + (P.partner >= 0 ? steps / 2 : steps);
}

// Rates a move for BestPawn without testing that it is legal. The first matching case wins, so the
// order matters: a step from an open square onto a safe one scores 400 even if other pawns stand
// there, before the cases for meeting an own pawn (700) or another seat's (500) are looked at.
int TableModel::MoveScore(int seat, int pawn, int steps) const {
    if (seat < 0 || seat >= int(seats.size()) || pawn < 0 || pawn >= kPawns) return 0;
    const Seat& S = seats[size_t(seat)];
    const Pawn& P = S.pawns[size_t(pawn)];
    if (P.pos < 0) return steps == 6 ? 300 : 0;
    const Seat* cur = current >= 0 && current < int(seats.size()) ? &seats[size_t(current)] : nullptr;
    if (mode == GameMode::Quick && cur && cur->canEnterHome) return 500;
    const int t = P.pos + (P.partner >= 0 ? steps / 2 : steps);
    if (t == kHome) return 1000;
    if (t < 0 || t >= L) return 0;
    const int here = SquareOf(S.color, P.pos), there = SquareOf(S.color, t);
    if (!IsSafeSquare(here) && IsSafeSquare(there)) return 400;
    const auto on = PawnsOn(there);
    for (const PawnRef& o : on)
        if (o.seat == seat && o.pawn != pawn) return 700;
    for (const PawnRef& o : on)
        if (o.seat != seat) return 500;
    // Leaving a safe square for an empty open one is the only move rated below zero, so a neutral
    // move (0) is preferred to it.
    if (IsSafeSquare(here)) return -100;
    return 0;
}

// Ties go to the pawn listed first. `best < 0` accepts the first pawn whatever its score, so a
// list with nothing but -100 moves still yields a pawn; -1 comes back only for an empty list.
int TableModel::BestPawn(const std::vector<int>& pawns, int steps) const {
    int best = -1, bestScore = 0;
    for (int k : pawns) {
        const int s = MoveScore(current, k, steps);
        if (best < 0 || s > bestScore) {
            best = k;
            bestScore = s;
        }
    }
    return best;
}

// For a joint, gives the pawn that is not the main one, whichever of the two was asked about. Move
// accepts either and walks both.
int TableModel::NotMainOf(int seat, int pawn) const {
    const Pawn& P = seats[size_t(seat)].pawns[size_t(pawn)];
    if (P.partner < 0) return pawn;
    return P.main ? P.partner : pawn;
}

bool TableModel::ChoiceIsForced() const {
    if (current < 0) return false;
    // Two candidates are one choice when the second is in a joint: its partner has the same legal
    // moves, so the other candidate must be that partner.
    return candidates.size() == 1 || (candidates.size() == 2 && InJoint(current, candidates[1]));
}

// Gives -1 when there is nothing to move, and otherwise a member of `candidates`, as Move
// requires. It reads `roll` and `candidates`, so it has to come after Roll and before Move.
int TableModel::Choice() const {
    if (candidates.empty() || current < 0) return -1;
    if (candidates.size() == 1) return candidates[0];
    if (ChoiceIsForced()) return NotMainOf(current, candidates[1]);
    return BestPawn(candidates, roll);
}

// The first output is thrown away, which leaves the state one step past the seed. Equal seeds give
// equal rolls.
void TableModel::SeedDice(uint64_t seed) {
    dice = seed;
    splitmix(dice);
}

int TableModel::DrawRoll(int faces) {
    if (faces < 1) faces = 1;
    const uint64_t x = splitmix(dice) >> 11;  // 53 random bits
    // Scales the fraction x / 2^53 to the number of faces: with 6 faces and x = 2^52 the product
    // shifts down to 3, a roll of 4. The product fits 64 bits up to 2048 faces.
    return 1 + int((x * uint64_t(faces)) >> 53);
}

bool TableModel::WalledIn(int seat, int pawn) const {
    const Seat& S = seats[size_t(seat)];
    const Pawn& P = S.pawns[size_t(pawn)];
    // Joints are excluded because no joint stops them, and a pawn at the door or beyond is not
    // what this test is about: the door has its own condition in OpenHomeIfParked.
    if (!homeLock || P.partner >= 0 || P.pos < 0 || P.pos >= L - 7) return false;
    const int ahead = SquareOf(S.color, P.pos + 1);
    for (size_t o = 0; o < seats.size(); ++o) {
        const Seat& O = seats[o];
        // A seat whose home is open can walk its joint off the door, so only a joint whose seat is
        // still locked out counts as a lasting wall.
        if (int(o) == seat || O.canEnterHome) continue;
        for (const Pawn& q : O.pawns)
            if (q.partner >= 0 && q.pos == L - 7 && SquareOf(O.color, q.pos) == ahead) return true;
    }
    return false;
}

// With the home column locked until a capture, a seat whose pawns all wait
// at the door of their home column can neither move nor capture, and when
// every seat is in that state the game could never end. Such a seat's home
// column opens: at once when every pawn still in play stands on the last
// ring square, or after three rolls in a row without a possible move while
// every pawn still in play is within the last six ring squares or walled in
// by a joint that waits at its own door (two such seats, each walling in the
// other's last pawn, would otherwise wait for ever).
bool TableModel::OpenHomeIfParked(int seat) {
    if (seat < 0 || seat >= int(seats.size()) || !homeLock) return false;
    Seat& S = seats[size_t(seat)];
    if (S.canEnterHome) return false;
    bool any = false, allAtDoor = true, allNear = true;
    for (int k = 0; k < kPawns; ++k) {
        const Pawn& p = S.pawns[size_t(k)];
        // Finished pawns are passed over; `any` then tells a seat with pawns still in play from
        // one that has none.
        if (p.pos == kHome) continue;
        if (p.pos < 0) return false;  // a yard pawn can still come out and capture
        any = true;
        allAtDoor = allAtDoor && p.pos == L - 7;
        // L - 12 to L - 7 are the last six ring squares. A pawn further back counts only if it is
        // walled in.
        allNear = allNear && (p.pos >= L - 12 || WalledIn(seat, k));
    }
    // `stuckRolls` is raised at the end of Roll, after this test has run, so three rolls without a
    // move open the column at the start of the seat's fourth.
    if (!any || !(allAtDoor || (allNear && S.stuckRolls >= 3))) return false;
    S.canEnterHome = true;
    S.stuckRolls = 0;
    return true;
}

// Starts a turn step: stores the roll, counts sixes and lists the pawns that may move. It moves
// nothing and does not pass the turn; with an empty `candidates` the caller has to call PassTurn,
// even after a six.
TableModel::RollOutcome TableModel::Roll(int value) {
    RollOutcome out;
    roll = value;
    candidates.clear();
    if (value == 6) {
        nextShot = true;
        sixes += 1;
        // `sixes` stays at 3 until PassTurn clears it, which is why the saved range goes up to 3.
        // This early return also leaves `stuckRolls` as it was.
        if (sixes == 3) {
            // The third six in a row ends the turn without a move.
            nextShot = false;
            out.thirdSix = true;
            return out;
        }
    } else {
        sixes = 0;
        nextShot = false;
    }
    if (current < 0 || current >= int(seats.size())) return out;
    // Has to run before LegalMoves, so that a column opened now already counts for this roll.
    out.homeOpened = OpenHomeIfParked(current);
    std::array<int, kPawns> c{};
    const int n = LegalMoves(value, c);
    candidates.assign(c.begin(), c.begin() + n);
    Seat& S = seats[size_t(current)];
    S.stuckRolls = n ? 0 : S.stuckRolls + 1;
    return out;
}

TableModel::Landing TableModel::Move(int pawn, bool countsForSeat, bool mayRollAgain) {
    // The check comes before any change, so a refused pawn leaves the table as it was. Clearing
    // `candidates` below means that a second Move without a new Roll is refused too.
    if (std::find(candidates.begin(), candidates.end(), pawn) == candidates.end())
        throw std::invalid_argument("pawn " + std::to_string(pawn) + " cannot move with " + std::to_string(roll));
    Seat& S = seats[size_t(current)];
    Pawn& P = S.pawns[size_t(pawn)];
    candidates.clear();
    if (P.pos < 0) {
        P.pos = 0;
        P.arrival = ++arrivals;
        return Land(current, pawn, false, countsForSeat, mayRollAgain);
    }
    if (P.partner < 0) {
        P.pos += roll;
        P.arrival = ++arrivals;
        return Land(current, pawn, false, countsForSeat, mayRollAgain);
    }
    // Both pawns of the joint walk; the other one arrives first and the main one lands.
    const int main = P.main ? pawn : P.partner;
    const int other = P.main ? P.partner : pawn;
    Pawn& O = S.pawns[size_t(other)];
    Pawn& M = S.pawns[size_t(main)];
    O.pos += roll / 2;
    O.arrival = ++arrivals;
    M.pos += roll / 2;
    M.arrival = ++arrivals;
    return Land(current, main, true, countsForSeat, mayRollAgain);
}

// Sends a pawn back to the yard, together with its partner if it has one, since a partner left
// behind would point at a pawn that is no longer in a joint. The capturing seat earns another roll
// and its home column; `homeOpened` is reported only when the column was closed until now.
void TableModel::Capture(PawnRef v, Landing& out) {
    Seat& S = seats[size_t(current)];
    nextShot = true;
    S.captures += 1;
    if (!S.canEnterHome) out.homeOpened = true;
    S.canEnterHome = true;
    Pawn& V = seats[size_t(v.seat)].pawns[size_t(v.pawn)];
    if (V.partner >= 0) {
        Pawn& W = seats[size_t(v.seat)].pawns[size_t(V.partner)];
        W = Pawn{};
    }
    V = Pawn{};
    out.captured.push_back(v);
}

// Applies the rules of the square the pawn has just reached, then chooses what comes next. The
// position must already be updated, because PawnsOn and JointsOn read it from the seats.
TableModel::Landing TableModel::Land(int seat, int pawn, bool movedAsJoint, bool countsForSeat, bool mayRollAgain) {
    Landing out;
    Seat& S = seats[size_t(seat)];
    Pawn& P = S.pawns[size_t(pawn)];
    const int p = P.pos;
    if (p < 0 || p >= L) {
        out.next = Next::ClockEndsTurn;
        return out;
    }
    const int square = SquareOf(S.color, p);
    bool more = true;
    if (IsSafeSquare(square)) {
        // No capture on a safe square; a joint comes apart here.
        if (P.partner >= 0) {
            S.pawns[size_t(P.partner)].partner = -1;
            S.pawns[size_t(P.partner)].main = false;
            P.partner = -1;
            P.main = false;
            out.dissolved = true;
            // A joint that comes apart ends the turn even if the roll was a six: `more` outranks
            // `nextShot` below.
            more = false;
        }
    } else {
        // Another seat's joint protects its square: nobody is captured there.
        const bool guarded = (JointsOn(square) & ~(1u << seat)) != 0;
        // Taken before any capture, so the list and the counts keep describing the square as the
        // pawn found it. Where the mode has no joints, two pawns of one seat count as 2 and both
        // stay, while a lone pawn is taken.
        const auto on = PawnsOn(square);
        std::array<int, kColors> count{};
        for (const PawnRef& r : on) count[size_t(r.seat) % kColors] += 1;
        const bool joints = RuleSetOf(mode).joints;
        for (int i = int(on.size()) - 1; i >= 0; --i) {
            const PawnRef r = on[size_t(i)];
            if (r.seat == seat && r.pawn == pawn) continue;
            Pawn& Q = seats[size_t(r.seat)].pawns[size_t(r.pawn)];
            if (r.seat != seat) {
                if (Q.pos < 0) continue;  // taken already with its joint
                if (!guarded && (joints || count[size_t(r.seat) % kColors] == 1)) Capture(r, out);
            } else if (joints && p != kHome && P.partner < 0 && Q.partner < 0) {
                // A pawn already in a joint is never taken into a second
                // one; pawns at home are finished and never join.
                P.partner = r.pawn;
                P.main = true;
                Q.partner = pawn;
                Q.main = false;
                out.joined = r;
            }
        }
    }

    if (p == kHome) {
        out.home = true;
        if (P.partner >= 0) {  // a joint that arrives home is two finished pawns
            S.pawns[size_t(P.partner)].partner = -1;
            S.pawns[size_t(P.partner)].main = false;
            P.partner = -1;
            P.main = false;
        }
        // Without `countsForSeat` the pawn still reaches home, but it neither adds to the seat's
        // total nor earns another roll.
        if (countsForSeat) {
            S.finishedPawns += movedAsJoint ? 2 : 1;
            const int needed = RuleSetOf(mode).pawnsToWin;
            // A joint adds two at once and may step over the needed number, hence >= and not ==.
            if (S.finishedPawns >= needed) {
                PlaceSeat(seat);
                out.next = Next::SeatFinished;
                out.gameOver = over;
                return out;
            }
            nextShot = true;
        }
    }
    // `mayRollAgain` false overrides an earned roll, but not a finished seat, which has returned
    // above.
    if (!mayRollAgain)
        out.next = Next::ClockEndsTurn;
    else if (!more)
        out.next = Next::PassTurn;
    else
        out.next = nextShot ? Next::RollAgain : Next::PassTurn;
    return out;
}

// Searches the later seats, then wraps to the first. The second loop includes `seat` itself, so
// the only active seat is followed by itself; -1 means that no seat is active.
int TableModel::NextSeat(int seat) const {
    const int n = int(seats.size());
    for (int i = seat + 1; i < n; ++i)
        if (seats[size_t(i)].active) return i;
    for (int i = 0; i < n; ++i)
        if (seats[size_t(i)].active) return i;
    return -1;
}

void TableModel::PassTurn() {
    // Once the game is over, `current` stays on the seat that moved last.
    if (over) return;
    const int next = NextSeat(current);
    if (next >= 0) current = next;
    sixes = 0;
    nextShot = false;
    candidates.clear();
}

int TableModel::Playing() const {
    int n = 0;
    for (const Seat& s : seats) n += s.active;
    return n;
}

// Gives the next free place, counted from 1, and takes the seat out of the turn order. The game
// ends when at most one seat is left playing; that last seat keeps place 0 and stays active, and
// FinalOrder puts it at the end.
bool TableModel::PlaceSeat(int seat) {
    if (seat < 0 || seat >= int(seats.size()) || over) return false;
    Seat& S = seats[size_t(seat)];
    if (S.place) return false;  // one place per seat
    order.push_back(seat);
    S.place = int(order.size());
    S.active = false;
    if (Playing() <= 1) over = true;
    return true;
}

// Seats without a place follow the placed ones in seating order: with four seats and `order` {2,
// 0} the result is {2, 0, 1, 3}, so PlaceOf(3) is 4.
std::vector<int> TableModel::FinalOrder() const {
    std::vector<int> out = order;
    for (int s = 0; s < int(seats.size()); ++s)
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

int TableModel::PlaceOf(int seat) const {
    const std::vector<int> all = FinalOrder();
    const auto it = std::find(all.begin(), all.end(), seat);
    return it == all.end() ? 0 : int(it - all.begin()) + 1;
}

// Two tables are equal when their saved forms are, so a member without a row in the field
// functions below would not take part.
bool TableModel::operator==(const TableModel& o) const { return ToJson() == o.ToJson(); }

// ---------------------------------------------------------------- a whole game

ModelGameResult PlayModelGame(TableModel& m, std::vector<int>* journal, int maxRolls) {
    return PlayModelGame(m, [](TableModel& t) { return t.Choice(); }, journal, maxRolls);
}

// Plays until the game is over or `maxRolls` is used up; in the second case `ended` is false and
// the table stays where it stopped. `choose` is asked only when a pawn can move and must return
// one of `candidates`, or Move throws.
ModelGameResult PlayModelGame(TableModel& m, const std::function<int(TableModel&)>& choose, std::vector<int>* journal,
                              int maxRolls) {
    ModelGameResult r;
    while (!m.over && r.rolls < maxRolls) {
        const int value = m.DrawRoll();
        ++r.rolls;
        ++r.faces[size_t(value - 1)];
        // Written before Roll, so a third six or a roll without a move leaves a roll entry with no
        // move after it.
        if (journal) journal->push_back(TableJournal::RollOf(m.current, value));
        const TableModel::RollOutcome out = m.Roll(value);
        if (out.thirdSix || m.candidates.empty()) {
            m.PassTurn();
            continue;
        }
        const int k = choose(m);
        if (journal) journal->push_back(TableJournal::MoveOf(m.current, k));
        const TableModel::Landing land = m.Move(k);
        ++r.moves;
        r.captures += int(land.captured.size());
        // A finished seat is passed on here as well; if its landing ended the game, PassTurn does
        // nothing.
        if (land.next != TableModel::Next::RollAgain) m.PassTurn();
    }
    r.ended = m.over;
    if (r.ended)
        for (int s : m.FinalOrder()) r.order.push_back(m.seats[size_t(s)].id);
    return r;
}

// ---------------------------------------------------------------- saving

// The saved table is the fields below, one row each: its key, its range and
// the member it holds. Reading, both writers and the check walk the same
// rows; the rules between fields (joints that pair up, places that match the
// order) are stated once, in `consistent`.

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("saved table: " + what); }

// Where a field stands in the saved table ("seats[1].pawns[2]"), built only
// for a refusal.
struct Where {
    // Points at the enclosing reader's or checker's own `at`, which stays alive on the stack while
    // the nested rows are walked. The outermost one has no parent, so its fields appear by bare
    // name: "roll", but "seats[1].pawns[2].pos" further in.
    const Where* up = nullptr;
    const char* key = nullptr;
    int index = -1;
    std::string str() const {
        std::string s = up && up->up ? up->str() + "." : up ? "" : "table";
        if (key) s += key;
        if (index >= 0) s += "[" + std::to_string(index) + "]";
        return s;
    }
    std::string of(const char* field) const { return up ? str() + "." + field : field; }
};

std::string range(int64_t lo, int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// The rows. `n` is the number of seats, which some ranges depend on.
template <class P, class V>
void pawnFields(P& p, V& v) {
    // A row fixes the key, the range and the place in the written order for the reader, the
    // checker and both writers at once. A new row is required straight away: Reader refuses a
    // value saved without it.
    v.whole("pos", p.pos, -1, TableModel::kHome);
    v.whole("partner", p.partner, -1, TableModel::kPawns - 1);
    v.flag("main", p.main);
    v.whole("arrival", p.arrival, 0, UINT32_MAX);
}

template <class S, class V>
void seatFields(S& s, int n, V& v) {
    v.name("id", s.id);
    v.whole("color", s.color, 0, TableModel::kColors - 1);
    v.flag("bot", s.bot);
    v.flag("local", s.local);
    v.flag("canEnterHome", s.canEnterHome);
    v.whole("finishedPawns", s.finishedPawns, 0, TableModel::kPawns);
    v.flag("active", s.active);
    v.whole("place", s.place, 0, n);
    v.whole("captures", s.captures, 0, INT32_MAX);
    v.whole("stuckRolls", s.stuckRolls, 0, INT32_MAX);
    v.rows("pawns", s.pawns, TableModel::kPawns, TableModel::kPawns, [](auto& p, auto& w) { pawnFields(p, w); });
}

// `n` is passed in, not taken from `m.seats`, because while reading the seats are still empty when
// `current` and `order` need their range.
template <class T, class V>
void tableFields(T& m, int n, V& v) {
    v.whole("mode", m.mode, 0, kRuleSetCount - 1);
    v.flag("homeLock", m.homeLock);
    v.whole("current", m.current, -1, n - 1);
    v.whole("roll", m.roll, 0, 6);
    v.whole("sixes", m.sixes, 0, 3);
    v.flag("nextShot", m.nextShot);
    v.list("candidates", m.candidates, 0, TableModel::kPawns - 1);
    v.list("order", m.order, 0, n - 1);
    v.flag("over", m.over);
    v.whole("arrivals", m.arrivals, 0, UINT32_MAX);
    v.whole("dice", m.dice, 0, UINT64_MAX);
    v.rows("seats", m.seats, 2, TableModel::kColors, [n](auto& s, auto& w) { seatFields(s, n, w); });
}

// The rules between fields, for a table whose fields are each in range.
void consistent(const TableModel& m) {
    // One bit per colour. The shift, like the `partner` and `order` lookups below, is valid only
    // because the rows were range-checked first.
    uint32_t colors = 0;
    for (size_t s = 0; s < m.seats.size(); ++s) {
        const TableModel::Seat& S = m.seats[s];
        const std::string where = "seats[" + std::to_string(s) + "]";
        if (colors & (1u << S.color)) refuse(where + " repeats colour " + std::to_string(S.color));
        colors |= 1u << S.color;
        for (int k = 0; k < TableModel::kPawns; ++k) {
            const TableModel::Pawn& P = S.pawns[size_t(k)];
            if (P.partner < 0) {
                if (P.main) refuse(where + ".pawns[" + std::to_string(k) + "] is the main pawn of no joint");
                continue;
            }
            const TableModel::Pawn& Q = S.pawns[size_t(P.partner)];
            // A joint must be mutual, on one square, out of the yard and with exactly one main
            // pawn. Both ends are tested, as each pawn of the pair gets its own pass through the
            // loop.
            if (P.partner == k || Q.partner != k || Q.pos != P.pos || P.pos < 0 || P.main == Q.main)
                refuse(where + ".pawns[" + std::to_string(k) + "] is in a joint that does not pair up");
        }
        // A seat is active exactly while it has no place, as PlaceSeat leaves it.
        if (S.active == (S.place != 0)) refuse(where + " is both playing and placed, or neither");
    }
    for (size_t i = 0; i < m.order.size(); ++i)
        if (m.seats[size_t(m.order[i])].place != int(i) + 1) refuse("order does not match the seats' places");
    int placed = 0;
    for (const TableModel::Seat& s : m.seats) placed += s.place != 0;
    if (placed != int(m.order.size())) refuse("order does not match the seats' places");
}

template <class I>
int64_t wide(I x) {
    if constexpr (std::is_enum_v<I>) return int64_t(x);
    else if constexpr (std::is_unsigned_v<I> && sizeof(I) == 8) return x > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(x);
    else return int64_t(x);
}

// Reads the rows from JSON, refusing anything missing, of another type or out of range.
struct Reader {
    const Json& j;
    Where at;

    const Json& field(const char* key) const {
        if (!j.is_object()) refuse(at.str() + " is not an object");
        auto it = j.find(key);
        if (it == j.end()) refuse(at.str() + " has no \"" + key + "\"");
        return *it;
    }
    void flag(const char* key, bool& x) const {
        const Json& v = field(key);
        if (!v.is_boolean()) refuse(at.of(key) + " is not true or false");
        x = v.get<bool>();
    }
    void name(const char* key, std::string& x) const {
        const Json& v = field(key);
        if (!v.is_string() || v.get<std::string>().empty()) refuse(at.of(key) + " is not a name");
        x = v.get<std::string>();
    }
    template <class I>
    void whole(const char* key, I& x, int64_t lo, uint64_t hi) const {
        const Json& v = field(key);
        if (!v.is_number_integer()) refuse(at.of(key) + " is not a whole number");
        // Values above INT64_MAX, which `dice` can reach, fit only the unsigned form. No lower
        // bound is needed here, since the rows' lower bounds are -1 or 0. A number built in memory
        // from an int is held as signed and takes the path below.
        if (v.is_number_unsigned()) {
            const uint64_t u = v.get<uint64_t>();
            if (u > hi) refuse(at.of(key) + " = " + std::to_string(u) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
            x = I(u);
            return;
        }
        const int64_t w = v.get<int64_t>();
        if (w < lo || (w >= 0 && uint64_t(w) > hi))
            refuse(at.of(key) + " = " + std::to_string(w) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        x = I(w);
    }
    void list(const char* key, std::vector<int>& x, int lo, int hi) const {
        const Json& v = field(key);
        if (!v.is_array()) refuse(at.of(key) + " is not a list");
        x.clear();
        for (const Json& e : v) {
            if (!e.is_number_integer() || e.get<int64_t>() < lo || e.get<int64_t>() > hi)
                refuse(at.of(key) + " holds " + e.dump() + ", not a number in " + range(lo, hi));
            x.push_back(e.get<int>());
        }
    }
    template <class C, class F>
    void rows(const char* key, C& items, size_t lo, size_t hi, F fields) const {
        const Json& v = field(key);
        if (!v.is_array() || v.size() < lo || v.size() > hi)
            refuse(at.of(key) + " is not a list of " + (lo == hi ? std::to_string(lo) : range(int64_t(lo), int64_t(hi))) + " " +
                   key);
        // A container that can grow takes the size of the list. One of fixed size relies on `lo`
        // and `hi` both being its length, as the pawns row passes them.
        if constexpr (requires { items.resize(0); }) items.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            Reader r{v[i], Where{&at, key, int(i)}};
            fields(items[i], r);
        }
    }
};

// Checks the rows of a table in memory, at no cost while all is well.
struct Checker {
    Where at;
    // A bool has no value out of range; the method exists so that the rows can call it.
    void flag(const char*, bool) const {}
    void name(const char* key, const std::string& x) const {
        if (x.empty()) refuse(at.of(key) + " is not a name");
    }
    template <class I>
    void whole(const char* key, I x, int64_t lo, uint64_t hi) const {
        // Unsigned members are compared without going through int64_t, which could not hold the
        // upper half of `dice`. Enums take the other branch and are checked by their number.
        if constexpr (std::is_unsigned_v<I> && !std::is_enum_v<I>) {
            if (uint64_t(x) > hi) refuse(at.of(key) + " = " + std::to_string(x) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        } else {
            const int64_t w = int64_t(x);
            if (w < lo || (w >= 0 && uint64_t(w) > hi))
                refuse(at.of(key) + " = " + std::to_string(w) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        }
    }
    void list(const char* key, const std::vector<int>& x, int lo, int hi) const {
        for (int e : x)
            if (e < lo || e > hi) refuse(at.of(key) + " holds " + std::to_string(e) + ", not a number in " + range(lo, hi));
    }
    template <class C, class F>
    void rows(const char* key, const C& items, size_t lo, size_t hi, F fields) const {
        if (items.size() < lo || items.size() > hi)
            refuse(at.of(key) + " is not a list of " + (lo == hi ? std::to_string(lo) : range(int64_t(lo), int64_t(hi))) + " " +
                   key);
        for (size_t i = 0; i < items.size(); ++i) {
            Checker c{Where{&at, key, int(i)}};
            fields(items[i], c);
        }
    }
};

// Writes the rows as a JSON value.
struct JsonWriter {
    Json& j;
    void flag(const char* key, bool x) const { j[key] = x; }
    void name(const char* key, const std::string& x) const { j[key] = x; }
    template <class I>
    void whole(const char* key, I x, int64_t, uint64_t) const {
        // Enums are stored as their number. TextWriter does the same, and the two have to change
        // together to keep their texts equal.
        if constexpr (std::is_enum_v<I>) j[key] = int(x);
        else j[key] = x;
    }
    void list(const char* key, const std::vector<int>& x, int, int) const { j[key] = x; }
    template <class C, class F>
    void rows(const char* key, const C& items, size_t, size_t, F fields) const {
        Json& a = j[key] = Json::array();
        for (const auto& item : items) {
            Json e = Json::object();
            JsonWriter w{e};
            fields(item, w);
            a.push_back(std::move(e));
        }
    }
};


// Writes one JSON object straight into text, byte for byte as the JSON
// writer dumps the same value: `{"a":1,"b":true}`.
class ObjectText {
public:
    // The braces follow the object's lifetime: the opening one is written here and the closing one
    // by the destructor, so nothing else may be appended to `out` for the enclosing object until
    // this one is gone.
    explicit ObjectText(std::string& out) : out_(out) { out_ += '{'; }
    ~ObjectText() { out_ += '}'; }
    template <class T>
    ObjectText& operator()(const char* key, const T& value) {
        out_ += first_ ? "\"" : ",\"";
        first_ = false;
        // Keys are copied without escaping, so they must be plain names without quotes or
        // backslashes.
        out_ += key;
        out_ += "\":";
        put(value);
        return *this;
    }
    // A key whose value the caller writes next.
    std::string& key(const char* key) {
        (*this)(key, Raw{});
        // The key and colon are already written; the caller must append one complete JSON value
        // before adding the next member.
        return out_;
    }

private:
    struct Raw {};
    std::string& out_;
    bool first_ = true;

    void put(Raw) {}
    // As an exact, non-template match this wins over the integral template, so flags come out as
    // words.
    void put(bool b) { out_ += b ? "true" : "false"; }
    template <std::integral T>
    void put(T v) {
        // The longest 64-bit value takes 20 characters. to_chars adds no terminator, so the
        // returned pointer marks the end.
        char buf[24];
        out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    void put(const std::vector<int>& v) {
        out_ += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out_ += ',';
            put(v[i]);
        }
        out_ += ']';
    }
    // A name: anything beyond plain printable ASCII goes through the JSON
    // writer itself (escapes, and its check of UTF-8).
    void put(const std::string& s) {
        for (char c : s)
            if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
                out_ += Json(s).dump();
                return;
            }
        out_ += '"';
        out_ += s;
        out_ += '"';
    }
};

}  // namespace

namespace {

// Writes the rows straight onto text, byte for byte as JsonWriter's value dumps.
struct TextWriter {
    std::string& out;
    ObjectText& obj;
    void flag(const char* key, bool x) const { obj(key, x); }
    void name(const char* key, const std::string& x) const { obj(key, x); }
    template <class I>
    void whole(const char* key, I x, int64_t, uint64_t) const {
        if constexpr (std::is_enum_v<I>) obj(key, int(x));
        else obj(key, x);
    }
    void list(const char* key, const std::vector<int>& x, int, int) const { obj(key, x); }
    template <class C, class F>
    void rows(const char* key, const C& items, size_t, size_t, F fields) const {
        obj.key(key) += '[';
        bool first = true;
        for (const auto& item : items) {
            if (!first) out += ',';
            first = false;
            // Lives for one pass of the loop, so its closing brace is written before the next
            // comma or the final bracket.
            ObjectText e(out);
            TextWriter w{out, e};
            fields(item, w);
        }
        out += ']';
    }
};

// The number of seats a saved table holds, refused outside 2..4.
int seatCount(size_t n) {
    if (n < 2 || n > size_t(TableModel::kColors)) refuse("seats is not a list of 2 to 4 seats");
    return int(n);
}

}  // namespace

// Writes whatever the table holds without checking it; Check is the separate step that finds a
// table FromJson would refuse.
nlohmann::ordered_json TableModel::ToJson() const {
    Json j = Json::object();
    JsonWriter w{j};
    tableFields(*this, int(seats.size()), w);
    return j;
}

// The seats are counted first because other ranges depend on their number; anything but a list
// counts as 0 and is refused. The table is built in a local, so a refusal leaves no half-read one
// behind.
TableModel TableModel::FromJson(const nlohmann::ordered_json& j) {
    Reader r{j, Where{}};
    const Json& js = r.field("seats");
    const int n = seatCount(js.is_array() ? js.size() : 0);
    TableModel m;
    tableFields(m, n, r);
    consistent(m);
    return m;
}

// Appends to the text already in `out`. The closing brace comes when `table` goes out of scope at
// the end.
void TableModel::AppendJson(std::string& out) const {
    ObjectText table(out);
    TextWriter w{out, table};
    tableFields(*this, int(seats.size()), w);
}

// Uses the same rows and the same `consistent` as FromJson, and throws std::invalid_argument in
// the same way, but builds no JSON. The range check has to come first, since `consistent` uses the
// fields as indices.
void TableModel::Check() const {
    const int n = seatCount(seats.size());
    Checker c{Where{}};
    tableFields(*this, n, c);
    consistent(*this);
}
