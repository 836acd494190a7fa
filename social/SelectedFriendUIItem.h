/*
 * Declares the row that holds a chosen friend's data together with the widgets showing it, so the
 * popup can read both the tick and the id from the row.
 */
#pragma once
#include "economy/PlayerFriend.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "social/SocialUi.h"

// One friend the gift popup can pick: picture, name and a tick.
class SelectedFriendUIItem : public engine::Image {
public:
    SelectedFriendUIItem() : engine::Image("SelectedFriendUIItem") {}

    static constexpr engine::Vec2 kSize{560, 100};

    // The row's own copy, which outlasts the popup's list of waiting candidates.
    PlayerFriend mFriend;
    SocialUi::AvatarPair avatar;
    engine::Text* nameText = nullptr;
    engine::Toggle* toggle = nullptr;

    void UpdateUI(const PlayerFriend& f);
    void UpdateUI(bool isSelected);
    bool isSelected() const { return toggle && toggle->isOn(); }

    static SelectedFriendUIItem* Create(engine::Node* parent);
};
