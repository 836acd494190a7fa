/*
 * Asks the player to confirm an action. A request event fills in the texts, stores the action and
 * shows the popup; the Yes button runs that action and hides, while No and the back key hide
 * without running it. One popup serves each request in turn, so a new request overwrites the
 * stored action.
 */
#include "ui/PopupConfirm.h"

#include <cctype>

#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

PopupConfirm::PopupConfirm() : BasePopup("PopupConfirm") {
    auto* panel = CommonPopups::Frame(this, "CONFIRM", {620, 480});
    // Theme::popupPanel gives its heading the name "Title"; renaming it there breaks this lookup.
    titleText = panel->findAs<engine::Text>("Title");
    messageText = CommonPopups::Message(panel, "", -20, {540, 220});
    mBtnYes = Theme::button(panel, "Yes", "YES", {-140, 160}, {240, 100}, Theme::kGreen);
    mBtnYes->addListener([this] { OnConfirm(); });
    mBtnNo = Theme::button(panel, "No", "NO", {140, 160}, {240, 100}, Theme::kRed);
    mBtnNo->addListener([this] { OnClose(); });
}

void PopupConfirm::Subscribe() { Events::RequestConfirmPopup += Handler(this, &PopupConfirm::OnRequestConfirmPopup); }
void PopupConfirm::Unsubscribe() { Events::RequestConfirmPopup -= Handler(this, &PopupConfirm::OnRequestConfirmPopup); }

void PopupConfirm::OnRequestConfirmPopup(const std::string& title, const PlayerText::Message& message,
                                         const std::function<void()>& action, const bool& skipCloseAnimations) {
    std::string upper = title;
    // The cast matters: toupper is undefined for a negative char, which bytes beyond ASCII can be.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    titleText->text = upper;
    PlayerText::ShowMessage(messageText, message);
    mConfirmAction = action;
    SkipCloseAnimations = skipCloseAnimations;
    AnimateShow();
    SetAsLastSibling();
}

void PopupConfirm::OnConfirm() {
    if (mConfirmAction) mConfirmAction();
    if (SkipCloseAnimations)
        Hide();
    else
        AnimateHide();
}

void PopupConfirm::OnClose() { AnimateHide(); }
