/*
 * Runs the collection screen, with one view each for dice, pawns and pieces to sell, and switches
 * between them. A view holds cards only while it is active: enabling it starts a routine that
 * makes them a few per frame, and disabling it destroys them. Views change through a tap, handled
 * by OnTab, or through the RequestEquipments event. Both paths set the view's SelectionChanged
 * before activating it, because the build reads that flag to choose the card order and whether to
 * keep the scroll position.
 */
#include "economy/EquipmentsController.h"

#include <algorithm>

#include "economy/CollectGiftCardPopup.h"
#include "economy/OpenChest.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/SalePopup.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Achievements.h"
#include "framework/Events.h"
#include "ui/Theme.h"

using namespace engine;

namespace {


constexpr float kTabsY = 184;
constexpr float kSummaryY = 246;
constexpr float kViewTop = 282;
constexpr float kViewBottom = 1064;  // the banner's top edge
const Vec2 kSpacing{14, 16};

template <class T>
int unlockedCount(const std::vector<T>& list) {
    return int(std::count_if(list.begin(), list.end(),
                             [](const T& d) { return !CardRules::StateOf(d.mPiecesCount, d.mPieces).locked; }));
}

// Draws the card pictures one a frame, from step `i` on, while `owner` lives.
void warm(std::shared_ptr<std::vector<std::function<void()>>> steps, size_t i, std::weak_ptr<void> owner) {
    // Each scheduled call shares ownership of `steps`, so the list outlives the function that made
    // it and is freed after the last step or once the owner is gone.
    if (i >= steps->size() || owner.expired()) return;
    (*steps)[i]();
    Engine::get().scheduler.delay(0, [steps, i, owner] { warm(steps, i + 1, owner); }, true, owner);
}

}  // namespace

// ---------------------------------------------------------------- a tab

EquipmentTab::EquipmentTab(Kind kind, Vec2 viewSize) : Node(kind == Dices ? "DicesView" : kind == Pawns ? "PawnsView" : "TradeView"), mKind(kind) {
    pivot = {0, 0};
    size = {viewSize.x, viewSize.y + (kViewTop - kSummaryY) + 20};
    mSummary = Theme::label(this, "Summary", "", 26, {viewSize.x / 2, 0}, Theme::kText, true, {680, 40});
    mScroll = make<ScrollRect>("Scroll");
    mScroll->pivot = {0, 0};
    mScroll->position = {0, kViewTop - kSummaryY};
    mScroll->size = viewSize;
    // Fully transparent but still a raycast target, so a drag that begins between two cards can
    // reach the list.
    mScroll->color = Color(0, 0, 0, 0);
    mScroll->raycastTarget = true;
    mScroll->clipChildren = true;
    mGrid = mScroll->makeContent<GridLayout>("Cards");
    mGrid->cellSize = RewardCard::kSize;
    mGrid->spacing = kSpacing;
    mGrid->constraint = GridLayout::Constraint::FixedColumnCount;
    mGrid->constraintCount = 3;
    mGrid->childAlignment = ChildAlignment::UpperCenter;
    mGrid->padding = Padding(0, 0, 10, 30);
    // Only the trade view has this notice, and only BuildTrade uses it. It is a child of the tab,
    // not of the scroll area, so it can show while that area is hidden.
    if (kind == Trade) {
        auto* notice = make<Image>("EmptyNotice", Theme::panelFace({600, 300}, Color(34, 44, 104, 230), 30,
                                                                   Color(255, 214, 90, 200), 3),
                                   Vec2{600, 300});
        notice->position = {viewSize.x / 2, 260};
        auto* title = Theme::label(notice, "Title", "Nothing to sell yet", 38, {0, -80}, Theme::kGold, true, {560, 56});
        title->outline = 3;
        title->outlineColor = Color(80, 40, 0, 220);
        auto* body = notice->make<Text>("Text",
                                        "Pieces beyond one complete set of a dice or pawn design can be sold here "
                                        "for coins. Open chests to collect more!",
                                        28, Theme::kText);
        body->wrap = true;
        body->size = {540, 150};
        body->position = {0, 40};
        mEmptyNotice = notice;
        notice->setActive(false);
    }
}

