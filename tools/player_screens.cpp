// Saves screenshots of the chat, chat shop, settings and account screens:
//   player_screens OUT_DIR

#include <cstdio>
#include <string>

#include "app/AppHarness.h"
#include "economy/PlayerData.h"
#include "engine/ScrollRect.h"
#include "framework/Events.h"
#include "match/ChatController.h"
#include "services/CustomLogin.h"
#include "services/PlayFabManager.h"
#include "table/GameGUIController.h"
#include "table/GameManager.h"
#include "table/PlayerController.h"

// Walks one session through the menu's screens and then a table, saving a picture after each step
// has had time to settle. Account states are written straight into the player data and GameManager
// instead of signing in, and the table is filled in by hand with three made-up opponents before
// its scene is loaded. Each popup is closed before the next is asked for, since later taps find
// their targets by path on the screen then showing. The exit code tells the menu's failure (1)
// from the table's (2).
int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : ".";
    AppHarness h;
    if (!h.untilScene("MenuScene")) return 1;
    h.run(1);
    GameManager::Instance()->PlayerData->Coins(60000);
    Events::RequestSettings.Call();
    h.run(1);
    h.screenshot(out + "/settings.png");
    h.tap("CanvasManager/SettingsScreen/Panel/CloseButton");
    h.run(1);
    GameManager::Instance()->PlayerData->LoginType("GUEST");
    Events::RequestSettings.Call();
    h.run(1);
    h.screenshot(out + "/settings_guest.png");
    h.tap("CanvasManager/SettingsScreen/Panel/CloseButton");
    h.run(1);
    // The login type and flag are set before the popup is requested, and it is closed and
    // requested anew for each type. The type also names the picture, so APPLE gives
    // settings_APPLE.png.
    for (const char* type : {"EMAIL_ACCOUNT", "APPLE", "FACEBOOK"}) {
        GameManager::Instance()->PlayerData->LoginType(type);
        GameManager::Instance()->isLogedIn = true;
        Events::RequestSettings.Call();
        h.run(1);
        h.screenshot(out + "/settings_" + type + ".png");
        h.tap("CanvasManager/SettingsScreen/Panel/CloseButton");
        h.run(1);
    }
    // Back to the signed-out state before the login screens are opened, as the loop left the flag
    // set and the last type in place.
    GameManager::Instance()->isLogedIn = false;
    GameManager::Instance()->PlayerData->LoginType("NONE");
    Events::RequestIdLogin.Call();
    h.run(1);
    h.screenshot(out + "/email.png");
    h.tap("CanvasManager/CustomLogin/Panel/SignIn/CreateAccount");
    h.run(0.3f);
    // This first try fills in an email and a password but no nickname; the second adds the
    // nickname and writes the email in lower case. The cast is unchecked and relies on the node at
    // this path being a CustomLogin.
    static_cast<CustomLogin*>(h.find("CanvasManager/CustomLogin"))->r_emailText->setText("Mia@mail.com");
    static_cast<CustomLogin*>(h.find("CanvasManager/CustomLogin"))->r_passwordText->setText("secret");
    h.tap("CanvasManager/CustomLogin/Panel/SignUp/RegisterButton");
    h.run(0.3f);
    h.screenshot(out + "/email_signup.png");
    {
        auto* login = static_cast<CustomLogin*>(h.find("CanvasManager/CustomLogin"));
        login->r_emailText->setText("mia@mail.com");
        login->r_nickNameText->setText("MiaPlays");
        h.tap("CanvasManager/CustomLogin/Panel/SignUp/RegisterButton");
        h.run(0.3f);
        h.screenshot(out + "/email_no_service.png");
    }
    h.tap("CanvasManager/CustomLogin/Panel/CloseButton");
    h.run(1);
    Events::RequestLoginOptions.Call();
    h.run(1);
    h.screenshot(out + "/login_options.png");
    h.tap("CanvasManager/LoginOptions/CloseButton");
    h.run(1);
    h.tap("CanvasManager/MainMenu/TabBar/Shop");
    h.run(1);
    const std::string entry = "CanvasManager/MainMenu/Pages/Shop/ShopController/List/Sections/ChatPacks/ChatShopEntry";
    // The entry is scrolled to before it is tapped further down. If the list is not found, the
    // scroll is skipped and the run goes on.
    if (auto* shop = h.find("CanvasManager/MainMenu/Pages/Shop/ShopController/List"))
        static_cast<engine::ScrollRect*>(shop)->scrollTo(h.find(entry));
    h.run(0.5f);
    h.screenshot(out + "/shop_tab.png");
    h.tap(entry);
    h.run(1);
    h.screenshot(out + "/chat_shop.png");
    h.tap("CanvasManager/ChatShop/Panel/EmojisTab");
    h.run(1);
    h.screenshot(out + "/emoji_shop.png");

    GameManager* gm = GameManager::Instance();
    // The reset comes first, so that it cannot undo the values set below.
    gm->resetAllData();
    gm->Type = GameType::FourPlayer;
    gm->PayoutCoins = 0;
    gm->RequiredPlayers = gm->ReadyPlayersCount = gm->mPlayersCount = 4;
    gm->mOpponents.clear();
    // The loop makes _BOT_1 to _BOT_3, which with the player fill the four seats. The list was
    // cleared above, so no opponent from earlier is counted twice.
    for (int a = 1; a < 4; ++a) {
        Opponent o;
        o.mId = "_BOT_" + std::to_string(a);
        o.data = PlayFabManager::CreateFakeData();
        gm->mOpponents.push_back(o);
    }
    // The generated moves are unpacked before the scene loads, so they are in place when the table
    // starts.
    PlayFabManager::extractBotMoves(PlayFabManager::generateBotMoves());
    gm->RoomOwner = true;
    h.engine().scenes.load("GameScene");
    if (!h.untilScene("GameScene")) return 2;
    h.run(3.5f);
    h.tap("ChatButton");
    h.run(1);
    h.screenshot(out + "/chat_popup.png");
    h.tap("CanvasManager/ChatController/Panel/PacksTab");
    h.run(0.5f);
    h.screenshot(out + "/chat_packs.png");
    h.tap("CanvasManager/ChatController/Panel/QuickTab");
    h.run(0.2f);
    h.tap("CanvasManager/ChatController/Panel/Quick/LineList/Lines/Line4");
    h.run(1);
    h.screenshot(out + "/bubble_line.png");
    // Time for the line's bubble to go before the emoji is sent, so the next picture is about the
    // emoji.
    h.run(5);
    h.tap("ChatButton");
    h.run(1);
    h.tap("CanvasManager/ChatController/Panel/Quick/EmojiList/Emojis/Emoji3");
    h.run(1);
    h.screenshot(out + "/bubble_emoji.png");
    std::printf("saved to %s\n", out.c_str());
    return 0;
}
