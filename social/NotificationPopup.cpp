/*
 * Builds the shared notification card and runs its timed hide. A subclass calls Build once, then
 * adds its buttons with CardButton, and on showing fills in the sender with ShowSender and may
 * start the timer with ScheduleHide. The timer, HideNotification and OnFinishHiding share
 * hideLater, and each clears it when its delay is over or cancelled.
 */
#include "social/NotificationPopup.h"

#include "engine/Audio.h"
#include "engine/UiShapes.h"
#include "framework/PlayerText.h"
#include "social/SocialRules.h"
#include "ui/Theme.h"

using namespace engine;

NotificationPopup::NotificationPopup(std::string name) : BasePopup(std::move(name)) {}

void NotificationPopup::ScheduleHide() {
    // Scheduling again starts a full ten seconds anew; the older delay would otherwise still fire
    // and hide the card early.
    if (hideLater) hideLater->cancel();
    hideLater = DelayAction(kShowSeconds, [this] {
        hideLater = nullptr;
        AnimateHide();
    }, true);
}

void NotificationPopup::HideNotification() {
    if (hideLater) hideLater->cancel();
    hideLater = nullptr;
    AnimateHide();
}

void NotificationPopup::OnFinishHiding() {
    // Covers a hide that did not come through HideNotification, so no old delay can cut a later
    // showing short.
    if (hideLater) hideLater->cancel();
    hideLater = nullptr;
}

void NotificationPopup::ShowSender(PlayerFriend& f, bool correctRank, const std::string& failPrefix) {
    if (correctRank) SocialRules::CorrectRank(f.mRank);
    SocialUi::ShowFriend({Image_Avatar, Image_Frame}, f, SocialUi::AvatarRule::Other, failPrefix);
    PlayerText::Show(playerName, f.mName);
}

Button* NotificationPopup::CardButton(const std::string& name, const std::string& caption, int slot, Color base) {
    // Centres 200 apart with buttons 190 wide leave a gap of 10 between the two.
    return Theme::button(panel, name, caption, {slot == 0 ? -10.f : 190.f, 62}, {190, 74}, base, 28);
}

void NotificationPopup::Build(const std::string& caption) {
    position = {360, 640};
    size = {720, 1280};
    m_AudioClipOut = clip("popup");
    panel = make<Image>("Panel", Theme::panelFace(kCard, Theme::kPanel, 30, Theme::kGold, 5), kCard);
    panel->position = {0, -460};
    panel->raycastTarget = true;
    target = panel;
    auto* band = panel->make<Image>("Band", ui::pill(320, 40, Paint(Theme::kPurple)), Vec2{320, 40});
    // Gives x = -340 + 30 + 160 = -150, so the 320 wide band starts 30 inside the card's left
    // edge; y = -116 makes it straddle the top edge.
    band->position = {-kCard.x / 2 + 30 + 160, -kCard.y / 2 + 4};
    auto* bandText = Theme::label(band, "Caption", caption, 22, {0, 0}, Theme::kText, true, {296, 32});
    bandText->bestFit = true;
    auto pair = SocialUi::MakeAvatar(panel, "Image_", {-kCard.x / 2 + 90, 8}, 116);
    Image_Avatar = pair.avatar;
    Image_Frame = pair.frame;
    playerName = Theme::leftLabel(panel, "PlayerName", "", 34, {90, -62}, {400, 44}, Theme::kTextDark, true);
    notificationMessage = Theme::leftLabel(panel, "Message", "", 26, {90, -16}, {400, 40}, Color(90, 80, 110), false);
    auto* close = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {kCard.x / 2 - 30, -kCard.y / 2 + 26}, 60,
                                    Theme::kRed);
    close->addListener([this] { HideNotification(); });
    hideTime = 0.2f;
    Deactivate();
}