// Sets the scrollable height before the cards exist. Rows round up: 7 cards need (7 + 2) / 3 = 3
// rows, with two gaps of 16 between them and 40 of padding. The 3 must match the grid's
// constraintCount. A short list still fills the visible area.
void EquipmentTab::Size(size_t cards) {
    const size_t rows = (cards + 2) / 3;
    const float h = mGrid->padding.top + mGrid->padding.bottom + float(rows) * RewardCard::kSize.y +
                    (rows > 0 ? float(rows - 1) * kSpacing.y : 0);
    mGrid->size = {mScroll->size.x, std::max(mScroll->size.y, h)};
}

void EquipmentTab::onEnable() {
    // After a change of selection the list keeps its scroll position; otherwise it starts at the
    // top. The trade view does not use this and goes to the top whenever it has cards.
    const bool keep = SelectionChanged;
    build_ = startRoutine(mKind == Trade ? BuildTrade() : Build(keep));
}

void EquipmentTab::onDisable() {
    // This also clears up after an unfinished build, since each card enters mCards in the same
    // step that makes it.
    for (DesignCard* c : mCards) c->destroy();
    mCards.clear();
}

Routine EquipmentTab::RemoveCards() {
    while (!mCards.empty()) {
        DesignCard* c = mCards.back();
        // The card leaves the list before the routine pauses, so an onDisable during the pause
        // does not destroy it a second time.
        mCards.pop_back();
        c->setActive(false);
        // Taken out of the grid, so that the layout no longer counts it.
        c->setParent(this);
        c->destroy();
        co_await EndOfFrame{};
    }
}

Routine EquipmentTab::Build(bool keepScroll) {
    co_await RemoveCards();
    PlayerData& pd = Profile();
    const bool dice = mKind == Dices;
    // `order` holds positions in the player's list, taken before the pauses below, so that list
    // must not shrink or be reordered while the build runs.
    const auto order = dice ? CardRules::TabOrder(pd.DicesList(), DiceInUse(), SelectionChanged)
                            : CardRules::TabOrder(pd.PawnsList(), PawnInUse(), SelectionChanged);
    Size(order.size());
    if (!keepScroll) mScroll->setScrollOffset({0, 0});
    for (size_t k = 0; k < order.size(); ++k) {
        DesignCard* card = nullptr;
        if (dice) {
            auto* c = mGrid->make<DiceCard>();
            c->OnCreate(pd.DicesList()[order[k]]);
            card = c;
        } else {
            auto* c = mGrid->make<PawnCard>();
            c->OnCreate(pd.PawnsList()[order[k]]);
            card = c;
        }
        card->mButton->addListener([card] { card->OnSelect(); });
        mCards.push_back(card);
        // Pauses after each group of kCardsPerFrame cards, but not after the last card, so the
        // summary follows without another wait.
        if ((k + 1) % kCardsPerFrame == 0 && k + 1 < order.size()) co_await EndOfFrame{};
    }
    // Cleared only when the build reaches its end, as TabOrder above still needs the value.
    SelectionChanged = false;
    if (dice) {
        const int unlocked = unlockedCount(pd.DicesList());
        mSummary->text = std::to_string(unlocked) + " of " + std::to_string(pd.DicesList().size()) + " dice designs unlocked";
        // The dice view also reports its unlocked count to the achievements each time it is
        // completely built; the pawn view only writes its summary.
        Achievements::Send(Achievements::Report::DiceCollection, unlocked);
    } else {
        mSummary->text = std::to_string(unlockedCount(pd.PawnsList())) + " of " + std::to_string(pd.PawnsList().size()) +
                         " pawn designs unlocked";
    }
}

