#pragma once
#include "engine/Node.h"

class ChatController;
class ChatShop;
class CustomLogin;
class LoginOptions;
class SettingsScreen;

// The screens a player reaches from every scene: the chat popup, the chat
// shop, the settings and the account screens. A scene builder adds them in
// one line, under its CanvasManager and before its Setup(); on the home
// screen the chat shop also gets its place on the shop tab.
struct PlayerScreens {
    ChatController* chat = nullptr;
    ChatShop* chatShop = nullptr;
    SettingsScreen* settings = nullptr;
    LoginOptions* loginOptions = nullptr;
    CustomLogin* customLogin = nullptr;

    static PlayerScreens AddTo(engine::Node* canvas);
};
