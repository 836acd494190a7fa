// Whole games played headless, on the table's rules alone or through the
// real table (the GameScene with its controller, the local seat on automatic
// play beside the computer seats, on a virtual clock). One JSON line per game
// and a summary line; both ways print the same lines for the same seed.

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/Scenes.h"
#include "app/Simulation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "match/HowToPlay.h"
#include "match/OfflineConfigrationController.h"
#include "table/BotStrategy.h"
#include "table/GameDiceController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/LudoPawnController.h"
#include "table/PlayerController.h"
#include "table/RuleSets.h"
#include "table/RulesRead.h"
#include "table/TableModel.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr float kFps = 30;
// A game in which nobody rolls for this long has stalled.
constexpr float kStallSeconds = 120;
// Nor can a game in which no pawn moves for this long end (every seat
// stuck, say, before a home column it may not enter).
constexpr float kFrozenSeconds = 900;
// No game of any mode comes near this; past it the game counts as stalled.
constexpr float kMaxGameSeconds = 4 * 3600;

using GameResult = SimulatedGame;

GameMode modeOf(const std::string& s) {
    const RuleSet* r = RuleSetNamed(s);
    return r ? r->mode : GameMode::Classic;
}

// Sets up an offline game the way the setup popup does and opens the table.
void startGame(GameMode mode, int players) {
    GameManager::Instance()->resetAllData();
    OfflineConfigrationController setup;
    setup.mGameMode = mode;
    setup.mOpponentType = OpponentType::Computer;
    setup.mPlayerCount = static_cast<PlayerCount>(players);
    setup.Play();
}

}  // namespace

