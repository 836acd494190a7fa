/*
 * Shows one inbox message and carries out its removal. UpdateUI fills the row and keeps a copy of
 * the message, and the buttons work from that copy instead of a position in the inbox. Removal
 * goes by the message's Id, stores the shortened inbox in the preferences and then tells the owner
 * through onRemoved, which is expected to fill the list again.
 */
#include "social/InboxListItem.h"

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/PlayerText.h"
#include "social/SocialRules.h"
#include "ui/Theme.h"

using namespace engine;

void InboxListItem::UpdateUI(InboxMessage& m) {
    if (m.mFriend) {
        // A reference into the message, so the rank corrected below is corrected in the message
        // too, before the label reads it.
        PlayerFriend& f = *m.mFriend;
        SocialUi::ShowFriend(avatar, f, SocialUi::AvatarRule::Other);
        SocialRules::CorrectRank(f.mRank);
        SocialUi::ShowLevel(levelText, f.mRank);
        PlayerText::Show(nameText, f.mName);
    } else {
        // Without a friend record only the sender's name is available.
        PlayerText::Show(nameText, m.mSender);
    }
    mMessage = m;
    // Rows are reused for other messages, so a reject button left from a friend request has to be
    // hidden first; it is shown again below for that action alone.
    if (rejectButton) rejectButton->setActive(false);
    PlayerText::Show(messageText, m.mMessage);  // as the sender's side wrote it
    if (auto caption = SocialRules::InboxButtonText(m.Action); caption && actionButton && actionButton->label)
        actionButton->label->text = *caption;
    if (m.Action == InboxEvent::AcceptFriendRequest) {
        if (messageIcon) messageIcon->setActive(false);
        if (rejectButton) rejectButton->setActive(true);
    }
}

void InboxListItem::Accept() {
    switch (mMessage.Action) {
        case InboxEvent::AcceptFriendRequest: Log::info("AcceptFriendRequest"); break;
        case InboxEvent::AcceptGift: Log::info("AcceptGift"); break;
        case InboxEvent::AcceptGiftRequest: Log::info("AcceptGiftRequest"); break;
        default: Log::info("Inbox action " + std::to_string(static_cast<int>(mMessage.Action))); break;
    }
}

void InboxListItem::Reject() { RemoveMessage(); }

void InboxListItem::RemoveMessage() {
    setActive(false);
    auto& inbox = Profile().mMessageList;
    // Replaces the profile's list itself, so the text stored below and the owner's refill both see
    // the inbox without the message.
    inbox = SocialRules::WithoutMessage(inbox, mMessage.Id);
    auto& prefs = Engine::get().prefs();
    prefs.SetString(Config::INBOX_MESSAGES_KEY, SocialRules::InboxJson(inbox));
    prefs.Save();
    // Stays last: the listener fills the rows again and can give this one another message, so
    // mMessage must not be relied on after the call.
    if (onRemoved) onRemoved();
}

InboxListItem* InboxListItem::Create(Node* parent) {
    auto* row = parent->make<InboxListItem>();
    row->size = kSize;
    row->picture = Theme::panelFace(kSize, Color(250, 246, 236), 22);
    // Children are placed from the row's centre, so the left edge is at -330. The message text,
    // 310 wide around x = 10, ends at 165, and the buttons, 150 wide around 250, begin at 175.
    const float left = -kSize.x / 2;
    row->avatar = SocialUi::MakeAvatar(row, "", {left + 66, -6}, 88);
    auto* plate = row->make<Image>("LevelPlate", ui::circle(40, Paint(Theme::kPurple), 3, Color(255, 255, 255)), Vec2{40, 40});
    plate->position = {left + 104, 36};
    row->levelText = Theme::label(plate, "Level", "1", 20, {0, 0}, Theme::kText, true, {38, 30});
    row->levelText->bestFit = true;  // a level of four or more digits still fits its badge
    row->levelText->minFontSize = 9;
    row->nameText = Theme::leftLabel(row, "Name", "", 28, {left + 135 + 150, -42}, {300, 38}, Theme::kTextDark, true);
    row->messageIcon = row->make<Image>("MessageIcon", Art::ChestIcon(0), Vec2{40, 40});
    row->messageIcon->position = {left + 155, 14};
    row->messageIcon->preserveAspect = true;
    // As wide as the room left of the buttons: the longest message kept fits.
    row->messageText = Theme::leftLabel(row, "Message", "", 22, {left + 185 + 155, 20}, {310, 84}, Color(90, 80, 110), false);
    row->messageText->wrap = true;
    row->messageText->bestFit = true;  // the longest message kept still fits the row
    row->messageText->minFontSize = 14;
    // With heights of 62 and 54, the two buttons span -57 to 5 and 15 to 69, which leaves 10
    // between them and keeps both inside the row's 75 either way.
    row->actionButton = Theme::button(row, "ActionButton", "Open", {250, -26}, {150, 62}, Theme::kGreen, 26);
    row->actionButton->addListener([row] { row->Accept(); });
    row->rejectButton = Theme::button(row, "RejectButton", "Reject", {250, 42}, {150, 54}, Theme::kRed, 22);
    row->rejectButton->addListener([row] { row->Reject(); });
    return row;
}
