/*
 * Asks the player to confirm leaving and carries the answer through. A request stores the caller's
 * action and picks the wording; STAY only hides the popup, while LEAVE goes through the banner's
 * HideAds and the interstitial, each continuing in a callback, until DoLeave runs the stored
 * action. The leaving_ flag spans that chain and blocks both buttons' handlers meanwhile.
 */
#include "table/LeaveRoomPopup.h"

#include "framework/Events.h"
#include "framework/Format.h"
#include "services/AdsManagerAdmob.h"
#include "services/BannerController.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

LeaveRoomPopup::LeaveRoomPopup() : BasePopup("LeaveRoomPopup") {
    auto* panel = CommonPopups::Frame(this, kTitle, {620, 440});
    messageText = CommonPopups::Message(panel, kMessage, -20, {540, 160});
    mBtnLeave = Theme::button(panel, "Leave", "LEAVE", {-140, 140}, {240, 100}, Theme::kRed);
    mBtnLeave->addListener([this] { OnLeave(); });
    mBtnStay = Theme::button(panel, "Stay", "STAY", {140, 140}, {240, 100}, Theme::kGreen);
    mBtnStay->addListener([this] { OnStay(); });
}

void LeaveRoomPopup::Subscribe() { Events::RequestLeaveRoom += Handler(this, &LeaveRoomPopup::OnRequestLeaveRoom); }
void LeaveRoomPopup::Unsubscribe() { Events::RequestLeaveRoom -= Handler(this, &LeaveRoomPopup::OnRequestLeaveRoom); }

void LeaveRoomPopup::SetButtons(bool on) {
    mBtnLeave->interactable = on;
    mBtnStay->interactable = on;
}

void LeaveRoomPopup::OnStartShowing() {
    leaving_ = false;
    SetButtons(true);
}

// A fee of zero or less gives the bare question, which is how the caller asks for the wording
// without a loss.
std::string LeaveRoomPopup::MessageFor(int entryFee) {
    if (entryFee <= 0) return kMessage;
    return std::string(kMessage) + " Your entry fee of " + Format::Grouped(entryFee) + " coins is lost.";
}

void LeaveRoomPopup::OnRequestLeaveRoom(const std::function<void()>& leaveAction) {
    mLeaveAction = leaveAction;
    // At a table the fee has been paid; before it (matchmaking) it has not.
    const GameGUIController* table = GameGUIController::Instance;
    // With PayoutCoins at 150000, a seated player at a non-private table is warned about 150000
    // coins; with no table, when watching or in a private game, 0 is passed instead.
    const bool paid = table && !table->isWatching && GameManager::Instance()->Type != GameType::Private;
    messageText->text = MessageFor(paid ? GameManager::Instance()->PayoutCoins : 0);
    AnimateShow();
    SetAsLastSibling();
}

void LeaveRoomPopup::OnStay() {
    if (leaving_) return;
    AnimateHide();
}

void LeaveRoomPopup::OnLeave() {
    // One leave at a time: the banner's loader and the ad take a while.
    if (leaving_) return;
    leaving_ = true;
    SetButtons(false);
    GameGUIController* table = GameGUIController::Instance;
    if (table && table->BannerContainer) {
        // The callback holds a raw this, so the token is checked first: if the popup is gone by
        // then, the chain ends there and the leave action does not run.
        std::weak_ptr<void> life = lifeToken();
        table->BannerContainer->HideAds([this, life] {
            if (!life.expired()) ShowInterstitialThenLeave();
        }, false);
    } else {
        ShowInterstitialThenLeave();
    }
}

void LeaveRoomPopup::ShowInterstitialThenLeave() {
    if (!AdsManagerAdmob::Instance) {
        DoLeave();
        return;
    }
    std::weak_ptr<void> life = lifeToken();
    AdsManagerAdmob::Instance->ShowInterstitial([this, life] {
        if (!life.expired()) DoLeave();
    }, 0.01f);
}

void LeaveRoomPopup::DoLeave() {
    Hide();
    leaving_ = false;
    // Taken out and cleared before the call, so it runs once per request, and a new request made
    // from inside the action keeps its own.
    auto action = std::move(mLeaveAction);
    mLeaveAction = nullptr;
    if (action) action();
    if (BannerController::HomeBanner) BannerController::HomeBanner->ShowAdsOnDemand();
}
