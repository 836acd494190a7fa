/*
 * Turns the program's arguments into a CommandLine and settles where the saved data lives. parse()
 * walks the arguments once, checks each value as it is read, and checks the combinations of
 * options only after the loop, so the order in which options are given does not matter. The first
 * problem ends it with a message in `error` and no result. prepareDataDir() and defaultDataDir()
 * stand apart from parse(), which does not touch the disk.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {
// A plain decimal number; "nan", "inf" and the like are no number of seconds.
bool parseFloat(const std::string& s, float& out) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "3s" stops at the "s" and is refused. `out` is written only
    // on success, so a refused value leaves the caller's default alone.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}
template <class T>
bool parseWhole(const std::string& s, T& out) {
    // The type of `out` sets the range: a number too big for it is an error, and an unsigned type
    // takes no minus sign, so a seed of -1 is refused. Trailing text is refused as well, though
    // the digits before it may already have been stored in `out`.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
// The names --mode takes, `between` each two and `last` before the last:
// "Classic|Quick|Master", "Classic, Quick or Master".
std::string modeNames(const char* between, const char* last) {
    std::string out;
    // The first name gets nothing in front of it, the final one gets `last`, and those in between
    // get `between`. The names come from the rule set table, so the help and the error text follow
    // it when it changes.
    for (int i = 0; i < kRuleSetCount; ++i)
        out += (i == 0 ? "" : i + 1 == kRuleSetCount ? last : between) + std::string(kRuleSets[i].shown);
    return out;
}
}  // namespace

std::string CommandLine::usage() {
    return "usage: ludo [options]\n"
           "  --data-dir DIR        where the saved game and service files live\n"
           "  --seed N              fix every random draw\n"
           "  --offline             start without network reachability\n"
           "  --headless            no window, real clock\n"
           "  --screenshot FILE     run headless on a virtual clock, save a frame as PNG, exit\n"
           "  --after SECONDS       seconds from launch before the screenshot (default 3)\n"
           "  --script FILE         play the steps of FILE (headless on a virtual clock with --headless),\n"
           "                        one a line: tap TEXT | tap X Y | drag X1 Y1 X2 Y2 [S] | back | wait S |\n"
           "                        until TEXT [S] | expect TEXT | autoplay on|off | clock +HOURS |\n"
           "                        shot FILE | quit   (# comments; exit 3 when a step fails)\n"
           "  --fast-clock          a --script in the window on a virtual clock: every frame drawn,\n"
           "                        as fast as they draw (benchmarks of the real window)\n"
           "  --window-scale F      window size as a factor of 720x1280\n"
           "  --simulate N          play N games on automatic play and print one JSON line each\n" +
           std::string("  --mode ") + modeNames("|", "|") + "   rules for --simulate (default " + kRuleSets[0].shown +
           ")\n"
           "  --players 2|3|4       seats for --simulate (default 4)\n"
           "  --through-scene       --simulate through the table scene, not the rules alone\n"
           "  --seats W,W,...       how each seat of --simulate plays, one word a seat: easy|normal|hard\n"
           "  --help                this text\n";
}

bool CommandLine::prepareDataDir(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A plain file is caught here to give a clearer message than a failed creation would. A path
    // that does not exist yet passes on to be created.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        error = "the data directory " + dir + " is a file, not a folder";
        return false;
    }
    fs::create_directories(dir, ec);
    // An existing directory is no error for create_directories, so success is judged by the error
    // code and by the directory being there, not by the return value.
    if (ec || !fs::is_directory(dir)) {
        error = "the data directory " + dir + " cannot be created" + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    return true;
}

std::string CommandLine::defaultDataDir() {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset. With neither variable usable the result is
    // a relative path, which depends on the directory the game is started from.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "ludo").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / "ludo").string();
    return "ludo-data";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it as an option. The value is taken whatever it looks like: "--seed --offline"
        // fails with "--offline" as a bad number. `a` refers to the element itself and still names
        // the option in messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) { error = "option --data-dir needs a directory"; return std::nullopt; }
            c.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseWhole(v, c.seed)) { error = "option --seed takes a whole number, not '" + v + "'"; return std::nullopt; }
            c.seeded = true;
        } else if (a == "--offline") {
            c.offline = true;
        } else if (a == "--headless") {
            c.headless = true;
        } else if (a == "--fast-clock") {
            c.fastClock = true;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) { error = "option --screenshot needs a file name"; return std::nullopt; }
            c.screenshot = v;
        } else if (a == "--script") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) { error = "option --script needs a file name"; return std::nullopt; }
            c.script = v;
        } else if (a == "--after") {
            if (!value(v)) return std::nullopt;
            // Reading the number and checking its range are one test, so text, a negative number
            // and anything over 3600 give the same message. The upper limit also bounds the frames
            // GameApp::main computes from it: 3600 seconds are 216000 frames.
            if (!parseFloat(v, c.after) || c.after < 0 || c.after > 3600) {
                error = "option --after takes seconds between 0 and 3600, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--window-scale") {
            if (!value(v)) return std::nullopt;
            // 0 is refused because the field uses it for "fit the screen", which is what leaving
            // the option out gives.
            if (!parseFloat(v, c.windowScale) || c.windowScale <= 0 || c.windowScale > 8) {
                error = "option --window-scale takes a factor between 0 and 8, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--through-scene") {
            c.throughScene = true;
        } else if (a == "--simulate") {
            if (!value(v)) return std::nullopt;
            // At least one game is required, so that 0 can mean that no simulation was asked for.
            if (!parseWhole(v, c.simulate) || c.simulate < 1) {
                error = "option --simulate takes a number of games, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--mode") {
            if (!value(v)) return std::nullopt;
            // The name is checked here but kept as text.
            if (!RuleSetNamed(v)) {
                error = "option --mode takes " + modeNames(", ", " or ") + ", not '" + v + "'";
                return std::nullopt;
            }
            c.simMode = v;
        } else if (a == "--players") {
            if (!value(v)) return std::nullopt;
            if (!parseWhole(v, c.simPlayers) || c.simPlayers < 2 || c.simPlayers > 4) {
                error = "option --players takes 2, 3 or 4, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seats") {
            if (!value(v)) return std::nullopt;
            // A repeated --seats replaces the earlier list instead of adding to it.
            c.simSeats.clear();
            size_t from = 0;
            while (true) {
                const size_t comma = v.find(',', from);
                // Cuts out the word up to the next comma, or to the end. For "easy,hard" the first
                // comma is at 4, which gives "easy"; the search goes on from 5, finds no comma,
                // takes "hard" and stops.
                const std::string word = v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                const auto d = BotStrategy::Parse(word);
                if (!d) {
                    error = "option --seats takes easy, normal or hard for each seat, not '" + word + "'";
                    return std::nullopt;
                }
                c.simSeats.push_back(*d);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Made after the loop, since either option may come first.
    if (!c.script.empty() && (!c.screenshot.empty() || c.simulate > 0)) {
        error = std::string("option --script cannot be combined with ") + (c.simulate > 0 ? "--simulate" : "--screenshot");
        return std::nullopt;
    }
    // The count must match --players, whose default is 4, so "--seats easy,hard" works only
    // together with "--players 2". An empty list is left alone.
    if (!c.simSeats.empty() && int(c.simSeats.size()) != c.simPlayers) {
        error = "option --seats names " + std::to_string(c.simSeats.size()) + " seats for " +
                std::to_string(c.simPlayers) + " players";
        return std::nullopt;
    }
    return c;
}
