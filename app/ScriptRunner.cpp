/*
 * Plays a text script against the running game and reports each step. The script is parsed as a
 * whole before the engine is created, so a bad line stops the program before a window opens. The
 * steps then run in order: they look up labels and buttons by walking the node tree, feed pointer
 * events to the engine's input, and let time pass through one shared frame function. That function
 * is chosen at start-up, either a fixed virtual step or the players' own loop. Once a frame
 * reports the end of the game, the runner stays ended and the step in progress fails.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/Window.h"
#include "framework/PlayerText.h"
#include "framework/TextRules.h"
#include "match/HowToPlay.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/RulesRead.h"

using namespace engine;
using Kind = ScriptStep::Kind;

namespace {

// The error texts in parseLine spell out 720x1280, so they must change together with the
// renderer's logical size.
constexpr float kScreenW = float(Renderer::kLogicalWidth), kScreenH = float(Renderer::kLogicalHeight);
// Sets both the number of moves in a drag and the length of a virtual frame, so a drag of one
// second takes about a second of game time.
constexpr float kFps = 60;
constexpr float kDefaultUntil = 30;
constexpr float kDefaultDrag = 0.3f;
constexpr float kTapGrace = 5;  // how long `tap TEXT` waits for its button to take taps
// This is 86400, the figure the error texts for 'wait' and the time limit quote.
constexpr float kMaxSeconds = 24 * 3600;          // longest wait a script may ask for
constexpr float kMaxClockHours = 24 * 366 * 10;   // ten years

// ---- parsing ----

std::string trim(const std::string& s) {
    // The text kept is the half-open range from b to e; a blank string brings both together and
    // gives an empty result. The cast to unsigned char matters because isspace is undefined for
    // negative values, which UTF-8 bytes can be where char is signed.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The line without its comment: '#' at the start or after a space, outside quotes.
std::string stripComment(const std::string& line) {
    // A quote that is never closed keeps the flag set to the end of the line, so a later '#' stays
    // in the text. In "tap A#1" the '#' follows a letter and is kept, while "tap A #1" is cut to
    // "tap A ".
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Accepts the string only if all of it is one finite number, so "3s" fails because parsing stops
// before the end.
bool number(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (*b == '+') ++b;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // from_chars also reads "inf" and "nan", which would slip through range checks such as seconds
    // < 0, hence the finite test.
    if (ec != std::errc() || p != e || !std::isfinite(v)) return false;
    out = float(v);
    // A value can be finite as a double yet too large for a float, such as 1e300, so it is tested
    // again after narrowing.
    return std::isfinite(out);
}

// True only when the words from `from` on include at least `count` entries and those are all
// numbers; further words are not looked at, so callers check the exact size themselves.
bool allNumbers(const std::vector<std::string>& w, size_t from, size_t count) {
    float f;
    for (size_t i = from; i < from + count && i < w.size(); ++i)
        if (!number(w[i], f)) return false;
    return w.size() >= from + count;
}

// The far edges count as on screen, so 720 1280 is a valid point.
bool onScreen(Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= kScreenW && p.y <= kScreenH; }

// "TEXT" or "TEXT SECONDS" / "\"TEXT\" SECONDS": the label and an optional limit.
bool textAndLimit(const std::string& rest, bool limitAllowed, std::string& text, float& limit, bool& hasLimit,
                  std::string& err) {
    // `limit` is written only when a tail is found, so the caller's default survives when the
    // script gives no time.
    hasLimit = false;
    std::string tail;
    if (!rest.empty() && rest.front() == '"') {
        size_t close = rest.find('"', 1);
        if (close == std::string::npos) { err = "the quoted text has no closing quote"; return false; }
        text = rest.substr(1, close - 1);
        tail = trim(rest.substr(close + 1));
    } else {
        auto w = words(rest);
        float f;
        // The last word is taken as a limit only if another word comes before it. "until Level 3"
        // waits 3 seconds for "Level", while "until 3" looks for the label "3".
        if (limitAllowed && w.size() >= 2 && number(w.back(), f)) {
            size_t cut = rest.find_last_of(" \t");
            text = trim(rest.substr(0, cut));
            tail = w.back();
        } else {
            text = rest;
        }
    }
    // Catches quoted blanks too, so a step cannot look for an empty label.
    if (trim(text).empty()) { err = "it needs the text of a label"; return false; }
    if (!tail.empty()) {
        if (!limitAllowed) { err = "unexpected '" + tail + "' after the quoted text"; return false; }
        if (!number(tail, limit) || limit <= 0 || limit > kMaxSeconds) {
            err = "the time limit must be seconds above 0 and at most 86400, not '" + tail + "'";
            return false;
        }
        hasLimit = true;
    }
    return true;
}

bool parseLine(const std::string& src, ScriptStep& st, std::string& err) {
    // The verb ends at the first space or tab. With none, find_first_of gives npos, the whole line
    // is the verb and `rest` is empty.
    size_t sp = src.find_first_of(" \t");
    std::string verb = src.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : trim(src.substr(sp));
    std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto w = words(rest);
    auto noArgs = [&](Kind k) {
        if (!rest.empty()) { err = "'" + verb + "' takes nothing after it"; return false; }
        st.kind = k;
        return true;
    };
    if (verb == "tap") {
        // Exactly two numbers make a point; anything else falls through to a label. Quoting keeps
        // "3 4" a label, because its words then carry the quote marks and are no longer numbers.
        if (w.size() == 2 && allNumbers(w, 0, 2)) {
            st.kind = Kind::TapPoint;
            number(w[0], st.from.x);
            number(w[1], st.from.y);
            if (!onScreen(st.from)) { err = "the point lies outside the 720x1280 screen"; return false; }
            return true;
        }
        float unused;
        bool hasLimit;
        st.kind = Kind::TapText;
        if (!textAndLimit(rest, false, st.text, unused, hasLimit, err)) {
            // Replaces the general message from textAndLimit, since a bare 'tap' could also have
            // been meant as a point.
            if (rest.empty()) err = "'tap' needs the text of a button, or X Y";
            return false;
        }
        return true;
    }
    if (verb == "drag") {
        // The count is checked first, so the fixed indexes below stay in range and the results of
        // number() can be ignored.
        if ((w.size() != 4 && w.size() != 5) || !allNumbers(w, 0, w.size())) {
            err = "'drag' takes X1 Y1 X2 Y2 and optionally SECONDS";
            return false;
        }
        st.kind = Kind::Drag;
        number(w[0], st.from.x);
        number(w[1], st.from.y);
        number(w[2], st.to.x);
        number(w[3], st.to.y);
        st.seconds = kDefaultDrag;
        if (w.size() == 5) number(w[4], st.seconds);
        if (!onScreen(st.from) || !onScreen(st.to)) { err = "a point lies outside the 720x1280 screen"; return false; }
        if (st.seconds <= 0 || st.seconds > 60) { err = "a drag lasts above 0 and at most 60 seconds"; return false; }
        return true;
    }
    if (verb == "back") return noArgs(Kind::Back);
    if (verb == "quit") return noArgs(Kind::Quit);
    if (verb == "wait") {
        if (w.size() != 1 || !number(w[0], st.seconds) || st.seconds < 0 || st.seconds > kMaxSeconds) {
            err = "'wait' takes seconds from 0 to 86400";
            return false;
        }
        st.kind = Kind::Wait;
        return true;
    }
    if (verb == "until" || verb == "expect") {
        const bool until = verb == "until";
        st.kind = until ? Kind::Until : Kind::Expect;
        bool hasLimit = false;
        // Set before textAndLimit, which overwrites it only when the line names a limit. 'expect'
        // passes limitAllowed as false, so "expect Level 3" looks for the whole label "Level 3".
        st.seconds = kDefaultUntil;
        if (rest.empty()) { err = "'" + verb + "' needs the text of a label"; return false; }
        return textAndLimit(rest, until, st.text, st.seconds, hasLimit, err);
    }
    if (verb == "autoplay") {
        std::string v = rest;
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (v != "on" && v != "off") { err = "'autoplay' takes on or off"; return false; }
        st.kind = Kind::AutoPlay;
        st.on = v == "on";
        return true;
    }
    if (verb == "clock") {
        float hours = 0;
        // The plus sign is required, and since number() skips it, "+-3" would still parse as -3;
        // the test for negative hours rejects that.
        if (w.size() != 1 || w[0].front() != '+' || !number(w[0], hours) || hours < 0 || hours > kMaxClockHours) {
            err = "'clock' takes +HOURS (the clock only moves forward), e.g. clock +3";
            return false;
        }
        st.kind = Kind::Clock;
        // Stored in seconds like the other times: +3 becomes 10800, and the Clock step divides by
        // 3600 again for its message.
        st.seconds = hours * 3600;
        return true;
    }
    if (verb == "shot") {
        std::string file = rest;
        // The length test keeps a lone quote mark from being treated as both the opening and the
        // closing one.
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
        if (file.empty()) { err = "'shot' needs a file name"; return false; }
        st.kind = Kind::Shot;
        st.text = file;
        return true;
    }
    err = "unknown step '" + verb + "' (tap, drag, back, wait, until, expect, autoplay, clock, shot, quit)";
    return false;
}

// ---- what is on screen ----

Rect worldBounds(const Node* n, Rect r) {
    // All four corners are transformed because a rotated rectangle's extremes can lie at any of
    // them; the result is the upright box around them, which can be larger than the shape itself.
    Affine w = n->worldTransform();
    Vec2 c[4] = {w.apply({r.x, r.y}), w.apply({r.x + r.w, r.y}), w.apply({r.x, r.y + r.h}),
                 w.apply({r.x + r.w, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
Rect worldBounds(const Node* n) { return worldBounds(n, n->localRect()); }

// Rectangles that do not meet give a zero size, never a negative one. Spans 0 to 100 and 120 to
// 150 give a start of 120 and an end of 100, so the width becomes 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Visits what the engine draws, in drawing order (last on top), with the
// part of the screen each node may show in (its clipping ancestors applied).
using Visit = std::function<void(Node*, const Rect& clip, float alpha)>;

void walkShown(Node* n, float alpha, const Rect& clip, const Visit& visit) {
    // Returning here leaves out the whole subtree, so children of an inactive node are not visited
    // even if they are active themselves.
    if (!n->activeSelf() || n->isDestroyed()) return;
    const float a = alpha * n->alpha;
    if (a <= 0.002f) return;  // the engine skips drawing it and all below
    // A node is visited before its children, which findButton relies on to know a button before
    // the labels inside it. It gets the outer clip, since its own clipping applies only to its
    // children.
    visit(n, clip, a);
    if (n->children().empty()) return;
    Rect inner = n->clipChildren ? intersect(clip, worldBounds(n)) : clip;
    if (inner.w <= 0 || inner.h <= 0) return;
    for (auto& c : n->children()) walkShown(c.get(), a, inner, visit);
}

// An image drawn over others that may hide labels beneath it.
struct Cover {
    Image* image;
    Rect clip;
    float alpha;
    // True when the image paints an opaque pixel at this screen point.
    bool opaqueAt(Vec2 world) const {
        if (!clip.contains(world)) return false;
        const Vec2 p = image->toLocal(world);
        const Rect r = image->drawRect();
        if (!r.contains(p)) return false;
        // Opacity is the product of the inherited alpha, the image's tint and the pixel: 1 x
        // 255/255 x 128/255 is about 0.5, which hides nothing.
        float a = alpha * image->color.a / 255.f;
        if (const Picture* pic = image->picture.get(); pic && pic->width > 0 && pic->height > 0) {
            // Scales the position in the drawn rectangle to a pixel column: 30 units into a
            // rectangle 100 wide, over a picture 50 wide, is column 15. A point on the far edge
            // would give the width itself, one past the last column, so it is clamped.
            const int x = std::clamp(int((p.x - r.x) / r.w * pic->width), 0, pic->width - 1);
            const int y = std::clamp(int((p.y - r.y) / r.h * pic->height), 0, pic->height - 1);
            // A picture let go once drawn is read from the drawn copy: painting
            // it again here would keep its pixels for as long as it is shown.
            const int drawn = pic->released() ? Engine::get().renderer()->alphaAt(*pic, x, y) : -1;
            // A negative value means there is no drawn copy to read, and the picture's own pixel
            // is used.
            a *= (drawn >= 0 ? drawn : pic->at(x, y)[3]) / 255.f;
        }
        return a >= 0.95f;
    }
};

// A cheap first filter that keeps the list of covers short. An alpha of 242 is about 0.949, just
// under the 0.95 that opaqueAt asks for, so the exact decision is left to that test.
bool coverable(Image* im) {
    return im->fillMethod == FillMethod::None && im->color.a >= 242 && im->size.x > 0 && im->size.y > 0;
}

// A label counts only if something is left once its markup is dropped and part of its text area
// lies inside the clip. Being covered by a later image is judged in visibleTexts, not here.
bool textShown(Text* t, const Rect& clip) {
    if (t->color.a == 0 || ScriptRunner::plain(t->shownText()).empty()) return false;
    Rect r = intersect(clip, worldBounds(t, t->textRect()));  // where its letters land
    return r.w > 0 && r.h > 0;
}

std::string pointText(Vec2 p) {
    std::ostringstream o;
    o << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ")";
    return o.str();
}

std::string secondsText(float s) {
    std::ostringstream o;
    o << s << " s";
    return o.str();
}

}  // namespace

// ---- Script ----

bool Script::parse(const std::string& text, const std::string& name, Script& out, std::string& error) {
    out.steps.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a message matches the line in
        // an editor.
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string src = trim(stripComment(line));
        if (src.empty()) continue;
        ScriptStep st;
        st.line = n;
        st.source = src;
        std::string err;
        if (!parseLine(src, st, err)) {
            error = name + ":" + std::to_string(n) + ": " + err + ": " + src;
            // Steps already read are dropped, so a caller that overlooks the result does not play
            // half a script.
            out.steps.clear();
            return false;
        }
        out.steps.push_back(std::move(st));
    }
    return true;
}

bool Script::load(const std::string& file, Script& out, std::string& error) {
    std::ostringstream buf;
    if (file == "-") {
        buf << std::cin.rdbuf();
    } else {
        std::error_code ec;
        // Some platforms let a folder be opened as a stream and fail only on reading, which would
        // look like an empty script. The error_code overload keeps a failed lookup from throwing.
        if (std::filesystem::is_directory(file, ec)) {
            error = "the script " + file + " is a folder, not a file";
            return false;
        }
        std::ifstream f(file, std::ios::binary);
        if (!f) {
            error = "cannot read the script " + file;
            return false;
        }
        buf << f.rdbuf();
    }
    return parse(buf.str(), file == "-" ? "stdin" : file, out, error);
}

// ---- ScriptRunner ----

ScriptRunner::ScriptRunner(Engine& eng, FrameFn frame, std::ostream& out)
    : eng_(eng), frame_(std::move(frame)), out_(out) {}

std::string ScriptRunner::plain(const std::string& label) {
    std::string s;
    s.reserve(label.size());
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '<') {
            size_t close = label.find('>', i);
            // Only '<' followed by a letter or a slash, with a '>' further on, is taken as a tag.
            // "<b>Hi</b>" becomes "Hi", while "1 < 2" and "<3" are kept as written.
            if (close != std::string::npos && i + 1 < close &&
                (std::isalpha(static_cast<unsigned char>(label[i + 1])) || label[i + 1] == '/')) {
                i = close;
                continue;
            }
        }
        s += label[i];
    }
    // Spaces are collapsed after the tags are gone, so the blanks on both sides of a tag merge: "A
    // <b> B" becomes "A B". A blank is only remembered and is written before the next visible
    // character, which trims both ends.
    std::string out;
    bool space = false;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Case is folded the Unicode way, so "tap русский" finds "Русский" too.
bool ScriptRunner::sameText(const std::string& a, const std::string& b) {
    return TextRules::Folded(plain(a)) == TextRules::Folded(plain(b));
}

// A label reads `text` as it is shown, or as the game wrote it, so one script
// runs in every language.
bool ScriptRunner::reads(Text* t, const std::string& text) {
    return sameText(t->shownText(), text) || sameText(PlayerText::GameText(*t), text);
}

std::vector<std::string> ScriptRunner::visibleLabels() const {
    std::vector<std::string> out;
    for (Text* t : visibleTexts()) out.push_back(plain(t->shownText()));
    return out;
}

std::vector<Text*> ScriptRunner::visibleTexts() const {
    // Labels in drawing order, then those wholly under an opaque image drawn
    // later (a full screen over the home screen, say) are left out.
    struct Shown { Text* text; Vec2 points[5]; size_t order; };
    std::vector<Shown> labels;
    std::vector<std::pair<Cover, size_t>> covers;
    size_t order = 0;
    const Rect screen{0, 0, kScreenW, kScreenH};
    walkShown(eng_.root(), 1, screen, [&](Node* n, const Rect& clip, float alpha) {
        // Counted for every visited node, so labels and covers share one scale and a larger number
        // means drawn later.
        ++order;
        if (auto* t = dynamic_cast<Text*>(n)) {
            if (!textShown(t, clip)) return;
            Rect r = intersect(clip, worldBounds(t, t->textRect()));
            // The corner points are moved in by up to 2 units, or a quarter of a small text, so a
            // cover that ends right at the text's edge still counts as hiding it. A text 100 wide
            // is inset by 2, one 4 wide by 1.
            const float ix = std::min(2.f, r.w / 4), iy = std::min(2.f, r.h / 4);
            labels.push_back({t,
                              {{r.x + ix, r.y + iy}, {r.x + r.w - ix, r.y + iy}, {r.x + ix, r.y + r.h - iy},
                               {r.x + r.w - ix, r.y + r.h - iy}, {r.x + r.w / 2, r.y + r.h / 2}},
                              order});
        } else if (auto* im = dynamic_cast<Image*>(n); im && coverable(im)) {
            covers.push_back({Cover{im, clip, alpha}, order});
        }
    });
    std::vector<Text*> out;
    for (const Shown& l : labels) {
        bool hidden = false;
        // Covers are stored in drawing order, so going backwards can stop at the first one drawn
        // before the label. A single image must hide all five points; two images that each hide
        // half do not add up.
        for (auto it = covers.rbegin(); it != covers.rend() && it->second > l.order && !hidden; ++it)
            hidden = std::all_of(std::begin(l.points), std::end(l.points),
                                 [&](Vec2 p) { return it->first.opaqueAt(p); });
        if (!hidden) out.push_back(l.text);
    }
    return out;
}

bool ScriptRunner::labelShown(const std::string& text) const {
    for (Text* t : visibleTexts())
        if (reads(t, text)) return true;
    return false;
}

Selectable* ScriptRunner::findButton(const std::string& text, std::string* why) const {
    // Every shown button or toggle, in drawing order, and which of them hold
    // a shown label that reads the text (their own or one inside them).
    struct Shown { Selectable* button; Rect clip; bool matches = false; };
    std::vector<Shown> shown;
    struct Unheld { Text* label; Vec2 centre; size_t buttonsBefore; };
    std::vector<Unheld> unheld;  // matching labels no button holds
    const Rect screen{0, 0, kScreenW, kScreenH};
    walkShown(eng_.root(), 1, screen, [&](Node* n, const Rect& clip, float) {
        if (auto* s = dynamic_cast<Selectable*>(n); s && (dynamic_cast<Button*>(n) || dynamic_cast<Toggle*>(n))) {
            shown.push_back({s, clip});
            return;
        }
        auto* t = dynamic_cast<Text*>(n);
        if (!t || !textShown(t, clip) || !reads(t, text)) return;
        // Climbs from the label towards the root and credits the nearest shown button only, so a
        // button inside another button does not mark the outer one.
        for (Node* p = t->parent(); p; p = p->parent()) {
            auto it = std::find_if(shown.rbegin(), shown.rend(), [&](const Shown& c) { return c.button == p; });
            if (it == shown.rend()) continue;
            it->matches = true;
            return;
        }
        const Rect r = worldBounds(t, t->textRect());
        // Records how many buttons were drawn before the label. With a value of 2, the buttons at
        // index 2 and above were drawn after it and may lie over it.
        unheld.push_back({t, {r.x + r.w / 2, r.y + r.h / 2}, shown.size()});
    });
    // A card's tap area is a clear button laid over its labels: a label of
    // the same card that lies under the button, drawn before it, counts as
    // inside it.
    for (size_t i = 0; i < shown.size(); ++i) {
        Shown& c = shown[i];
        if (c.matches || !c.button->parent()) continue;
        const Rect area = worldBounds(c.button);
        for (const Unheld& u : unheld) {
            bool sameCard = false;
            // The label belongs to the card if the button's parent is among its ancestors, however
            // deeply the label is nested.
            for (Node* p = u.label->parent(); p && !sameCard; p = p->parent()) sameCard = p == c.button->parent();
            if (sameCard && i >= u.buttonsBefore && area.contains(u.centre)) {
                c.matches = true;
                break;
            }
        }
    }
    std::string reason;
    // Goes from the last drawn to the first, so the topmost match wins. A match that cannot be
    // tapped does not end the search, and `reason` keeps the first obstacle met, that of the
    // topmost failing one.
    for (size_t i = shown.size(); i-- > 0;) {
        if (!shown[i].matches) continue;
        Selectable* b = shown[i].button;
        if (!b->isInteractable()) {
            if (reason.empty()) reason = "the button '" + text + "' is shown but cannot be tapped now";
            continue;
        }
        Rect r = b->localRect();
        // The centre of the rectangle is used, not the node's origin, and step() computes its tap
        // point the same way, so the point tested here is the point tapped.
        Vec2 centre = b->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2});
        if (!shown[i].clip.contains(centre)) {
            if (reason.empty()) reason = "the button '" + text + "' is outside the shown area at " + pointText(centre);
            continue;
        }
        // Asks the engine's own hit test what lies at that point. The hit may be a child of the
        // button, so its ancestors are searched as well.
        Node* hit = eng_.input.hit(eng_.root(), centre);
        bool reaches = false;
        for (Node* p = hit; p; p = p->parent())
            if (p == b) { reaches = true; break; }
        if (!reaches) {
            if (reason.empty())
                reason = "the button '" + text + "' is covered at " + pointText(centre) + " by " +
                         (hit ? hit->path() : std::string("nothing that takes taps"));
            continue;
        }
        return b;
    }
    if (why) *why = reason.empty() ? "no shown button reads '" + text + "'" : reason;
    return nullptr;
}

std::string ScriptRunner::visibleList() const {
    std::string s;
    for (const std::string& l : visibleLabels()) {
        if (!s.empty()) s += " | ";
        s += "\"" + l + "\"";
    }
    return s.empty() ? "(none)" : s;
}

bool ScriptRunner::waitFor(float seconds, const std::function<bool()>& pred) {
    // Measured on the engine's clock, so under the virtual clock a long wait passes as fast as
    // frames can be stepped.
    const double start = eng_.time.realtimeSinceStartup;
    while (true) {
        // The condition is tested before the time, so a limit of 0 still gets one look and the
        // last frame before the deadline is judged too.
        if (pred()) return true;
        // The small tolerance absorbs rounding in summed frame times. Sixty frames of 1/60 s may
        // add up to slightly under 1, which would otherwise cost an extra frame.
        if (ended_ || eng_.time.realtimeSinceStartup - start >= seconds - 1e-4) return false;
        if (!next()) return false;
    }
}

bool ScriptRunner::next() {
    // Once ended, the frame function is not called again.
    if (!ended_ && !frame_()) ended_ = true;
    return !ended_;
}

bool ScriptRunner::tapAt(Vec2 p) {
    // Press and release fall in separate frames, so the game runs a whole frame with the pointer
    // held.
    eng_.input.pointerDown(p);
    if (!next()) return false;
    eng_.input.pointerUp(p);
    if (!next()) return false;
    return true;
}

bool ScriptRunner::drag(Vec2 from, Vec2 to, float seconds) {
    // At least two moves, however short the drag. The default 0.3 s gives 18 moves, and with the
    // press and the release that is 20 frames.
    const int steps = std::max(2, int(std::lround(seconds * kFps)));
    eng_.input.pointerDown(from);
    if (!next()) return false;
    for (int i = 1; i <= steps; ++i) {
        // The last move has i equal to steps, so the pointer reaches `to` before it is released
        // there.
        eng_.input.pointerMove(lerp(from, to, float(i) / steps));
        if (!next()) return false;
    }
    eng_.input.pointerUp(to);
    if (!next()) return false;
    return true;
}

bool ScriptRunner::step(const ScriptStep& s, std::string& result, std::string& failure) {
    switch (s.kind) {
        case Kind::TapText: {
            // A button can be a moment from taking taps (a popup still
            // settling, a panel about to lift): give it a few seconds, and
            // tap once it has stopped moving, as a player would.
            std::string why;
            Selectable* b = nullptr;
            Selectable* last = nullptr;
            Vec2 c, lastCentre;
            waitFor(kTapGrace, [&] {
                b = findButton(s.text, &why);
                if (!b) return false;
                Rect r = b->localRect();
                c = b->worldTransform().apply({r.x + r.w / 2, r.y + r.h / 2});
                // The button counts as still when two successful looks find the same one with its
                // centre moved by less than a unit, so the first look never passes. If the time
                // runs out while it still moves, b is set and the tap goes to its latest centre.
                const bool still = b == last && (c - lastCentre).length() < 1;
                last = b;
                lastCentre = c;
                return still;
            });
            // Breaking out of the switch leads to the shared message at the end, which reports
            // that the game ended rather than a missing button.
            if (ended_) break;
            if (!b) {
                failure = why + " (waited " + secondsText(kTapGrace) + ")";
                return false;
            }
            if (!tapAt(c)) break;
            result = "tapped at " + pointText(c);
            return true;
        }
        case Kind::TapPoint:
            if (!tapAt(s.from)) break;
            result = "tapped";
            return true;
        case Kind::Drag:
            if (!drag(s.from, s.to, s.seconds)) break;
            result = "dragged";
            return true;
        case Kind::Back:
            eng_.input.backKey();
            if (!next()) break;
            result = "pressed";
            return true;
        case Kind::Wait:
            // The condition never holds, so only the time or the end of the game stops the wait;
            // "wait 0" runs no frame.
            waitFor(s.seconds, [] { return false; });
            if (ended_) break;
            result = "waited " + secondsText(s.seconds);
            return true;
        case Kind::Until: {
            const double start = eng_.time.realtimeSinceStartup;
            if (waitFor(s.seconds, [&] { return labelShown(s.text); })) {
                std::ostringstream o;
                o.precision(1);
                o << std::fixed << "seen after " << (eng_.time.realtimeSinceStartup - start) << " s";
                result = o.str();
                return true;
            }
            if (ended_) break;
            failure = "no label read '" + s.text + "' within " + secondsText(s.seconds);
            return false;
        }
        case Kind::Expect:
            // Looks once at the screen as it is now and runs no frame; a label that needs time to
            // appear calls for 'until'.
            if (labelShown(s.text)) {
                result = "shown";
                return true;
            }
            failure = "no label reads '" + s.text + "'";
            return false;
        case Kind::AutoPlay:
            GameManager::HoldAutoPlay = s.on;
            // Instance can be null, and then only the flag changes.
            if (!s.on && GameGUIController::Instance) GameGUIController::Instance->CheckForAutoPlay(false);
            result = s.on ? "the local seat plays itself" : "the local seat is the player's again";
            return true;
        case Kind::Clock: {
            WallClock::advance(s.seconds);
            // One frame runs after the jump, so the next step sees a screen that has been updated
            // since.
            if (!next()) break;
            std::ostringstream o;
            o << "wall clock moved " << s.seconds / 3600 << " h forward";
            result = o.str();
            return true;
        }
        case Kind::Shot: {
            std::error_code ec;
            const auto parent = std::filesystem::path(s.text).parent_path();
            // An error here is not reported by itself; the step is judged by whether the
            // screenshot gets written.
            if (!parent.empty()) std::filesystem::create_directories(parent, ec);
            if (!eng_.screenshot(s.text)) {
                failure = "could not write the screenshot " + s.text;
                return false;
            }
            result = "saved " + s.text;
            return true;
        }
        case Kind::Quit:
            // Only sets a flag: run() still prints this step's line before it stops, and main()
            // then returns instead of handing the window to the player.
            quit_ = true;
            result = "quitting";
            return true;
    }
    failure = "the game ended before the step finished";
    return false;
}

int ScriptRunner::run(const Script& script) {
    // A script plays the same on a fresh data directory as on a played one:
    // the rules pages shown before a first game count as read.
    RulesRead::MarkAllRead();
    for (const ScriptStep& s : script.steps) {
        std::string result, failure;
        if (ended_) {
            out_ << s.line << ": " << s.source << ": FAILED: the game has ended" << std::endl;
            return 3;
        }
        if (!step(s, result, failure)) {
            out_ << s.line << ": " << s.source << ": FAILED: " << failure << "\n"
                 << "   visible labels: " << visibleList() << std::endl;
            return 3;
        }
        out_ << s.line << ": " << s.source << ": " << result << std::endl;
        if (quit_) return 0;
    }
    return 0;
}

// ---- the program ----

namespace {
// Lets Ctrl+C or a termination request end the game through the engine's quit path, so main()
// returns normally and its objects are destroyed.
void onSignal(int) { Engine::quitFromSignal(); }
}  // namespace

int ScriptRunner::main(const CommandLine& cl) {
    Script script;
    std::string error;
    if (!Script::load(cl.script, script, error)) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    EngineOptions o = GameApp::options(cl);
    o.window = !cl.headless;
    // With --fast-clock style runs the window is kept but time is virtual, so the two choices are
    // independent; only a headless run also does without real audio.
    o.virtualClock = cl.headless || cl.fastClock;
    o.realAudio = !cl.headless;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // These settings are static and would outlive the run. The guard is declared before the
    // engine, so it is destroyed after it, and it covers every return below.
    struct ClockGuard {
        ~ClockGuard() { WallClock::reset(); GameManager::HoldAutoPlay = false; }
    } clockGuard;
    Engine eng(o);
    FrameFn frame;
    if (!cl.headless && !eng.window()) {
        Log::error("The game needs a display to open its window (try --headless)");
        return 1;
    }
    if (cl.headless || cl.fastClock) {
        // The wall clock keeps pace with the virtual one, so a minute waited
        // is a minute on every chest and reward timer.
        WallClock::pin(true);
        const bool drawn = !cl.headless;
        if (drawn) eng.setDamageTracking(true);  // as the game's own loop draws
        frame = [&eng, drawn] {
            if (drawn && !eng.window()->pump(eng.input)) eng.requestQuit();
            // Tested before the step, so closing the window stops the game without running another
            // frame.
            if (eng.quitRequested()) return false;
            // The engine's time and the wall clock advance by the same 1/60 s, so 60 calls add one
            // second to both.
            eng.step(1 / kFps);
            WallClock::advance(1 / kFps);
            if (drawn) {  // every frame drawn in the window, as fast as it draws
                eng.render();
                eng.prepareAhead();
            }
            eng.prefs().idle();
            return !eng.quitRequested();
        };
    } else {
        // The loop players get: paced at 60 frames a second while anything
        // moves, asleep on a still screen until an input or the next timer.
        frame = [&eng] { return eng.runFrame(); };
    }
    // Comes after the wall clock is pinned, so in virtual runs the game already starts on the
    // pinned clock.
    GameApp::boot(eng);
    ScriptRunner runner(eng, frame, std::cout);
    const int rc = runner.run(script);
    // A failed step ends the program even with a window open, so its status 3 reaches the caller
    // at once.
    if (rc != 0 || runner.quitReached() || cl.headless) return rc;
    // In the window the game goes on for the player after the last step.
    std::cout << "script done; the game goes on until its window is closed" << std::endl;
    return eng.run();
}
