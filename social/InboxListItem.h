#pragma once
#include <functional>

#include "economy/InboxMessage.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "social/SocialUi.h"

// One inbox message: the sender, the text, and the action and reject buttons.
class InboxListItem : public engine::Image {
public:
    InboxListItem() : engine::Image("InboxListItem") {}

    static constexpr engine::Vec2 kSize{660, 150};

    InboxMessage mMessage;
    SocialUi::AvatarPair avatar;
    engine::Text* levelText = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* messageText = nullptr;
    engine::Image* messageIcon = nullptr;
    engine::Button* actionButton = nullptr;
    engine::Button* rejectButton = nullptr;
    std::function<void()> onRemoved;  // after RemoveMessage has stored the inbox

    void UpdateUI(InboxMessage& message);
    void Accept();
    void Reject();
    // Takes every message of this row's Id out of the inbox and stores it.
    void RemoveMessage();

    static InboxListItem* Create(engine::Node* parent);
};
