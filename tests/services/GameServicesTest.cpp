/*
 * Follows reports about play from the calls that make them to the place they end up. The
 * GameServicesTest cases share a fixture that makes one controller per test. Reports go through
 * that controller to its platform, and the tests read back the platform's list of sent entries,
 * the progress and best scores kept by GameServices, and the log. The screens are opened through
 * the same controller and checked by the texts in their rows. The ReportFilesTest cases log events
 * and crash reports, mostly with an engine given a temporary directory, and parse the resulting
 * files line by line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/QuitGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Achievements.h"
#include "services/AchievementsScreen.h"
#include "services/Analytics.h"
#include "services/CrashReports.h"
#include "services/GameServiceIds.h"
#include "services/GameServices.h"
#include "services/LeaderboardScreen.h"
#include "services/PlayGamesController.h"
#include "table/GameManager.h"

namespace {

using G = GameServiceIds;
using Sent = GameServices::Sent;

class GameServicesTest : public ::testing::Test {
protected:
    // Members go in reverse order, so the log capture ends before the engine does. pgc is a plain
    // pointer to a node made under the engine's root, and the fixture does not delete it.
    engine::Engine eng;
    engine::LogCapture log;
    PlayGamesController* pgc = nullptr;

    void SetUp() override {
        // Making the controller already signs it in. A test that destroys it must point pgc at a
        // new one before using lastFor or progressSent, because both read pgc's platform.
        pgc = eng.root()->make<PlayGamesController>();
        eng.step(0.016f);
    }

    // The last progress the platform received for a role's achievement.
    const Sent* lastFor(const std::string& role) const {
        // Callers name a role, but sent entries carry ids, so the role is mapped before the
        // search.
        const std::string id = G::Id(role);
        const auto& sent = pgc->platform.sent();
        // Searching from the back finds the newest entry when a role was reported several times.
        // The pointer leads into the sent list, so read it before making another report, which may
        // move the entries.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->id == id) return &*it;
        // Null means that nothing was sent for the role since this controller was made.
        return nullptr;
    }
    double progressSent(const std::string& role) const {
        const Sent* s = lastFor(role);
        // A function that returns a value cannot use ASSERT_NE, so the check is recorded and the
        // null is handled below. The -1 matches no expected progress, so the caller's comparison
        // fails as well.
        EXPECT_NE(s, nullptr) << role;
        return s ? s->progress : -1;
    }

    void tap(engine::Node* n) {
        // The position is read once, so the release lands on the point that was pressed even if
        // the node moves in between. Press and release each get a frame of their own.
        engine::Vec2 p = n->worldPosition();
        eng.input.pointerDown(p);
        eng.step(0.016f);
        eng.input.pointerUp(p);
        eng.step(0.016f);
    }
};

TEST_F(GameServicesTest, ProgressIsClampedToOneAndAHundredAndTheOutcomeLogged) {
    struct Case {
        double given, sent;
    };
    // Only zero and negative values are raised to 1. A small positive value such as 0.2 goes out
    // as it is, and anything above 100 is cut, so 250 becomes 100.
    const Case cases[] = {{-5, 1}, {0, 1}, {0.2, 0.2}, {50, 50}, {100, 100}, {250, 100}};
    const std::string id = G::Id(G::kWins10);
    for (const Case& c : cases) {
        pgc->IncrementAchievement(id, c.given);
        // Calling back() on an empty list is undefined, so the test stops here if nothing was
        // sent.
        ASSERT_FALSE(pgc->platform.sent().empty());
        EXPECT_DOUBLE_EQ(pgc->platform.sent().back().progress, c.sent) << c.given;
    }
    // One success line per case: changed values are logged as successes just like unchanged ones.
    EXPECT_EQ(log.count("ReportProgress True"), int(std::size(cases)));

    // Unlocks go out unchanged; an id the platform does not know is refused.
    pgc->UnlockAchievement(G::Id(G::kWheelSpin), 100);
    EXPECT_DOUBLE_EQ(pgc->platform.sent().back().progress, 100);
    pgc->IncrementAchievement("ach_not_listed", 10);
    EXPECT_TRUE(log.contains("ReportProgress False"));
    pgc->ReportLeaderboard(G::Id(G::kWinnings), 300);
    EXPECT_TRUE(log.contains("ReportScore True"));
}

TEST_F(GameServicesTest, PrizeReportsByPlace) {
    struct Case {
        int prize;
        double p50, p2000, p1000, p500;
    };
    // From 5000 up the progress is the prize divided by the role's number, cut at 100: 12000 gives
    // 6, 12 and 24, while 12000 / 50 = 240 is sent as 100. Smaller prizes can differ from the
    // plain quotient: 1500 expects 1 for kPrize2000 and 100 expects 1 for both kPrize2000 and
    // kPrize1000, yet 100 / 500 stays 0.2.
    const Case cases[] = {
        {100, 2, 1, 1, 0.2},       // a second-place prize
        {1500, 30, 1, 1.5, 3},
        {5000, 100, 2.5, 5, 10},
        {12000, 100, 6, 12, 24},
    };
    for (const Case& c : cases) {
        PlayGamesController::ReportPrize(c.prize);
        const Sent* score = lastFor(G::kWinnings);
        ASSERT_NE(score, nullptr);
        // Scores and achievement progress share one sent list, and what tells them apart. A prize
        // therefore adds a score entry beside its four progress entries.
        EXPECT_EQ(score->what, Sent::What::Score);
        EXPECT_EQ(score->score, c.prize);
        EXPECT_DOUBLE_EQ(progressSent(G::kPrize50), c.p50) << c.prize;
        EXPECT_DOUBLE_EQ(progressSent(G::kPrize2000), c.p2000) << c.prize;
        EXPECT_DOUBLE_EQ(progressSent(G::kPrize1000), c.p1000) << c.prize;
        EXPECT_DOUBLE_EQ(progressSent(G::kPrize500), c.p500) << c.prize;
    }
    // The leaderboard keeps the best score, not the last one.
    EXPECT_EQ(GameServices::BestScore(G::Id(G::kWinnings)), 12000);
    PlayGamesController::ReportPrize(100);
    EXPECT_EQ(GameServices::BestScore(G::Id(G::kWinnings)), 12000);
}

TEST_F(GameServicesTest, WinsAndFirstPlaceByGameType) {
    // Three wins are measured against each goal: 3/5 is 60, 3/10 is 30 and 3/30 is 10 percent.
    PlayGamesController::ReportWins(3);
    EXPECT_DOUBLE_EQ(progressSent(G::kWins5), 60);
    EXPECT_DOUBLE_EQ(progressSent(G::kWins10), 30);
    EXPECT_DOUBLE_EQ(progressSent(G::kWins30), 10);
    EXPECT_DOUBLE_EQ(progressSent(G::kWins80), 3.75);  // real division, not whole numbers

    // A first place unlocks the general first win and the one for its own game type, and leaves
    // the other type's achievement locked.
    PlayGamesController::ReportFirstPlace(GameType::FourPlayer);
    EXPECT_TRUE(GameServices::IsUnlocked(G::Id(G::kFirstWin)));
    EXPECT_TRUE(GameServices::IsUnlocked(G::Id(G::kFourPlayerWin)));
    EXPECT_FALSE(GameServices::IsUnlocked(G::Id(G::kTwoPlayerWin)));
}

TEST_F(GameServicesTest, SixesAndCaptures) {
    PlayGamesController::ReportSixes(1);
    EXPECT_DOUBLE_EQ(progressSent(G::kSixes), 50);
    PlayGamesController::ReportSixes(3);  // the third six: 150, sent as 100
    EXPECT_DOUBLE_EQ(progressSent(G::kSixes), 100);

    // The argument is the running total, not an increase. One capture is 10 percent of ten, and 7
    // then gives 70; adding the two calls would give 80.
    PlayGamesController::ReportCapture(1);
    EXPECT_TRUE(GameServices::IsUnlocked(G::Id(G::kFirstCapture)));
    EXPECT_DOUBLE_EQ(progressSent(G::kCaptures), 10);
    EXPECT_DOUBLE_EQ(GameServices::Progress(G::Id(G::kCaptures)), 10);
    PlayGamesController::ReportCapture(7);
    EXPECT_DOUBLE_EQ(GameServices::Progress(G::Id(G::kCaptures)), 70);
    EXPECT_FALSE(GameServices::IsUnlocked(G::Id(G::kCaptures)));
}

// The rewards and the shop report through framework/Achievements.h; each
// report reaches its achievement at the controller in charge.
TEST_F(GameServicesTest, ReportsFromBelowReachTheirAchievements) {
    // With no controller, a report changes nothing and is logged.
    pgc->Destroy();
    eng.step(0.016f);
    Achievements::Send(Achievements::Report::WheelSpin);
    EXPECT_FALSE(GameServices::IsUnlocked(G::Id(G::kWheelSpin)));
    EXPECT_TRUE(log.contains("wheel spin not reported"));

    // pgc has to be replaced here, because progressSent looks at the platform of whichever
    // controller pgc points to.
    pgc = eng.root()->make<PlayGamesController>();
    eng.step(0.016f);
    struct Case {
        Achievements::Report report;
        int value;
        const char* role;
        double progress;
    };
    // Only the dice collection uses its value: 7 of 21 is about 33.3 percent. The other three are
    // single deeds that report 100 even with a value of 0.
    const Case cases[] = {
        {Achievements::Report::DiceCollection, 7, G::kDiceCollection, 7 / 21.0 * 100.0},
        {Achievements::Report::WheelSpin, 0, G::kWheelSpin, 100},
        {Achievements::Report::RewardedFreeReward, 0, G::kRewardedFreeReward, 100},
        {Achievements::Report::GemConversion, 0, G::kGemConversion, 100},
    };
    for (const Case& c : cases) {
        Achievements::Send(c.report, c.value);
        // 7 / 21 has no exact binary form, so the result may differ in its last digits depending
        // on the order of the arithmetic.
        EXPECT_NEAR(progressSent(c.role), c.progress, 1e-9) << c.role;
    }
}

TEST_F(GameServicesTest, StoredProgressNeverGoesDownAndLivesUnderItsOwnKeys) {
    const std::string id = G::Id(G::kDiceCollection);
    pgc->IncrementAchievement(id, 60);
    // The lower report must not overwrite the stored 60, or a late or repeated report would take
    // progress away from the player.
    pgc->IncrementAchievement(id, 20);
    EXPECT_DOUBLE_EQ(GameServices::Progress(id), 60);
    // Progress is stored under the id with a prefix, and the bare id stays free for other
    // settings.
    EXPECT_TRUE(eng.prefs().HasKey("GS_ACH_" + id));
    EXPECT_FALSE(eng.prefs().HasKey(id));

    // A value that is not a number reads as no progress, and says so.
    eng.prefs().SetString("GS_ACH_" + id, "sixty");
    EXPECT_DOUBLE_EQ(GameServices::Progress(id), 0);
    EXPECT_TRUE(log.contains("not a number"));
}

TEST_F(GameServicesTest, FailedSignInDropsReportsAndScreens) {
    // Setup has already signed in, so signing out comes first; otherwise the failing flag would
    // not be met by the reports below.
    pgc->platform.SignOut();
    pgc->platform.signInFails = true;
    // Both counts are taken as a baseline, because the sign-in during setup has already added to
    // the attempts.
    const size_t before = pgc->platform.sent().size();
    const int attempts = pgc->platform.signInAttempts();

    PlayGamesController::ReportSixes(1);
    pgc->ReportLeaderboard(G::Id(G::kWinnings), 500);
    pgc->ShowAchivements();
    pgc->ShowLeaderboard();
    eng.step(0.016f);
    EXPECT_EQ(pgc->platform.sent().size(), before);
    EXPECT_FALSE(log.contains("ReportProgress"));
    EXPECT_FALSE(log.contains("ReportScore"));
    EXPECT_EQ(AchievementsScreen::current, nullptr);
    EXPECT_EQ(LeaderboardScreen::current, nullptr);
    // The four requests are the sixes, the score and the two screens. Each tries to sign in again
    // by itself, so an earlier failure does not block later requests.
    EXPECT_EQ(pgc->platform.signInAttempts(), attempts + 4);  // one try per request

    // Once sign-in works again the next report signs in and goes out.
    pgc->platform.signInFails = false;
    PlayGamesController::ReportSixes(1);
    EXPECT_TRUE(pgc->platform.IsAuthenticated());
    EXPECT_DOUBLE_EQ(progressSent(G::kSixes), 50);
}

TEST_F(GameServicesTest, TheFirstControllerStaysUntilDestroyed) {
    EXPECT_EQ(PlayGamesController::instance, pgc);
    EXPECT_TRUE(pgc->platform.IsAuthenticated());  // signed in when made
    EXPECT_TRUE(pgc->keptAcrossScenes());

    // A second controller made while the first lives stays passive: it neither registers nor
    // activates its platform, so reports keep going to one place.
    auto* second = eng.root()->make<PlayGamesController>();
    eng.step(0.016f);
    EXPECT_EQ(PlayGamesController::instance, pgc);
    EXPECT_FALSE(second->registered());
    EXPECT_FALSE(second->platform.activated());

    pgc->Destroy();
    // The instance is cleared inside Destroy, before the next frame, so a report made in the same
    // frame does not reach a controller that is on its way out.
    EXPECT_EQ(PlayGamesController::instance, nullptr);
    eng.step(0.016f);
    PlayGamesController::ReportWheelSpin();  // no controller: nothing happens
    EXPECT_FALSE(GameServices::IsUnlocked(G::Id(G::kWheelSpin)));

    // The next start scene's controller takes the place.
    auto* third = eng.root()->make<PlayGamesController>();
    // The check comes without a step, so the instance has to be taken during make.
    EXPECT_EQ(PlayGamesController::instance, third);
}

TEST_F(GameServicesTest, AchievementsScreenListsEveryAchievementAndCloses) {
    // Three captures finish the first-capture achievement and bring the captures one to 30
    // percent, which gives the screen one unlocked row and one partial row to show.
    PlayGamesController::ReportCapture(3);
    pgc->ShowAchivements();
    eng.runFor(0.5f);
    AchievementsScreen* screen = AchievementsScreen::current;
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->activeInHierarchy());
    // The screen hangs under the persistent root, not the scene's own.
    EXPECT_EQ(screen->parent(), eng.persistentRoot());

    const auto all = G::Achievements();
    ASSERT_EQ(screen->rows.size(), all.size());
    for (const auto* e : all) {
        auto* row = screen->list->content->find("Achievement_" + e->id);
        ASSERT_NE(row, nullptr) << e->id;
        EXPECT_EQ(row->findAs<engine::Text>("Title")->text, e->title);
    }
    // Finds a row by role and returns a copy. A role without a row gives an empty Row.
    auto row = [&](const char* role) {
        for (auto& r : screen->rows)
            if (r.id == G::Id(role)) return r;
        return AchievementsScreen::Row{};
    };
    EXPECT_EQ(row(G::kFirstCapture).percent->text, "100%");
    EXPECT_TRUE(row(G::kFirstCapture).unlockedBadge->activeSelf());
    EXPECT_EQ(row(G::kCaptures).percent->text, "30%");
    EXPECT_FLOAT_EQ(row(G::kCaptures).bar->fillAmount, 0.3f);
    EXPECT_FALSE(row(G::kCaptures).unlockedBadge->activeSelf());
    // Only the first capture has reached 100, so it alone counts as unlocked.
    EXPECT_EQ(screen->summary->text, "1 of " + std::to_string(all.size()) + " unlocked");

    tap(screen->closeButton);
    // Closing takes some frames, so the test runs on before it expects the current screen to be
    // gone.
    eng.runFor(0.2f);
    EXPECT_EQ(AchievementsScreen::current, nullptr);
}

TEST(AchievementsScreenText, PercentShownNeverRoundsUpToUnlocked) {
    // Values from 1 up lose their fraction, so 45.9 shows 45% and 99.6 shows 99%, and 100% appears
    // only at 100. Below 1 the decimal stays, so that 0.2 does not look like no progress.
    const std::map<double, std::string> cases = {
        {0, "0%"}, {0.2, "0.2%"}, {1, "1%"}, {45.9, "45%"}, {99.6, "99%"}, {100, "100%"}};
    for (const auto& [p, text] : cases) EXPECT_EQ(AchievementsScreen::PercentText(p), text) << p;
}

TEST_F(GameServicesTest, LeaderboardScreenShowsTheBestScoreAndClosesOnBack) {
    GameManager::Instance()->PlayerData->PlayerName("Meera");
    pgc->ShowLeaderboard();
    eng.runFor(0.5f);
    ASSERT_NE(LeaderboardScreen::current, nullptr);
    ASSERT_EQ(LeaderboardScreen::current->rows.size(), 1u);
    // The player's row is there before any score exists and says so in words.
    EXPECT_EQ(LeaderboardScreen::current->rows[0].score->text, "No score yet");

    // The lower prize comes second, so the row shows 12,500 only if the screen uses the best
    // score.
    PlayGamesController::ReportPrize(12500);
    PlayGamesController::ReportPrize(300);
    pgc->ShowLeaderboard();  // the open screen is refreshed, not doubled
    eng.step(0.016f);
    std::vector<LeaderboardScreen*> open;
    eng.root()->collect(open);
    EXPECT_EQ(open.size(), 1u);
    // The row is taken after the refresh, since a reference from before it could point to a
    // replaced row.
    const auto& r = LeaderboardScreen::current->rows[0];
    EXPECT_EQ(r.score->text, "12,500");
    EXPECT_EQ(r.name->text, "Meera");
    EXPECT_EQ(r.rank->text, "1");

    eng.root()->make<QuitGame>();  // the scene's back key, which hands the press to the open screen
    eng.input.backKey();
    eng.runFor(0.2f);
    EXPECT_EQ(LeaderboardScreen::current, nullptr);
}

class ReportFilesTest : public ::testing::Test {
protected:
    // The process id keeps test programs that run at the same time out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ludo_reports_" + std::to_string(::getpid()));
    void SetUp() override {
        // A run that was broken off may have left files behind, and the recorded lists are static,
        // so both would leak into this test's counts.
        std::filesystem::remove_all(dir);
        Analytics::clearRecorded();
        CrashReports::clearRecorded();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A missing file gives an empty list, because getline fails at once. A line that is not valid
    // JSON throws and fails the test.
    static std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(ReportFilesTest, EventsAndCrashReportsAreJsonLinesInTheDataDirectory) {
    {
        // The engine lives only inside this block, so the files are read after it has gone and
        // everything must have been written by then.
        engine::Engine eng(engine::EngineOptions{.dataDir = dir.string()});
        engine::LogCapture log;
        // One frame has to pass first, because the test later expects the frame number of the
        // first event to be above 0.
        eng.step(0.5f);
        Analytics::LogEvent("Entering_MainMenu");
        Analytics::LogLevelStart("MatchStart", 1);
        Analytics::LogEvent("Match_Won");
        Analytics::LogEvent("Game_Finished");
        // The message holds a byte that is not valid UTF-8, quotes and a newline. Any of them
        // written raw would break the JSON or split the record over two lines.
        CrashReports::ReportNonFatal("MoveFinished failed: bad \xff byte \"quoted\"\nnext line", "at Pawn");
        EXPECT_TRUE(log.contains("Analytics event: Entering_MainMenu"));
        EXPECT_TRUE(log.contains("Analytics level start: MatchStart = 1"));
        EXPECT_TRUE(log.contains("Crash report (non-fatal): MoveFinished failed"));
    }
    auto events = readLines(dir / Analytics::kFileName);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["event"], "Entering_MainMenu");
    EXPECT_TRUE(events[0]["params"].empty());
    EXPECT_EQ(events[1]["event"], Analytics::kLevelStart);
    // A level start has a fixed event name, and the name passed in becomes the key in params:
    // {"MatchStart": 1}.
    EXPECT_EQ(events[1]["params"]["MatchStart"], 1);
    EXPECT_EQ(events[2]["event"], "Match_Won");
    EXPECT_EQ(events[3]["event"], "Game_Finished");
    EXPECT_GT(events[0]["frame"].get<int>(), 0);

    auto crashes = readLines(dir / CrashReports::kFileName);
    ASSERT_EQ(crashes.size(), 1u);  // the newline stayed inside the one line
    EXPECT_EQ(crashes[0]["type"], "non_fatal");
    EXPECT_EQ(crashes[0]["trace"], "at Pawn");
    EXPECT_NE(crashes[0]["message"].get<std::string>().find("\"quoted\""), std::string::npos);
    EXPECT_EQ(Analytics::recorded().size(), 4u);
}

TEST_F(ReportFilesTest, ReportFilesRotateAtTheLimitKeepingOneOldFile) {
    engine::Engine eng(engine::EngineOptions{.dataDir = dir.string()});
    engine::LogCapture log;
    for (const char* name : {Analytics::kFileName, CrashReports::kFileName}) {
        SCOPED_TRACE(name);
        const auto file = dir / name;
        const auto old = dir / (std::string(name) + ".1");
        // fill opens the file directly, and an ofstream does not create missing directories.
        std::filesystem::create_directories(dir);
        auto fill = [&](char c) {
            // The file ends up 9 bytes short of the limit: kRotateBytes - 10 letters and one
            // newline. Binary mode keeps that newline a single byte. Any report line is longer
            // than 9 bytes, so the next report must rotate.
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << std::string(Analytics::kRotateBytes - 10, c) << '\n';
        };
        auto report = [&] {
            // The names are compared as strings, since comparing the pointers would not compare
            // the text.
            if (std::string(name) == Analytics::kFileName)
                Analytics::LogEvent("Match_Won");
            else
                CrashReports::ReportNonFatal("oops");
        };
        fill('a');
        report();
        ASSERT_TRUE(std::filesystem::exists(old));
        EXPECT_EQ(std::filesystem::file_size(old), Analytics::kRotateBytes - 9);
        EXPECT_EQ(readLines(file).size(), 1u) << "started afresh with the new line";
        // Truncating replaces the line just written, so the file is full again, and the different
        // letter shows which filling ended up in the old file.
        fill('b');
        report();
        std::ifstream in(old);
        EXPECT_EQ(in.get(), 'b') << "only the latest old file is kept";
        // The file now holds one short line, so this report is appended without a rotation.
        report();
        EXPECT_EQ(readLines(file).size(), 2u);
        EXPECT_LE(std::filesystem::file_size(file), Analytics::kRotateBytes);
    }
}

TEST_F(ReportFilesTest, WithoutADataDirectoryEventsStayInMemory) {
    engine::Engine eng;
    Analytics::LogLevelStart("MatchStart", 1);
    CrashReports::ReportNonFatal("oops");
    ASSERT_EQ(Analytics::recorded().size(), 1u);
    EXPECT_EQ(Analytics::recorded()[0].parameter, "MatchStart");
    EXPECT_EQ(Analytics::recorded()[0].value, 1);
    // The line kept in memory is the same kind of JSON as in the file, with the level's name as
    // the key in params.
    EXPECT_EQ(nlohmann::json::parse(Analytics::recorded()[0].line)["params"]["MatchStart"], 1);
    EXPECT_EQ(CrashReports::recorded().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
