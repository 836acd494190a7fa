/*
 * Picks one parent node in the scene, builds the popups under it in a fixed order, and returns a
 * struct of pointers to them for the scene builder.
 */
#include "app/ScenePopups.h"

#include <vector>

#include "app/ExitPopup.h"
#include "engine/Node.h"
#include "framework/CanvasManager.h"
#include "services/RewardedPanel.h"
#include "table/LeaveRoomPopup.h"
#include "ui/AlertPopup.h"
#include "ui/ErrorPopup.h"
#include "ui/NetworkErrorPopup.h"
#include "ui/PopupConfirm.h"
#include "ui/ToastMessage.h"

ScenePopups ScenePopups::AddTo(engine::Node* sceneRoot) {
    ScenePopups p;
    // With a null root nothing is built and every pointer stays null, so such a result must be
    // checked before use.
    if (!sceneRoot) return p;
    engine::Node* parent = sceneRoot;
    std::vector<CanvasManager*> managers;
    sceneRoot->collect(managers);
    if (!managers.empty()) parent = managers.front();

    p.confirm = parent->make<PopupConfirm>();
    p.alert = parent->make<AlertPopup>();
    p.error = parent->make<ErrorPopup>();
    p.leaveRoom = parent->make<LeaveRoomPopup>();
    p.rewarded = parent->make<RewardedPanel>();
    p.exit = parent->make<ExitPopup>();
    p.networkError = parent->make<NetworkErrorPopup>();
    p.toast = parent->make<ToastMessage>();
    return p;
}
