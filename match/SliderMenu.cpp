/*
 * Slides a row of cards sideways under a fixed centre. Init builds the cards; card i is centred
 * when menuParent stands at x = -i * ADJACENTDISTANCE, and currentItemIndex is worked out from
 * that x. An arrow press only records a start and a direction, and lateUpdate slides the row. A
 * drag only records pointer positions; update moves the row and glides it on after the release.
 * Both paths end in snap and then UpdateButtonState, which selects the card the row rests on.
 */
#include "match/SliderMenu.h"

#include <algorithm>
#include <cmath>

#include "economy/Config.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "match/BidCardItem.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

float frameTime() { return Engine::exists() ? Engine::get().time.deltaTime : 0.f; }

// Nearest whole number, halves to the even one.
float nearestEven(float v) { return std::nearbyint(v); }

}  // namespace

// cfg is kept by address, so it has to outlive this menu.
void SliderMenu::Init(const Config& cfg) {
    config = &cfg;
    if (!menuParent) menuParent = make<Node>("Items");
    // Whatever cards were there go; the tiers of the configuration replace them.
    for (BidCardItem* old : cards()) old->destroy();
    SelectedDidItem = nullptr;
    for (const BidCard& tier : cfg.bidCards) {
        BidCardItem* card = BidCardItem::Create(menuParent);
        card->Setup(tier);
        card->button->addListener([this, card] { onCardClicked(card); });
        if (!SelectedDidItem) SelectedDidItem = card;
    }
    highlightedScale = {DEFAULTSCALE.x * HIGHLIGHTEDSCALEFACTOR, DEFAULTSCALE.y * HIGHLIGHTEDSCALEFACTOR,
                        DEFAULTSCALE.z * HIGHLIGHTEDSCALEFACTOR};
    // snap and onEnable return the row to this height, so Create places the node before it calls
    // Init.
    parentY = menuParent->position.y;
    parentZ = 0;
    LayoutCards();
}

// Built afresh from the children on each call; child order is the card index. Destroyed cards
// still among the children are skipped, so Init can lay out new ones at once.
std::vector<BidCardItem*> SliderMenu::cards() const {
    std::vector<BidCardItem*> out;
    if (!menuParent) return out;
    for (const auto& c : menuParent->children())
        if (auto* card = dynamic_cast<BidCardItem*>(c.get()); card && !card->isDestroyed()) out.push_back(card);
    return out;
}

// Cards past TOTAL_MENU_ITEMS may exist, but they are not laid out or centred.
int SliderMenu::count() const { return std::min(TOTAL_MENU_ITEMS, static_cast<int>(cards().size())); }

int SliderMenu::clampIndex(int i) const { return std::clamp(i, 0, std::max(0, count() - 1)); }

BidCardItem* SliderMenu::centredCard() const {
    auto all = cards();
    if (currentItemIndex < 0 || currentItemIndex >= count()) return nullptr;
    return all[size_t(currentItemIndex)];
}

void SliderMenu::RefreshCentred() {
    if (BidCardItem* c = centredCard()) c->Refresh();
}

// An index outside the row is ignored, so callers may pass the missing neighbour of an end card,
// such as -1.
void SliderMenu::setScale(int i, Vec3 s) {
    auto all = cards();
    if (i < 0 || i >= count()) return;
    all[size_t(i)]->scale = {s.x, s.y};
}

// Covers a share of the remaining difference per call, so the change slows near its goal. The cap
// at 1 stops a long frame from overshooting: 50 * 0.05 s would be 2.5.
void SliderMenu::easeScale(int i, Vec3 to, float factor) {
    auto all = cards();
    if (i < 0 || i >= count()) return;
    Node* c = all[size_t(i)];
    c->scale = lerp(c->scale, Vec2{to.x, to.y}, std::min(1.f, factor));
}

