#pragma once

namespace engine {
class Node;
}

class AlertPopup;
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
//   ScenePopups::AddTo(root);
struct ScenePopups {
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
    static ScenePopups AddTo(engine::Node* sceneRoot);
};
