#pragma once
#include "engine/Node.h"

class ChatController;
class ChatShop;

// The screens a player reaches from every scene: the chat popup and the chat
// shop. A scene builder adds them in one line, under its CanvasManager and
// before its Setup(); on the home screen the chat shop also gets its place
// on the shop tab.
struct PlayerScreens {
    ChatController* chat = nullptr;
    ChatShop* chatShop = nullptr;

    static PlayerScreens AddTo(engine::Node* canvas);
};
