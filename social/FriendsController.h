#pragma once
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/Base.h"
#include "framework/RecycledRows.h"
#include "social/FriendListItem.h"

// The friends list tab: one row per friend, a search field, remove mode,
// the private-game buttons and the invitation share. Rows are made only for
// the part of the list in view and refilled as it scrolls, so a list of
// thousands of friends costs no more per frame than a short one. Hidden, the
// rows are put away and filled afresh at the next showing.
class FriendsController : public Base {
public:
    FriendsController();
    ~FriendsController() override;

    static constexpr float kRowPitch = 130;

    engine::ScrollRect* friendsList = nullptr;
    engine::Node* content = nullptr;
    engine::Node* placeholder = nullptr;       // shown without friends
    engine::InputField* searchField = nullptr;
    engine::Button* whatsAppButton = nullptr;
    engine::Button* shareButton = nullptr;
    engine::Button* removeButton = nullptr;    // only with friends to remove
    bool removeMode = false;

    // Indices into the profile's friends list of the rows the filter keeps.
    std::vector<size_t> shown;
    // The rows in view; row for entry i of `shown`.
    RecycledRows<FriendListItem> rows;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    void OnRemove();
    void OnCreateGame();
    void OnJoinGame();
    void FilterFriends();
    void OnUpdateFriends();
    void Refill();

    // The row showing that friend, if it is in view.
    FriendListItem* RowOf(const std::string& friendId) const;

    static FriendsController* Create(engine::Node* parent);

};
