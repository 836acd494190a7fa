/*
 * Shows one friend in the friend list, with buttons to play, send a gift or remove the friend.
 * Create builds the row and UpdateUI binds it to a friend; the other methods then work from
 * mFriend and mFriendId. SetFroRemove switches the row between its normal buttons and the remove
 * button. The gift wait is worked out from a time stored in the preferences under a key for each
 * friend.
 */
#include "social/FriendListItem.h"

#include "art/Art.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/PlayerText.h"
#include "social/SocialService.h"
#include "ui/Theme.h"

using namespace engine;

// f is a reference, so a rank corrected here is corrected in the caller's record too. mFriend and
// mFriendId must be set before the calls below: the status text reads the first and the gift wait
// the second.
void FriendListItem::UpdateUI(PlayerFriend& f) {
    SocialRules::CorrectRank(f.mRank);
    mFriend = f;
    mFriendId = f.mId;
    SocialUi::ShowFriend(avatar, f, SocialUi::AvatarRule::FriendList);
    SocialUi::ShowLevel(levelText, f.mRank);
    PlayerText::Show(nameText, f.mName);
    UpdateOnlineStatus(f.isOnline);
    if (removeButton) removeButton->setActive(false);
    // Applying the current mode again keeps a row in remove mode when its data is refreshed.
    SetFroRemove(removeMode);
    UpdateGiftTime();
}

void FriendListItem::UpdateOnlineStatus(bool online) {
    // The flag is stored first because StatusText reads it from mFriend.
    mFriend.isOnline = online;
    if (onlineIndicator) onlineIndicator->setActive(online);
    if (statusText) {
        statusText->text = SocialRules::StatusText(mFriend, Ticks::UtcNow());
        statusText->color = online ? Color(40, 160, 60) : Theme::kGrey;
    }
}

void FriendListItem::SetFroRemove(bool remove) {
    removeMode = remove;
    if (removeButton) removeButton->setActive(remove);
    if (challengeButton) challengeButton->setActive(!remove);
    if (giftButton) giftButton->setActive(!remove);
}

// Works out the wait afresh on each call, since it shrinks as time passes. A missing key and an
// unreadable value both leave `last` empty, but only the unreadable one is logged.
SocialRules::GiftWait FriendListItem::GiftWait() const {
    auto& prefs = Engine::get().prefs();
    const std::string key = SocialRules::LastGiftKey(mFriendId);
    std::optional<int64_t> last;
    if (prefs.HasKey(key)) {
        last = Ticks::Parse(prefs.GetString(key));
        if (!last) Log::warning("Stored " + key + " is not a tick count; the gift to " + mFriendId + " is allowed");
    }
    // The gift wait is measured with Ticks::Now, while the status text uses Ticks::UtcNow; a
    // stored gift time has to be on the same clock as this one.
    return SocialRules::GiftWaitFrom(last, Ticks::Now());
}

void FriendListItem::UpdateGiftTime() {
    const SocialRules::GiftWait w = GiftWait();
    giftAllowed = w.allowed();
    if (giftTimer) giftTimer->setActive(!giftAllowed);
    // The numbers are not padded: 2 hours and 5 minutes read "2h 5m". The text is also set while
    // the timer is hidden.
    if (giftTimerText) giftTimerText->text = std::to_string(w.hours) + "h " + std::to_string(w.minutes) + "m";
}

void FriendListItem::OnSendGift() {
    // The wait is read again at the tap because giftAllowed may date from an earlier refresh. When
    // the gift must wait, the timer is refreshed too, so that it agrees with the toast.
    const SocialRules::GiftWait w = GiftWait();
    giftAllowed = w.allowed();
    if (giftAllowed) return;  // there is no gift service to carry it
    UpdateGiftTime();
    Events::RequestToast.Call(SocialRules::GiftWaitToast(w, mFriend.mName));
}

void FriendListItem::OnRemoveFriend() {
    // The id is copied into the callback, which does not hold the row: by the time the player
    // confirms, the row may be gone or show another friend.
    const std::string id = mFriendId;
    const std::string name = nameText ? nameText->text : mFriend.mName;
    Events::RequestConfirmPopup.Call("Confirm!",
                                     {"Are you sure you want to remove {0} from friend list?", {PlayerText::Written(name)}},
                                     [id] { SocialService::RemoveFriend(id); }, false);
}

void FriendListItem::ChallengeFriend() {
    // Passes on the picture already shown in the row, or null if the row has no avatar image.
    Events::RequestChallengeConfig.Call(mFriend, avatar.avatar ? avatar.avatar->picture : nullptr);
}

FriendListItem* FriendListItem::Create(Node* parent) {
    auto* row = parent->make<FriendListItem>();
    row->size = kSize;
    row->picture = Theme::panelFace(kSize, Color(250, 246, 236), 22);
    const float left = -kSize.x / 2;
    row->avatar = SocialUi::MakeAvatar(row, "", {left + 64, 0}, 84);
    auto* plate = row->make<Image>("LevelPlate", ui::circle(40, Paint(Theme::kPurple), 3, Color(255, 255, 255)), Vec2{40, 40});
    plate->position = {left + 100, 38};
    row->levelText = Theme::label(plate, "Level", "1", 20, {0, 0}, Theme::kText, true, {38, 30});
    row->levelText->bestFit = true;  // a level of four or more digits still fits its badge
    row->levelText->minFontSize = 9;
    row->onlineIndicator = row->make<Image>("Online", ui::circle(24, Paint(Theme::kGreen), 3, Color(255, 255, 255)), Vec2{24, 24});
    row->onlineIndicator->position = {left + 30, -36};
    row->nameText = Theme::leftLabel(row, "Name", "", 30, {left + 130 + 130, -20}, {260, 40}, Theme::kTextDark, true);
    row->statusText = Theme::leftLabel(row, "Status", "", 22, {left + 130 + 130, 20}, {260, 32}, Theme::kGrey, false);

    row->challengeButton = Theme::button(row, "ChallengeButton", "PLAY", {150, 0}, {130, 70}, Theme::kOrange, 26);
    row->challengeButton->addListener([row] { row->ChallengeFriend(); });
    row->giftButton = Theme::button(row, "GiftButton", "", {270, 0}, {84, 70}, Theme::kPurple);
    auto* giftIcon = row->giftButton->make<Image>("Icon", Art::ChestIcon(0), Vec2{50, 50});
    giftIcon->preserveAspect = true;
    auto* timer = row->giftButton->make<Image>("Timer", ui::pill(70, 28, Paint(Color(30, 30, 40, 230))), Vec2{70, 28});
    timer->position = {0, 30};
    row->giftTimerText = Theme::label(timer, "Clock", "", 16, {0, 0}, Theme::kGold, true, {66, 24});
    row->giftTimerText->bestFit = true;
    row->giftTimer = timer;
    row->giftButton->addListener([row] { row->OnSendGift(); });
    // This button covers x from 145 to 315, over the play button (85 to 215) and the gift button
    // (228 to 312). SetFroRemove must therefore show either this one or those two, and a new row
    // starts with this one hidden.
    row->removeButton = Theme::button(row, "RemoveButton", "REMOVE", {230, 0}, {170, 70}, Theme::kRed, 26);
    row->removeButton->addListener([row] { row->OnRemoveFriend(); });
    row->removeButton->setActive(false);
    return row;
}
