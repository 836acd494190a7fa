#pragma once
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// An error message (Events::RequestErrorPopup); OK closes it at once and
// then runs the caller's follow-up.
class ErrorPopup : public BasePopup {
public:
    ErrorPopup();

    engine::Text* titleText = nullptr;
    engine::Text* messageText = nullptr;
    std::function<void()> OnCloseAction;
    engine::Button* mBtnOk = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestErrorPopup(const std::string& title, const std::string& message,
                             const std::function<void()>& onDone);
    void OnClose();
};
