#pragma once
#include "engine/Node.h"

class ChatController;
class ChatShop;
class CustomLogin;
class LoginOptions;
class SettingsScreen;

// The screens a player reaches from every scene: the chat popup, the chat
// shop, the settings and the account screens. A scene builder adds them in
// one line, under its CanvasManager and before its Setup(). (The chat
// shop's place on the home screen's shop tab is a section of the shop.)
struct PlayerScreens {
    ChatController* chat = nullptr;
    ChatShop* chatShop = nullptr;
    SettingsScreen* settings = nullptr;
    LoginOptions* loginOptions = nullptr;
    CustomLogin* customLogin = nullptr;

    static PlayerScreens AddTo(engine::Node* canvas);
};
