/*
 * Builds and runs the rules page: a goal line and a column of steps, each a sentence beside a
 * small picture of the board. The pictures are deferred scenes that crop the table's board and
 * draw pawns, arrows and dice over it in the crop's own coordinates. A request stores the caller's
 * callback and the rule set asked for, fills the page through ShowMode and shows it; the tabs go
 * through the same ShowMode. Both closing buttons lead to OnClose, which marks pages read, starts
 * the hide and then runs the stored callback.
 */
#include "match/HowToPlay.h"

#include <cmath>
#include <utility>

#include "art/Art.h"
#include "engine/Engine.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "table/BoardArt.h"
#include "table/RulesRead.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// Every picture shows 4 x 4 squares of the table's own board, at the size
// the table draws it (720 px across, 48 px a square).
constexpr int kBoardPx = 720;
// The division is done in float; at 48 px a square, a picture of 4 squares comes to 192 px a side.
constexpr float kCellPx = float(kBoardPx) / BoardArt::kGrid;
constexpr int kCellsShown = 4;
constexpr int kPicturePx = int(kCellPx) * kCellsShown;

// These values are handed on as plain ints to the pawn art and the board lookups, so their order
// has to agree with the colour order used there.
enum Colour { kYellow = 0, kBlue = 1, kRed = 2, kGreen = 3 };

// The page keeps clear of the table's advert slot at the foot of the screen.
constexpr Vec2 kPanel{660, 1130};
// Lifts the panel above the centre of the screen: half of 1130 is 565, so its lower edge ends 529
// below the centre instead of 565.
constexpr float kPanelRaise = 36;
// Centres of the rows, measured from the panel's centre with y growing downward: -262, -66, 130
// and 326. Rows are 186 high, so a step of 196 leaves a gap of 10. The last row ends at 419, just
// above the GOT IT button, whose top is at 434.
constexpr float kRowTop = -262, kRowStep = 196;
constexpr Vec2 kRow{600, 186};
// The 192 px picture is shown slightly reduced; with its 8 px of frame it is 180 high and still
// fits the 186 px row.
constexpr float kPictureShown = 172;

// The board seen from the top-left square (col0, row0) of a picture.
struct Window {
    int col0, row0;
    // The half moves from a square's corner to its middle. In a window at column 1, row 3, the
    // cell at column 3, row 5 has its centre at (2.5 * 48, 2.5 * 48) = (120, 120).
    Vec2 centre(BoardArt::Cell c) const { return {(c.col - col0 + 0.5f) * kCellPx, (c.row - row0 + 0.5f) * kCellPx}; }
    // For positions already given in fractions of a square, such as yard spots, so no half square
    // is added.
    Vec2 at(Vec2 grid) const { return {(grid.x - col0) * kCellPx, (grid.y - row0) * kCellPx}; }
};

// A pawn of `colour` standing on `foot` (the centre of its square), `scale` of a square tall.
void pawn(Painter& p, int colour, Vec2 foot, float scale = 1.15f, float alpha = 1) {
    // Width follows from the height and the picture's own proportions, so pawn art of another
    // shape is not stretched.
    PicturePtr pic = Art::Pawn(0, colour);
    const float h = kCellPx * scale, w = h * float(pic->width) / float(pic->height);
    // 72% of the height lies above `foot` and 28% below it, which makes the pawn stand on the
    // square rather than hang centred over it. At the default scale it is about 55 px tall and
    // rises about 40 px above the point.
    p.blit(*pic, {foot.x - w / 2, foot.y - h * 0.72f, w, h}, Color(255, 255, 255), alpha);
}

void dice(Painter& p, int face, Vec2 centre, float size = 62) {
    // The shadow goes down first, 4 px lower than the die, so that it shows mainly along the
    // bottom edge.
    p.fillCircle(centre + Vec2(0, 4), size * 0.55f, Color(0, 0, 0, 60));
    p.blit(*Art::DiceFace(0, face), {centre.x - size / 2, centre.y - size / 2, size, size});
}