namespace Scenes {

SimulatedGame SimulateGame(Engine& eng, GameMode mode, int players, uint64_t seed, float fps,
                           const std::vector<BotDifficulty>& seats) {
    const float frameRate = fps > 0 ? fps : kFps;
    Random::instance().seed(seed);
    GameResult r;
    r.seed = seed;
    int loaded = 0;
    const int cb = eng.scenes.onLoaded([&loaded](int) { ++loaded; });
    GameManager::Instance()->tableSeed = seed;  // the table's dice stream, as the rules alone draw it
    LudoGameController::journal = &r.journal;
    LudoGameController::seatDifficulty = seats.empty() ? nullptr : &seats;
    RulesRead::beforeFirstGames = false;  // nobody sits at a simulated table to read the rules
    struct Restore {
        ~Restore() {
            RulesRead::beforeFirstGames = true;
            LudoGameController::journal = nullptr;
            LudoGameController::seatDifficulty = nullptr;
            GameManager::Instance()->tableSeed = 0;
        }
    } restore;
    startGame(mode, players);
    // The new table comes up a few frames later.
    for (int i = 0; i < 20 && !loaded; ++i) eng.step(1 / frameRate);
    eng.scenes.removeOnLoaded(cb);
    GameGUIController* table = loaded ? GameGUIController::Instance : nullptr;
    if (!table) {
        r.why = "the table scene did not open";
        return r;
    }
    const double begin = eng.time.time;
    // What the loop watches, with what it saw last frame.
    struct WatchedPawn {
        LudoPawnController* pawn;
        bool onBoard = false;
        int place = -1;
        engine::Vec2 at{};  // where it is drawn: moves at every step of a walk
    };
    struct WatchedDice {
        GameDiceController* dice;
        bool rolling = false;
    };
    std::vector<WatchedPawn> pawns;
    std::vector<WatchedDice> dice;
    for (PlayerController* seat : GameManager::Instance()->mActivePlayers) {
        for (auto* p : seat->mPawns) pawns.push_back({p, false, -1, p->position});
        dice.push_back({seat->mDice});
    }
    double lastRoll = begin, lastMove = begin;
    Prefs& prefs = eng.prefs();
    // The phases of the turn under way: what it is doing since when.
    enum class Phase { BeforeRoll, Roll, BeforeMove, Walk, After };
    Phase phase = Phase::BeforeRoll;
    double phaseSince = begin;
    const PlayerController* turnOf = GameManager::Instance()->mCurrentPlayer;
    SimulatedGame::TurnPhases turnTimes;
    auto into = [&](Phase next, double now) {
        if (turnOf && turnOf->IsBot) {
            double* slot[] = {&turnTimes.beforeRoll, &turnTimes.roll, &turnTimes.beforeMove, &turnTimes.walk,
                              &turnTimes.after};
            *slot[int(phase)] += now - phaseSince;
        }
        phase = next;
        phaseSince = now;
    };

    while (!table->resultsOpened) {
        table->mAutoPlay = true;  // the local seat never touches the screen
        eng.step(1 / frameRate);
        prefs.idle();  // the store's housekeeping, as in the window loop
        const double now = eng.time.time;
        if (const PlayerController* seat = GameManager::Instance()->mCurrentPlayer; seat != turnOf) {
            into(Phase::BeforeRoll, now);
            if (turnOf && turnOf->IsBot) ++turnTimes.turns;
            turnOf = seat;
        }
        for (WatchedDice& d : dice) {
            const bool anim = d.dice->mDiceAnim && d.dice->mDiceAnim->activeSelf();
            if (!d.rolling && anim) into(Phase::Roll, now);
            if (d.rolling && !anim) {  // a roll has come to rest
                ++r.rolls;
                const int face = d.dice->mSteps;
                if (face >= 1 && face <= 6) ++r.faces[size_t(face - 1)];
                lastRoll = now;
                into(Phase::BeforeMove, now);
            }
            d.rolling = anim;
        }
        bool stepped = false;  // a pawn moved on the board this frame
        for (WatchedPawn& w : pawns) {
            const bool on = w.pawn->isOnBoard;
            if (w.onBoard && !on) ++r.captures;  // only a capture sends a pawn back to its yard
            w.onBoard = on;
            const int place = w.pawn->currentPosition;
            if (place != w.place) {
                w.place = place;
                lastMove = now;
            }
            const engine::Vec2 at = w.pawn->position;
            if (at.x != w.at.x || at.y != w.at.y) {
                w.at = at;
                stepped = true;
            }
        }
        if (stepped && phase == Phase::BeforeMove) into(Phase::Walk, now);
        if (phase == Phase::Walk && !stepped) into(Phase::After, now);
        if (now - lastRoll > kStallSeconds && !table->IsGameFinished) {
            r.why = "no roll for " + std::to_string(int(kStallSeconds)) + " s";
            break;
        }
        if (now - lastMove > kFrozenSeconds && !table->IsGameFinished) {
            r.why = "no pawn moved for " + std::to_string(int(kFrozenSeconds)) + " s";
            break;
        }
        if (now - begin > kMaxGameSeconds) {
            r.why = "the game ran past " + std::to_string(int(kMaxGameSeconds)) + " s";
            break;
        }
    }
    r.seconds = eng.time.time - begin;
    r.computerTurns = turnTimes;
    for (int j : r.journal) r.moves += j >= TableJournal::MoveOf(0, 0);
    if (table->resultsOpened) {
        r.ended = true;
        for (PlayerController* p : table->playersFinished) r.order.push_back(p->mId);
    }
    return r;
}

SimulatedGame SimulateModelGame(GameMode mode, int players, uint64_t seed, const std::vector<BotDifficulty>& seats) {
    SimulatedGame r;
    r.seed = seed;
    TableModel m = TableModel::NewGame(mode, players, seed);
    const ModelGameResult g = seats.empty() ? PlayModelGame(m, &r.journal) : BotStrategy::PlayGame(m, seats, &r.journal);
    r.ended = g.ended;
    if (!g.ended) r.why = "no end after " + std::to_string(g.rolls) + " rolls";
    r.order = g.order;
    r.rolls = g.rolls;
    r.faces = g.faces;
    r.captures = g.captures;
    r.moves = g.moves;
    return r;
}

}  // namespace Scenes

