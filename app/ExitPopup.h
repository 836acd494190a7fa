#pragma once
#include "engine/Button.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// "Do you really want to quit?" (Events::RequestExitGame, the back key).
class ExitPopup : public BasePopup {
public:
    ExitPopup();

    static constexpr const char* kTitle = "EXIT GAME";
    static constexpr const char* kMessage = "Do you really want to quit?";

    engine::Text* messageText = nullptr;
    engine::Button* mBtnYes = nullptr;
    engine::Button* mBtnNo = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestExitGame();
    void OnYes();  // quits the app
    void OnNo();   // closes; the home banner comes back
    void OnBackKey() override { OnNo(); }
};
