#pragma once
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"

// One chat pack in the chat shop: its name, a sample bubble per line, the
// price and the buy button ("Owned" once bought).
class ChatShopController : public engine::Node {
public:
    static constexpr engine::Vec2 kSize{620, 360};

    ChatShopController();

    engine::Text* priceText = nullptr;
    engine::Text* chatName = nullptr;
    engine::Button* button = nullptr;
    engine::Text* buttonText = nullptr;
    int price = 0;
    int index = 0;
    std::vector<engine::Node*> bubbles;  // first child of each: its text

    void fillData(int i);
    void buyChat();
    // Buys the emoji pack with this item's index.
    void buyEmoji();
};

// Offers a pack (`what`: "the Friendly chat pack"): the question states the
// price, and on "yes" the price is taken and the pack marked as owned
// (`mark`) in one commit, and the button shows "Owned". Short of coins,
// nothing is asked or charged: the game's notice (GameManager::dialog) is
// switched on, or with none "Not enough coins" offers the shop.
void BuyPack(int price, engine::Button* button, engine::Text* buttonText, void (*mark)(int), int index,
             const std::string& what);
// A buy button that cannot be pressed again.
void ShowOwned(engine::Button* button, engine::Text* buttonText);
