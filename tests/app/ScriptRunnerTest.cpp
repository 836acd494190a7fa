// Game scripts: reading them, finding what a step points at, and playing
// them on the real game.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/AppHarness.h"
#include "app/ScriptRunner.h"
#include "economy/Ticks.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "tests/app/WindowDriver.h"

namespace fs = std::filesystem;
using engine::Vec2;
using Kind = ScriptStep::Kind;

namespace {

// EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void. A text
// that does not parse fails the test here but still hands back whatever script `parse` left.
Script parsed(const std::string& text) {
    Script s;
    std::string err;
    EXPECT_TRUE(Script::parse(text, "t", s, err)) << err;
    return s;
}

TEST(Script, ReadsEveryStep) {
    // `seconds` depends on the kind: how long a drag or wait lasts, the limit of an until, or how
    // far a clock step moves. Rows that leave the number out pin the defaults, 0.3 for a drag and
    // 30 for an until.
    struct Case { std::string line; Kind kind; std::string text; Vec2 from, to; float seconds; bool on; };
    const std::vector<Case> cases{
        {"tap VS COMPUTER", Kind::TapText, "VS COMPUTER", {}, {}, 0, false},
        {"TAP   2 Players  ", Kind::TapText, "2 Players", {}, {}, 0, false},
        {"tap 150", Kind::TapText, "150", {}, {}, 0, false},               // a price, not a point
        {"tap \"100 200\"", Kind::TapText, "100 200", {}, {}, 0, false},   // quoted: a label
        {"tap 100 200.5", Kind::TapPoint, "", {100, 200.5f}, {}, 0, false},
        {"drag 10 20 30 40", Kind::Drag, "", {10, 20}, {30, 40}, 0.3f, false},
        {"drag 10 20 30 40 1.5", Kind::Drag, "", {10, 20}, {30, 40}, 1.5f, false},
        {"back", Kind::Back, "", {}, {}, 0, false},
        {"wait 2.5", Kind::Wait, "", {}, {}, 2.5f, false},
        {"until YOU WON!", Kind::Until, "YOU WON!", {}, {}, 30, false},
        {"until YOU WON! 600", Kind::Until, "YOU WON!", {}, {}, 600, false},
        {"until \"LEVEL 2\"", Kind::Until, "LEVEL 2", {}, {}, 30, false},
        {"until \"LEVEL 2\" 5", Kind::Until, "LEVEL 2", {}, {}, 5, false},
        {"expect Wooden Chest", Kind::Expect, "Wooden Chest", {}, {}, 30, false},
        {"expect LEVEL 2", Kind::Expect, "LEVEL 2", {}, {}, 30, false},   // no limit on expect
        {"autoplay ON", Kind::AutoPlay, "", {}, {}, 0, true},
        {"autoplay off", Kind::AutoPlay, "", {}, {}, 0, false},
        {"clock +3", Kind::Clock, "", {}, {}, 3 * 3600.f, false},
        {"clock +0.5", Kind::Clock, "", {}, {}, 1800, false},
        {"shot out/home screen.png", Kind::Shot, "out/home screen.png", {}, {}, 0, false},
        {"quit   # done", Kind::Quit, "", {}, {}, 0, false},
        {"expect \"#1\"", Kind::Expect, "#1", {}, {}, 30, false},
    };
    for (const Case& c : cases) {
        Script s = parsed("# a comment\n\n" + c.line + "\r\n");
        // Fatal, since the next line reads `steps[0]`.
        ASSERT_EQ(s.steps.size(), 1u) << c.line;
        const ScriptStep& st = s.steps[0];
        EXPECT_EQ(st.line, 3) << c.line;
        EXPECT_EQ(int(st.kind), int(c.kind)) << c.line;
        EXPECT_EQ(st.text, c.text) << c.line;
        EXPECT_FLOAT_EQ(st.from.x, c.from.x) << c.line;
        EXPECT_FLOAT_EQ(st.from.y, c.from.y) << c.line;
        EXPECT_FLOAT_EQ(st.to.x, c.to.x) << c.line;
        EXPECT_FLOAT_EQ(st.to.y, c.to.y) << c.line;
        // Tap rows carry 0 only as a filler, so their `seconds` is not compared.
        if (c.kind != Kind::TapText && c.kind != Kind::TapPoint) { EXPECT_FLOAT_EQ(st.seconds, c.seconds) << c.line; }
        EXPECT_EQ(st.on, c.on) << c.line;
    }
}

TEST(Script, ABadLineIsNamedAndNothingIsKept) {
    // Most of these are near misses of valid lines: two numbers after `tap` are read as a point,
    // so "800 100" is refused instead of becoming a label, and "clock 3" lacks the plus sign.
    // Numbers that are zero, negative, huge or not finite are refused too.
    for (const std::string bad : {"tapp OK", "tap", "tap 800 100", "drag 1 2 3", "drag 1 2 3 4 0", "wait", "wait -1",
                                  "wait nan", "wait inf", "wait 1e9", "until", "until OK 0", "until \"OK", "expect",
                                  "autoplay maybe", "clock 3", "clock +-3", "clock +inf", "shot", "quit now",
                                  "back twice"}) {
        Script s;
        std::string err;
        // Two good steps and an indented comment come first, so the bad line is the fourth. The
        // good steps must be dropped along with it, or half a script could be played.
        EXPECT_FALSE(Script::parse("wait 1\ntap OK\n  # fine so far\n" + bad + "\nquit\n", "my.txt", s, err)) << bad;
        EXPECT_TRUE(s.steps.empty()) << bad;
        // `rfind` with position 0 matches only at the start, so the message has to begin with the
        // file name and the line.
        EXPECT_EQ(err.rfind("my.txt:4: ", 0), 0u) << bad << " -> " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
    Script s;
    std::string err;
    EXPECT_FALSE(Script::load("/nonexistent/script.txt", s, err));
    EXPECT_NE(err.find("/nonexistent/script.txt"), std::string::npos);
}

TEST(Script, PlainTextIsWhatAPlayerReads) {
    // Runs of spaces and line breaks become one space, the ends are trimmed and markup tags go. "1
    // < 2 > 0" must come through whole: angle brackets alone do not make a tag.
    struct Case { const char* label; const char* plain; };
    for (const Case& c : std::vector<Case>{{"  VS   COMPUTER ", "VS COMPUTER"},
                                           {"YOU\nWON!", "YOU WON!"},
                                           {"<color=#ffcc00>+150</color> coins", "+150 coins"},
                                           {"<b>Home</b>", "Home"},
                                           {"1 < 2 > 0", "1 < 2 > 0"},
                                           {"", ""}})
        EXPECT_EQ(ScriptRunner::plain(c.label), c.plain) << c.label;
    // Both sides go through the same clean-up and letter case is ignored, so a script need not
    // copy a label's markup or spacing.
    EXPECT_TRUE(ScriptRunner::sameText("vs computer", "<b>VS</b>  COMPUTER"));
    EXPECT_FALSE(ScriptRunner::sameText("VS", "VS COMPUTER"));  // the whole text
}

// A bare engine with a few buttons, for what `tap` and `expect` see.
class ScriptScreen : public ::testing::Test {
protected:
    engine::Engine eng;
    std::ostringstream out;
    // Declared last because members are built in order and the runner is given `eng` and `out`.
    // The callback plays one frame of 1/60 s, and its true tells the runner to carry on.
    ScriptRunner runner{eng, [this] { eng.step(1.f / 60); return true; }, out};

    engine::Button* button(engine::Node* parent, const std::string& name, const std::string& label, Vec2 at) {
        auto* b = engine::Button::create(parent, name, label, {200, 100}, engine::Color(40, 120, 200));
        b->position = at;
        return b;
    }
};

TEST_F(ScriptScreen, TapFindsTheTopmostButtonThatTakesTaps) {
    auto* lower = button(eng.root(), "Lower", "OK", {360, 300});
    auto* upper = button(eng.root(), "Upper", "ok", {360, 600});
    eng.step(1.f / 60);
    // "OK" and "ok" both match, so it is the drawing order that decides: `upper` was added to the
    // root later.
    EXPECT_EQ(runner.findButton("OK"), upper) << "drawn last is on top";

    upper->interactable = false;
    EXPECT_EQ(runner.findButton("OK"), lower) << "a button that cannot be tapped is passed over";
    // With `upper` gone, `lower` is the only match left, so the reason given next can only be
    // about it.
    upper->setActive(false);

    lower->interactable = false;
    std::string why;
    // `why` is filled when nothing is found. The same string is used again below, so each failure
    // has to replace the reason before it.
    EXPECT_EQ(runner.findButton("OK", &why), nullptr);
    EXPECT_NE(why.find("cannot be tapped"), std::string::npos) << why;
    lower->interactable = true;
    lower->alpha = 0;
    EXPECT_EQ(runner.findButton("OK", &why), nullptr) << "a button faded out is not shown";
    EXPECT_NE(why.find("no shown button"), std::string::npos) << why;
    lower->alpha = 1;

    // A label inside the button counts, not only its own.
    auto* inner = lower->make<engine::Node>("Badge");
    // The caption sits two levels below the button and carries a tag, so the search must go
    // through all descendants and compare plain text.
    inner->make<engine::Text>("Caption", "<b>Practice</b> offline", 20);
    EXPECT_EQ(runner.findButton("practice offline"), lower);

    // A card: its labels, then a clear button over the whole card. A label of
    // the card under the button counts; one beside the button does not.
    auto* card = eng.root()->make<engine::Node>("Card");
    card->position = {360, 900};
    auto* face = card->make<engine::Node>("Face");
    face->make<engine::Text>("Name", "Ruby", 24)->size = {160, 30};
    auto* aside = card->make<engine::Text>("Aside", "Beside", 24);
    aside->size = {160, 30};
    aside->position = {300, 0};
    // This button has no label of its own and is a sibling of the labels, not their parent. It can
    // only be found because it is drawn after them and lies over them.
    auto* area = card->make<engine::Button>("Button");
    area->size = {200, 280};
    area->raycastTarget = true;
    eng.step(1.f / 60);
    EXPECT_EQ(runner.findButton("ruby"), area);
    // Within the card the button spans x from -100 to 100, while this label, 160 wide around 300,
    // spans 220 to 380.
    EXPECT_EQ(runner.findButton("Beside"), nullptr);
    // A backdrop button drawn before a panel's labels is no tap area of them.
    area->setAsFirstSibling();
    eng.step(1.f / 60);
    EXPECT_EQ(runner.findButton("ruby"), nullptr);
    card->setActive(false);

    // A panel over everything takes the tap: the button is covered.
    auto* panel = eng.root()->make<engine::Image>("Panel");
    panel->size = {720, 1280};
    panel->position = {360, 640};
    panel->raycastTarget = true;
    // `lower` still matches and takes taps, but the tap would land on the panel. The reason must
    // name the node in the way, so that a script's writer can tell what to close.
    EXPECT_EQ(runner.findButton("OK", &why), nullptr);
    EXPECT_NE(why.find("covered"), std::string::npos) << why;
    EXPECT_NE(why.find("Panel"), std::string::npos) << why;
    panel->setActive(false);

    // Scrolled out of its clipping viewport: not tappable.
    auto* view = eng.root()->make<engine::Node>("View");
    view->size = {720, 200};
    view->position = {360, 1100};
    view->clipChildren = true;
    // The view is 200 high, so it shows y from -100 to 100 around its centre. The button spans 350
    // to 450 and is clipped away until it is moved to 0.
    auto* clipped = button(view, "Clipped", "Far", {0, 400});
    EXPECT_EQ(runner.findButton("Far"), nullptr);
    clipped->position = {0, 0};
    EXPECT_EQ(runner.findButton("Far"), clipped);
}

TEST_F(ScriptScreen, OnlyLabelsOnScreenAreSeen) {
    auto* root = eng.root();
    root->make<engine::Text>("Shown", "Shown")->position = {360, 100};
    root->make<engine::Text>("Off", "Off")->setActive(false);
    root->make<engine::Text>("Faded", "Faded")->alpha = 0;
    root->make<engine::Text>("Clear", "Clear", 32, engine::Color(0, 0, 0, 0))->position = {360, 100};
    // With the width of 200 set below, this spans x from -1000 to -800, wholly left of the screen.
    root->make<engine::Text>("Away", "Away")->position = {-900, 100};
    root->make<engine::Text>("Empty", "  ")->position = {360, 100};
    // Real sizes are given so that each label is left out for its own reason, not for having an
    // empty rectangle.
    for (auto* t : {root->find("Shown"), root->find("Faded"), root->find("Away"), root->find("Empty")})
        t->size = {200, 50};
    root->find("Clear")->size = {200, 50};
    // Compares the whole list, so a hidden label that slipped in would fail just as a missing one
    // would.
    EXPECT_EQ(runner.visibleLabels(), std::vector<std::string>{"Shown"});
    EXPECT_TRUE(runner.labelShown("shown"));
    EXPECT_FALSE(runner.labelShown("Faded"));

    // A screen drawn over it hides it when opaque, not when it only dims it
    // or leaves part of it showing.
    auto* over = root->make<engine::Image>("Over");
    over->position = {360, 100};
    struct Case { Vec2 size; uint8_t alpha; bool hides; };
    // The label spans x from 260 to 460. The 720 wide cover hides all of it, but the 60 wide one
    // reaches only from 330 to 390 and leaves 140 of its 200 showing.
    for (const Case& c : std::vector<Case>{{{720, 300}, 255, true}, {{720, 300}, 150, false}, {{60, 300}, 255, false}}) {
        over->size = c.size;
        over->color = engine::Color(10, 10, 10, c.alpha);
        EXPECT_EQ(runner.labelShown("Shown"), !c.hides) << c.size.x << " wide, alpha " << int(c.alpha);
    }
    // An opaque picture with a transparent window in it lets the label through.
    auto window = std::make_shared<engine::Picture>(72, 30);
    // Index 3 is the alpha byte. Each picture row is drawn 10 high, so the clear rows 11 to 19 lie
    // at y 60 to 150 with the cover's top at -50. The label, at 75 to 125, is inside that window.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 72; ++x) window->at(x, y)[3] = (y > 10 && y < 20) ? 0 : 255;
    over->picture = window;
    over->size = {720, 300};
    over->color = engine::Color(255, 255, 255);
    EXPECT_TRUE(runner.labelShown("Shown"));

    // A picture let go once drawn is read as drawn, and stays let go: the
    // check costs no memory of its own.
    for (int hole : {0, 1}) {
        // The painter is handed over and not run by this code, so the pixels can be made when
        // drawing needs them. Without a hole every pixel is opaque.
        auto panel = engine::Picture::later(72, 30, "panel", [hole](engine::Picture& p) {
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 72; ++x) p.at(x, y)[3] = hole && y > 10 && y < 20 ? 0 : 255;
        });
        over->picture = panel;
        eng.render();
        // Fatal, because the checks below mean nothing unless the pixels are already gone. The
        // answer must then come from what was noted while drawing.
        ASSERT_TRUE(panel->released());
        EXPECT_EQ(runner.labelShown("Shown"), hole == 1) << (hole ? "with" : "without") << " a window";
        // Asking about the label must not have painted the picture again.
        EXPECT_TRUE(panel->released());
        EXPECT_TRUE(panel->pixels.empty());
    }
}

// The real game, headless on the virtual clock.
class ScriptGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The game manager is one object for the whole process, so data from an earlier test would
        // otherwise show up in this one. The random folder name keeps test processes running side
        // by side apart.
        GameManager::Instance()->resetAllDataOnLogout();
        std::random_device rd;
        dir = fs::temp_directory_path() / ("ludo-script-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The auto-play hold and the wall clock are process-wide as well, and a script can end at
        // any step, so both are put back here whatever the test did.
        GameManager::HoldAutoPlay = false;
        engine::WallClock::reset();
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Gives the runner's exit code: 0 when the script ran through or quit, 3 when a step failed.
    // The game goes on from where the last call left it if the same `app` is passed again.
    int play(AppHarness& app, const std::string& text) {
        Script s;
        std::string err;
        EXPECT_TRUE(Script::parse(text, "test", s, err)) << err;
        // Each call plays one frame of the app and returns false once the game was asked to quit,
        // which lets the runner stop waiting.
        ScriptRunner r(app.engine(), [&app] { app.frames(1); return !app.engine().quitRequested(); }, out);
        return r.run(s);
    }
    fs::path dir;
    std::ostringstream out;
};

// An example script with its screenshots sent to `dir`.
static std::string exampleScript(const char* name, const char* shotFolder, const fs::path& dir) {
    std::ifstream f(fs::path(LUDO_SOURCE_DATA_DIR) / ".." / "scripts" / "examples" / name);
    EXPECT_TRUE(f) << name;
    std::stringstream buf;
    buf << f.rdbuf();
    std::string text = buf.str();
    const std::string from = shotFolder;
    // Turns "shots/home.png" into the same name inside `dir`. Every search starts again from the
    // front, so the path put in must not contain `shotFolder` itself, or the loop would never end.
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), dir.string() + "/");
    return text;
}