void SliderMenu::LayoutCards() {
    auto all = cards();
    if (all.empty()) {
        Log::warning("No MenuItems found!");
        SelectedDidItem = nullptr;
        if (nextButton) nextButton->interactable = false;
        if (previousButton) previousButton->interactable = false;
        return;
    }
    const int n = count();
    for (int i = 0; i < n; ++i) {
        BidCardItem* c = all[size_t(i)];
        c->scale = {DEFAULTSCALE.x, DEFAULTSCALE.y};
        c->position = cardPosition(i);
        c->rotation = 0;
        c->name = "MenuItem_" + std::to_string(i + 1);
        if (c->name == "MenuItem_1") c->scale = {highlightedScale.x, highlightedScale.y};
    }
    UpdateButtonState();
}

// Only the centred card takes taps, and an arrow is off where the row ends: of three cards, index
// 2 turns Next off. currentItemIndex must be settled before this runs.
void SliderMenu::UpdateButtonState() {
    auto all = cards();
    const int n = count();
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
        if (all[size_t(i)]->button) all[size_t(i)]->button->interactable = i == currentItemIndex;
    if (nextButton) nextButton->interactable = currentItemIndex < n - 1;
    if (previousButton) previousButton->interactable = currentItemIndex > 0;
    if (BidCardItem* c = centredCard()) {
        SelectedDidItem = c;
        if (startButton && startButton->activeInHierarchy()) tween::punchScale(startButton, {0.08f, 0.08f}, 0.35f);
    }
}

// Drops a slide or drag that was cut short, which would otherwise go on or keep the arrows
// blocked.
void SliderMenu::onEnable() {
    isDragging = false;
    isScreenTouched = false;
    buttonDirection = ButtonDirection::None;
    if (menuParent) menuParent->position = {0, parentY};
    currentItemIndex = static_cast<int>(std::fabs(nearestEven(menuParent ? menuParent->position.x / ADJACENTDISTANCE : 0)));
    // No card has index -1, so the next update refreshes the centred card even if it has not
    // changed.
    prevItemIndex = -1;
    // Every opening starts at the first tier with that card selected.
    if (!cards().empty()) LayoutCards();
}

// Only arms the slide; lateUpdate carries it out towards xOld - toMoveButton, from the first card
// 0 - 400 = -400. Presses during a slide or a touch are dropped, not queued.
void SliderMenu::OnNext() {
    if (buttonDirection != ButtonDirection::None || isScreenTouched || !menuParent) return;
    if (currentItemIndex >= count() - 1) return;
    xOld = menuParent->position.x;
    toMoveButton = ADJACENTDISTANCE;
    buttonDirection = ButtonDirection::Right;
}

void SliderMenu::OnPrevious() {
    if (buttonDirection != ButtonDirection::None || isScreenTouched || !menuParent) return;
    if (currentItemIndex <= 0) return;
    xOld = menuParent->position.x;
    toMoveButton = -ADJACENTDISTANCE;
    buttonDirection = ButtonDirection::Left;
}

void SliderMenu::OnPlay() {
    if (SelectedDidItem) SelectedDidItem->OnClick();
}

void SliderMenu::OnSendChallenge() {
    if (SelectedDidItem) SelectedDidItem->OnSendChallenge();
}

void SliderMenu::onCardClicked(BidCardItem* card) {
    SelectedDidItem = card;
    if (challengeMode)
        card->OnSendChallenge();
    else
        card->OnClick();
}

// Rounds to whole cards, then clamps to the ends. With three cards, x = -520 is -1.3 cards and
// goes to -400, index 1; x = -1100 rounds to -1200 and is clamped to -800, index 2.
void SliderMenu::snap() {
    const int n = count();
    float x = nearestEven(menuParent->position.x / ADJACENTDISTANCE) * ADJACENTDISTANCE;
    x = std::clamp(x, ADJACENTDISTANCE * float(1 - std::max(n, 1)), 0.f);
    menuParent->position = {x, parentY};
    currentItemIndex = clampIndex(static_cast<int>(std::lround(-(x / ADJACENTDISTANCE))));
}

void SliderMenu::endTouch() {
    snap();
    isScreenTouched = false;
    isDragging = false;
    UpdateButtonState();
}