// A bold arrow from a to b bending up by `bend`: how a pawn goes.
void arrow(Painter& p, Vec2 a, Vec2 b, float bend, Color c = Color(255, 255, 255)) {
    std::vector<Vec2> pts;
    // This is the control point of a quadratic curve, not a point on it: the curve rises by only
    // half of `bend` at its middle, so 30 lifts it 15 px. A negative bend makes it sag below the
    // straight line.
    const Vec2 mid = (a + b) * 0.5f + Vec2(0, -bend);
    for (int i = 0; i <= 16; ++i) {
        const float t = float(i) / 16;
        pts.push_back(a * ((1 - t) * (1 - t)) + mid * (2 * t * (1 - t)) + b * (t * t));
    }
    const Color edge(40, 30, 60, 220);
    // The same path is stroked twice, 11 wide and then 6 wide, leaving a dark edge of 2.5 px on
    // either side that keeps the arrow readable on any square.
    p.strokePolyline(pts, 11, Paint(edge));
    p.strokePolyline(pts, 6, Paint(c));
    // The head points along the last two of the 16 segments, from the point at t = 0.875 to b, so
    // it follows the curve's end and not the straight line from a to b.
    const Vec2 d = b - pts[pts.size() - 3];
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // When the two points coincide, the direction falls back to pointing right, which avoids
    // dividing by zero. `n` is `u` turned by a quarter, used to spread the head's base.
    const Vec2 u = len > 0 ? d * (1 / len) : Vec2(1, 0), n{-u.y, u.x};
    // The tip reaches 10 px beyond b, so callers must end the arrow a little short of what it
    // points at.
    const std::vector<Vec2> head{b + u * 10, b - u * 10 + n * 11, b - u * 10 - n * 11};
    p.fillPolygon(head, Paint(edge));
    const std::vector<Vec2> inner{b + u * 6, b - u * 7 + n * 7, b - u * 7 - n * 7};
    p.fillPolygon(inner, Paint(c));
}

// A red bar across a way that is shut.
void barred(Painter& p, Vec2 c) {
    p.fillCircle(c, 17, Paint(Color(255, 255, 255)));
    p.strokeCircle(c, 15, 5, Paint(Color(220, 40, 50)));
    // Each end of the bar is about 14 px from the centre, which joins it to the ring of radius 15.
    p.line(c + Vec2(-10, -10), c + Vec2(10, 10), 5, Paint(Color(220, 40, 50)), true);
}

// A burst behind a captured pawn.
void burst(Painter& p, Vec2 c) {
    p.fillStar(c, 34, 16, 8, 10, Paint::radial(c, 34, Color(255, 240, 150), Color(255, 150, 40)));
}

// A picture of the board around `w` with `extra` drawn over it.
PicturePtr scene(const char* name, Window w, std::function<void(Painter&, const Window&)> extra) {
    // The drawing runs later, when the picture is needed, so the window and the callback are
    // captured by value and moved in; references to the caller's locals would be dead by then.
    return Picture::later(kPicturePx, kPicturePx, name, [w, extra = std::move(extra)](Picture& out) {
        Painter p(out);
        PicturePtr board = BoardArt::Board(kBoardPx);
        // The board is itself a picture that may not be painted yet; it needs its pixels before it
        // can be copied from.
        board->ensure();
        // The whole board is drawn shifted so that the window's first square lands at (0, 0); for
        // column 1, row 3 the offset is (-48, -144). What falls outside the 192 px picture is cut
        // off.
        p.blit(*board, {-w.col0 * kCellPx, -w.row0 * kCellPx, float(kBoardPx), float(kBoardPx)});
        extra(p, w);
    });
}

using BoardArt::Cell;
using BoardArt::RingCell;

// Yellow's corner: a 6 takes a pawn from its yard to its start square.
PicturePtr sixPicture() {
    // The static keeps one picture for the whole run, so turning tabs or reopening the page shares
    // it instead of making another. The other picture functions do the same.
    static PicturePtr pic = scene("rules-six", {1, 3}, [](Painter& p, const Window& w) {
        const Vec2 start = w.centre(RingCell(0));
        const Vec2 yard = w.at(BoardArt::YardSpot(kYellow, 2));
        // The faint pawn marks where the move began. The solid one is drawn after the arrow, so it
        // covers the arrow's line where they meet.
        pawn(p, kYellow, yard, 1.0f, 0.4f);
        arrow(p, yard + Vec2(-4, 14), start + Vec2(6, -40), -18);
        pawn(p, kYellow, start);
        dice(p, 6, {kPicturePx - 40.f, kPicturePx - 40.f}, 58);
    });
    return pic;
}