Routine EquipmentTab::BuildTrade() {
    PlayerData& pd = Profile();
    const auto dice = CardRules::TradeOrder(pd.DicesList());
    const auto pawns = CardRules::TradeOrder(pd.PawnsList());
    mSummary->text = "Sell the pieces beyond one complete set";
    // Either the notice or the card list is shown, not both.
    const bool empty = dice.empty() && pawns.empty();
    mEmptyNotice->setActive(empty);
    mScroll->setActive(!empty);
    if (empty) co_return;
    co_await RemoveCards();
    Size(dice.size() + pawns.size());
    mScroll->setScrollOffset({0, 0});
    size_t made = 0;
    // Dice come first, then pawns, under one running index: with 3 dice and 2 pawns, k = 3 is
    // pawns[0].
    for (size_t k = 0; k < dice.size() + pawns.size(); ++k) {
        DesignCard* card = nullptr;
        if (k < dice.size()) {
            auto* c = mGrid->make<DiceCard>();
            c->mCaptionMode = DesignCard::Caption::Trade;
            c->OnCreate(pd.DicesList()[dice[k]]);
            card = c;
        } else {
            auto* c = mGrid->make<PawnCard>();
            c->mCaptionMode = DesignCard::Caption::Trade;
            c->OnCreate(pd.PawnsList()[pawns[k - dice.size()]]);
            card = c;
        }
        // A tap here leads to a sale, while the same cards in the other two views select the
        // design.
        card->mButton->addListener([card] { card->OnSale(); });
        mCards.push_back(card);
        if (++made % kCardsPerFrame == 0) co_await EndOfFrame{};
    }
    SelectionChanged = false;
}

// ---------------------------------------------------------------- the screen

EquipmentsController::EquipmentsController() : CanvasElement("EquipmentsController") {
    pivot = {0, 0};
    size = {720, 1280};
    auto* group = make<ToggleGroup>("Tabs");
    // All tabs may be off for a moment, which OnRequestEquipments relies on when it resets them.
    // OnTab makes sure that a tap does not leave them so.
    group->allowSwitchOff = true;
    const char* names[] = {"DICE", "PAWNS", "TRADE"};
    const Vec2 tabSize{222, 74};
    for (int i = 0; i < 3; ++i) {
        auto* t = make<Toggle>(std::string("Tab") + names[i]);
        t->size = tabSize;
        // The centres fall at 126, 360 and 594, even about the middle of the 720 wide screen, with
        // gaps of 12 between tabs.
        t->position = {126 + i * 234.f, kTabsY};
        t->picture = Theme::buttonFace(tabSize, Color(60, 74, 150), 24);
        t->raycastTarget = true;
        auto* on = t->make<Image>("On", Theme::buttonFace(tabSize, Theme::kOrange, 24), tabSize);
        t->graphic = on;
        auto* label = Theme::label(t, "Label", names[i], 32, {0, -3}, Theme::kText, true, {200, 56});
        label->outline = 3;
        t->setGroup(group);
        t->onValueChanged.addListener([this, i](bool isOn) { OnTab(i, isOn); });
        mTabs.push_back(t);
    }
    const Vec2 view{720, kViewBottom - kViewTop};
    for (int i = 0; i < 3; ++i) {
        // The index serves as tab number, position in mViews and Kind alike, so the names above
        // must keep the order of that enum.
        auto* v = make<EquipmentTab>(EquipmentTab::Kind(i), view);
        v->position = {0, kSummaryY - 20};
        v->mSummary->position.y = 20;
        // Views start inactive, so no cards are built until a tap or a request activates one.
        v->setActive(false);
        mViews.push_back(v);
    }
}

