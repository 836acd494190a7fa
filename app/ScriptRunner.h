#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/Math.h"

struct CommandLine;
namespace engine {
class Engine;
class Node;
class Selectable;
class Text;
}  // namespace engine

// One line of a game script.
struct ScriptStep {
    enum class Kind { TapText, TapPoint, Drag, Back, Wait, Until, Expect, AutoPlay, Clock, Shot, Quit };
    Kind kind = Kind::Quit;
    int line = 0;
    std::string source;  // the line as written, comment and edges trimmed
    std::string text;    // label to look for, or the screenshot's file
    engine::Vec2 from, to;
    float seconds = 0;   // wait, until's limit, drag's length, clock's hours in seconds
    bool on = false;     // autoplay
};

// A game script: one step a line, '#' starts a comment.
//   tap TEXT | tap X Y | drag X1 Y1 X2 Y2 [SECONDS] | back
//   wait SECONDS | until TEXT [SECONDS] | expect TEXT
//   autoplay on|off | clock +HOURS | shot FILE | quit
// TEXT may be put in double quotes (needed when it is two numbers, ends in a
// number that is not a time limit, or holds a '#').
struct Script {
    std::vector<ScriptStep> steps;
    // False with `error` naming the line ("NAME:LINE: what is wrong") when
    // any line is bad; nothing is run then.
    static bool parse(const std::string& text, const std::string& name, Script& out, std::string& error);
    // Reads a file ("-" is standard input) and parses it.
    static bool load(const std::string& file, Script& out, std::string& error);
};

// Plays a script on a running game. Frames pass through `frame` (one frame
// of the game; false once the game has ended), so the same runner drives the
// headless virtual clock and the real window. Each step prints one line to
// `out`; a failing step prints what it looked for and the visible labels.
class ScriptRunner {
public:
    using FrameFn = std::function<bool()>;
    ScriptRunner(engine::Engine& eng, FrameFn frame, std::ostream& out);

    // 0 when every step passed (or `quit` was reached), 3 when one failed.
    int run(const Script& script);
    bool quitReached() const { return quit_; }

    // What the steps see: the labels drawn on screen now, in drawing order,
    // as their plain text (markup dropped, spaces collapsed).
    std::vector<std::string> visibleLabels() const;
    // The topmost shown, interactable button (or toggle) whose label, or a
    // label inside it, reads `text`; null if none. `why` says what was wrong
    // when one was there but could not be tapped.
    engine::Selectable* findButton(const std::string& text, std::string* why = nullptr) const;
    bool labelShown(const std::string& text) const;

    // Label text as a player reads it: markup tags dropped, runs of spaces and
    // line breaks made one space, edges trimmed.
    static std::string plain(const std::string& label);
    static bool sameText(const std::string& a, const std::string& b);  // plain, ignoring case

    // The program for `ludo --script FILE`: headless on the virtual clock
    // with --headless, else in the window. Exit status 0, 2 (bad script) or 3.
    static int main(const CommandLine& cl);

private:
    std::vector<engine::Text*> visibleTexts() const;
    static bool reads(engine::Text* t, const std::string& text);
    engine::Engine& eng_;
    FrameFn frame_;
    std::ostream& out_;
    bool quit_ = false;
    bool ended_ = false;  // the game stopped (window closed, game quit)

    bool step(const ScriptStep& s, std::string& result, std::string& failure);
    bool next();  // one frame; false once the game has ended
    // Runs frames until `pred` holds (true) or `seconds` pass or the game ends.
    bool waitFor(float seconds, const std::function<bool()>& pred);
    bool tapAt(engine::Vec2 p);
    bool drag(engine::Vec2 from, engine::Vec2 to, float seconds);
    std::string visibleList() const;
};
