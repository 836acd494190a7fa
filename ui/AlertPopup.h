#pragma once
#include <string>

#include "engine/Button.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// A title and a message with an OK button (Events::RequestAlertPopup).
class AlertPopup : public BasePopup {
public:
    AlertPopup();

    engine::Text* titleText = nullptr;
    engine::Text* messageText = nullptr;
    engine::Button* mBtnOk = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestAlertPopup(const std::string& title, const std::string& message);
    void OnClose();
};
