// The game is killed at random moments, over and over, while it plays: every
// next launch offers the game back at its last finished turn, and a resumed
// game plays to its end. Drives the real program (ludo --headless --script).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <thread>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "table/SavedGame.h"

namespace fs = std::filesystem;

namespace {

const char* kLudo = LUDO_BUILD_DIR "/ludo";

// The program on a script, its stdout and stderr in one pipe.
struct GameRun {
    pid_t pid = -1;
    int out = -1;
    std::string text;
    int status = -1;  // exit code, or -1 when killed

    GameRun(const std::string& dataDir, const std::string& script) {
        int p[2];
        if (pipe(p)) throw std::runtime_error("pipe");
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(p[1], 1);
            dup2(p[1], 2);
            close(p[0]);
            close(p[1]);
            execl(kLudo, "ludo", "--headless", "--script", script.c_str(), "--data-dir", dataDir.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(p[1]);
        out = p[0];
        fcntl(out, F_SETFL, O_NONBLOCK);
    }
    ~GameRun() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    bool drain(int ms) {
        pollfd fd{out, POLLIN, 0};
        poll(&fd, 1, ms);
        char buf[8192];
        for (;;) {
            const ssize_t n = read(out, buf, sizeof buf);
            if (n > 0) {
                text.append(buf, size_t(n));
                continue;
            }
            return n != 0;  // false at end of file
        }
    }
    using Clock = std::chrono::steady_clock;
    // Runs the program until `due` (given the output so far and the time
    // now) says it is time, then kills it. True when it was killed, false
    // when it ended by itself first.
    bool killWhen(const std::function<bool(Clock::time_point)>& due) {
        for (;;) {
            if (due(Clock::now())) break;
            if (!drain(2)) {
                int st = 0;
                waitpid(pid, &st, 0);
                pid = -1;
                status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                return false;
            }
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        while (drain(0)) {}
        return true;
    }
    int savedTurns() const {
        int n = 0;
        for (size_t at = text.find("Game saved at turn"); at != std::string::npos; at = text.find("Game saved at turn", at + 1))
            ++n;
        return n;
    }
    // The turn of the last "Game saved at turn N" line, 0 when none.
    int lastSavedTurn() const {
        static const std::regex saved("Game saved at turn ([0-9]+)");
        int turn = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), saved); it != std::sregex_iterator(); ++it)
            turn = std::stoi((*it)[1]);
        return turn;
    }
    bool has(const std::string& s) const { return text.find(s) != std::string::npos; }
};

// The kept game, if any, and how many games the store counts as paid out.
std::optional<SavedGame> storedGame(const std::string& dir, std::string& raw, int& gamesPlayed) {
    auto prefs = engine::openSqlitePrefs((fs::path(dir) / "prefs.db").string());
    raw = prefs->GetString(SavedGame::kKey);
    gamesPlayed = prefs->GetInt("GamesPlayed", 1);  // counted from 1, as the game counts it
    return SavedGame::Load(*prefs);
}

struct ChainResult {
    int launches = 0, kills = 0, offers = 0, games = 0, resumedEnds = 0;
    std::vector<std::string> failures;
};

