/*
 * Builds the page where friends at one phone name their seats and give each to a person or the
 * computer. Create makes the rows and buttons once; Prepare then shows as many rows as there are
 * players, recolours them and has layOut fit the panel. Typed names live in the input fields and
 * the person or computer choice in player_. Prepare keeps both, apart from names that are just a
 * colour, so they outlast a change of player count.
 */
#include "match/PassAndPlaySeats.h"

#include <algorithm>

#include "art/Art.h"
#include "engine/UiShapes.h"
#include "table/BoardLayout.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// The panel holds four rows; with fewer it is shorter by the rows missing,
// so the buttons sit under the last row.
constexpr Vec2 kPanel{640, 900};
constexpr Vec2 kRow{580, 104};
constexpr float kHintFromTop = 132, kFirstRowFromTop = 250, kRowStep = 122, kButtonsFromBottom = 100;
constexpr Vec2 kKind{180, 76};
const Color kPersonColour = Theme::kGreen;
const Color kComputerColour = Theme::kPurple;

// Strips spaces and tabs from both ends; a text of nothing else comes back empty, which NameOf
// takes as no name. For "  Ann " a is 2 and b is 4, so three characters are kept.
std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool isColourName(const std::string& s) {
    for (int c = 0; c < 4; ++c)
        if (s == PassAndPlaySeats::ColourName(ColorNames(c))) return true;
    return false;
}

}  // namespace

ColorNames PassAndPlaySeats::ColourOf(int seat, int players) {
    return BoardLayout::SeatColor(0, BoardLayout::SeatPlaceOf(seat, players));
}

// The leading :: picks the free function; without it the method would call itself without end.
std::string PassAndPlaySeats::ColourName(ColorNames c) { return ::ColourName(c); }

void PassAndPlaySeats::Prepare(int players) {
    // A count outside the range is pulled in: 1 becomes 2 and 5 becomes 4.
    players_ = std::clamp(players, 2, kSeats);
    for (int k = 0; k < int(rows.size()); ++k) {
        Row& r = rows[size_t(k)];
        const bool shown = k < players_;
        r.row->setActive(shown);
        if (!shown) continue;
        const ColorNames c = ColourOf(k, players_);
        r.pawn->picture = Art::Pawn(0, int(c));
        // A seat nobody named goes by its colour, in the game's words (so in
        // the language): the field's hint says it, the field stays empty.
        if (isColourName(trimmed(r.name->text()))) r.name->setTextWithoutNotify("");
        if (r.name->placeholder) r.name->placeholder->text = ColourName(c);
        showKind(k);
    }
    layOut();
}

// y grows downwards from the panel's centre. For two players the height is 900 - 2 * 122 = 656, so
// top is -328, the rows sit at -78 and 44 and the buttons at 228.
void PassAndPlaySeats::layOut() {
    if (!panel_) return;
    const Vec2 size{kPanel.x, kPanel.y - kRowStep * float(kSeats - players_)};
    Theme::resizePopupPanel(panel_, size);
    const float top = -size.y / 2;
    if (hint_) hint_->position = {0, top + kHintFromTop};
    for (size_t k = 0; k < rows.size(); ++k) rows[k].row->position = {0, top + kFirstRowFromTop + kRowStep * float(k)};
    BtnBack->position = {-150, size.y / 2 - kButtonsFromBottom};
    BtnPlay->position = {150, size.y / 2 - kButtonsFromBottom};
}

bool PassAndPlaySeats::IsPlayer(int seat) const {
    if (seat == 0) return true;
    return seat > 0 && seat < kSeats && player_[size_t(seat)];
}

void PassAndPlaySeats::SetPlayer(int seat, bool player) {
    // Seat 0 is refused here as well as out-of-range seats, in step with IsPlayer, which answers
    // true for it without reading player_.
    if (seat <= 0 || seat >= kSeats) return;
    player_[size_t(seat)] = player;
    showKind(seat);
}

void PassAndPlaySeats::showKind(int seat) {
    if (seat < 0 || seat >= int(rows.size())) return;
    Button* b = rows[size_t(seat)].kind;
    const bool person = IsPlayer(seat);
    b->picture = Theme::buttonFace(kKind, person ? kPersonColour : kComputerColour);
    if (b->label) b->label->text = person ? "PLAYER" : "COMPUTER";
    // The computer plays under its own generated name.
    rows[size_t(seat)].name->interactable = person;
    rows[size_t(seat)].name->alpha = person ? 1.f : 0.45f;
}

// Does not look at who plays the seat: a typed name still counts while the computer has it and the
// field is locked.
std::string PassAndPlaySeats::NameOf(int seat) const {
    if (seat < 0 || seat >= int(rows.size())) return {};
    const std::string typed = trimmed(rows[size_t(seat)].name->text());
    return typed.empty() ? ColourName(ColourOf(seat, players_)) : typed;
}

// Hidden seats keep their choice but are not counted. With three players and seat 1 on the
// computer the result is 2; seat 0 keeps it at 1 or more.
int PassAndPlaySeats::People() const {
    int n = 0;
    for (int k = 0; k < players_; ++k) n += IsPlayer(k);
    return n;
}

PassAndPlaySeats* PassAndPlaySeats::Create(Node* parent) {
    auto* s = parent->make<PassAndPlaySeats>();
    auto* panel = Theme::popupPanel(s, "PASS AND PLAY", kPanel);
    s->panel_ = panel;
    auto* hint = Theme::label(panel, "Hint", "Each person plays a colour on their own turn: pass the phone on!", 26,
                              {0, -318}, Theme::kTextDark, false, {560, 76});
    hint->wrap = true;
    s->hint_ = hint;

    for (int k = 0; k < kSeats; ++k) {
        Row r;
        auto* row = panel->make<Image>("Seat" + std::to_string(k + 1),
                                       ui::roundedRect(kRow.x, kRow.y, 26, Color(232, 236, 248), 3, Color(196, 204, 226)),
                                       kRow);
        r.row = row;
        r.pawn = row->make<Image>("Pawn", Art::Pawn(0, 0), Vec2{46, 62});
        r.pawn->preserveAspect = true;
        r.pawn->position = {-254, -4};
        // Wide enough for the longest name at its font.
        r.name = InputField::create(row, "Name", {316, 76}, "Name", 24);
        r.name->position = {-66, 0};
        r.name->characterLimit = kNameLength;
        r.kind = Theme::button(row, "Kind", "PLAYER", {190, 0}, kKind, kPersonColour, 26);
        if (k == 0) {
            r.kind->interactable = false;  // the phone's owner always plays
        } else {
            // k is captured by value, so the button keeps its own seat number after the loop moves
            // on. The current choice is read at the tap and flipped.
            r.kind->addListener([s, k] { s->SetPlayer(k, !s->IsPlayer(k)); });
        }
        s->rows.push_back(r);
    }
    s->BtnBack = Theme::button(panel, "BackButton", "BACK", {-150, 350}, {250, 104}, Theme::kBlue);
    s->BtnPlay = Theme::button(panel, "BtnPlay", "PLAY", {150, 350}, {250, 104}, Theme::kGreen);
    // Comes after the rows and both buttons are made, because layOut moves the buttons without
    // checking that they exist.
    s->Prepare(2);
    s->setActive(false);
    return s;
}
