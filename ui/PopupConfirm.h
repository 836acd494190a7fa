#pragma once
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"
#include "framework/PlayerText.h"

// "Are you sure?" (Events::RequestConfirmPopup): Yes runs the caller's
// action, No only closes.
class PopupConfirm : public BasePopup {
public:
    PopupConfirm();

    engine::Text* titleText = nullptr;
    engine::Text* messageText = nullptr;
    bool SkipCloseAnimations = false;  // after Yes: hide at once instead of animating
    std::function<void()> mConfirmAction;
    engine::Button* mBtnYes = nullptr;
    engine::Button* mBtnNo = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestConfirmPopup(const std::string& title, const PlayerText::Message& message,
                               const std::function<void()>& action, const bool& skipCloseAnimations);
    void OnConfirm();
    void OnClose();
    void OnBackKey() override { OnClose(); }  // declines
};
