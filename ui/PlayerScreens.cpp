/*
 * Adds the chat controller, the chat shop and its entry under a canvas; a null canvas gives null
 * pointers.
 */
#include "ui/PlayerScreens.h"

#include "match/ChatController.h"
#include "match/ChatShop.h"
#include "match/ChatShopEntry.h"

PlayerScreens PlayerScreens::AddTo(engine::Node* canvas) {
    PlayerScreens s;
    if (!canvas) return s;
    s.chat = canvas->make<ChatController>();
    s.chatShop = canvas->make<ChatShop>();
    ChatShopEntry::AddTo(canvas);
    return s;
}
