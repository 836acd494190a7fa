/*
 * Asks for confirmation before the game quits. The constructor builds the panel and ties its two
 * buttons to OnYes() and OnNo(); the RequestExitGame event brings the popup up for as long as it
 * is subscribed. The back key takes the same path as the NO button.
 */
#include "app/ExitPopup.h"

#include "engine/Engine.h"
#include "framework/Events.h"
#include "services/BannerController.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

ExitPopup::ExitPopup() : BasePopup("ExitPopup") {
    auto* panel = CommonPopups::Frame(this, kTitle, {620, 440});
    messageText = CommonPopups::Message(panel, kMessage, -20, {540, 160});
    mBtnYes = Theme::button(panel, "Yes", "YES", {-140, 140}, {240, 100}, Theme::kRed);
    mBtnYes->addListener([this] { OnYes(); });
    mBtnNo = Theme::button(panel, "No", "NO", {140, 140}, {240, 100}, Theme::kGreen);
    mBtnNo->addListener([this] { OnNo(); });
}

void ExitPopup::Subscribe() { Events::RequestExitGame += Handler(this, &ExitPopup::OnRequestExitGame); }
void ExitPopup::Unsubscribe() { Events::RequestExitGame -= Handler(this, &ExitPopup::OnRequestExitGame); }

void ExitPopup::OnRequestExitGame() {
    AnimateShow();
    SetAsLastSibling();
}

void ExitPopup::OnYes() { engine::Engine::get().device.quit(); }

void ExitPopup::OnNo() {
    AnimateHide();
    // There may be no home banner, so the pointer is checked.
    if (BannerController::HomeBanner) BannerController::HomeBanner->ShowAdsOnDemand();
}
