#pragma once
#include <vector>

#include "engine/Button.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/Base.h"
#include "framework/RecycledRows.h"
#include "social/InboxListItem.h"

// The inbox tab: the messages, or a placeholder with the gift-request hint
// when the inbox is empty. Rows are made for the messages in view only and
// refilled as the list scrolls (as on the friends list).
class FriendsInboxController : public Base {
public:
    FriendsInboxController() : Base("FriendsInboxController") {}

    engine::Node* placeholder = nullptr;
    engine::ScrollRect* messageList = nullptr;
    engine::Node* content = nullptr;
    engine::Text* hintText = nullptr;
    engine::Button* sendRequestButton = nullptr;
    engine::Button* whatsAppButton = nullptr;
    engine::Button* shareButton = nullptr;
    static constexpr float kRowPitch = InboxListItem::kSize.y + 10;
    RecycledRows<InboxListItem> rows;  // row for message i of the inbox

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void OnSendGiftRequest();

    static FriendsInboxController* Create(engine::Node* parent);

private:
    void fill(bool toTop);
    void fitPlaceholder(bool withRequest);
};
