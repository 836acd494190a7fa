#pragma once
#include <vector>

#include "engine/Button.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/Base.h"

class InboxListItem;

// The inbox tab: one row per message, or a placeholder with the gift-request
// hint when the inbox is empty.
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
    std::vector<InboxListItem*> mMessages;

    void onEnable() override;
    void onDisable() override;
    void OnSendGiftRequest();

    static FriendsInboxController* Create(engine::Node* parent);

private:
    void fill();
    void fitPlaceholder(bool withRequest);
};