TEST_F(ScriptGame, TheExampleScriptPlaysAGameAgainstTheComputerToItsResults) {
    const std::string text = exampleScript("vs-computer.txt", "shots/", dir);
    AppHarness app;
    EXPECT_EQ(play(app, text), 0) << out.str();
    EXPECT_EQ(out.str().find("FAILED"), std::string::npos);
    EXPECT_FALSE(GameGUIController::Instance) << "back on the home screen";
    // A missing file counts as 0 bytes, which fails the check by name instead of letting
    // `file_size` throw.
    for (const char* shot : {"home.png", "setup.png", "table.png", "results.png", "home-after.png"})
        EXPECT_GT(fs::exists(dir / shot) ? fs::file_size(dir / shot) : 0u, 1000u) << shot;
    // One line a step, each naming its line.
    std::istringstream lines(out.str());
    int n = 0;
    for (std::string l; std::getline(lines, l);) ++n;
    Script s;
    std::string err;
    // Parsed once more only to count the steps, which must equal the number of lines the runner
    // printed.
    Script::parse(text, "x", s, err);
    EXPECT_EQ(n, int(s.steps.size()));
}

// Every home-screen button opens its screen, and the back key closes it
// without asking to quit; on the bare home screen back asks.
TEST_F(ScriptGame, TheHomeTourVisitsEveryButtonAndBackClosesEachScreen) {
    const std::string text = exampleScript("home-tour.txt", "tour/", dir);
    AppHarness app;
    EXPECT_EQ(play(app, text), 0) << out.str();
    for (const char* shot : {"04-settings.png", "11-wheel.png", "15-vs-computer.png", "19-profile.png",
                             "21-exit-question.png"})
        EXPECT_TRUE(fs::exists(dir / shot)) << shot;
}

