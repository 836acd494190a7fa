/*
 * Shows one friend in a list of people to invite to a room. Create builds an empty row, UpdateUI
 * binds it to a friend and a room, and OnInvite uses that binding when the button is tapped. The
 * same row can be bound again, which makes its invite button available once more.
 */
#include "social/FriendInvaiteItem.h"

#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/PlayerText.h"
#include "social/SocialRules.h"
#include "ui/Theme.h"

using namespace engine;

void FriendInvaiteItem::UpdateUI(PlayerFriend f, const std::string& roomId) {
    // f is the row's own copy, so a corrected rank does not reach the caller's record. The
    // correction comes first so that mFriend and the level badge agree.
    SocialRules::CorrectRank(f.mRank);
    mFriend = f;
    mRoomId = roomId;
    SocialUi::ShowFriend(avatar, f, SocialUi::AvatarRule::Other);
    SocialUi::ShowLevel(levelText, f.mRank);
    PlayerText::Show(nameText, f.mName);
    if (inviteButton) inviteButton->setActive(true);
    UpdateOnlineStatus(f.isOnline);
}

// Changes only the dot and the text; mFriend.isOnline keeps the value given to UpdateUI.
void FriendInvaiteItem::UpdateOnlineStatus(bool online) {
    const Color c = online ? kOnlineColor : kOfflineColor;
    if (statusImage) {
        statusImage->setActive(true);
        statusImage->color = c;
    }
    if (statusText) {
        statusText->text = online ? "Online" : "Offline";
        statusText->color = c;
    }
}

void FriendInvaiteItem::OnInvite() {
    // No room service carries the invitation; the row only shows it went.
    Log::info("Invited " + mFriend.mId + " to room " + mRoomId);
    // Hiding the button prevents a second invitation until UpdateUI runs again. The callback is
    // optional and runs after the button is hidden.
    if (inviteButton) inviteButton->setActive(false);
    if (onInvited) onInvited();
}

FriendInvaiteItem* FriendInvaiteItem::Create(Node* parent) {
    auto* row = parent->make<FriendInvaiteItem>();
    row->size = kSize;
    row->picture = Theme::panelFace(kSize, Color(236, 232, 250), 22);
    const float left = -kSize.x / 2;
    row->avatar = SocialUi::MakeAvatar(row, "", {left + 56, -3}, 78);
    auto* plate = row->make<Image>("LevelPlate", ui::circle(36, Paint(Theme::kPurple), 3, Color(255, 255, 255)), Vec2{36, 36});
    plate->position = {left + 90, 30};
    row->levelText = Theme::label(plate, "Level", "1", 18, {0, 0}, Theme::kText, true, {34, 28});
    row->levelText->bestFit = true;  // a level of four or more digits still fits its badge
    row->levelText->minFontSize = 9;
    // Labels are placed by their centre: half the width, 115, is added so that the name starts 120
    // from the row's left edge.
    row->nameText = Theme::leftLabel(row, "Name", "", 28, {left + 120 + 115, -18}, {230, 36}, Theme::kTextDark, true);
    // The dot is drawn white so that the tint from UpdateOnlineStatus shows as its true colour.
    row->statusImage = row->make<Image>("StatusImage", ui::circle(18, Paint(Color(255, 255, 255))), Vec2{18, 18});
    row->statusImage->position = {left + 130, 20};
    row->statusText = Theme::leftLabel(row, "Status", "", 22, {left + 145 + 100, 20}, {200, 30}, kOfflineColor, false);
    row->inviteButton = Theme::button(row, "InviteButton", "INVITE", {180, -3}, {150, 70}, Theme::kGreen, 28);
    row->inviteButton->addListener([row] { row->OnInvite(); });
    return row;
}
