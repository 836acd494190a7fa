// How strongly the computer seats play: Normal is the table's own choice,
// Hard looks one roll ahead, Easy plays like a beginner; every draw comes
// from the table's dice stream, so a seeded game plays the same again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Simulation.h"
#include "app/GameApp.h"
#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "table/BotStrategy.h"
#include "table/GameManager.h"
#include "table/RuleSets.h"
#include "table/TableModel.h"

namespace {

using D = BotDifficulty;

// Seat `seat`'s pawn k on the ring square that seat 0 reaches at index i.
void putOnMine(TableModel& m, int seat, int k, int i) {
    const int square = TableModel::SquareOf(m.seats[0].color, i);
    const int c = m.seats[size_t(seat)].color;
    m.seats[size_t(seat)].pawns[size_t(k)].pos = ((square - 13 * c) % 52 + 52) % 52;
    m.seats[size_t(seat)].pawns[size_t(k)].arrival = ++m.arrivals;
}

// Share of the games that `seat` wins, every other seat Normal.
double winShare(GameMode mode, int players, D d, int games, uint64_t seed = 1) {
    int wins = 0;
    for (int g = 0; g < games; ++g) {
        std::vector<D> seats(size_t(players), D::Normal);
        seats[0] = d;
        TableModel m = TableModel::NewGame(mode, players, seed + uint64_t(g));
        const ModelGameResult r = BotStrategy::PlayGame(m, seats);
        EXPECT_TRUE(r.ended);
        wins += r.ended && r.order.front() == m.seats[0].id;
    }
    return double(wins) / games;
}

}  // namespace

TEST(BotStrategy, WordsOfTheCommandLine) {
    for (D d : {D::Easy, D::Normal, D::Hard}) EXPECT_EQ(BotStrategy::Parse(BotStrategy::NameOf(d)), d);
    for (const char* bad : {"", "Hard", "expert", "hard "}) EXPECT_FALSE(BotStrategy::Parse(bad)) << bad;
}

// Normal is the table's choice exactly: every seat Normal plays the game
// the table plays on its own.
TEST(BotStrategy, NormalSeatsPlayTheTablesOwnGame) {
    for (GameMode mode : kRuleSetModes)
        for (int players = 2; players <= 4; ++players)
            for (uint64_t seed = 40; seed < 45; ++seed) {
                std::vector<int> table, normal;
                TableModel a = TableModel::NewGame(mode, players, seed), b = a;
                PlayModelGame(a, &table);
                BotStrategy::PlayGame(b, std::vector<D>(size_t(players), D::Normal), &normal);
                ASSERT_EQ(table, normal) << int(mode) << " " << players << " " << seed;
                EXPECT_EQ(a, b);
            }
}

// Positions where Hard and the table's score part ways. Seat 0 yellow
// moves; seat 1 (red, opposite) stands where the case says.
TEST(BotStrategy, HardWeighsWhatTheNextRollsCanTake) {
    struct Case {
        const char* what;
        int mine0, mine1;  // seat 0's path indexes of pawns 0 and 1
        int theirs;        // red's pawn, on the square yellow reaches at this index
        int roll;
        int normal, hard;  // the pawn each moves
    } cases[] = {
        {"leaves no pawn one square ahead of an opponent", 10, 30, 14, 5, 0, 1},
        {"runs from an opponent two squares behind", 40, 20, 18, 5, 0, 1},
        {"takes the pawn it can take", 10, 30, 12, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableModel m = TableModel::NewGame(GameMode::Classic, 2, 1);
        m.seats[0].pawns[0].pos = c.mine0;
        m.seats[0].pawns[1].pos = c.mine1;
        putOnMine(m, 1, 0, c.theirs);
        m.Roll(c.roll);
        ASSERT_EQ(m.candidates, (std::vector<int>{0, 1}));
        const TableModel before = m;
        EXPECT_EQ(BotStrategy::Choose(m, D::Normal), c.normal);
        EXPECT_EQ(BotStrategy::Choose(m, D::Hard), c.hard);
        EXPECT_EQ(m, before) << "looking ahead plays on a copy";
    }
}

// With its home column still locked (Quick) a capture is what opens it:
// Hard brings a pawn up behind a lone opponent rather than walking another
// to the locked door; with the column open the same roll goes to the door.
TEST(BotStrategy, HardHuntsWhileItsHomeIsLocked) {
    TableModel m = TableModel::NewGame(GameMode::Quick, 2, 1);
    m.seats[0].pawns[0].pos = 42;
    m.seats[0].pawns[1].pos = 10;
    putOnMine(m, 1, 0, 16);
    m.seats[1].pawns[1].pos = 5;
    m.Roll(4);
    ASSERT_EQ(m.candidates, (std::vector<int>{0, 1}));
    ASSERT_FALSE(m.seats[0].canEnterHome);
    EXPECT_EQ(BotStrategy::Choose(m, D::Normal), 0);
    EXPECT_EQ(BotStrategy::Choose(m, D::Hard), 1) << "two squares behind red's pawn";
    m.seats[0].canEnterHome = true;
    EXPECT_EQ(BotStrategy::Choose(m, D::Hard), 0) << "home open: on to the column";
}

// Easy takes a capture next to it half of the time, the draw coming from
// the table's dice: the same stream gives the same choice.
TEST(BotStrategy, EasyTakesACaptureHalfOfTheTime) {
    int takes = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        TableModel m = TableModel::NewGame(GameMode::Classic, 2, 100 + uint64_t(i));
        m.seats[0].pawns[0].pos = 10;
        m.seats[0].pawns[1].pos = 30;
        putOnMine(m, 1, 0, 12);
        m.Roll(2);
        TableModel again = m;
        const int k = BotStrategy::Choose(m, D::Easy);
        EXPECT_EQ(BotStrategy::Choose(again, D::Easy), k);
        EXPECT_EQ(m.dice, again.dice);
        EXPECT_NE(m.dice, TableModel::NewGame(GameMode::Classic, 2, 100 + uint64_t(i)).dice) << "it drew";
        takes += k == 0;
    }
    EXPECT_GT(takes, n * 4 / 10);
    EXPECT_LT(takes, n * 6 / 10);

    // With nothing to choose it draws nothing.
    TableModel m = TableModel::NewGame(GameMode::Classic, 2, 7);
    m.seats[0].pawns[0].pos = 10;
    m.Roll(3);
    const uint64_t dice = m.dice;
    EXPECT_EQ(BotStrategy::Choose(m, D::Easy), 0);
    EXPECT_EQ(m.dice, dice);
}

