#pragma once
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Routine.h"
#include "framework/CanvasElement.h"

// The private-game screen: play with friends (create or join a room), the
// game mode of a new room, and joining a room by its code. Opens on
// Events::RequestPrivateConfig(panel). No room service exists: creating a
// room opens matchmaking for a private game, joining only records it.
class PrivateConfigrationController : public CanvasElement {
public:
    enum Panel { kPlayWithFriends = 0, kSelectMode = 1, kJoinRoom = 2, kRoomUnavailable = 3 };

    explicit PrivateConfigrationController(std::string name = "PrivateConfigrationController");

    std::vector<engine::Node*> panels;  // by Panel
    engine::Button* createRoomButton = nullptr;
    engine::Button* joinRoomButton = nullptr;
    engine::Button* joinButton = nullptr;
    engine::InputField* roomCodeField = nullptr;
    std::vector<engine::Button*> modeButtons;  // Classic, Quick, Master
    std::vector<engine::Button*> closeButtons; // by Panel

    static constexpr float kPanelSwitchSeconds = 0.6f;
    static constexpr int kShortestCode = 5;

    void Subscribe() override;
    void Unsubscribe() override;

    void OnRequestPrivateConfig(int panel);
    // Shows or hides one panel with its pop tween.
    void PlayTween(int panel, bool show);
    void OnCreateRoom();
    void OnJoinRoom();
    void OnCodeChanged(const std::string& code);
    void OnJoin();
    void OnSelectMode(int mode);
    void OnClose(int panel);

    engine::Node* panel(int i) const { return i >= 0 && i < int(panels.size()) ? panels[size_t(i)] : nullptr; }

    static PrivateConfigrationController* Create(engine::Node* parent);

private:
    engine::Routine SwitchPanel(int from, int to);
    engine::Routine Join();
    engine::Routine SelectMode(int mode);
    engine::Routine Close(int panel);
};