EquipmentsController* EquipmentsController::AddTo(Node* canvas) {
    Node* page = canvas->find("MainMenu/Pages/Equipment");
    if (!page) {
        Log::warning("EquipmentsController: no Equipment page on the home screen; the collection sits on the canvas");
        page = canvas;
    }
    auto* screen = page->make<EquipmentsController>();
    // Can be null when the home screen has no such tab; OnRequestEquipments checks for that.
    screen->mPageTab = canvas->findAs<Toggle>("MainMenu/TabBar/Equipment");
    // The popups belong to the canvas, not the page, so hiding the Equipment page does not hide
    // them.
    canvas->make<SalePopup>();
    canvas->make<CollectGiftCardPopup>();
    OpenChest::AddTo(canvas);
    if (Engine::exists()) {
        // Tied to the screen's life token, like the warming below, because the screen may be gone
        // before the delay is over.
        Engine::get().scheduler.delay(0.1f, [] { SalePopup::ResumeJournal(); }, true, screen->lifeToken());
        WarmCardArt(screen, kWarmAfter);
    }
    return screen;
}

void EquipmentsController::WarmCardArt(Node* owner, float after) {
    // The list of steps is made at once; only running them waits for `after`.
    auto steps = std::make_shared<std::vector<std::function<void()>>>(CardArtSteps());
    std::weak_ptr<void> alive = owner->lifeToken();
    Engine::get().scheduler.delay(after, [steps, alive] { warm(steps, 0, alive); }, true, alive);
}

void EquipmentsController::Subscribe() {
    Events::RequestEquipments += Handler(this, &EquipmentsController::OnRequestEquipments);
}

void EquipmentsController::Unsubscribe() {
    Events::RequestEquipments -= Handler(this, &EquipmentsController::OnRequestEquipments);
}

void EquipmentsController::OnRequestEquipments(int tab, bool selectionChanged) {
    // Asked from another screen: the home screen turns to its Equipment tab
    // first, quietly (its own listener would ask again for the dice), and
    // shows its page, the one page whose tab is on.
    if (mPageTab && !mPageTab->isOn()) {
        mPageTab->setIsOnWithoutNotify(true);
        if (Node* page = parent(); page && page->parent())
            for (const auto& p : page->parent()->children()) p->setActive(p.get() == page);
    }
    // An index outside the views falls back to 0, so the indexing below stays in range.
    if (tab < 0 || tab >= int(mViews.size())) {
        Log::warning("EquipmentsController: no tab " + std::to_string(tab) + "; showing the dice");
        tab = 0;
    }
    mViews[size_t(tab)]->SelectionChanged = selectionChanged;
    // Makes OnTab ignore any toggle changes raised while the tabs are being reset.
    switching_ = true;
    Deactivate();
    for (size_t i = 0; i < mTabs.size(); ++i) {
        mTabs[i]->setIsOnWithoutNotify(false);
        // Every view is turned off, even the one asked for. If it was already open, turning it on
        // again is what runs its onEnable and rebuilds the cards with the new selection.
        mViews[i]->setActive(false);
    }
    Activate();
    mTabs[size_t(tab)]->setIsOnWithoutNotify(true);
    mViews[size_t(tab)]->setActive(true);
    switching_ = false;
}

void EquipmentsController::OnTab(int tab, bool on) {
    if (switching_) return;
    if (on) {
        // A tap is not a change of selection, so the view opens in its usual order from the top.
        mViews[size_t(tab)]->SelectionChanged = false;
        mViews[size_t(tab)]->setActive(true);
        return;
    }
    mViews[size_t(tab)]->setActive(false);
    // A tap on the tab that is on keeps it on.
    const bool anyOn = std::any_of(mTabs.begin(), mTabs.end(), [](Toggle* t) { return t->isOn(); });
    // When the player has moved to another tab, some toggle is on and this is skipped. Otherwise
    // the view has just been turned off, so turning it on again rebuilds its cards.
    if (!anyOn) {
        mTabs[size_t(tab)]->setIsOnWithoutNotify(true);
        mViews[size_t(tab)]->setActive(true);
    }
}
