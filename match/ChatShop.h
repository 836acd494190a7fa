#pragma once
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

class AddChatBubbles;
class EmojiShopController;

// The chat shop (Events::RequestChatShop): chat-line packs and emoji packs
// for coins, with the balance on top. While it is open its "Not enough
// coins" notice is the game's notice object (GameManager::dialog). Made
// anew on every opening, so every item shows what is owned now.
class ChatShop : public BasePopup {
public:
    ChatShop();

    engine::Node* panel = nullptr;
    engine::Text* coinsText = nullptr;
    engine::Node* notice = nullptr;
    engine::Button* chatsTab = nullptr;
    engine::Button* emojisTab = nullptr;
    engine::ScrollRect* chatsList = nullptr;
    engine::ScrollRect* emojisList = nullptr;
    AddChatBubbles* chatItems = nullptr;
    std::vector<EmojiShopController*> emojiItems;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestChatShop();
    void OnStartShowing() override;
    void OnFinishHiding() override;
    void update() override;
    void onDestroy() override;
    void ShowTab(bool emojis);
    void OnClose();

private:
    engine::Node* previousDialog_ = nullptr;
    void Fill();
};
