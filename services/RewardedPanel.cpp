/*
 * Offers a reward for watching a video and runs the requester's success or cancel action when the
 * panel is closed. A request event stores the message and both actions, and OnStartShowing() puts
 * the widgets into the offer state. OnWatch() then hands the ads manager two answers, which lead
 * to OnFailed() or OnRewarded(). These only record the outcome and change the display; OnClose()
 * reads isRewarded and picks the action. The request_ counter ties each answer to the offer it was
 * asked for.
 */
#include "services/RewardedPanel.h"

#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "services/AdsManagerAdmob.h"
#include "ui/LoadingIndicator.h"
#include "ui/Theme.h"

using engine::Color;

RewardedPanel::RewardedPanel(std::string n) : CanvasElement(std::move(n)) {
    position = {360, 640};
    size = {720, 1280};
    Theme::dimmer(this);

    auto* body = Theme::popupPanel(this, "FREE REWARD", {620, 560});
    mPopup = body;
    auto* icon = body->make<engine::Image>("Icon");
    icon->picture = Theme::glyph(Theme::Glyph::Play, 90);
    icon->size = {90, 90};
    icon->position = {0, -140};
    auto* ring = body->make<engine::Image>("IconRing");
    ring->picture = engine::ui::circle(150, Theme::kBlue, 5, Color(255, 255, 255));
    ring->size = {150, 150};
    ring->position = {0, -140};
    // The icon was made before the ring at the same position, so it has to be raised to be drawn
    // over it.
    icon->setAsLastSibling();

    mTextInfo = body->make<engine::Text>("Info", "", 36, Theme::kTextDark);
    mTextInfo->bold = false;  // the outline already thickens it; bold as well runs the letters together
    mTextInfo->wrap = true;
    mTextInfo->outline = 2;  // lets the coloured amounts stand out on the light panel
    mTextInfo->outlineColor = Theme::kTextDark;
    mTextInfo->size = {540, 130};
    mTextInfo->position = {0, 10};
    mTextHint = body->make<engine::Text>("Hint", "The reward is yours when the video ends.", 26, Theme::kGrey);
    mTextHint->wrap = true;
    mTextHint->size = {540, 60};
    mTextHint->position = {0, 95};

    mBtnWatch = Theme::button(body, "Watch", "WATCH", {0, 195}, {300, 100}, Theme::kGreen);
    mBtnWatch->addListener([this] { OnWatch(); });
    // Shares its place with the Watch button, so each state must show only one of the two.
    mBtnOk = Theme::button(body, "Ok", "OK", {0, 195}, {260, 100}, Theme::kBlue);
    mBtnOk->addListener([this] { OnClose(); });
    mBtnClose = Theme::iconButton(body, "Close", Theme::Glyph::Close, {270, -250}, 76, Theme::kRed);
    // Close and OK run the same handler; which action follows depends on isRewarded, not on the
    // button.
    mBtnClose->addListener([this] { OnClose(); });

    // A child of the screen and not of the popup body, so it can be shown while OnWatch() hides
    // the popup.
    auto* loading = make<engine::Node>("Loading");
    auto* spin = LoadingIndicator::create(loading, 120);
    spin->name = "Spinner";
    auto* caption = loading->make<engine::Text>("Text", "Loading Video", 36, Theme::kText);
    caption->bold = true;
    caption->size = {500, 60};
    caption->position = {0, 110};
    mLoading = loading;
    loading->setActive(false);
}

void RewardedPanel::Subscribe() {
    Events::RequestRewardedVideo += Handler(this, &RewardedPanel::OnRequestRewardedVideo);
}

void RewardedPanel::Unsubscribe() {
    Events::RequestRewardedVideo -= Handler(this, &RewardedPanel::OnRequestRewardedVideo);
}

void RewardedPanel::OnRequestRewardedVideo(const std::string& msg, const std::function<void()>& success,
                                           const std::function<void()>& cancel) {
    // Stored before Show(), because the offer text is built from it.
    message = msg;
    mSuccessAction = success;
    mCancelAction = cancel;
    // A new number makes answers still due for an earlier offer stale.
    ++request_;
    Show();
    SetAsLastSibling();
}

// Undoes whatever the last offer left behind, such as hidden buttons or a disabled Watch button.
// With isRewarded false, closing without watching counts as a cancel.
void RewardedPanel::OnStartShowing() {
    isRewarded = false;
    mTextInfo->text = "Watch a small video to earn " + message;
    mTextHint->setActive(true);
    mLoading->setActive(false);
    mPopup->setActive(true);
    mBtnWatch->setActive(true);
    mBtnClose->setActive(true);
    mBtnOk->setActive(false);
    mBtnWatch->interactable = true;
}

void RewardedPanel::OnWatch() {
    mLoading->setActive(true);
    mPopup->setActive(false);
    // Blocks a second video request for the same offer; OnStartShowing() enables the button again.
    mBtnWatch->interactable = false;
    // The answer is for this offer only; a later offer ignores it.
    uint64_t req = request_;
    std::weak_ptr<void> life = lifeToken();
    // The life check must come first: `request_` is read through `this`, which may be gone when a
    // late answer arrives.
    auto failed = [this, life, req] {
        if (!life.expired() && req == request_) OnFailed();
    };
    auto rewarded = [this, life, req] {
        if (!life.expired() && req == request_) OnRewarded();
    };
    // Without an ads manager the failure answer is given at once, so the panel does not stay on
    // the loading display.
    if (AdsManagerAdmob::Instance)
        AdsManagerAdmob::Instance->ShowRewarded(failed, rewarded);
    else
        failed();
}

// Leaves OK as the only button; pressing it runs the cancel action.
void RewardedPanel::OnFailed() {
    isRewarded = false;
    // A video the player closed before its end was there: say what happened.
    const bool closedEarly = AdsManagerAdmob::Instance && AdsManagerAdmob::Instance->RewardedClosedEarly;
    mTextInfo->text = closedEarly ? kClosedEarlyText : "No <color=red>Ad Video</color> available right now, Try later.";
    mTextHint->setActive(false);
    mLoading->setActive(false);
    mPopup->setActive(true);
    mBtnWatch->setActive(false);
    mBtnClose->setActive(false);
    mBtnOk->setActive(true);
}

// Nothing is granted here, although the text already congratulates: the success action waits until
// the player presses OK.
void RewardedPanel::OnRewarded() {
    isRewarded = true;
    mTextInfo->text = "Congratulations:\r\nGot " + message;
    mTextHint->setActive(false);
    mBtnWatch->setActive(false);
    mBtnClose->setActive(false);
    mLoading->setActive(false);
    mPopup->setActive(true);
    mBtnOk->setActive(true);
}

void RewardedPanel::OnClose() {
    // The offer ends here: its actions are spent, so a second tap runs nothing.
    auto success = std::move(mSuccessAction);
    auto cancel = std::move(mCancelAction);
    // A moved-from std::function has an unspecified state, so both members are emptied explicitly.
    mSuccessAction = nullptr;
    mCancelAction = nullptr;
    // A video answer that arrives after closing no longer matches and is ignored.
    ++request_;
    // Hiding comes before the actions, so an action that requests a new offer does not have it
    // hidden again. The local copies also keep such a request from overwriting the action being
    // run.
    Hide();
    if (isRewarded) {
        if (success) success();
    } else {
        if (cancel) cancel();
    }
}
