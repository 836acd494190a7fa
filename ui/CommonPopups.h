#pragma once
#include <string>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Text.h"

class AlertPopup;
class BasePopup;
class ErrorPopup;
class ExitPopup;
class LeaveRoomPopup;
class NetworkErrorPopup;
class PopupConfirm;
class RewardedPanel;
class ToastMessage;

// The app-wide popups every scene carries: confirm, alert, error, exit,
// network error, leave the room, the rewarded-video offer and the toast.
// A scene builder adds them in one line, before CanvasManager::Setup():
//
//   CommonPopups::AddTo(root);
struct CommonPopups {
    PopupConfirm* confirm = nullptr;
    AlertPopup* alert = nullptr;
    ErrorPopup* error = nullptr;
    ExitPopup* exit = nullptr;
    NetworkErrorPopup* networkError = nullptr;
    LeaveRoomPopup* leaveRoom = nullptr;
    RewardedPanel* rewarded = nullptr;
    ToastMessage* toast = nullptr;

    // Builds them on top of what `sceneRoot` holds so far: under the first
    // CanvasManager at or below it (so its Setup() subscribes them), or
    // under `sceneRoot` itself when there is none.
    static CommonPopups AddTo(engine::Node* sceneRoot);

    // The frame the popups share: a full-screen node centred on the screen
    // with a dimmer and a titled panel of `size`, made the popup's target.
    static engine::Image* Frame(BasePopup* popup, const std::string& title, engine::Vec2 size);
    // A wrapped, centred message in `panel`.
    static engine::Text* Message(engine::Node* panel, const std::string& text, float y, engine::Vec2 size);
};
