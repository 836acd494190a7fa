/*
 * Shows an error and runs the caller's follow-up after OK. A request stores the follow-up and the
 * texts before showing, and OnClose uses what was stored.
 */
#include "ui/ErrorPopup.h"

#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

ErrorPopup::ErrorPopup() : BasePopup("ErrorPopup") {
    auto* panel = CommonPopups::Frame(this, "", {620, 480});
    titleText = panel->findAs<engine::Text>("Title");
    messageText = CommonPopups::Message(panel, "", -20, {540, 220});
    mBtnOk = Theme::button(panel, "Ok", "OK", {0, 160}, {260, 100}, Theme::kRed);
    mBtnOk->addListener([this] { OnClose(); });
}

void ErrorPopup::Subscribe() { Events::RequestErrorPopup += Handler(this, &ErrorPopup::OnRequestErrorPopup); }
void ErrorPopup::Unsubscribe() { Events::RequestErrorPopup -= Handler(this, &ErrorPopup::OnRequestErrorPopup); }

void ErrorPopup::OnRequestErrorPopup(const std::string& title, const std::string& message,
                                     const std::function<void()>& onDone) {
    // A second request before OK replaces this, and the first follow-up is dropped.
    OnCloseAction = onDone;
    titleText->text = title;
    messageText->text = message;
    AnimateShow();
    SetAsLastSibling();
}

void ErrorPopup::OnClose() {
    Hide();
    // An empty follow-up is allowed: OK then just closes the popup.
    if (OnCloseAction) OnCloseAction();
}
