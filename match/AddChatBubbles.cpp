/*
 * Builds one ChatShopController per entry of Config::chatMessagesExtended, filled by its index;
 * items is appended to, so start is meant to run once.
 */
#include "match/AddChatBubbles.h"

#include "economy/Config.h"
#include "match/ChatShopController.h"

void AddChatBubbles::start() {
    engine::Node* into = parentNode ? parentNode : this;
    for (size_t i = 0; i < Config::chatMessagesExtended.size(); ++i) {
        auto* item = into->make<ChatShopController>();
        item->name = "ChatPack" + std::to_string(i);
        item->fillData(int(i));
        item->scale = {1, 1};
        items.push_back(item);
    }
}
