#pragma once
#include <functional>
#include <string>
#include <vector>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// Invites friends into a private room (Events::RequestInvite(roomCode)):
// the room code, one row per friend and the room-code share.
class InviteFriendsPopup : public BasePopup {
public:
    InviteFriendsPopup();

    std::string mRoomCode;
    engine::Text* roomCodeText = nullptr;
    engine::ScrollRect* friendsList = nullptr;
    engine::Node* itemList = nullptr;       // the list's content
    engine::Text* emptyText = nullptr;      // shown while the player has no friends
    engine::Button* shareButton = nullptr;
    engine::Button* closeButton = nullptr;
    std::vector<engine::Node*> items;       // the rows made at this opening

    // Makes one friend's row in `list`. The friends page puts its own invite
    // row here; until then a plain row is made.
    using ItemMaker = std::function<engine::Node*(engine::Node* list, const PlayerFriend& friendInfo,
                                                  const std::string& roomId)>;
    static inline ItemMaker CreateItem;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnStartHiding() override;

    void OnRequestInvite(const std::string& roomCode);
    void OnShare();
    void OnClose();

    static engine::Node* CreateDefaultItem(engine::Node* list, const PlayerFriend& friendInfo, const std::string& roomId);
    static InviteFriendsPopup* Create(engine::Node* parent);
};
