#pragma once
// Kills the game just before every commit of a flow that spends or credits,
// and checks what the store then holds.
//
// A flow runs in a child process (this test binary again, with a gtest filter
// naming a child test and LUDO_KILL_* in its environment): the child boots
// the game on its own data folder, puts the state the flow starts from,
// arms the store's commit hook and runs the flow, writing what the flow's
// rule looks at (its view of the store) at every stage: "before", after
// each action the flow is made of, and "after".
//
// The sweep first runs the flow once to the end, counting its commits; then
// for every commit K it runs it again in a child that dies just before
// commit K (the hook ends the process; no timer), relaunches the game on
// what that child left (a child that boots, lets the game finish what it
// finds unfinished, writes the view, closes the game, boots it again and
// writes the view again), and checks that the view is exactly one of the
// stages of the full run (never between, never twice) and that the second
// launch changed nothing.
//
// To add flows: in a test file, a list of Flow, one child test that calls
// runChild(list), and for each flow a test that calls sweep(child test's
// filter, flow name) (names() and testName() make them one parameterised
// test).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "engine/Prefs.h"

namespace killtest {

namespace fs = std::filesystem;

// What a flow's rule compares: named values read from the store.
using View = std::map<std::string, std::string>;

// Exit code of a child that the hook ended just before its commit.
constexpr int kDiedAtCommit = 86;

struct Flow {
    std::string name;
    // The state the flow starts from, put on a freshly booted game (not counted).
    std::function<void(AppHarness&)> setup;
    // The flow itself; `stage(name)` between two actions of it records the
    // state in between as one that a kill may leave.
    std::function<void(AppHarness&, const std::function<void(const std::string&)>& stage)> run;
    // The rule's view of the store.
    std::function<View(engine::Prefs&)> view;
    // What a launch after a kill does once it has booted, before its view is
    // taken (a kept game taken up and played to where the flow ends, say).
    // Empty: the launch only boots and settles.
    std::function<void(AppHarness&)> relaunch = {};
};

// ---------------------------------------------------------------- child side

struct ChildEnv {
    std::string flow, dir, out;
    long killAt = 0;  // 0: run to the end, counting commits
    bool relaunch = false;
};

inline std::optional<ChildEnv> childEnv() {
    const char* flow = std::getenv("LUDO_KILL_FLOW");
    const char* dir = std::getenv("LUDO_KILL_DIR");
    if (!flow || !dir) return std::nullopt;
    ChildEnv e;
    e.flow = flow;
    e.dir = dir;
    e.out = (fs::path(dir) / "kill-view.txt").string();
    if (const char* k = std::getenv("LUDO_KILL_AT")) e.killAt = std::strtol(k, nullptr, 10);
    e.relaunch = std::getenv("LUDO_KILL_RELAUNCH") != nullptr;
    return e;
}

inline std::string viewText(const View& v) {
    std::string s;
    for (const auto& [k, val] : v) s += k + "=" + val + "\n";
    return s;
}

// Boots the game on `dir` and lets it settle (resumes what it finds).
inline std::unique_ptr<AppHarness> boot(const std::string& dir) {
    AppHarness::Options o;
    o.dataDir = dir;
    auto h = std::make_unique<AppHarness>(o);
    if (!h->untilScene("MenuScene")) ADD_FAILURE() << "the menu never came";
    h->run(2);
    return h;
}

// The body of a child test: does what the environment asks, or skips.
inline void runChild(const std::vector<Flow>& flows) {
    auto env = childEnv();
    if (!env) GTEST_SKIP() << "runs only as a child of a kill sweep";
    const Flow* flow = nullptr;
    for (const Flow& f : flows)
        if (f.name == env->flow) flow = &f;
    ASSERT_NE(flow, nullptr) << "no flow " << env->flow;
    std::ofstream out(env->out, std::ios::trunc);
    auto write = [&](const std::string& stage, AppHarness& h) {
        out << "== " << stage << "\n" << viewText(flow->view(h.engine().prefs()));
        out.flush();
    };
    if (env->relaunch) {
        auto h = boot(env->dir);
        if (flow->relaunch) flow->relaunch(*h);
        write("launch", *h);
        h->shutdown();
        h.reset();
        auto again = boot(env->dir);
        if (flow->relaunch) flow->relaunch(*again);
        write("launch", *again);
        return;
    }
    auto h = boot(env->dir);
    flow->setup(*h);
    h->frames(2);
    write("before", *h);
    long commits = 0;
    const long killAt = env->killAt;
    engine::setCommitHook([&commits, killAt](uint64_t) {
        ++commits;
        if (killAt > 0 && commits == killAt) std::_Exit(kDiedAtCommit);
    });
    flow->run(*h, [&](const std::string& stage) { write(stage, *h); });
    write("after", *h);
    engine::setCommitHook(nullptr);
    out << "commits " << commits << "\n";
}

// ---------------------------------------------------------------- parent side

// The flows' names, for a parameterised sweep test, and a test name made of
// one of them (letters and digits kept, the rest '_').
inline std::vector<std::string> names(const std::vector<Flow>& flows) {
    std::vector<std::string> out;
    for (const Flow& f : flows) out.push_back(f.name);
    return out;
}
inline std::string testName(const ::testing::TestParamInfo<std::string>& i) {
    std::string n;
    for (char c : i.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

struct Record {
    std::vector<std::pair<std::string, std::string>> stages;  // name, view text
    long commits = -1;
};

inline Record readRecord(const std::string& file) {
    Record r;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) {
            r.stages.push_back({line.substr(3), ""});
        } else if (line.rfind("commits ", 0) == 0) {
            r.commits = std::strtol(line.c_str() + 8, nullptr, 10);
        } else if (!r.stages.empty()) {
            r.stages.back().second += line + "\n";
        }
    }
    return r;
}

// Runs this test binary as a child on `dir`; its exit code (-1: a signal).
inline int spawnChild(const std::string& childFilter, const std::string& flow, const std::string& dir, long killAt,
                      bool relaunch) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=" + childFilter;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        if (s.rfind("LUDO_KILL_", 0) != 0 && s.rfind("GTEST_", 0) != 0) env.push_back(s);
    }
    env.push_back("LUDO_KILL_FLOW=" + flow);
    env.push_back("LUDO_KILL_DIR=" + dir);
    env.push_back("LUDO_KILL_AT=" + std::to_string(killAt));
    if (relaunch) env.push_back("LUDO_KILL_RELAUNCH=1");
    std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string log = (fs::path(dir) / (relaunch ? "relaunch.log" : "child.log")).string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -2;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string tail(const std::string& file, std::size_t n = 3000) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    return s.size() > n ? s.substr(s.size() - n) : s;
}

