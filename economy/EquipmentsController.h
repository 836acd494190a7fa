#pragma once
#include <memory>
#include <vector>

#include "economy/Cards.h"
#include "engine/Layout.h"
#include "engine/Routine.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "framework/CanvasElement.h"

// One tab of the collection screen: the dice designs, the pawn designs or
// the trade of spare pieces. It builds its cards each time it is switched
// on, six per frame, and lets them go when it is switched off.
class EquipmentTab : public engine::Node {
public:
    enum Kind { Dices = 0, Pawns = 1, Trade = 2 };
    static constexpr int kCardsPerFrame = 6;

    EquipmentTab(Kind kind, engine::Vec2 viewSize);
    Kind mKind;
    bool SelectionChanged = false;  // rebuilt after a pick: keep the order and the scroll
    engine::ScrollRect* mScroll = nullptr;
    engine::GridLayout* mGrid = nullptr;
    engine::Text* mSummary = nullptr;
    engine::Node* mEmptyNotice = nullptr;  // trade tab only
    std::vector<DesignCard*> mCards;
    bool building() const { return build_ && !build_->finished; }

    void onEnable() override;
    void onDisable() override;

private:
    std::shared_ptr<engine::RoutineState> build_;
    engine::Routine Build(bool keepScroll);
    engine::Routine BuildTrade();
    engine::Routine RemoveCards();
    void Size(size_t cards);
};

// The collection screen, the home screen's "Equipment" page
// (Events::RequestEquipments(tab, selectionChanged)): three tabs for the
// dice designs, the pawn designs and the trade of spare pieces.
class EquipmentsController : public CanvasElement {
public:
    EquipmentsController();

    std::vector<engine::Toggle*> mTabs;   // 0 dice, 1 pawns, 2 trade
    std::vector<EquipmentTab*> mViews;    // DicesView, PawnsView, TradeView
    engine::Toggle* mPageTab = nullptr;   // the home screen's Equipment tab, if any

    // The collection screen in the home screen's "Equipment" page, the
    // sale popup and the chest opening, under `canvas`.
    static EquipmentsController* AddTo(engine::Node* canvas);
    // Draws the card pictures ahead of the first list, one a frame, starting
    // `after` seconds from now (the menu does it once it is up).
    static void WarmCardArt(engine::Node* owner, float after);
    static constexpr float kWarmAfter = 1.0f;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestEquipments(int tab, bool selectionChanged);

private:
    bool switching_ = false;
    void OnTab(int tab, bool on);
};
