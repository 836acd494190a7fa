/*
 * Builds and runs the screen where a player picks a game mode and a table tier. Create makes the
 * parts once, and a game config request shows them. Opening attaches the toggle handlers and then
 * calls Refresh, which goes back to Classic and fits the title and markers to GameManager's Type.
 * From then on the toggles write GameManager's Mode, the carousel holds the chosen tier, and
 * update dims the play button to match it. Hiding takes the toggle handlers off again.
 */
#include "match/GameConfigrationController.h"

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Painter.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "match/BidCardItem.h"
#include "match/SliderMenu.h"
#include "services/BannerController.h"
#include "table/GameManager.h"
#include "table/RuleSets.h"
#include "ui/ScreenHeader.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

PicturePtr figures(int players, Vec2 size) {
    auto pic = std::make_shared<Picture>(int(size.x), int(size.y), "players_marker");
    Painter p(*pic);
    p.fillRoundRect({0, 0, size.x, size.y}, size.y / 2, Color(10, 14, 50, 170));
    p.strokeRoundRect({1, 1, size.x - 2, size.y - 2}, size.y / 2 - 1, 2, Color(255, 214, 90, 200));
    const float step = size.y * 0.62f;
    // Centres the row of figures on the pill. For two players the pill is 128 by 64, so the step
    // is 39.68 and the heads stand at x 44.16 and 83.84.
    const float start = size.x / 2 - step * (players - 1) / 2.f;
    for (int i = 0; i < players; ++i) {
        const Color c = Theme::seatColor(i);
        const float cx = start + step * i;
        p.fillCircle({cx, size.y * 0.34f}, size.y * 0.15f, c);
        p.fillEllipse({cx, size.y * 0.78f}, {size.y * 0.24f, size.y * 0.2f}, c);
    }
    pic->touch();
    return pic;
}

}  // namespace

GameConfigrationController::GameConfigrationController(std::string name) : CanvasElement(std::move(name)) {}

void GameConfigrationController::Subscribe() {
    Events::RequestGameConfig += Handler(this, &GameConfigrationController::OnRequestGameConfig);
    Events::RequestUpdateUI += Handler(this, &GameConfigrationController::Refresh);
    Events::RequestCurrencyUpdateUI += Handler(this, &GameConfigrationController::OnCurrencyUpdate);
}

// Must mirror Subscribe entry by entry, or a handler stays registered for a screen that no longer
// listens.
void GameConfigrationController::Unsubscribe() {
    Events::RequestGameConfig -= Handler(this, &GameConfigrationController::OnRequestGameConfig);
    Events::RequestUpdateUI -= Handler(this, &GameConfigrationController::Refresh);
    Events::RequestCurrencyUpdateUI -= Handler(this, &GameConfigrationController::OnCurrencyUpdate);
}

void GameConfigrationController::OnRequestGameConfig() { Show(); }

void GameConfigrationController::OnStartShowing() {
    // Shown again before it finished hiding: the old handlers go first.
    RemoveModeHandlers(GameModeToggles);
    // Attached before Refresh, so that the toggle change made there already reaches the carousel.
    AttachModeHandlers(GameModeToggles, sliderMenu);
    Refresh();
    alpha = 0;
    tween::fade(this, 1, 0.2f)->setRealtime();
}

void GameConfigrationController::OnFinishHiding() {
    RemoveModeHandlers(GameModeToggles);
    bidIndex = 0;
}

void GameConfigrationController::Refresh() {
    auto* gm = GameManager::Instance();
    if (!GameModeToggles.empty() && GameModeToggles[0]) GameModeToggles[0]->setIsOn(true);
    // Set directly as well, because the toggle handlers are attached only between showing and
    // hiding, while Refresh can also run from the update event.
    gm->Mode = GameMode::Classic;
    if (sliderMenu) sliderMenu->RefreshCentred();
    switch (gm->Type) {
        case GameType::TwoPlayer:
            if (titleText) titleText->text = "Two Players";
            if (twoPlayerMarker) twoPlayerMarker->setActive(true);
            if (fourPlayerMarker) fourPlayerMarker->setActive(false);
            break;
        case GameType::FourPlayer:
            if (titleText) titleText->text = "Four Players";
            if (twoPlayerMarker) twoPlayerMarker->setActive(false);
            if (fourPlayerMarker) fourPlayerMarker->setActive(true);
            break;
        // A private room changes the title only; the markers stay as they were.
        case GameType::Private:
            if (titleText) titleText->text = "Private Room";
            break;
        default: break;
    }
    OnCurrencyUpdate(false);
}

// The animate flag is ignored: the amount is set at once. Cards are refreshed only while the
// screen is shown, and Refresh covers them at the next opening.
void GameConfigrationController::OnCurrencyUpdate(bool) {
    if (coinsText) coinsText->text = Format::Amount(Profile().Coins());
    // Which tiers the player can pay for changes with the balance.
    if (sliderMenu && isShown())
        for (BidCardItem* c : sliderMenu->cards()) c->Refresh();
}

