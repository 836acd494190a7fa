/*
 * Shows a title and a message over the scene when the alert event fires, and animates away on OK.
 * The constructor builds the parts once, and each request only swaps the two texts.
 */
#include "ui/AlertPopup.h"

#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

AlertPopup::AlertPopup() : BasePopup("AlertPopup") {
    auto* panel = CommonPopups::Frame(this, "", {620, 480});
    // Frame gets no title text, yet the panel must still hold a "Title" node for requests to fill.
    titleText = panel->findAs<engine::Text>("Title");
    messageText = CommonPopups::Message(panel, "", -20, {540, 220});
    mBtnOk = Theme::button(panel, "Ok", "OK", {0, 160}, {260, 100}, Theme::kBlue);
    mBtnOk->addListener([this] { OnClose(); });
}

void AlertPopup::Subscribe() { Events::RequestAlertPopup += Handler(this, &AlertPopup::OnRequestAlertPopup); }
void AlertPopup::Unsubscribe() { Events::RequestAlertPopup -= Handler(this, &AlertPopup::OnRequestAlertPopup); }

void AlertPopup::OnRequestAlertPopup(const std::string& title, const std::string& message) {
    titleText->text = title;
    messageText->text = message;
    AnimateShow();
    SetAsLastSibling();
}

void AlertPopup::OnClose() { AnimateHide(); }