// One branch runs per frame: arrow slide, drag, glide after a release, or rest. Through a drag and
// its glide currentItemIndex keeps the starting card until snap settles it.
void SliderMenu::update() {
    if (!menuParent || count() == 0) return;
    const float dt = frameTime();
    const float x = menuParent->position.x;

    if (buttonDirection != ButtonDirection::None) {
        // The centred card follows the sliding row and grows.
        currentItemIndex = clampIndex(static_cast<int>(-nearestEven(x / ADJACENTDISTANCE)));
        easeScale(currentItemIndex, highlightedScale, dt * ROTATIONSPEED);
    } else if (isScreenTouched && isDragging) {
        // The row follows the finger a little; the neighbour it moves toward grows.
        if (pointerX_ < lastFrameX_) {
            // Only the finger's direction counts, not its speed: the row moves 100 units a second,
            // about 1.7 in a frame of 1/60 s. A finger held still moves nothing.
            menuParent->position.x = lerp(x, x - 100, std::min(1.f, dt));
            easeScale(leftItemIndex, DEFAULTSCALE, dt * 8);
            easeScale(rightItemIndex, highlightedScale, dt * 8);
            easeScale(middleItemIndex, DEFAULTSCALE, dt * 8);
        } else if (pointerX_ > lastFrameX_) {
            menuParent->position.x = lerp(x, x + 100, std::min(1.f, dt));
            easeScale(rightItemIndex, DEFAULTSCALE, dt * 8);
            easeScale(leftItemIndex, highlightedScale, dt * 8);
            easeScale(middleItemIndex, DEFAULTSCALE, dt * 8);
        }
        lastFrameX_ = pointerX_;
    } else if (isScreenTouched) {
        // Released: glide to the chosen card, then rest there.
        menuParent->position.x = lerp(x, releaseTarget_, std::min(1.f, dt * 15));
        easeScale(middleItemIndex, DEFAULTSCALE, dt * 8);
        const float nx = menuParent->position.x;
        // releaseTarget_ is not clamped and may lie past an end card. Crossing an end stops the
        // glide, and snap brings the row back; with three cards, lowest is -800.
        const float lowest = ADJACENTDISTANCE * float(1 - count());
        if (std::fabs(nx - releaseTarget_) <= 1 || nx > 0 || nx < lowest) endTouch();
    } else {
        currentItemIndex = clampIndex(static_cast<int>(-nearestEven(x / ADJACENTDISTANCE)));
        easeScale(currentItemIndex, highlightedScale, dt * ROTATIONSPEED);
        // Cards that were large while the row moved settle back.
        for (int i = 0; i < count(); ++i)
            if (i != currentItemIndex) easeScale(i, DEFAULTSCALE, dt * ROTATIONSPEED);
    }

    if (currentItemIndex != prevItemIndex) {
        RefreshCentred();
        prevItemIndex = currentItemIndex;
    }
    showPage();
}

void SliderMenu::showPage() {
    for (size_t i = 0; i < pageDots.size(); ++i) {
        const bool lit = int(i) == currentItemIndex;
        pageDots[i]->color = lit ? Color(255, 206, 60) : Color(255, 255, 255, 90);
        pageDots[i]->scale = lit ? Vec2{1.35f, 1.35f} : Vec2{1, 1};
    }
}

SliderMenu* SliderMenu::Create(Node* parent, Vec2 pos, Vec2 size, const Config& cfg) {
    auto* s = parent->make<SliderMenu>();
    s->position = pos;
    s->size = size;
    s->raycastTarget = true;  // a swipe between the cards moves them too
    s->menuParent = s->make<Node>("Items");
    s->menuParent->position = {0, -10};
    s->Init(cfg);

    const float arrowY = -20, arrowX = size.x / 2 - 58;
    s->previousButton = Theme::iconButton(s, "PreviousButton", Theme::Glyph::Back, {-arrowX, arrowY}, 92, Theme::kBlue);
    s->nextButton = Theme::iconButton(s, "NextButton", Theme::Glyph::Back, {arrowX, arrowY}, 92, Theme::kBlue);
    if (auto* icon = s->nextButton->findAs<Image>("Icon")) icon->rotation = 180;
    s->previousButton->addListener([s] { s->OnPrevious(); });
    s->nextButton->addListener([s] { s->OnNext(); });

    auto* dots = s->make<Node>("PageDots");
    dots->position = {0, size.y / 2};
    const int n = s->count();
    for (int i = 0; i < n; ++i) {
        auto* d = dots->make<Image>("Dot" + std::to_string(i + 1), ui::circle(16, Color(255, 255, 255)), Vec2{16, 16});
        // Centres the dots: three land at -30, 0 and 30, four at -45, -15, 15 and 45.
        d->position = {(i - (n - 1) / 2.f) * 30.f, 0};
        s->pageDots.push_back(d);
    }
    // Init has already run this, but before the arrows existed, so their state is set here.
    s->UpdateButtonState();
    s->showPage();
    return s;
}