void GameConfigrationController::update() {
    // Play looks spent while the selected tier is out of reach (a tap on it does nothing).
    if (!playButton || !sliderMenu) return;
    // Worked out on each update, so a change of tier or of balance shows without an event of its
    // own. With no tier selected the button is dimmed too.
    const bool affordable = sliderMenu->SelectedDidItem && sliderMenu->SelectedDidItem->CanAfford();
    playButton->color = affordable ? Color(255, 255, 255) : Color(150, 150, 160);
}

void GameConfigrationController::OnBack() {
    InstantHide();
    if (BannerController::HomeBanner) BannerController::HomeBanner->ShowAdsOnDemand();
}

void GameConfigrationController::AttachModeHandlers(const std::vector<Toggle*>& toggles, SliderMenu* slider) {
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (!toggles[i]) continue;
        // The position in the list is the mode, so the toggles must stand in the order of the
        // GameMode values; a null entry keeps its number and is skipped.
        const auto mode = static_cast<GameMode>(i);
        toggles[i]->onValueChanged.addListener([mode, slider](bool on) {
            // Only the toggle going on writes the mode. Whichever of the two toggles in a switch
            // reports first, the last refresh of the card sees the new mode.
            if (on) GameManager::Instance()->Mode = mode;
            if (slider) slider->RefreshCentred();
        });
    }
}

void GameConfigrationController::RemoveModeHandlers(const std::vector<Toggle*>& toggles) {
    // Takes off every listener of the toggle, including one that was not added by
    // AttachModeHandlers.
    for (Toggle* t : toggles)
        if (t) t->onValueChanged.removeAllListeners();
}

std::vector<Toggle*> GameConfigrationController::CreateModeToggles(Node* parent, ToggleGroup*& group, Vec2 centre) {
    group = parent->make<ToggleGroup>("GameMode");
    group->position = centre;
    std::vector<Toggle*> out;
    const Vec2 size{204, 84};
    for (int i = 0; i < kRuleSetCount; ++i) {
        const char* name = kRuleSets[i].shown;
        auto* t = group->make<Toggle>(name);
        t->size = size;
        // Toggles 0, 1 and 2 stand at x -222, 0 and 222 with gaps of 18; the row is centred on the
        // group only when there are three.
        t->position = {(i - 1) * 222.f, 0};
        t->picture = Theme::buttonFace(size, Color(70, 84, 150));
        t->raycastTarget = true;
        auto* mark = t->make<Image>("Checkmark", Theme::buttonFace(size, Theme::kOrange), size);
        t->graphic = mark;
        auto* label = t->make<Text>("Label", name, 32, Theme::kText);
        label->bold = true;
        label->outline = 2;
        label->outlineColor = Color(20, 24, 60, 200);
        label->size = {size.x - 16, size.y - 8};
        label->position = {0, -4};
        label->bestFit = true;
        // Set silently and before joining the group, so building the row reports no change.
        t->setIsOnWithoutNotify(i == 0);
        t->setGroup(group);
        out.push_back(t);
    }
    return out;
}

Node* GameConfigrationController::CreatePlayersMarker(Node* parent, const std::string& name, int players, Vec2 pos) {
    // Each player adds 40 to the width: 128 for two, 208 for four.
    const Vec2 size{48.f + players * 40.f, 64};
    auto* m = parent->make<Image>(name, figures(players, size), size);
    m->position = pos;
    return m;
}

GameConfigrationController* GameConfigrationController::Create(Node* parent) {
    auto* s = parent->make<GameConfigrationController>();
    s->size = {720, 1280};
    // With the pivot at the top left, the children's positions count from the screen's corner, so
    // x 360 is the middle.
    s->pivot = {0, 0};
    auto* bg = Theme::background(s);
    bg->raycastTarget = true;  // the home screen beneath takes no taps

    // The header call fills in backButton and coinsText, so it must come before the listener on
    // the next line.
    s->titleText = ScreenHeader::Create(s, "Two Players", s->backButton, s->coinsText);
    s->backButton->addListener([s] { s->OnBack(); });
    s->twoPlayerMarker = CreatePlayersMarker(s, "TwoPlayerMarker", 2, {360, 182});
    s->fourPlayerMarker = CreatePlayersMarker(s, "FourPlayerMarker", 4, {360, 182});
    s->fourPlayerMarker->setActive(false);

    s->GameModeToggles = CreateModeToggles(s, s->modeGroup, {360, 282});
    // The rules of the rule set chosen above.
    auto* rules = Theme::button(s, "HowToPlay", "HOW TO PLAY", {590, 182}, {220, 60}, Theme::kBlue, 22);
    // The mode is read at the press, so the page fits the toggle that is on then.
    rules->addListener([] { Events::RequestHowToPlay.Call(GameManager::Instance()->Mode, nullptr); });

    // The static data must be loaded before this screen is created, since the carousel is built
    // from its config.
    const Config& cfg = StaticDataController::Instance()->mConfig;
    s->playButton = Theme::button(s, "PlayButton", "PLAY", {360, 1150}, {380, 124}, Theme::kGreen, 52);
    s->sliderMenu = SliderMenu::Create(s, {360, 700}, {720, 700}, cfg);
    s->sliderMenu->startButton = s->playButton;
    s->playButton->addListener([s] { s->sliderMenu->OnPlay(); });
    // The play button is drawn above the carousel.
    s->playButton->setAsLastSibling();
    s->Deactivate();
    return s;
}
