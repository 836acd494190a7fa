#pragma once
#include <functional>
#include <string>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "social/SocialUi.h"

// One friend in the invite-to-room popup: picture, level, name, online
// state and the invite button.
class FriendInvaiteItem : public engine::Image {
public:
    FriendInvaiteItem() : engine::Image("FriendInvaiteItem") {}

    static constexpr engine::Vec2 kSize{540, 110};
    static constexpr engine::Color kOnlineColor{40, 160, 60};
    static constexpr engine::Color kOfflineColor{130, 136, 150};

    PlayerFriend mFriend;
    std::string mRoomId;
    SocialUi::AvatarPair avatar;
    engine::Text* levelText = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* statusText = nullptr;
    engine::Image* statusImage = nullptr;
    engine::Button* inviteButton = nullptr;
    std::function<void()> onInvited;  // told when the invite button is used

    void UpdateUI(PlayerFriend f, const std::string& roomId);
    void UpdateOnlineStatus(bool online);
    void OnInvite();

    static FriendInvaiteItem* Create(engine::Node* parent);
};
