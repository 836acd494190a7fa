#include <gtest/gtest.h>

#include "app/CommandLine.h"

TEST(CommandLine, ReadsEveryOption) {
    std::string err;
    auto c = CommandLine::parse({"--data-dir", "/tmp/d", "--seed", "7", "--offline", "--screenshot", "a.png",
                                 "--after", "2.5", "--window-scale", "0.5"},
                                err);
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
    for (const Case& k : std::vector<Case>{{{"--bogus"}, "--bogus"},
                                           {{"--seed"}, "--seed"},
                                           {{"--seed", "12x"}, "--seed"},
                                           {{"--seed", "-3"}, "--seed"},
                                           {{"--after", "soon"}, "--after"},
                                           {{"--window-scale", "0"}, "--window-scale"},
                                           {{"--players", "5"}, "--players"},
                                           {{"--mode", "Turbo"}, "--mode"}}) {
        std::string err;
        EXPECT_FALSE(CommandLine::parse(k.args, err));
        EXPECT_NE(err.find(k.mentions), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), std::string::npos);  // one line
    }
}
