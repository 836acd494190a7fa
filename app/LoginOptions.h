#pragma once
#include <functional>

#include "engine/Button.h"
#include "engine/Node.h"
#include "framework/CanvasElement.h"

// The ways to play (Events::RequestLoginOptions): as a guest, with the
// social login, with an e-mail account or with Apple. The social and Apple
// services are not on this device; choosing them says so. It opens over
// the screen that asked for it (the settings), and the back key or its
// close button go back there.
class LoginOptions : public CanvasElement {
public:
    LoginOptions();

    engine::Node* loadingPanel = nullptr;
    engine::Node* loginPanel = nullptr;       // "not available on this device"
    engine::Node* appleLoginPanel = nullptr;  // the Apple row
    engine::Button* appleLoginButton = nullptr;
    float loadingShownTime = 0;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestLoginOptions();
    void OnStartShowing() override;
    void OnBackKey() override;

    void OnGuest();
    void OnFacebook();
    void OnEmail();
    void OnApple();
    void OnExitGame();
    void OnClose();

    // Runs `then` at once, or during a game at the table after the player
    // agreed to leave it (the table's own leave question).
    static void LeaveTableThen(std::function<void()> then);

private:
    void Build();
};
