#include "table/TableModel.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <stdexcept>

#include "table/RuleSets.h"

namespace {

constexpr int L = TableModel::kPathLength;

// Start squares and stars: four each, one per colour's quarter of the ring.
bool safeRing(int i) { return i % 13 == 0 || i % 13 == 8; }

uint64_t splitmix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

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

int TableModel::ColorOfSeat(int players, int seat, int rotation) {
    const int r = ((rotation % 4) + 4) % 4;
    const int place = (players == 2 && seat == 1) ? 2 : seat;
    return ((place - r) % 4 + 4) % 4;
}

// ---------------------------------------------------------------- board

int TableModel::SquareOf(int color, int i) {
    if (i < 0 || i >= L || color < 0 || color >= kColors) return -1;
    if (i < kRing - 1) return (13 * color + i) % kRing;
    return kRing + color * 6 + (i - (kRing - 1));
}

bool TableModel::IsSafeSquare(int square) { return square >= 0 && square < kRing && safeRing(square); }

int TableModel::SquareOfPawn(int seat, int pawn) const {
    const Seat& s = seats[size_t(seat)];
    return SquareOf(s.color, s.pawns[size_t(pawn)].pos);
}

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
    std::stable_sort(out.begin(), out.end(), [this](const PawnRef& a, const PawnRef& b) {
        return seats[size_t(a.seat)].pawns[size_t(a.pawn)].arrival < seats[size_t(b.seat)].pawns[size_t(b.pawn)].arrival;
    });
    return out;
}

// ---------------------------------------------------------------- rules

bool TableModel::CanMove(int seat, int pawn, int steps) const {
    if (seat < 0 || seat >= int(seats.size()) || pawn < 0 || pawn >= kPawns || steps < 1) return false;
    const Seat& S = seats[size_t(seat)];
    const Pawn& P = S.pawns[size_t(pawn)];
    const int p = P.pos;
    if (p < 0) return steps == 6;
    if (P.partner < 0) {
        const int t = p + steps;
        if (p >= kHome || t > kHome) return false;  // home needs the exact count
        // A single pawn never lands on a joint, not even its own seat's, and
        // never passes another seat's joint.
        if (JointsOn(SquareOf(S.color, t))) return false;
        for (int i = 1; i < steps; ++i)
            if (JointsOn(SquareOf(S.color, p + i)) & ~(1u << seat)) return false;
        return t <= L - 7 || HomeOpen(seat);
    }
    // A joint moves by half the roll, on even rolls, and no joint stops it.
    if (steps % 2 != 0) return false;
    const int t = p + steps / 2;
    if (t >= L) return false;
    return t <= L - 7 || HomeOpen(seat);
}

int TableModel::LegalMoves(int steps, std::array<int, kPawns>& out) const {
    int n = 0;
    if (current < 0 || current >= int(seats.size())) return 0;
    for (int k = 0; k < kPawns; ++k)
        if (CanMove(current, k, steps)) out[size_t(n++)] = k;
    return n;
}

int TableModel::Target(int seat, int pawn, int steps) const {
    if (!CanMove(seat, pawn, steps)) return -1;
    const Pawn& P = seats[size_t(seat)].pawns[size_t(pawn)];
    if (P.pos < 0) return 0;
    return P.pos + (P.partner >= 0 ? steps / 2 : steps);
}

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
    if (IsSafeSquare(here)) return -100;
    return 0;
}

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

int TableModel::NotMainOf(int seat, int pawn) const {
    const Pawn& P = seats[size_t(seat)].pawns[size_t(pawn)];
    if (P.partner < 0) return pawn;
    return P.main ? P.partner : pawn;
}

int TableModel::Choice() const {
    if (candidates.empty() || current < 0) return -1;
    if (candidates.size() == 1) return candidates[0];
    if (candidates.size() == 2 && InJoint(current, candidates[1])) return NotMainOf(current, candidates[1]);
    return BestPawn(candidates, roll);
}

void TableModel::SeedDice(uint64_t seed) {
    dice = seed;
    splitmix(dice);
}

