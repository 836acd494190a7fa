/*
 * Lays out the four-slot chest panel and keeps it in step with the profile. Opening the panel, or
 * an update event while it is visible, leads to Refresh(), which empties the slots and fills them
 * again from the profile's list. The slots do their own countdowns and handle their own taps.
 */
#include "economy/ChestController.h"

#include "economy/ChestSlot.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/SloteInfoPopUp.h"
#include "framework/Adverts.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

ChestController::ChestController() : BasePopup("ChestController") {
    auto* panel = CommonPopups::Frame(this, "CHESTS", {660, 860});
    mSubtitle = CommonPopups::Message(panel, "Win games to earn chests. One chest unlocks at a time - watch a video to unlock another!",
                                      -318, {580, 84});
    mSubtitle->fontSize = 26;
    const Vec2 slotSize{270, 290};
    for (int i = 0; i < 4; ++i) {
        auto* slot = panel->make<ChestSlot>(i, slotSize);
        // The index runs along the rows: 0 and 1 on top, 2 and 3 below. Centres are 290 apart
        // across and 308 down, so slots of 270 x 290 keep gaps of 20 and 18.
        slot->position = {(i % 2 == 0 ? -145.f : 145.f), (i < 2 ? -118.f : 190.f)};
        // The push order matters: Refresh() uses a chest's mSlot as the index into this list.
        mChestSlots.push_back(slot);
    }
    auto* foot = panel->make<Text>("Footer", "Chests hold coins, gems and card pieces", 24, Theme::kTextDark);
    foot->size = {580, 36};
    foot->position = {0, 378};
    mCloseButton = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {296, -408}, 76, Theme::kRed);
    mCloseButton->addListener([this] { OnClose(); });
}

ChestController* ChestController::AddTo(Node* sceneRoot) {
    if (!sceneRoot) return nullptr;
    Node* parent = sceneRoot;
    std::vector<CanvasManager*> managers;
    sceneRoot->collect(managers);
    // With no CanvasManager in the scene, both screens go directly under `sceneRoot`.
    if (!managers.empty()) parent = managers.front();
    auto* panel = parent->make<ChestController>();
    parent->make<SloteInfoPopUp>();
    return panel;
}

void ChestController::Subscribe() {
    Events::RequestChests += Handler(this, &ChestController::OnRequestChests);
    Events::RequestPopupClose += Handler(this, &ChestController::OnRequestPopupClose);
    Events::RequestChestsUpdate += Handler(this, &ChestController::OnChestsUpdate);
}

void ChestController::Unsubscribe() {
    Events::RequestChests -= Handler(this, &ChestController::OnRequestChests);
    Events::RequestPopupClose -= Handler(this, &ChestController::OnRequestPopupClose);
    Events::RequestChestsUpdate -= Handler(this, &ChestController::OnChestsUpdate);
}

void ChestController::OnRequestChests() {
    AnimateShow();
    SetAsLastSibling();
}

void ChestController::OnRequestPopupClose() { AnimateHide(); }

void ChestController::OnStartShowing() { Refresh(); }

void ChestController::OnChestsUpdate() {
    // A hidden panel can skip the update, because OnStartShowing() rebuilds the slots anyway.
    if (activeInHierarchy()) Refresh();
}

void ChestController::Refresh() {
    for (ChestSlot* s : mChestSlots) s->Clear();
    const auto list = Profile().ChestList();
    // A chest whose slot number is outside the list is passed over. If two chests claim the same
    // slot, the later one in the list is shown.
    for (const Chest& c : list)
        if (c.mSlot >= 0 && c.mSlot < int(mChestSlots.size()))
            mChestSlots[size_t(c.mSlot)]->Refresh(c, ChestSlot::KindPicture(c.mType));
}

void ChestController::OnClose() {
    // Only the close button brings the home banner back; a close by event just hides the panel.
    AnimateHide();
    Adverts::ShowHomeBanner();
}