// Along yellow's arm: a 3 takes the pawn three squares on.
PicturePtr movePicture() {
    static PicturePtr pic = scene("rules-move", {1, 4}, [](Painter& p, const Window& w) {
        // The squares must agree with the die drawn below and the sentence in Steps: ring index 0
        // to 3 is three squares for a 3.
        const Vec2 from = w.centre(RingCell(0)), to = w.centre(RingCell(3));
        arrow(p, from + Vec2(4, -34), to + Vec2(-6, -40), 30);
        pawn(p, kYellow, from, 1.0f, 0.4f);
        pawn(p, kYellow, to);
        dice(p, 3, {38.f, 36.f}, 54);
    });
    return pic;
}

// Yellow lands on a lone red pawn, which flies back to its yard.
PicturePtr capturePicture() {
    static PicturePtr pic = scene("rules-capture", {1, 4}, [](Painter& p, const Window& w) {
        const Vec2 from = w.centre(RingCell(0)), to = w.centre(RingCell(2));
        arrow(p, from + Vec2(4, -34), to + Vec2(-8, -40), 26);
        burst(p, to + Vec2(44, -58));
        pawn(p, kRed, to + Vec2(46, -44), 0.95f);
        pawn(p, kYellow, to);
        // The flight ends at (182, 14), near the top right corner: with its tip 10 px further on,
        // the arrow appears to leave the picture.
        arrow(p, to + Vec2(64, -62), {kPicturePx - 10.f, 14}, 4, Color(255, 120, 110));
    });
    return pic;
}

// The star square: a red pawn coming up behind cannot take the yellow one there.
PicturePtr safePicture() {
    static PicturePtr pic = scene("rules-safe", {5, 1}, [](Painter& p, const Window& w) {
        // Red stands two ring squares behind the star, and the negative bend carries its arrow
        // round the lower side, clear of the bar drawn above.
        const Vec2 star = w.centre(RingCell(8)), red = w.centre(RingCell(6));
        pawn(p, kYellow, star);
        arrow(p, red + Vec2(22, -30), star + Vec2(24, 6), -26, Color(255, 120, 110));
        pawn(p, kRed, red);
        barred(p, star + Vec2(46, -24));
    });
    return pic;
}

// Yellow's home column behind a padlock until the seat has captured.
PicturePtr lockPicture() {
    static PicturePtr pic = scene("rules-lock", {0, 5}, [](Painter& p, const Window& w) {
        const Vec2 entry = w.centre(RingCell(BoardArt::HomeEntryIndex(kYellow)));
        arrow(p, entry + Vec2(12, -22), w.centre(BoardArt::HomeColumnCell(kYellow, 0)) + Vec2(4, -6), 10);
        pawn(p, kYellow, entry);
        // The lock sits on the second square of the column, while the arrow stops at the first. At
        // 72 px it is one and a half squares wide, so it visibly blocks the way.
        const Vec2 lockAt = w.centre(BoardArt::HomeColumnCell(kYellow, 1));
        p.blit(*BoardArt::HomeLock(), {lockAt.x - 36, lockAt.y - 36, 72, 72});
    });
    return pic;
}

// Two of yellow's pawns on one square: a joint, one over the other.
void joint(Painter& p, Vec2 foot) {
    // The glow and ring come first so that the pawns stand on them. The second pawn is 4 px lower
    // and drawn last, which puts it in front.
    p.fillEllipse(foot + Vec2(0, 8), {30, 12}, Paint(Color(255, 206, 60, 220)));
    p.strokeCircle(foot + Vec2(0, -14), 30, 4, Paint(Color(255, 206, 60)));
    pawn(p, kYellow, foot + Vec2(-11, 2), 0.95f);
    pawn(p, kYellow, foot + Vec2(11, 6), 0.95f);
}

PicturePtr jointPicture() {
    static PicturePtr pic = scene("rules-joint", {1, 4}, [](Painter& p, const Window& w) {
        const Vec2 from = w.centre(RingCell(0)), to = w.centre(RingCell(2));
        arrow(p, from + Vec2(4, -34), to + Vec2(-10, -52), 24);
        pawn(p, kYellow, from, 1.0f, 0.4f);
        joint(p, to);
    });
    return pic;
}