int TableModel::DrawRoll(int faces) {
    if (faces < 1) faces = 1;
    const uint64_t x = splitmix(dice) >> 11;  // 53 random bits
    return 1 + int((x * uint64_t(faces)) >> 53);
}

bool TableModel::WalledIn(int seat, int pawn) const {
    const Seat& S = seats[size_t(seat)];
    const Pawn& P = S.pawns[size_t(pawn)];
    if (!homeLock || P.partner >= 0 || P.pos < 0 || P.pos >= L - 7) return false;
    const int ahead = SquareOf(S.color, P.pos + 1);
    for (size_t o = 0; o < seats.size(); ++o) {
        const Seat& O = seats[o];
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
        if (p.pos == kHome) continue;
        if (p.pos < 0) return false;  // a yard pawn can still come out and capture
        any = true;
        allAtDoor = allAtDoor && p.pos == L - 7;
        allNear = allNear && (p.pos >= L - 12 || WalledIn(seat, k));
    }
    if (!any || !(allAtDoor || (allNear && S.stuckRolls >= 3))) return false;
    S.canEnterHome = true;
    S.stuckRolls = 0;
    return true;
}

TableModel::RollOutcome TableModel::Roll(int value) {
    RollOutcome out;
    roll = value;
    candidates.clear();
    if (value == 6) {
        nextShot = true;
        sixes += 1;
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
    out.homeOpened = OpenHomeIfParked(current);
    std::array<int, kPawns> c{};
    const int n = LegalMoves(value, c);
    candidates.assign(c.begin(), c.begin() + n);
    Seat& S = seats[size_t(current)];
    S.stuckRolls = n ? 0 : S.stuckRolls + 1;
    return out;
}

TableModel::Landing TableModel::Move(int pawn, bool countsForSeat, bool mayRollAgain) {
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
            more = false;
        }
    } else {
        // Another seat's joint protects its square: nobody is captured there.
        const bool guarded = (JointsOn(square) & ~(1u << seat)) != 0;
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
        if (countsForSeat) {
            S.finishedPawns += movedAsJoint ? 2 : 1;
            const int needed = RuleSetOf(mode).pawnsToWin;
            if (S.finishedPawns >= needed) {
                PlaceSeat(seat);
                out.next = Next::SeatFinished;
                out.gameOver = over;
                return out;
            }
            nextShot = true;
        }
    }
    if (!mayRollAgain)
        out.next = Next::ClockEndsTurn;
    else if (!more)
        out.next = Next::PassTurn;
    else
        out.next = nextShot ? Next::RollAgain : Next::PassTurn;
    return out;
}

int TableModel::NextSeat(int seat) const {
    const int n = int(seats.size());
    for (int i = seat + 1; i < n; ++i)
        if (seats[size_t(i)].active) return i;
    for (int i = 0; i < n; ++i)
        if (seats[size_t(i)].active) return i;
    return -1;
}