struct SweepResult {
    long commits = 0;
    int kills = 0;
};

// The whole sweep of one flow (see the top of this file).
inline SweepResult sweep(const std::string& childFilter, const std::string& flow) {
    SweepResult result;
    std::string tmpl = (fs::temp_directory_path() / "ludo-kill-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "mkdtemp failed";
        return result;
    }
    const fs::path root = tmpl;
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            if (!::testing::Test::HasFailure()) fs::remove_all(p, ec);
        }
    } cleanup{root};

    const fs::path full = root / "full";
    fs::create_directories(full);
    const int code = spawnChild(childFilter, flow, full.string(), 0, false);
    const Record rec = readRecord((full / "kill-view.txt").string());
    if (code != 0 || rec.commits < 0 || rec.stages.size() < 2) {
        ADD_FAILURE() << flow << ": the full run failed (exit " << code << ")\n" << tail((full / "child.log").string());
        return result;
    }
    result.commits = rec.commits;
    EXPECT_GE(rec.commits, 1) << flow << ": the flow wrote nothing";
    EXPECT_NE(rec.stages.front().second, rec.stages.back().second) << flow << ": the flow changed nothing it is checked on";
    auto known = [&](const std::string& view) -> std::string {
        for (const auto& [name, v] : rec.stages)
            if (v == view) return name;
        return "";
    };
    auto relaunchAndCheck = [&](const fs::path& dir, const std::string& what, const std::string& expectStage) {
        const int rc = spawnChild(childFilter, flow, dir.string(), 0, true);
        const Record r = readRecord((dir / "kill-view.txt").string());
        if (rc != 0 || r.stages.size() != 2) {
            ADD_FAILURE() << flow << ", " << what << ": the relaunch failed (exit " << rc << ")\n"
                          << tail((dir / "relaunch.log").string());
            return;
        }
        const std::string at = known(r.stages[0].second);
        EXPECT_FALSE(at.empty()) << flow << ", " << what << ": the store is between stages:\n"
                                 << r.stages[0].second << "-- before:\n" << rec.stages.front().second << "-- after:\n"
                                 << rec.stages.back().second;
        if (!expectStage.empty()) { EXPECT_EQ(at, expectStage) << flow << ", " << what; }
        EXPECT_EQ(r.stages[1].second, r.stages[0].second) << flow << ", " << what << ": a second launch changed it";
    };
    relaunchAndCheck(full, "after the full run", rec.stages.back().first);

    for (long k = 1; k <= rec.commits; ++k) {
        const fs::path dir = root / ("kill-" + std::to_string(k));
        fs::create_directories(dir);
        const std::string what = "killed before commit " + std::to_string(k) + " of " + std::to_string(rec.commits);
        const int rc = spawnChild(childFilter, flow, dir.string(), k, false);
        if (rc != kDiedAtCommit) {
            ADD_FAILURE() << flow << ", " << what << ": the child did not die at that commit (exit " << rc << ")\n"
                          << tail((dir / "child.log").string());
            continue;
        }
        ++result.kills;
        const Record before = readRecord((dir / "kill-view.txt").string());
        EXPECT_TRUE(!before.stages.empty() && before.stages.front().second == rec.stages.front().second)
            << flow << ", " << what << ": the run started from another state";
        relaunchAndCheck(dir, what, "");
    }
    std::printf("kill sweep %s: %ld commits, %d kills\n", flow.c_str(), result.commits, result.kills);
    return result;
}

}  // namespace killtest