// A 4 moves the joint two squares.
PicturePtr jointMovePicture() {
    static PicturePtr pic = scene("rules-joint-move", {1, 4}, [](Painter& p, const Window& w) {
        // Ring index 1 to 3 is two squares, half of the 4 on the die.
        const Vec2 from = w.centre(RingCell(1)), to = w.centre(RingCell(3));
        arrow(p, from + Vec2(4, -40), to + Vec2(-8, -54), 24);
        joint(p, to);
        dice(p, 4, {38.f, 36.f}, 54);
    });
    return pic;
}

// A red pawn cannot get past yellow's joint.
PicturePtr blockPicture() {
    static PicturePtr pic = scene("rules-block", {1, 4}, [](Painter& p, const Window& w) {
        const Vec2 red = w.centre(RingCell(0)), at = w.centre(RingCell(2));
        joint(p, at);
        // The arrow aims at the square beyond the joint, from index 0 over 2 to 3, with the high
        // bend of 46 to pass above the two pawns; the bar is drawn last, over the arrow.
        arrow(p, red + Vec2(10, -40), w.centre(RingCell(3)) + Vec2(0, -36), 46, Color(255, 120, 110));
        pawn(p, kRed, red);
        barred(p, at + Vec2(0, -70));
    });
    return pic;
}

}  // namespace

// ---------------------------------------------------------------- the rules

std::string HowToPlay::Goal(GameMode mode) { return RuleSetOf(mode).goal; }

// Each list has as many entries as the page has rows (kSteps), in reading order; ShowMode would
// drop a fifth. Asking for the shared steps on every call is cheap, because their pictures are
// static and painted only when needed.
std::vector<HowToPlay::Step> HowToPlay::Steps(GameMode mode) {
    const Step six{"Roll a 6 to bring a pawn out of its yard. A 6 gives you another roll.", sixPicture()};
    const Step move{"Move a pawn as many squares as the dice shows, round the board and up your home column.",
                    movePicture()};
    const Step capture{"Land on a lone pawn of another colour to send it back to its yard, and roll again.",
                       capturePicture()};
    const Step safe{"Pawns on a star or a start square are safe: no one can capture them there.", safePicture()};
    const Step lock{"Your home column stays locked until you have captured a pawn.", lockPicture()};
    switch (mode) {
        case GameMode::Quick: return {six, capture, lock, safe};
        case GameMode::Master:
            return {lock,
                    {"Two of your pawns on one square form a joint. On a star or a start square it splits again.",
                     jointPicture()},
                    {"A joint moves together by half an even roll: a 4 moves it 2 squares, an odd roll not at all.",
                     jointMovePicture()},
                    {"No single pawn may land on a joint, and pawns of other colours cannot pass it.", blockPicture()}};
        case GameMode::Classic: break;
    }
    // Classic leaves the switch by its break, and a mode without a case of its own ends here as
    // well.
    return {six, move, capture, safe};
}

// ---------------------------------------------------------------- the page

void HowToPlay::Subscribe() { Events::RequestHowToPlay += Handler(this, &HowToPlay::OnRequestHowToPlay); }
void HowToPlay::Unsubscribe() { Events::RequestHowToPlay -= Handler(this, &HowToPlay::OnRequestHowToPlay); }

// May be called while the page is already open: the new rule set replaces the one on view, but a
// callback still waiting is kept. An empty `done` leaves the waiting one alone.
void HowToPlay::OnRequestHowToPlay(GameMode mode, std::function<void()> done) {
    // A page asked for while one is open answers both callers when it closes.
    if (done_ && done) {
        // Both callbacks are moved into one closure that runs them in the order they were asked
        // for. A third request wraps that closure again, so the order still holds.
        done_ = [first = std::move(done_), second = std::move(done)] {
            first();
            second();
        };
    } else if (done) {
        done_ = std::move(done);
    }
    // Kept apart from shownMode, which the tabs change, so that OnClose still knows which page was
    // asked for.
    askedMode_ = mode;
    ShowMode(mode);
    setAsLastSibling();
    AnimateShow();
}