void TableModel::PassTurn() {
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

bool TableModel::operator==(const TableModel& o) const { return ToJson() == o.ToJson(); }

// ---------------------------------------------------------------- a whole game

ModelGameResult PlayModelGame(TableModel& m, std::vector<int>* journal, int maxRolls) {
    return PlayModelGame(m, [](TableModel& t) { return t.Choice(); }, journal, maxRolls);
}

ModelGameResult PlayModelGame(TableModel& m, const std::function<int(TableModel&)>& choose, std::vector<int>* journal,
                              int maxRolls) {
    ModelGameResult r;
    while (!m.over && r.rolls < maxRolls) {
        const int value = m.DrawRoll();
        ++r.rolls;
        ++r.faces[size_t(value - 1)];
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
        if (land.next != TableModel::Next::RollAgain) m.PassTurn();
    }
    r.ended = m.over;
    if (r.ended)
        for (int s : m.FinalOrder()) r.order.push_back(m.seats[size_t(s)].id);
    return r;
}

// ---------------------------------------------------------------- saving

nlohmann::ordered_json TableModel::ToJson() const {
    nlohmann::ordered_json j;
    j["mode"] = int(mode);
    j["homeLock"] = homeLock;
    j["current"] = current;
    j["roll"] = roll;
    j["sixes"] = sixes;
    j["nextShot"] = nextShot;
    j["candidates"] = candidates;
    j["order"] = order;
    j["over"] = over;
    j["arrivals"] = arrivals;
    j["dice"] = dice;
    auto& js = j["seats"] = nlohmann::ordered_json::array();
    for (const Seat& s : seats) {
        nlohmann::ordered_json e;
        e["id"] = s.id;
        e["color"] = s.color;
        e["bot"] = s.bot;
        e["local"] = s.local;
        e["canEnterHome"] = s.canEnterHome;
        e["finishedPawns"] = s.finishedPawns;
        e["active"] = s.active;
        e["place"] = s.place;
        e["captures"] = s.captures;
        e["stuckRolls"] = s.stuckRolls;
        auto& jp = e["pawns"] = nlohmann::ordered_json::array();
        for (const Pawn& p : s.pawns)
            jp.push_back({{"pos", p.pos}, {"partner", p.partner}, {"main", p.main}, {"arrival", p.arrival}});
        js.push_back(std::move(e));
    }
    return j;
}

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("saved table: " + what); }

const Json& field(const Json& j, const char* key, const std::string& where) {
    if (!j.is_object()) refuse(where + " is not an object");
    auto it = j.find(key);
    if (it == j.end()) refuse(where + " has no \"" + key + "\"");
    return *it;
}

bool boolean(const Json& j, const char* key, const std::string& where) {
    const Json& v = field(j, key, where);
    if (!v.is_boolean()) refuse(where + "." + key + " is not true or false");
    return v.get<bool>();
}

int64_t whole(const Json& j, const char* key, const std::string& where, int64_t lo, int64_t hi) {
    const Json& v = field(j, key, where);
    if (!v.is_number_integer()) refuse(where + "." + key + " is not a whole number");
    const int64_t x = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : v.get<int64_t>();
    if (x < lo || x > hi)
        refuse(where + "." + key + " = " + std::to_string(x) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return x;
}

std::vector<int> wholeList(const Json& j, const char* key, const std::string& where, int lo, int hi) {
    const Json& v = field(j, key, where);
    if (!v.is_array()) refuse(where + "." + key + " is not a list");
    std::vector<int> out;
    for (const Json& e : v) {
        if (!e.is_number_integer() || e.get<int64_t>() < lo || e.get<int64_t>() > hi)
            refuse(where + "." + key + " holds " + e.dump() + ", not a number in " + std::to_string(lo) + ".." +
                   std::to_string(hi));
        out.push_back(e.get<int>());
    }
    return out;
}

}  // namespace

