#pragma once
#include "engine/Button.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// Shown when the connection is lost (Events::RequestNetworkErrorPopup):
// quit, or carry on offline.
class NetworkErrorPopup : public BasePopup {
public:
    NetworkErrorPopup();

    static constexpr const char* kTitle = "NO INTERNET";
    static constexpr const char* kMessage = "No internet connection. Please check your network and try again.";

    engine::Text* messageText = nullptr;
    engine::Button* mBtnYes = nullptr;  // "QUIT"
    engine::Button* mBtnNo = nullptr;   // "OK"

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestNetworkErrorPopup();
    void OnYes();
    void OnNo();
};