namespace {

std::string tempDir() {
    std::random_device rd;
    auto dir = fs::temp_directory_path() / ("ludo-sim-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace

namespace Scenes {

int RunSimulation(const CommandLine& cl) {
    // The store of --data-dir, else a scratch one that goes afterwards.
    const bool scratch = cl.dataDir.empty();
    const std::string dir = scratch ? tempDir() : cl.dataDir;
    const uint64_t baseSeed = cl.seeded ? cl.seed : std::random_device{}();
    int stalls = 0, errors = 0;
    {
        EngineOptions o;
        o.virtualClock = true;
        o.dataDir = dir;
        o.seeded = true;
        o.seed = baseSeed;
        Engine eng(o);
        const bool wasStderr = Log::stderrEnabled();
        Log::setStderr(false);
        // Errors still reach the terminal, and count against the run.
        int sink = Log::addSink([&errors](const LogEntry& e) {
            if (e.level != LogLevel::Error) return;
            ++errors;
            std::fprintf(stderr, "error: %s%s%s\n", e.message.c_str(), e.trace.empty() ? "" : " | ",
                         e.trace.c_str());
        });
        GameApp::registerScenes(eng);
        GameManager::Instance()->resetAllDataOnLogout();

        const GameMode mode = modeOf(cl.simMode);
        std::array<long, 6> faces{};
        long rolls = 0, captures = 0, moves = 0;
        std::map<std::string, int> wins;
        // The seats as the table seats them, with how each plays.
        const TableModel seating = TableModel::NewGame(mode, cl.simPlayers, 0);
        std::vector<std::string> seatIds;
        for (const TableModel::Seat& s : seating.seats) seatIds.push_back(s.id);
        std::vector<int> seatWins(seatIds.size(), 0);
        for (int g = 0; g < cl.simulate; ++g) {
            const uint64_t seed = baseSeed + uint64_t(g);
            GameResult r = cl.throughScene ? SimulateGame(eng, mode, cl.simPlayers, seed, kFps, cl.simSeats)
                                           : SimulateModelGame(mode, cl.simPlayers, seed, cl.simSeats);
            nlohmann::ordered_json line;
            line["seed"] = seed;
            line["mode"] = cl.simMode;
            line["players"] = cl.simPlayers;
            line["order"] = r.order;
            line["rolls"] = r.rolls;
            line["faces"] = r.faces;
            line["captures"] = r.captures;
            line["moves"] = r.moves;
            if (!r.ended) {
                ++stalls;
                line["error"] = r.why;
                std::fprintf(stderr, "error: game with seed %llu stalled: %s\n", (unsigned long long)seed, r.why.c_str());
            }
            std::printf("%s\n", line.dump().c_str());
            std::fflush(stdout);
            if (cl.throughScene) {
                // The game time at the table and where the computers' turns
                // went, on stderr: the lines above read the same either way.
                const auto& t = r.computerTurns;
                const double n = t.turns > 0 ? t.turns : 1;
                auto avg = [n](double s) { return std::round(s / n * 1000) / 1000; };
                nlohmann::ordered_json time;
                time["seed"] = seed;
                time["seconds"] = std::round(r.seconds * 10) / 10;
                time["computerTurn"] = {{"turns", t.turns},           {"seconds", avg(t.total())},
                                        {"beforeRoll", avg(t.beforeRoll)}, {"roll", avg(t.roll)},
                                        {"beforeMove", avg(t.beforeMove)}, {"walk", avg(t.walk)},
                                        {"after", avg(t.after)}};
                std::fprintf(stderr, "table time: %s\n", time.dump().c_str());
            }
            rolls += r.rolls;
            captures += r.captures;
            moves += r.moves;
            for (size_t i = 0; i < 6; ++i) faces[i] += r.faces[i];
            if (r.ended && !r.order.empty()) ++wins[r.order.front()];
            if (r.ended && !r.order.empty())
                for (size_t i = 0; i < seatIds.size(); ++i) seatWins[i] += r.order.front() == seatIds[i];
        }
        const int ended = cl.simulate - stalls;
        nlohmann::ordered_json summary;
        summary["games"] = cl.simulate;
        summary["ended"] = ended;
        summary["stalls"] = stalls;
        summary["errors"] = errors;
        summary["mode"] = cl.simMode;
        summary["players"] = cl.simPlayers;
        summary["rolls"] = rolls;
        summary["faces"] = faces;
        summary["captures"] = captures;
        summary["moves"] = moves;
        summary["wins"] = wins;
        auto& seatsOut = summary["seats"] = nlohmann::ordered_json::array();
        for (size_t i = 0; i < seatIds.size(); ++i) {
            nlohmann::ordered_json e;
            e["seat"] = i;
            e["id"] = seatIds[i];
            e["plays"] = BotStrategy::NameOf(i < cl.simSeats.size() ? cl.simSeats[i] : BotDifficulty::Normal);
            e["wins"] = seatWins[i];
            e["share"] = ended ? double(int(1000.0 * seatWins[i] / ended + 0.5)) / 10.0 : 0.0;
            seatsOut.push_back(std::move(e));
        }
        nlohmann::ordered_json out;
        out["summary"] = summary;
        std::printf("%s\n", out.dump().c_str());
        std::fflush(stdout);
        Log::removeSink(sink);
        Log::setStderr(wasStderr);
    }
    std::error_code ec;
    if (scratch) fs::remove_all(dir, ec);
    return stalls || errors ? 1 : 0;
}

}  // namespace Scenes