TableModel TableModel::FromJson(const nlohmann::ordered_json& j) {
    TableModel m;
    const std::string top = "table";
    m.mode = GameMode(whole(j, "mode", top, 0, kRuleSetCount - 1));
    m.homeLock = boolean(j, "homeLock", top);
    const Json& js = field(j, "seats", top);
    if (!js.is_array() || js.size() < 2 || js.size() > 4) refuse("seats is not a list of 2 to 4 seats");
    const int n = int(js.size());
    uint32_t colors = 0;
    for (int s = 0; s < n; ++s) {
        const std::string where = "seats[" + std::to_string(s) + "]";
        const Json& e = js[size_t(s)];
        Seat S;
        const Json& id = field(e, "id", where);
        if (!id.is_string() || id.get<std::string>().empty()) refuse(where + ".id is not a name");
        S.id = id.get<std::string>();
        S.color = int(whole(e, "color", where, 0, kColors - 1));
        if (colors & (1u << S.color)) refuse(where + " repeats colour " + std::to_string(S.color));
        colors |= 1u << S.color;
        S.bot = boolean(e, "bot", where);
        S.local = boolean(e, "local", where);
        S.canEnterHome = boolean(e, "canEnterHome", where);
        S.finishedPawns = int(whole(e, "finishedPawns", where, 0, kPawns));
        S.active = boolean(e, "active", where);
        S.place = int(whole(e, "place", where, 0, n));
        S.captures = int(whole(e, "captures", where, 0, INT32_MAX));
        S.stuckRolls = int(whole(e, "stuckRolls", where, 0, INT32_MAX));
        const Json& jp = field(e, "pawns", where);
        if (!jp.is_array() || jp.size() != kPawns) refuse(where + ".pawns is not a list of 4 pawns");
        for (int k = 0; k < kPawns; ++k) {
            const std::string w = where + ".pawns[" + std::to_string(k) + "]";
            Pawn& P = S.pawns[size_t(k)];
            P.pos = int(whole(jp[size_t(k)], "pos", w, -1, kHome));
            P.partner = int(whole(jp[size_t(k)], "partner", w, -1, kPawns - 1));
            P.main = boolean(jp[size_t(k)], "main", w);
            P.arrival = uint32_t(whole(jp[size_t(k)], "arrival", w, 0, UINT32_MAX));
        }
        for (int k = 0; k < kPawns; ++k) {
            const Pawn& P = S.pawns[size_t(k)];
            if (P.partner < 0) {
                if (P.main) refuse(where + ".pawns[" + std::to_string(k) + "] is the main pawn of no joint");
                continue;
            }
            const Pawn& Q = S.pawns[size_t(P.partner)];
            if (P.partner == k || Q.partner != k || Q.pos != P.pos || P.pos < 0 || P.main == Q.main)
                refuse(where + ".pawns[" + std::to_string(k) + "] is in a joint that does not pair up");
        }
        if (S.active == (S.place != 0)) refuse(where + " is both playing and placed, or neither");
        m.seats.push_back(std::move(S));
    }
    m.current = int(whole(j, "current", top, -1, n - 1));
    m.roll = int(whole(j, "roll", top, 0, 6));
    m.sixes = int(whole(j, "sixes", top, 0, 3));
    m.nextShot = boolean(j, "nextShot", top);
    m.candidates = wholeList(j, "candidates", top, 0, kPawns - 1);
    m.order = wholeList(j, "order", top, 0, n - 1);
    for (size_t i = 0; i < m.order.size(); ++i)
        if (m.seats[size_t(m.order[i])].place != int(i) + 1) refuse("order does not match the seats' places");
    int placed = 0;
    for (const Seat& s : m.seats) placed += s.place != 0;
    if (placed != int(m.order.size())) refuse("order does not match the seats' places");
    m.over = boolean(j, "over", top);
    m.arrivals = uint32_t(whole(j, "arrivals", top, 0, UINT32_MAX));
    const Json& d = field(j, "dice", top);
    if (!d.is_number_unsigned() && !(d.is_number_integer() && d.get<int64_t>() >= 0)) refuse("dice is not a whole number");
    m.dice = d.get<uint64_t>();
    return m;
}

namespace {

// Writes one JSON object straight into text, byte for byte as the JSON
// writer dumps the same value: `{"a":1,"b":true}`.
class ObjectText {
public:
    explicit ObjectText(std::string& out) : out_(out) { out_ += '{'; }
    ~ObjectText() { out_ += '}'; }
    template <class T>
    ObjectText& operator()(const char* key, const T& value) {
        out_ += first_ ? "\"" : ",\"";
        first_ = false;
        out_ += key;
        out_ += "\":";
        put(value);
        return *this;
    }
    // A key whose value the caller writes next.
    std::string& key(const char* key) {
        (*this)(key, Raw{});
        return out_;
    }

private:
    struct Raw {};
    std::string& out_;
    bool first_ = true;

