/*
 * Checks command-line handling at two levels: direct calls to CommandLine::parse and
 * prepareDataDir, and the built ludo program started through a shell. The direct calls signal
 * refusal by a result that tests false and explain it in err, which has to be a single line naming
 * what was wrong. The last test expects the same of the whole process, plus exit status 2. Tests
 * that touch the disk use random names in the temporary folder, so parallel runs don't collide,
 * and remove them at the end.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/CommandLine.h"

TEST(CommandLine, ReadsEveryOption) {
    std::string err;
    auto c = CommandLine::parse({"--data-dir", "/tmp/d", "--seed", "7", "--offline", "--screenshot", "a.png",
                                 "--after", "2.5", "--window-scale", "0.5"},
                                err);
    // Stops here on a refused line, because the checks below dereference c.
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->dataDir, "/tmp/d");
    EXPECT_TRUE(c->seeded);
    EXPECT_EQ(c->seed, 7u);
    EXPECT_TRUE(c->offline);
    EXPECT_EQ(c->screenshot, "a.png");
    EXPECT_FLOAT_EQ(c->after, 2.5f);
    EXPECT_FLOAT_EQ(c->windowScale, 0.5f);
}

TEST(CommandLine, BadOptionsNameTheOption) {
    struct Case { std::vector<std::string> args; std::string mentions; };
    // Covers missing values, trailing characters, out-of-range numbers and options that exclude
    // each other. NaN has its own cases because every ordered comparison with it is false, so a
    // plain range check can let it through. With no --players the seat list is measured against 4,
    // so "hard,normal" reports 2 seats for 4 players.
    for (const Case& k : std::vector<Case>{{{"--bogus"}, "--bogus"},
                                           {{"--seed"}, "--seed"},
                                           {{"--seed", "12x"}, "--seed"},
                                           {{"--seed", "-3"}, "--seed"},
                                           {{"--after", "soon"}, "--after"},
                                           {{"--window-scale", "0"}, "--window-scale"},
                                           {{"--players", "5"}, "--players"},
                                           {{"--mode", "Turbo"}, "--mode"},
                                           {{"--after", "nan"}, "--after"},
                                           {{"--after", "inf"}, "--after"},
                                           {{"--after", "-inf"}, "--after"},
                                           {{"--window-scale", "NaN"}, "--window-scale"},
                                           {{"--window-scale", "infinity"}, "--window-scale"},
                                           {{"--script"}, "--script"},
                                           {{"--script", "a.txt", "--screenshot", "a.png"}, "--script"},
                                           {{"--simulate", "2", "--script", "a.txt"}, "--script"},
                                           {{"--seats", "hard,normal,pro,normal"}, "'pro'"},
                                           {{"--seats", "hard,,normal,normal"}, "--seats"},
                                           {{"--seats", "Hard,normal,normal,normal"}, "'Hard'"},
                                           {{"--seats", "hard,normal"}, "2 seats for 4 players"},
                                           {{"--players", "2", "--seats", "hard,normal,easy"}, "3 seats for 2"}}) {
        // Fresh for each case, so a message left by an earlier one can't satisfy the search.
        std::string err;
        EXPECT_FALSE(CommandLine::parse(k.args, err));
        EXPECT_NE(err.find(k.mentions), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos);  // one line
    }
}

TEST(CommandLine, SeatsSayHowEachSeatPlays) {
    std::string err;
    // --players comes after --seats here, so the seat count can only be judged once every option
    // is read: checked on the spot, three seats would be refused against the default of 4.
    auto c = CommandLine::parse({"--simulate", "3", "--seats", "easy,hard,normal", "--players", "3"}, err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->simSeats, (std::vector<BotDifficulty>{BotDifficulty::Easy, BotDifficulty::Hard, BotDifficulty::Normal}));
    // Without --seats the list stays empty instead of holding three Normal entries, so readers of
    // simSeats must handle an empty one.
    c = CommandLine::parse({"--simulate", "3"}, err);
    ASSERT_TRUE(c) << err;
    EXPECT_TRUE(c->simSeats.empty()) << "every seat Normal";
}

TEST(CommandLine, ADataDirectoryMustBeAFolderThatCanBeMade) {
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path base = fs::temp_directory_path() / ("ludo-cl-" + std::to_string(rd()));
    fs::create_directories(base);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // checks run.
    std::ofstream(base / "file") << "not a folder";
    std::string err;
    EXPECT_TRUE(CommandLine::prepareDataDir((base / "new" / "deeper").string(), err)) << err;
    EXPECT_TRUE(fs::is_directory(base / "new" / "deeper"));
    EXPECT_TRUE(CommandLine::prepareDataDir((base / "new").string(), err)) << "an existing folder is fine";
    // The first path is itself a regular file; the second would need a folder inside that file,
    // which can't be created.
    for (const fs::path& bad : {base / "file", base / "file" / "under"}) {
        err.clear();
        EXPECT_FALSE(CommandLine::prepareDataDir(bad.string(), err)) << bad;
        EXPECT_NE(err.find(bad.string()), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
    fs::remove_all(base);
}

// The program itself: a bad start says one line and exits 2.
TEST(CommandLine, TheGameRefusesABadStartWithOneLine) {
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path file = fs::temp_directory_path() / ("ludo-cl-file-" + std::to_string(rd()));
    std::ofstream(file) << "x";
    const fs::path script = fs::temp_directory_path() / ("ludo-cl-script-" + std::to_string(rd()));
    // The first line is valid and the second has an unknown command, so the error must point at
    // ":2:".
    std::ofstream(script) << "wait 1\ntapp OK\n";
    struct Case { std::string args; std::string mentions; };
    for (const Case& k : std::vector<Case>{{"--bogus", "--bogus"},
                                           {"--after nan --screenshot x.png", "--after"},
                                           {"--data-dir " + file.string(), file.string()},
                                           {"--headless --script " + script.string(), ":2:"}}) {
        // popen captures standard output only, so standard error is merged into it.
        const std::string cmd = std::string(LUDO_BUILD_DIR) + "/ludo " + k.args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        // The output is drained to its end before pclose, so the program can't be cut off while
        // still writing.
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = pclose(p);
        // pclose returns a wait status, not the exit code; a program ended by a signal fails the
        // WIFEXITED half.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << k.args << " -> " << status;
        // Counts newlines, so silence fails as surely as a second line does.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find(k.mentions), std::string::npos) << out;
        // Script errors concern the script's content, so only the other three cases must point to
        // the help.
        if (k.args.find("--script") == std::string::npos) { EXPECT_NE(out.find("see ludo --help"), std::string::npos) << out; }
    }
    fs::remove(file);
    fs::remove(script);
}