TEST_F(ScriptGame, AFailingStepStopsTheRunAndShowsWhatWasOnScreen) {
    AppHarness app;
    // The first step passes, the second fails and the third would leave a file behind, so the
    // missing file proves that the run stopped.
    EXPECT_EQ(play(app, "until \"VS COMPUTER\" 30\nexpect NOPE\nshot " + (dir / "never.png").string() + "\n"), 3);
    const std::string o = out.str();
    EXPECT_NE(o.find("2: expect NOPE: FAILED"), std::string::npos) << o;
    EXPECT_NE(o.find("visible labels:"), std::string::npos) << o;
    EXPECT_NE(o.find("\"VS COMPUTER\""), std::string::npos) << o;
    EXPECT_FALSE(fs::exists(dir / "never.png")) << "nothing after the failed step runs";

    // `out` gathers the text of every run, so it is emptied to keep the next search from matching
    // an older failure.
    out.str("");
    EXPECT_EQ(play(app, "until NOPE 2\n"), 3);
    EXPECT_NE(out.str().find("within 2 s"), std::string::npos) << out.str();
    out.str("");
    // The reason `findButton` gives has to reach the printed line.
    EXPECT_EQ(play(app, "tap NOPE\n"), 3);
    EXPECT_NE(out.str().find("no shown button reads 'NOPE'"), std::string::npos) << out.str();
}