void HowToPlay::ShowMode(GameMode mode) {
    shownMode = mode;
    // The tabs are compared with the mode of the rule set that RuleSetOf finds, not with `mode`
    // itself, so the lit tab belongs to the rules displayed.
    const GameMode shown = RuleSetOf(mode).mode;
    for (int i = 0; i < kModes; ++i) {
        if (!tabs[size_t(i)]) continue;
        tabs[size_t(i)]->picture =
            Theme::buttonFace({180, 70}, kRuleSets[i].mode == shown ? Theme::kOrange : Theme::kGrey, 26);
    }
    if (goalText) goalText->text = Goal(mode);
    const std::vector<Step> steps = Steps(mode);
    // Runs over the rows, not the steps: a row without a step is emptied, so nothing from the
    // previous tab stays behind.
    for (size_t i = 0; i < size_t(kSteps); ++i) {
        const bool has = i < steps.size();
        if (pictures[i]) pictures[i]->picture = has ? steps[i].picture : nullptr;
        if (texts[i]) texts[i]->text = has ? steps[i].text : std::string();
    }
}

void HowToPlay::OnClose() {
    // The page the player was sent to counts as read, whichever tab they turned to.
    RulesRead::MarkRead(askedMode_);
    // The tab open at closing counts too; tabs that were only passed through do not.
    RulesRead::MarkRead(shownMode);
    AnimateHide();
    // The callback is taken out before it runs. A second press on a closing button then finds
    // nothing to call, and a callback that asks for the page again stores its own into an empty
    // slot.
    if (auto done = std::exchange(done_, nullptr)) done();
}

HowToPlay* HowToPlay::Create(Node* parent) {
    auto* p = parent->make<HowToPlay>();
    Image* panel = CommonPopups::Frame(p, "HOW TO PLAY", kPanel);
    panel->position.y = -kPanelRaise;
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kPanel.x / 2 - 40, -kPanel.y / 2 + 10},
                                    76, Theme::kRed);
    close->addListener([p] { p->OnClose(); });

    for (int i = 0; i < kModes; ++i) {
        const char* title = kRuleSets[i].title;
        // The offsets -196, 0 and 196 centre a row of three tabs, each 180 wide with 16 between
        // them; another number of rule sets needs another formula.
        auto* tab = Theme::button(panel, std::string("Tab") + title, title, {(i - 1) * 196.f, -470}, {180, 70}, Theme::kGrey, 26);
        const GameMode mode = kRuleSets[i].mode;
        tab->addListener([p, mode] { p->ShowMode(mode); });
        p->tabs[size_t(i)] = tab;
    }
    auto* goalPlate = panel->make<Image>("Goal", Theme::panelFace({600, 70}, Theme::kPanelDark, 24), Vec2{600, 70});
    goalPlate->position = {0, -394};
    p->goalText = Theme::label(goalPlate, "Text", "", 28, {0, -1}, Theme::kGold, true, {570, 56});
    p->goalText->bestFit = true;
    p->goalText->minFontSize = 18;

    for (int i = 0; i < kSteps; ++i) {
        auto* row = panel->make<Image>("Step" + std::to_string(i + 1),
                                       Theme::panelFace(kRow, Color(255, 255, 255), 24, Color(214, 206, 190), 2), kRow);
        row->position = {0, kRowTop + kRowStep * i};
        const Vec2 frameSize{kPictureShown + 8, kPictureShown + 8};
        auto* frame = row->make<Image>("PictureFrame", ui::roundedRect(frameSize.x, frameSize.y, 12, Paint(Color(60, 50, 90))),
                                       frameSize);
        frame->position = {-kRow.x / 2 + frameSize.x / 2 + 6, 0};
        auto* pic = frame->make<Image>("Picture", nullptr, Vec2{kPictureShown, kPictureShown});
        p->pictures[size_t(i)] = pic;
        auto* text = row->make<Text>("Text", "", 26, Theme::kTextDark);
        text->alignment = TextAlign::Left;
        text->wrap = true;
        text->bestFit = true;
        text->minFontSize = 16;
        text->size = {kRow.x - frameSize.x - 40, kRow.y - 20};
        // Works from centres: the frame's right edge is at -114, 14 px of gap puts the text's left
        // edge at -100, and its width of 380 ends it at 280, 20 px inside the row.
        text->position = {frame->position.x + frameSize.x / 2 + 14 + text->size.x / 2, 0};
        p->texts[size_t(i)] = text;
    }
    p->gotIt = Theme::button(panel, "GotIt", "GOT IT", {0, 482}, {320, 96}, Theme::kGreen);
    p->gotIt->addListener([p] { p->OnClose(); });
    // Has to follow the creation of tabs, goal and rows, since ShowMode skips whatever is still
    // null.
    p->ShowMode(GameMode::Classic);
    p->hideTime = 0.2f;
    p->Deactivate();
    return p;
}
