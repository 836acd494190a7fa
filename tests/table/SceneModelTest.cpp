// The table on screen plays exactly the game of its rules: the same seeded
// games played through the scene (automatic play, headless) and on the
// model alone roll the same dice, choose the same pawns and end in the
// same order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/Scenes.h"
#include "app/Simulation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "table/GameManager.h"
#include "table/LudoGameController.h"
#include "table/RuleSets.h"

namespace {

// LUDO_COMPARE_GAMES raises the count (200 for the full check).
int gamesPerCase() {
    // atoi gives 0 for text that is not a number, and max lifts 0 and negative counts to 1, so at
    // least one game is compared in each case.
    if (const char* v = std::getenv("LUDO_COMPARE_GAMES")) return std::max(1, std::atoi(v));
#ifdef NDEBUG
    return 12;
#else
    return 1;
#endif
}

// Reports the first index where the journals part. If one is just the beginning of the other there
// is no such index, and the two lengths are given instead.
std::string firstDifference(const std::vector<int>& a, const std::vector<int>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "step " + std::to_string(i) + ": scene " + std::to_string(a[i]) + ", model " + std::to_string(b[i]);
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

}  // namespace

TEST(SceneAndModel, PlayTheSameGames) {
    engine::Engine eng;
    GameApp::registerScenes(eng);
    GameManager::Instance()->resetAllDataOnLogout();
    const bool wasStderr = engine::Log::stderrEnabled();
    engine::Log::setStderr(false);
    const int n = gamesPerCase();
    // The seed runs on through all modes and sizes, so no two cases share a game: with 12 games
    // per case the first uses 5000 to 5011 and the next starts at 5012.
    uint64_t seed = 5000;
    for (GameMode mode : kRuleSetModes)
        for (int players = 2; players <= 4; ++players)
            for (int g = 0; g < n; ++g, ++seed) {
                // The counter is static and keeps growing over the games, so the difference is
                // what belongs to this one.
                const long read = LudoGameController::modelRebuilds;
                const SimulatedGame scene = Scenes::SimulateGame(eng, mode, players, seed, 10);
                // The rules take the table from the scene once, as it is seated.
                EXPECT_LE(LudoGameController::modelRebuilds - read, 1);
                const SimulatedGame model = Scenes::SimulateModelGame(mode, players, seed);
                const std::string what =
                    "mode " + std::to_string(int(mode)) + ", " + std::to_string(players) + " players, seed " + std::to_string(seed);
                ASSERT_TRUE(scene.ended) << what << ": " << scene.why;
                ASSERT_TRUE(model.ended) << what << ": " << model.why;
                // The journal is compared before the totals, and a difference stops the test,
                // because it names the first step that went wrong while the later numbers would
                // merely follow from it.
                ASSERT_EQ(scene.journal, model.journal) << what << ": " << firstDifference(scene.journal, model.journal);
                EXPECT_EQ(scene.order, model.order) << what;
                EXPECT_EQ(scene.rolls, model.rolls) << what;
                EXPECT_EQ(scene.faces, model.faces) << what;
                EXPECT_EQ(scene.captures, model.captures) << what;
            }
    engine::Log::setStderr(wasStderr);
    GameManager::Instance()->resetAllDataOnLogout();
}

TEST(SceneAndModel, TheCommandLinePrintsTheSameLinesEitherWay) {
    CommandLine cl;
    cl.simulate = 2;
    cl.simMode = "Master";
    cl.simPlayers = 3;
    cl.seeded = true;
    cl.seed = 314;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Scenes::RunSimulation(cl), 0);
    const std::string model = testing::internal::GetCapturedStdout();
    // Nothing else in the command changes, so a difference in the output can come only from the
    // way the games were played.
    cl.throughScene = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Scenes::RunSimulation(cl), 0);
    const std::string scene = testing::internal::GetCapturedStdout();
    EXPECT_EQ(model, scene);
    // Two games give one line each, and the summary is the third.
    EXPECT_EQ(std::count(model.begin(), model.end(), '\n'), 3);
}

TEST(SceneAndModel, TheSimulationKeepsItsStoreInTheDataDirectory) {
    std::string error;
    auto cl = CommandLine::parse({"--simulate", "1", "--through-scene", "--players", "2", "--seed", "9"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->throughScene);
    // The process id keeps test runs going on side by side out of each other's directory; what an
    // earlier process with the same id left is removed first.
    const auto dir = std::filesystem::temp_directory_path() / ("ludo-simdir-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    cl->dataDir = dir.string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Scenes::RunSimulation(*cl), 0);
    // The text is not needed, but the capture has to be ended.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db")) << "the store of --data-dir, kept afterwards";
    std::filesystem::remove_all(dir);
}