TEST_F(ScriptGame, ClockMovesTheTimersOnAndQuitEndsTheRun) {
    AppHarness app;
    // Pinned before `before` is read, so that the frames played add nothing and the difference can
    // be compared exactly.
    engine::WallClock::pin(true);
    const int64_t before = Ticks::UtcNow();
    // The last step would fail with 3 if it were reached, so 0 shows that `quit` ended the script
    // as a success.
    EXPECT_EQ(play(app, "clock +3\nquit\nexpect NOPE\n"), 0) << out.str();
    EXPECT_EQ(Ticks::UtcNow() - before, 3 * Ticks::PerHour);
    EXPECT_EQ(out.str().find("NOPE"), std::string::npos) << "nothing after quit runs";
}

}  // namespace

namespace {

// The harness runs the store's housekeeping after each frame, as the window
// does: a game that writes every frame keeps its write-ahead log small.
TEST(HarnessStore, TheWriteAheadLogStaysSmallWhileTheGameWrites) {
    GameManager::Instance()->resetAllDataOnLogout();
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("ludo-wal-" + std::to_string(rd()));
    {
        AppHarness::Options o;
        o.dataDir = dir.string();
        o.boot = false;
        AppHarness app(o);
        for (int i = 0; i < 3000; ++i) {
            // The letter runs from 'a' to 'z' and starts again at i = 26, so every frame stores a
            // value different from the last one and none can be skipped as unchanged.
            app.engine().prefs().SetString("counter", std::string(100, 'a' + i % 26));
            app.frames(1);
            // A checkpoint that frame's housekeeping started ends before the
            // next write: a slow worker thread on a busy machine is not what
            // this measures.
            app.engine().prefs().waitIdle();
        }
        std::error_code ec;
        // Read while the app is still open, because SQLite normally deletes the log when the last
        // connection closes.
        const auto wal = fs::file_size(dir / "prefs.db-wal", ec);
        // No log file counts as 0 bytes and passes. The limit is 4 MiB, or 4194304 bytes.
        EXPECT_LE(ec ? 0 : wal, 4u << 20) << "bytes of write-ahead log after 3000 written frames";
    }
    GameManager::Instance()->resetAllDataOnLogout();
    // Comes after the inner block, so the app has closed its store before the folder goes.
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The same runner drives the real window, on the real clock.
TEST(ScriptWindow, AScriptPlaysInTheWindowAndQuits) {
    if (!windowtest::haveDisplay()) GTEST_SKIP() << "no display";
    // Held to the end of the test, and so for as long as the game started below has its window.
    windowtest::DisplayLock lock;
    windowtest::TempDir dir;
    // `TempDir` only picks a name and removes the folder afterwards. It has to be made here before
    // the script can be written into it.
    fs::create_directories(dir.path);
    const fs::path script = fs::path(dir.path) / "s.txt";
    const fs::path shot = fs::path(dir.path) / "setup.png";
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before the game starts.
    std::ofstream(script) << "until \"VS COMPUTER\" 30\ntap VS COMPUTER\nuntil \"PLAY WITH COMPUTER\" 20\nwait 0.5\n"
                          << "shot " << shot.string() << "\nquit\nexpect NEVER\n";
    // The game's error output is thrown away, so `out` holds only what it prints to standard
    // output.
    const std::string cmd = std::string(LUDO_BUILD_DIR) + "/ludo --window-scale 0.5 --data-dir " + dir.path +
                            "/data --script " + script.string() + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // Waits for the game to end. The loop above reads until the pipe closes, so the game cannot
    // get stuck on a full pipe first.
    const int status = pclose(p);
    // The exit code means something only if the process ended by itself, hence `WIFEXITED` first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // `quit` is the sixth line of the script: two untils, a tap, a wait and a shot come before it.
    EXPECT_NE(out.find("6: quit: quitting"), std::string::npos) << out;
    EXPECT_EQ(out.find("NEVER"), std::string::npos) << out;
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0u, 1000u);
}

}  // namespace
