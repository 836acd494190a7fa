/*
 * Tells the player that the connection is gone. The event shows the popup, QUIT ends the app and
 * OK only closes it, with no retry of the connection from here.
 */
#include "ui/NetworkErrorPopup.h"

#include "engine/Engine.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

NetworkErrorPopup::NetworkErrorPopup() : BasePopup("NetworkErrorPopup") {
    auto* panel = CommonPopups::Frame(this, kTitle, {620, 520});
    auto* icon = panel->make<engine::Image>("Icon");
    icon->picture = Theme::glyph(Theme::Glyph::Info, 80, Theme::kRed);
    icon->size = {80, 80};
    // The icon covers -160 to -80, the message -65 to 85 and the buttons 130 to 230, so none of
    // them overlap in the 520 high panel.
    icon->position = {0, -120};
    messageText = CommonPopups::Message(panel, kMessage, 10, {540, 150});
    mBtnYes = Theme::button(panel, "Yes", "QUIT", {-140, 180}, {240, 100}, Theme::kRed);
    mBtnYes->addListener([this] { OnYes(); });
    mBtnNo = Theme::button(panel, "No", "OK", {140, 180}, {240, 100}, Theme::kGreen);
    mBtnNo->addListener([this] { OnNo(); });
}

void NetworkErrorPopup::Subscribe() {
    Events::RequestNetworkErrorPopup += Handler(this, &NetworkErrorPopup::OnRequestNetworkErrorPopup);
}
void NetworkErrorPopup::Unsubscribe() {
    Events::RequestNetworkErrorPopup -= Handler(this, &NetworkErrorPopup::OnRequestNetworkErrorPopup);
}

void NetworkErrorPopup::OnRequestNetworkErrorPopup() {
    AnimateShow();
    SetAsLastSibling();
}

void NetworkErrorPopup::OnYes() { engine::Engine::get().device.quit(); }
void NetworkErrorPopup::OnNo() { AnimateHide(); }
