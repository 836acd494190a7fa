#pragma once
#include <string>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "social/SocialRules.h"
#include "social/SocialUi.h"

// One friend on the friends list: picture, level, name, online state and
// last-seen text, and the challenge, gift and (in remove mode) remove buttons.
class FriendListItem : public engine::Image {
public:
    FriendListItem() : engine::Image("FriendListItem") {}

    static constexpr engine::Vec2 kSize{660, 120};

    PlayerFriend mFriend;
    std::string mFriendId;
    SocialUi::AvatarPair avatar;
    engine::Text* levelText = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* statusText = nullptr;
    engine::Image* onlineIndicator = nullptr;
    engine::Button* challengeButton = nullptr;
    engine::Button* giftButton = nullptr;
    engine::Node* giftTimer = nullptr;  // the gift button's timer badge
    engine::Text* giftTimerText = nullptr;
    engine::Button* removeButton = nullptr;
    bool removeMode = false;
    bool giftAllowed = true;

    // Fills the row; a level of 0 or less is corrected in `f` itself.
    void UpdateUI(PlayerFriend& f);
    void UpdateOnlineStatus(bool online);
    void SetFroRemove(bool remove);
    void UpdateGiftTime();
    SocialRules::GiftWait GiftWait() const;
    void OnSendGift();
    void OnRemoveFriend();
    void ChallengeFriend();

    static FriendListItem* Create(engine::Node* parent);
};
