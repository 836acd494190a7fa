/*
 * Offers an unfinished game when the home screen is requested. OnRequestHome loads the kept game
 * from the prefs and ShowGame turns it into texts and rows, with Layout sizing the panel to the
 * number of seats. The popup holds no copy of the game: OnResume and OnLeave load it again when
 * pressed. Resuming passes it to GameManager and loads the table scene, while leaving clears it
 * from the prefs, so it is not offered again.
 */
#include "match/ResumeGamePopup.h"

#include "art/Art.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "framework/PlayerText.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"
#include "table/RuleSets.h"
#include "table/SavedGame.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

constexpr float kPanelW = 640;
// Rows are 70 high at a step of 80, which leaves 10 between them.
constexpr float kRowW = 540, kRowH = 70, kRowStep = 80;

// Only 1, 2 and 3 have an ending of their own; other numbers take "th", so 4 gives "4th".
std::string ordinal(int n) {
    const char* suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

// The seat's name as the table shows it: what a player wrote, or the game's own words for it.
PlayerText::Piece seatName(const SavedGame& g, int k) {
    // The seat's colour is needed to tell a typed name from a default one; a seat the saved table
    // lacks counts as yellow.
    const ColorNames colour = size_t(k) < g.table.seats.size() ? ColorNames(g.table.seats[size_t(k)].color) : ColorNames::yellow;
    // A name equal to the seat's own colour name is the game's word and not the player's, so it is
    // not marked as written.
    auto named = [colour](const std::string& name, bool written) {
        return PlayerText::Piece{name, written && name != ColourName(colour), {}};
    };
    // An empty seat name falls through to the rules below, so seat 0 becomes "You" even in a
    // pass-and-play game.
    if (g.setup.passAndPlay && size_t(k) < g.setup.seatNames.size() && !g.setup.seatNames[size_t(k)].empty())
        return named(g.setup.seatNames[size_t(k)], true);
    if (k == 0) return PlayerText::Words("You");
    // Opponents are stored without the player at the phone, so seat 1 reads entry 0 and seat 2
    // entry 1.
    const SavedGame::SavedOpponent& o = g.setup.opponents[size_t(k - 1)];
    auto it = o.data.find("PLAYER_NAME");
    if (it == o.data.end() || it->second.empty()) return PlayerText::Words("Guest");
    return named(it->second, PlayerController::OpponentNameWritten(o.id, it->second, colour));
}

}  // namespace

// Most parts are made at height 0 because Layout, called at the end, gives them their real places.
// The four rows are made once and start hidden; ShowGame switches on the ones it needs.
ResumeGamePopup::ResumeGamePopup() : BasePopup("ResumeGamePopup") {
    panel = CommonPopups::Frame(this, kTitle, {kPanelW, 900});
    messageText = CommonPopups::Message(panel, kMessage, 0, {560, 90});
    setupText = Theme::label(panel, "Setup", "", 30, {0, 0}, Theme::kPurple, true, {560, 40});
    setupText->bestFit = true;
    setupText->minFontSize = 18;
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows[size_t(i)];
        r.plate = panel->make<Image>("Row" + std::to_string(i),
                                     Theme::panelFace({kRowW, kRowH}, Color(236, 230, 214), 18, Color(0, 0, 0, 30), 2),
                                     Vec2(kRowW, kRowH));
        r.pawn = r.plate->make<Image>("Pawn");
        r.pawn->size = {40, 53};
        r.pawn->preserveAspect = true;
        r.pawn->position = {-kRowW / 2 + 40, 0};
        // The label is placed by its centre: its left edge is 80 in from the plate's edge, and 135
        // is half its width of 270.
        r.name = Theme::leftLabel(r.plate, "Name", "", 28, {-kRowW / 2 + 80 + 135, 0}, {270, 40}, Theme::kTextDark, true);
        r.progress = Theme::label(r.plate, "Progress", "", 26, {kRowW / 2 - 90, 0}, Theme::kTextDark, false, {160, 40});
        r.plate->setActive(false);
    }
    turnText = Theme::label(panel, "Turn", "", 30, {0, 0}, Theme::kTextDark, true, {560, 40});
    turnText->bestFit = true;
    turnText->minFontSize = 18;
    feeText = Theme::label(panel, "Fee", "", 24, {0, 0}, Theme::kRed, false, {560, 34});
    feeText->bestFit = true;
    feeText->minFontSize = 16;
    mBtnLeave = Theme::button(panel, "Leave", "LEAVE", {-140, 0}, {240, 100}, Theme::kRed);
    mBtnLeave->addListener([this] { OnLeave(); });
    mBtnResume = Theme::button(panel, "Resume", "RESUME", {140, 0}, {240, 100}, Theme::kGreen);
    mBtnResume->addListener([this] { OnResume(); });
    Layout(kRows);
}

// Places everything from the top edge down. For two seats h is 560 + 2 * 80 = 720 and top is -360,
// so the rows sit at -55 and 25, below is 70 and the buttons are at 250. With the buttons 100
// high, 60 stays free under them whatever the number of seats.
void ResumeGamePopup::Layout(int seats) {
    const float h = 560 + float(seats) * kRowStep;
    const float top = -h / 2;
    panel->size = {kPanelW, h};
    panel->picture = Theme::panelFace(panel->size, Theme::kPanel, 34, Color(255, 255, 255), 4);
    // The header and title are looked up by name among the panel's nodes; one that is not found is
    // left out.
    if (Node* band = panel->find("Header")) band->position = {0, top + 10};
    if (Node* title = panel->find("Title")) title->position = {0, top + 6};
    messageText->position = {0, top + 120};
    setupText->position = {0, top + 200};
    for (int i = 0; i < kRows; ++i) rows[size_t(i)].plate->position = {0, top + 270 + kRowH / 2 + float(i) * kRowStep};
    const float below = top + 270 + float(seats) * kRowStep;
    turnText->position = {0, below + 25};
    feeText->position = {0, below + 75};
    mBtnLeave->position = {-140, below + 180};
    mBtnResume->position = {140, below + 180};
}

