#pragma once
#include <functional>
#include <string>
#include <vector>

#include "economy/PlayerFriend.h"
#include "engine/Button.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"
#include "framework/RecycledRows.h"

// Invites friends into a private room (Events::RequestInvite(roomCode)):
// the room code, the friends and the room-code share. Rows are made for the
// friends in view only and refilled as the list scrolls; who was invited at
// this opening is kept with the friends, not in the rows.
class InviteFriendsPopup : public BasePopup {
public:
    InviteFriendsPopup();

    static constexpr float kRowPitch = 122;  // a 110-high row and its gap

    std::string mRoomCode;
    engine::Text* roomCodeText = nullptr;
    engine::ScrollRect* friendsList = nullptr;
    engine::Node* itemList = nullptr;       // the list's content
    engine::Text* emptyText = nullptr;      // shown while the player has no friends
    engine::Button* shareButton = nullptr;
    engine::Button* closeButton = nullptr;
    std::vector<bool> invited;              // one per friend, at this opening
    RecycledRows<engine::Node> rows;        // row for friend i of the profile's list

    // One friend's row: made once in `list`, then filled for whichever
    // friend it shows; `onInvite` is for the row's invite button. The
    // friends page puts its own invite row here; until then a plain row.
    struct ItemKind {
        std::function<engine::Node*(engine::Node* list)> make;
        std::function<void(engine::Node* row, const PlayerFriend& friendInfo, const std::string& roomId, bool invited,
                           std::function<void()> onInvite)>
            fill;
    };
    static inline ItemKind Item;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnStartHiding() override;
    void update() override;

    void OnRequestInvite(const std::string& roomCode);
    void OnShare();
    void OnClose();
    // The friend at `index` was invited: the row says so while it shows them.
    void OnInvited(size_t index);

    static ItemKind DefaultItem();
    static InviteFriendsPopup* Create(engine::Node* parent);
};