void SliderMenu::lateUpdate() {
    if (buttonDirection == ButtonDirection::None || !menuParent) return;
    const float dt = frameTime();
    float x = menuParent->position.x;
    // The target moves along with x, so the speed is constant: a frame of 1/60 s covers 400 * 15 /
    // 60 = 100 units, a card in about four frames.
    x = lerp(x, x - toMoveButton, std::min(1.f, dt * 15));
    menuParent->position.x = x;
    const float goal = xOld - toMoveButton;
    // A step may go beyond the goal, so arrival is tested by direction and snap removes the
    // excess.
    const bool passed = buttonDirection == ButtonDirection::Right ? x <= goal : x >= goal;
    if (!passed && std::fabs(toMoveButton) > 1) return;

    snap();
    const int c = currentItemIndex;
    leftItemIndex = c - 1;
    middleItemIndex = c;
    rightItemIndex = c + 1;
    setScale(leftItemIndex, DEFAULTSCALE);
    setScale(rightItemIndex, DEFAULTSCALE);
    setScale(middleItemIndex, highlightedScale);
    buttonDirection = ButtonDirection::None;
    easeScale(c, highlightedScale, dt * ROTATIONSPEED);
    UpdateButtonState();
}

// Refused while an arrow slide runs, but a new drag may take over a glide that has not come to
// rest.
void SliderMenu::onBeginDrag(PointerEvent& e) {
    if (buttonDirection != ButtonDirection::None || !menuParent || count() == 0) return;
    isScreenTouched = true;
    isDragging = true;
    pointerMoved_ = false;
    swipeDistance = 0;
    normalizedSwipeDistance = 0;
    firstTouchPos = e.pressPosition;
    lastTouchPos = e.position;
    // Starts at the press point, so the movement that began the drag already counts in the next
    // update.
    lastFrameX_ = e.pressPosition.x;
    pointerX_ = e.position.x;
    leftItemIndex = currentItemIndex - 1;
    middleItemIndex = currentItemIndex;
    rightItemIndex = currentItemIndex + 1;
}

void SliderMenu::onDrag(PointerEvent& e) {
    if (!isDragging) return;
    pointerX_ = e.position.x;
    lastTouchPos = e.position;
    if (e.position.x != firstTouchPos.x) pointerMoved_ = true;
}

// isScreenTouched stays set, which sends update into its glide branch until endTouch runs.
void SliderMenu::onEndDrag(PointerEvent& e) {
    if (!isDragging) return;
    isDragging = false;
    lastTouchPos = e.position;
    if (e.position.x != firstTouchPos.x) pointerMoved_ = true;
    if (pointerMoved_) {
        swipeDistance = lastTouchPos.x - firstTouchPos.x;
        const float width = Engine::exists() ? float(Engine::get().device.screenWidth) : 720.f;
        normalizedSwipeDistance = swipeDistance / width;
    }
    const float x = menuParent->position.x;
    const float cardsAway = x / ADJACENTDISTANCE;
    if (std::fmod(x, ADJACENTDISTANCE) == 0) {
        endTouch();
        return;
    }
    // A swipe over the threshold turns a card even though the row itself moved little: 90 of 720
    // pixels to the left is 0.125, and at x = -30 floor(-0.075) is -1, a target of -400. A shorter
    // swipe goes to the nearest card, here back to 0.
    if (std::fabs(normalizedSwipeDistance) > SWIPETHRESHOLD)
        releaseTarget_ = (swipeDistance < 0 ? std::floor(cardsAway) : std::ceil(cardsAway)) * ADJACENTDISTANCE;
    else
        releaseTarget_ = nearestEven(cardsAway) * ADJACENTDISTANCE;
}
