/*
 * Builds a friend's row and fills it. Create lays out the avatar, name and toggle; UpdateUI with a
 * friend then stores a copy, shows it and switches the toggle on.
 */
#include "social/SelectedFriendUIItem.h"

#include "framework/PlayerText.h"
#include "ui/Theme.h"

using namespace engine;

void SelectedFriendUIItem::UpdateUI(const PlayerFriend& f) {
    mFriend = f;
    SocialUi::ShowFriend(avatar, f, SocialUi::AvatarRule::Other);
    PlayerText::Show(nameText, f.mName);
    UpdateUI(true);
}

void SelectedFriendUIItem::UpdateUI(bool selected) {
    if (toggle) toggle->setIsOn(selected);
}

SelectedFriendUIItem* SelectedFriendUIItem::Create(Node* parent) {
    auto* row = parent->make<SelectedFriendUIItem>();
    row->size = kSize;
    row->picture = Theme::panelFace(kSize, Color(250, 246, 236), 20);
    // Positions count from the row's centre, so this sits 56 in from the left edge, mirroring the
    // toggle on the right.
    row->avatar = SocialUi::MakeAvatar(row, "", {-kSize.x / 2 + 56, 0}, 70);
    row->nameText = Theme::leftLabel(row, "Name", "", 28, {-30, 0}, {300, 40}, Theme::kTextDark, true);
    row->toggle = Toggle::create(row, "Toggle", {60, 60}, Color(255, 255, 255), Theme::kGreen);
    row->toggle->position = {kSize.x / 2 - 56, 0};
    return row;
}