    void put(Raw) {}
    void put(bool b) { out_ += b ? "true" : "false"; }
    template <std::integral T>
    void put(T v) {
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

void TableModel::AppendJson(std::string& out) const {
    ObjectText table(out);
    table("mode", int(mode))("homeLock", homeLock)("current", current)("roll", roll)("sixes", sixes);
    table("nextShot", nextShot)("candidates", candidates)("order", order)("over", over);
    table("arrivals", arrivals)("dice", dice);
    table.key("seats") += '[';
    for (size_t k = 0; k < seats.size(); ++k) {
        const Seat& s = seats[k];
        if (k) out += ',';
        ObjectText seat(out);
        seat("id", s.id)("color", s.color)("bot", s.bot)("local", s.local)("canEnterHome", s.canEnterHome);
        seat("finishedPawns", s.finishedPawns)("active", s.active)("place", s.place)("captures", s.captures);
        seat("stuckRolls", s.stuckRolls);
        seat.key("pawns") += '[';
        for (size_t i = 0; i < s.pawns.size(); ++i) {
            const Pawn& p = s.pawns[i];
            if (i) out += ',';
            ObjectText{out}("pos", p.pos)("partner", p.partner)("main", p.main)("arrival", p.arrival);
        }
        out += ']';
    }
    out += ']';
}

void TableModel::Check() const {
    // Written to cost nothing while all is well: a message is built only for a refusal.
    auto outside = [](auto what, int64_t x, int64_t lo, int64_t hi) {
        if (x < lo || x > hi)
            refuse(what() + " = " + std::to_string(x) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    };
    auto named = [](const char* what) { return [what] { return std::string(what); }; };
    outside(named("mode"), int(mode), 0, kRuleSetCount - 1);
    if (seats.size() < 2 || seats.size() > 4) refuse("seats is not a list of 2 to 4 seats");
    const int n = int(seats.size());
    uint32_t colors = 0;
    for (int s = 0; s < n; ++s) {
        const Seat& S = seats[size_t(s)];
        auto where = [s] { return "seats[" + std::to_string(s) + "]"; };
        auto of = [&where](const char* what) { return [&where, what] { return where() + what; }; };
        if (S.id.empty()) refuse(where() + ".id is not a name");
        outside(of(".color"), S.color, 0, kColors - 1);
        if (colors & (1u << S.color)) refuse(where() + " repeats colour " + std::to_string(S.color));
        colors |= 1u << S.color;
        outside(of(".finishedPawns"), S.finishedPawns, 0, kPawns);
        outside(of(".place"), S.place, 0, n);
        outside(of(".captures"), S.captures, 0, INT32_MAX);
        outside(of(".stuckRolls"), S.stuckRolls, 0, INT32_MAX);
        for (int k = 0; k < kPawns; ++k) {
            const Pawn& P = S.pawns[size_t(k)];
            auto pawn = [&where, k](const char* what) {
                return [&where, k, what] { return where() + ".pawns[" + std::to_string(k) + "]" + what; };
            };
            outside(pawn(".pos"), P.pos, -1, kHome);
            outside(pawn(".partner"), P.partner, -1, kPawns - 1);
        }
        for (int k = 0; k < kPawns; ++k) {
            const Pawn& P = S.pawns[size_t(k)];
            if (P.partner < 0) {
                if (P.main) refuse(where() + ".pawns[" + std::to_string(k) + "] is the main pawn of no joint");
                continue;
            }
            const Pawn& Q = S.pawns[size_t(P.partner)];
            if (P.partner == k || Q.partner != k || Q.pos != P.pos || P.pos < 0 || P.main == Q.main)
                refuse(where() + ".pawns[" + std::to_string(k) + "] is in a joint that does not pair up");
        }
        if (S.active == (S.place != 0)) refuse(where() + " is both playing and placed, or neither");
    }
    outside(named("current"), current, -1, n - 1);
    outside(named("roll"), roll, 0, 6);
    outside(named("sixes"), sixes, 0, 3);
    for (int c : candidates) outside(named("a candidate"), c, 0, kPawns - 1);
    for (int o : order) outside(named("an order entry"), o, 0, n - 1);
    for (size_t i = 0; i < order.size(); ++i)
        if (seats[size_t(order[i])].place != int(i) + 1) refuse("order does not match the seats' places");
    int placed = 0;
    for (const Seat& s : seats) placed += s.place != 0;
    if (placed != int(order.size())) refuse("order does not match the seats' places");
}
