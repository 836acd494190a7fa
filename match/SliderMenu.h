#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Node.h"

class BidCardItem;
class Config;

// The tier carousel: one card per table tier side by side in `menuParent`,
// the centred one large. A swipe or the next / previous buttons slide it by
// one card; it always comes to rest on a card, never past the first or the
// last. Play (or a tap on the centred card) starts the centred tier.
class SliderMenu : public engine::Node {
public:
    enum class ButtonDirection : int32_t { None = 0, Left = 1, Right = 2 };

    explicit SliderMenu(std::string name = "SliderMenu") : engine::Node(std::move(name)) {}

    // --- settings ---
    int TOTAL_MENU_ITEMS = 10;
    float ADJACENTDISTANCE = 400;
    engine::Vec3 DEFAULTSCALE{1, 1, 1};
    float HIGHLIGHTEDSCALEFACTOR = 3;
    float SWIPETHRESHOLD = 0.1f;   // share of the screen width
    float ROTATIONSPEED = 50;      // lerp factor per second of the scale change

    // --- state ---
    int currentItemIndex = 0;
    int prevItemIndex = -1;
    int leftItemIndex = -1, middleItemIndex = 0, rightItemIndex = 1;
    bool isDragging = false;       // the pointer is held on the carousel
    bool isScreenTouched = false;  // from the first contact until the carousel rests again
    engine::Vec2 firstTouchPos, lastTouchPos;
    float swipeDistance = 0;
    float normalizedSwipeDistance = 0;
    ButtonDirection buttonDirection = ButtonDirection::None;
    float toMoveButton = 0;
    float xOld = 0;
    BidCardItem* SelectedDidItem = nullptr;
    engine::Vec3 highlightedScale{3, 3, 3};
    float parentY = 0, parentZ = 0;  // resting place of menuParent

    // --- parts ---
    const Config* config = nullptr;
    engine::Node* menuParent = nullptr;       // holds the cards; slides
    engine::Button* nextButton = nullptr;
    engine::Button* previousButton = nullptr;
    engine::Button* startButton = nullptr;    // Play; pulses when a card is selected
    bool challengeMode = false;               // a card tap sends a challenge instead of playing
    std::vector<engine::Image*> pageDots;     // one per card, the centred one lit

    // Makes the cards from the configuration's tiers (replacing any there)
    // and lays them out.
    void Init(const Config& cfg);
    void LayoutCards();
    void UpdateButtonState();
    std::vector<BidCardItem*> cards() const;
    BidCardItem* centredCard() const;
    void RefreshCentred();

    void OnNext();
    void OnPrevious();
    void OnPlay();
    void OnSendChallenge();

    // A card's resting place in menuParent.
    engine::Vec2 cardPosition(int i) const { return {i * ADJACENTDISTANCE, 0}; }
    // Where menuParent rests with card i centred.
    float restingX(int i) const { return -i * ADJACENTDISTANCE; }
    bool isMoving() const { return buttonDirection != ButtonDirection::None || isScreenTouched; }

    // A carousel of `size` centred at `pos` under `parent`, with its arrow
    // buttons and page dots, filled from `cfg`.
    static SliderMenu* Create(engine::Node* parent, engine::Vec2 pos, engine::Vec2 size, const Config& cfg);

    void onEnable() override;
    void update() override;
    void lateUpdate() override;
    bool handlesDrag() const override { return true; }
    void onBeginDrag(engine::PointerEvent& e) override;
    void onDrag(engine::PointerEvent& e) override;
    void onEndDrag(engine::PointerEvent& e) override;

private:
    float lastFrameX_ = 0;      // pointer x at the previous frame of the drag
    float pointerX_ = 0;        // pointer x now
    float releaseTarget_ = 0;   // where menuParent glides after the release
    bool pointerMoved_ = false;

    int count() const;           // cards the carousel manages
    int clampIndex(int i) const;
    void setScale(int i, engine::Vec3 s);
    void easeScale(int i, engine::Vec3 to, float factor);
    void snap();                 // to the nearest card, inside the ends
    void endTouch();
    void onCardClicked(BidCardItem* card);
    void showPage();
};