// One data directory, launched again and again: a new game when nothing is
// kept, else the offer is taken; most launches are killed at a random
// moment, a few are let to play their game to the end.
ChainResult killChain(const fs::path& dir, uint64_t seed, int killsWanted) {
    ChainResult r;
    std::mt19937_64 rnd(seed);
    auto fail = [&](const std::string& what, const std::string& output = "") {
        r.failures.push_back(dir.filename().string() + " launch " + std::to_string(r.launches) + ": " + what +
                             (output.empty() ? "" : "\n" + output.substr(output.size() > 2500 ? output.size() - 2500 : 0)));
    };
    fs::create_directories(dir);
    const char* modes[] = {"Quick", "Master"};
    auto script = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::string tail = "until \"AUTO PLAY\" 30\n"  // the table is up
                             "until HOME 7200\n"            // the results
                             "tap HOME\n"
                             "until \"VS COMPUTER\" 60\n"
                             "quit\n";
    const std::string resume = script("resume.txt", "until RESUME 60\ntap RESUME\nautoplay on\n" + tail);

    std::string raw;
    int paidGames = 0;
    std::optional<SavedGame> kept = storedGame(dir.string(), raw, paidGames);
    GameRun::Clock::duration bootTime = std::chrono::milliseconds(500);  // launch to a playing table, last seen
    while ((r.kills < killsWanted || r.resumedEnds < 1) && r.launches < 6 * killsWanted) {
        ++r.launches;
        const bool resuming = kept.has_value();
        const int keptTurn = resuming ? kept->turn : 0;
        const std::string newGame =
            script("new.txt", std::string("until \"VS COMPUTER\" 60\ntap VS COMPUTER\nuntil PLAY 10\ntap ") +
                                  modes[r.games % 2] + "\ntap 2 Players\ntap PLAY\nautoplay on\n" + tail);
        GameRun run(dir.string(), resuming ? resume : newGame);
        // Some kills fall during the launch; most once the table plays. Now
        // and then a resumed game is left to play to its end.
        const bool toTheEnd = resuming && r.kills >= 2 && (rnd() % 10 == 0 || r.kills >= killsWanted);
        bool killed = false;
        const auto started = GameRun::Clock::now();
        if (toTheEnd) {
            killed = run.killWhen([&](GameRun::Clock::time_point now) { return now - started > std::chrono::seconds(240); });
        } else if (rnd() % 5 == 0) {
            // During the launch: at a random share of the time the last launch took to reach its table.
            const auto at = started + std::chrono::duration_cast<GameRun::Clock::duration>(bootTime * std::uniform_real_distribution<double>(0, 1)(rnd));
            killed = run.killWhen([&](GameRun::Clock::time_point now) { return now >= at; });
        } else {
            // During the game: some turns in, at a random moment of a turn
            // (a share of the last turn's length), however fast the build runs.
            const int turns = std::uniform_int_distribution<int>(0, 25)(rnd);
            const double share = std::uniform_real_distribution<double>(0, 1)(rnd);
            int base = -1, seen = 0;
            GameRun::Clock::time_point last{}, before{}, at = GameRun::Clock::time_point::max();
            killed = run.killWhen([&](GameRun::Clock::time_point now) {
                if (base < 0) {
                    if (!run.has("autoplay on:")) return false;
                    base = run.savedTurns();
                    bootTime = now - started;
                    last = before = now;
                    seen = base;
                }
                const int n = run.savedTurns();
                if (n != seen) {
                    before = last;
                    last = now;
                    seen = n;
                }
                if (at == GameRun::Clock::time_point::max() && n >= base + turns) {
                    const auto turn = std::max<GameRun::Clock::duration>(last - before, std::chrono::milliseconds(5));
                    at = now + std::chrono::duration_cast<GameRun::Clock::duration>(turn * share);
                }
                return now >= at;
            });
        }
        if (run.has("FAILED")) {
            fail("a step failed", run.text);
            return r;
        }
        if (resuming && run.has("until RESUME 60: seen")) {
            ++r.offers;
            if (run.has("goes on at turn") && !run.has("The interrupted game goes on at turn " + std::to_string(keptTurn) + "\n"))
                fail("the table did not continue turn " + std::to_string(keptTurn), run.text);
        }
        const int paidBefore = paidGames;
        kept = storedGame(dir.string(), raw, paidGames);
        // The results were up, or the game's result was stored and the kill
        // fell before the script saw them.
        const bool ended = run.has("until HOME 7200: seen") || (!kept && paidGames == paidBefore + 1);
        if (killed) {
            ++r.kills;
            const int last = run.lastSavedTurn();
            if (ended) {
                // Killed on the results: the game is paid and gone, or,
                // killed before the payout, it is offered again at its last turn.
                if (!kept) {
                    ++r.games;
                    if (resuming) ++r.resumedEnds;
                } else if (kept->turn != last && kept->turn != last + 1) {
                    fail("kept turn " + std::to_string(kept->turn) + " after announcing " + std::to_string(last));
                }
            } else if (last > 0) {
                // The store holds the last turn the game announced, or the
                // next one when the kill fell between storing and telling.
                if (!kept) return fail("a killed game was not kept: " + raw.substr(0, 200), run.text), r;
                if (kept->turn != last && kept->turn != last + 1)
                    fail("kept turn " + std::to_string(kept->turn) + " after announcing " + std::to_string(last));
            } else if (resuming) {
                if (!kept) return fail("killed before its first turn, the resumed game was lost", run.text), r;
                if (kept->turn != keptTurn) fail("the kept turn moved without a turn being played");
            }
        } else {
            if (run.status != 0) return fail("exit status " + std::to_string(run.status), run.text), r;
            if (kept) fail("a game that ended is still kept");
            if (!ended) fail("the game ended without its results", run.text);
            ++r.games;
            if (resuming) ++r.resumedEnds;
        }
    }
    if (r.kills < killsWanted || r.resumedEnds < 1) fail("too few kills or no resumed game ended");
    return r;
}

}  // namespace

TEST(ResumeKill, KilledAtRandomMomentsTheGameComesBackEveryTimeAndEnds) {
    ASSERT_TRUE(fs::exists(kLudo)) << kLudo;
    const uint64_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path root = fs::temp_directory_path() / ("ludo-kill-" + std::to_string(seed));
    struct Cleanup {
        fs::path d;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(d, ec);
        }
    } cleanup{root};

    setenv("SDL_AUDIODRIVER", "dummy", 1);  // before any thread forks: the children inherit it
    // Six data directories side by side keep the whole run short.
    constexpr int kChains = 6, kKillsEach = 9;
    std::vector<ChainResult> results(kChains);
    std::vector<std::thread> threads;
    for (int c = 0; c < kChains; ++c)
        threads.emplace_back([&, c] { results[size_t(c)] = killChain(root / ("chain" + std::to_string(c)), seed + c, kKillsEach); });
    for (auto& t : threads) t.join();

    ChainResult all;
    for (const ChainResult& r : results) {
        all.launches += r.launches;
        all.kills += r.kills;
        all.offers += r.offers;
        all.games += r.games;
        all.resumedEnds += r.resumedEnds;
        for (const auto& f : r.failures) ADD_FAILURE() << f;
    }
    EXPECT_GE(all.kills, 50);
    EXPECT_GE(all.resumedEnds, kChains);
    EXPECT_GE(all.offers, all.kills / 2) << "most launches after a kill reached the offer";
    std::printf("%d launches, %d kills, %d offers taken, %d games ended (%d after resuming)\n", all.launches, all.kills,
                all.offers, all.games, all.resumedEnds);
}
