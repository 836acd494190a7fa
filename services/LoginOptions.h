#pragma once
#include "engine/Button.h"
#include "engine/Node.h"
#include "framework/CanvasElement.h"

// The ways to play (Events::RequestLoginOptions): as a guest, with the
// social login, with an e-mail account or with Apple. The social and Apple
// services are not on this device; choosing them says so. The back key
// quits the game.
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

private:
    void Build();
};