ResumeGamePopup* ResumeGamePopup::Create(Node* parent) {
    auto* p = parent->make<ResumeGamePopup>();
    p->setActive(false);
    return p;
}

void ResumeGamePopup::Subscribe() { Events::RequestHome += Handler(this, &ResumeGamePopup::OnRequestHome); }
void ResumeGamePopup::Unsubscribe() { Events::RequestHome -= Handler(this, &ResumeGamePopup::OnRequestHome); }

void ResumeGamePopup::OnRequestHome() {
    // The engine is tested first, since the lines below use it. Once the table scene has been
    // started the offer no longer applies.
    if (!Engine::exists() || GameManager::Instance()->gameSceneStarted) return;
    const auto game = SavedGame::Load(Engine::get().prefs());
    if (!game) {
        // The game may have gone since the popup opened; it then has nothing to offer and closes
        // without a tween.
        if (isShown()) InstantHide();
        return;
    }
    ShowGame(*game);
    // A popup already open gets fresh texts but does not play its opening again.
    if (!isShown()) AnimateShow();
    SetAsLastSibling();
}

void ResumeGamePopup::ShowGame(const SavedGame& g) {
    const auto& s = g.setup;
    // The kind of table is chosen by the first test that fits: pass and play comes before offline,
    // and the fee is looked at only when neither holds.
    std::string setup = std::string(RuleSetOf(s.mode).shown) + " \u00b7 " + std::to_string(s.players) + " players \u00b7 ";
    if (s.passAndPlay)
        setup += "pass and play";
    else if (s.offline)
        setup += "vs computer";
    else if (s.fee > 0)
        setup += Format::Grouped(s.fee) + " coins table";
    else
        setup += "free table";
    setupText->text = setup;

    // Lays out again only when the number of seats has changed. The height doubles as the record
    // of the last count, so this formula must stay the same as the one in Layout. The values are
    // whole numbers (three seats give 800), so comparing floats exactly works.
    if (panel->size.y != 560 + float(g.table.seats.size()) * kRowStep) Layout(int(g.table.seats.size()));
    const int needed = RuleSetOf(s.mode).pawnsToWin;
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows[size_t(i)];
        if (i >= int(g.table.seats.size())) {
            r.plate->setActive(false);
            continue;
        }
        const TableModel::Seat& seat = g.table.seats[size_t(i)];
        r.plate->setActive(true);
        r.pawn->picture = Art::Pawn(0, seat.color);
        const PlayerText::Piece name = seatName(g, i);
        PlayerText::Show(r.name, name.text, name.written);
        r.name->color = i == g.table.current ? Theme::kBlue : Theme::kTextDark;
        int home = 0;
        for (const TableModel::Pawn& p : seat.pawns) home += p.pos == TableModel::kHome;
        // A seat with a place has finished and shows that; 0 means it is still playing. The count
        // is capped at what the rules ask for: with 1 needed and 2 pawns home it reads "1/1 home".
        r.progress->text = seat.place ? ordinal(seat.place) + " place"
                                      : std::to_string(std::min(home, needed)) + "/" + std::to_string(needed) + " home";
    }
    // Seat 0 is "you" only when one person holds the phone; in pass and play its turn is announced
    // by name like the others.
    const bool mine = g.table.current == 0 && !s.passAndPlay;
    PlayerText::Compose(turnText, "Turn {0} \u00b7 {1}",
                        {PlayerText::Written(std::to_string(g.turn)),
                         mine ? PlayerText::Words("your turn") : PlayerText::Words("{0}'s turn", {seatName(g, g.table.current)})});
    feeText->text = s.fee > 0 ? "Leaving loses the entry fee of " + Format::Grouped(s.fee) + " coins."
                              : "Leaving ends this game.";
}

void ResumeGamePopup::OnResume() {
    auto& prefs = Engine::get().prefs();
    // Loaded afresh, as the popup keeps nothing from ShowGame. If the game is gone, the press only
    // closes the popup.
    auto game = SavedGame::Load(prefs);
    AnimateHide();
    if (!game) return;
    auto* gm = GameManager::Instance();
    // A second press while the popup is closing stops here, because the first one has set the flag
    // below.
    if (gm->gameSceneStarted) return;
    // Must come before the move in the next line, which empties the local copy.
    game->ApplyTo(*gm);
    gm->resumeGame = std::make_shared<SavedGame>(std::move(*game));
    gm->GameScene = "GameScene";
    Engine::get().scenes.load("GameScene");
    gm->gameSceneStarted = true;
}

void ResumeGamePopup::OnLeave() {
    // The table's leave: the fee stays spent and the game counts as played
    // (a game among friends at one phone counts in no statistic).
    auto& prefs = Engine::get().prefs();
    // Once cleared, the game is no longer found, so a second press does not count it again and
    // only closes the popup.
    if (auto game = SavedGame::Load(prefs)) {
        // One commit: a kill cannot count it and still offer it again.
        prefs.Transact([&] {
            if (!game->setup.passAndPlay) prefs.AddInt("GamesPlayed", 1, 1);
            SavedGame::Clear(prefs);
        });
        Log::info("The interrupted game was left");
    }
    AnimateHide();
}
