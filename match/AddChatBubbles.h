#pragma once
#include <vector>

#include "engine/Node.h"

class ChatShopController;

// Fills the chat shop's list with one item per chat pack, in order, when it
// starts.
class AddChatBubbles : public engine::Node {
public:
    AddChatBubbles() : engine::Node("AddChatBubbles") {}

    engine::Node* parentNode = nullptr;  // where the items go (this node when unset)
    std::vector<ChatShopController*> items;

    void start() override;
};