// One seat against Normal seats over 2,000 seeded games: Hard wins far more
// than its fair share, Easy far less.
TEST(BotStrategy, HardWinsAndEasyLosesAgainstNormalSeats) {
    const int games = 2000;
    EXPECT_GE(winShare(GameMode::Classic, 4, D::Hard, games), 0.35);
    EXPECT_LE(winShare(GameMode::Classic, 4, D::Easy, games), 0.15);
    EXPECT_GE(winShare(GameMode::Classic, 2, D::Hard, games), 0.60);
    EXPECT_GE(winShare(GameMode::Master, 4, D::Hard, games), 0.35);
    EXPECT_LE(winShare(GameMode::Master, 4, D::Easy, games), 0.15);
    EXPECT_LE(winShare(GameMode::Quick, 4, D::Easy, games), 0.15);
    EXPECT_GE(winShare(GameMode::Quick, 2, D::Hard, games), 0.60);
    EXPECT_GE(winShare(GameMode::Master, 2, D::Hard, games), 0.60);
    EXPECT_GE(winShare(GameMode::Quick, 4, D::Hard, games), 0.35);
}

// The table on screen asks the same strategy: seeded games through the
// scene with Easy and Hard seats play the model's games move for move.
TEST(BotStrategy, TheTablePlaysTheChosenDifficulty) {
    engine::Engine eng;
    GameApp::registerScenes(eng);
    GameManager::Instance()->resetAllDataOnLogout();
    const bool wasStderr = engine::Log::stderrEnabled();
    engine::Log::setStderr(false);
    uint64_t seed = 900;
    for (GameMode mode : kRuleSetModes) {
        const std::vector<D> seats = {D::Hard, D::Easy, D::Normal, D::Hard};
        const SimulatedGame scene = Scenes::SimulateGame(eng, mode, 4, seed, 10, seats);
        const SimulatedGame model = Scenes::SimulateModelGame(mode, 4, seed, seats);
        ASSERT_TRUE(scene.ended) << scene.why;
        EXPECT_EQ(scene.journal, model.journal) << int(mode);
        EXPECT_EQ(scene.order, model.order);
        ++seed;
    }
    engine::Log::setStderr(wasStderr);
    GameManager::Instance()->resetAllDataOnLogout();
}

// A seeded Master game that once never ended: two seats walled each other's
// last pawn in behind joints waiting at their locked doors. It ends, on the
// rules alone and through the table, with the same moves.
TEST(BotStrategy, TheMasterGameOfTwoWallsEnds) {
    const std::vector<D> seats = {D::Easy, D::Normal, D::Normal};
    const SimulatedGame model = Scenes::SimulateModelGame(GameMode::Master, 3, 74260, seats);
    ASSERT_TRUE(model.ended) << model.why;
    EXPECT_EQ(model.order.size(), 3u);

    engine::Engine eng;
    GameApp::registerScenes(eng);
    GameManager::Instance()->resetAllDataOnLogout();
    const bool wasStderr = engine::Log::stderrEnabled();
    engine::Log::setStderr(false);
    const SimulatedGame scene = Scenes::SimulateGame(eng, GameMode::Master, 3, 74260, 10, seats);
    engine::Log::setStderr(wasStderr);
    GameManager::Instance()->resetAllDataOnLogout();
    ASSERT_TRUE(scene.ended) << scene.why;
    EXPECT_EQ(scene.journal, model.journal);
    EXPECT_EQ(scene.order, model.order);
}

// The summary of `ludo --simulate ... --seats` gives each seat's wins.
TEST(BotStrategy, TheSimulationSummaryCountsEachSeatsWins) {
    std::string error;
    auto cl = CommandLine::parse({"--simulate", "40", "--players", "2", "--seats", "hard,easy", "--seed", "3"}, error);
    ASSERT_TRUE(cl) << error;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Scenes::RunSimulation(*cl), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    const auto summary = nlohmann::json::parse(last).at("summary");
    const auto& seats = summary.at("seats");
    ASSERT_EQ(seats.size(), 2u);
    EXPECT_EQ(seats[0].at("id"), "Player_1");
    EXPECT_EQ(seats[0].at("plays"), "hard");
    EXPECT_EQ(seats[1].at("id"), "_BOT_1");
    EXPECT_EQ(seats[1].at("plays"), "easy");
    EXPECT_EQ(seats[0].at("wins").get<int>() + seats[1].at("wins").get<int>(), 40);
    EXPECT_EQ(seats[0].at("wins"), summary.at("wins").at("Player_1"));
}
