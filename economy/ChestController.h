#pragma once
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

class ChestSlot;
class SloteInfoPopUp;

// The chest panel of the menu: the four chest slots, opened by
// Events::RequestChests and closed by Events::RequestPopupClose or its close
// button. It rebuilds its slots from the profile when it opens and on every
// Events::RequestChestsUpdate while it is shown.
class ChestController : public BasePopup {
public:
    ChestController();

    std::vector<ChestSlot*> mChestSlots;  // indexed by slot number
    engine::Button* mCloseButton = nullptr;
    engine::Text* mSubtitle = nullptr;

    // The chest screens of a scene, the panel and the chest information
    // popup, added under the first CanvasManager at or below `sceneRoot`
    // (before its Setup()). Returns the panel.
    static ChestController* AddTo(engine::Node* sceneRoot);

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    void OnRequestChests();
    void OnRequestPopupClose();
    void OnChestsUpdate();
    // Hide every slot's chest, then show each chest of the profile in its slot.
    void Refresh();
    void OnClose();
};
