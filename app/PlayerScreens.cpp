/*
 * Adds the shared player screens to a canvas and hands back pointers to them; the canvas's tree
 * holds the nodes.
 */
#include "app/PlayerScreens.h"

#include "app/LoginOptions.h"
#include "app/SettingsScreen.h"
#include "match/ChatController.h"
#include "match/ChatShop.h"
#include "services/CustomLogin.h"

PlayerScreens PlayerScreens::AddTo(engine::Node* canvas) {
    PlayerScreens s;
    // Without a canvas, every pointer stays null.
    if (!canvas) return s;
    s.chat = canvas->make<ChatController>();
    s.chatShop = canvas->make<ChatShop>();
    s.settings = canvas->make<SettingsScreen>();
    s.loginOptions = canvas->make<LoginOptions>();
    s.customLogin = canvas->make<CustomLogin>();
    return s;
}
