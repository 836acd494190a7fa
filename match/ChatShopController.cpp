/*
 * Builds one item of the chat shop and holds the purchase steps that the emoji items use as well.
 * The constructor makes an item with empty texts and hidden bubbles, and fillData then ties it to
 * a pack. The index and price stored there are what a press of the button hands to BuyPack.
 * BuyPack either points out the lack of coins or asks the question, and leaves granting and
 * redrawing to the two callbacks of the offer.
 */
#include "match/ChatShopController.h"

#include "economy/Config.h"
#include "economy/Profile.h"
#include "economy/Purchase.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "match/ChatLook.h"
#include "match/ChatPacks.h"
#include "services/PlayFabManager.h"
#include "table/GameManager.h"
#include "ui/Theme.h"

using namespace engine;

namespace {
constexpr Vec2 kBubble{284, 56};
}

void BuyPack(int price, Button* button, Text* buttonText, void (*mark)(int), int index, const std::string& what) {
    PlayerData& pd = Profile();
    if (pd.Coins() < price) {
        if (Node* notice = GameManager::Instance()->dialog)
            notice->setActive(true);
        else
            Purchase::CheckAfford(Purchase::Currency::Coins, price);
        return;
    }
    // The answer comes through a callback, and the item may be gone by then, so the raw pointers
    // are used only while the token lives. A null button gives an empty token, which counts as
    // expired, so ShowOwned is then skipped.
    std::weak_ptr<void> alive = button ? button->lifeToken() : std::weak_ptr<void>();
    Purchase::Offer o;
    o.currency = Purchase::Currency::Coins;
    o.price = price;
    o.question = "Buy " + what + " for " + Purchase::PriceText(Purchase::Currency::Coins, price) + "?";
    // Captures only the function and the index, so granting does not depend on the item still
    // existing.
    o.grant = [mark, index] { mark(index); };
    o.bought = [alive, button, buttonText] {
        if (!alive.expired()) ShowOwned(button, buttonText);
    };
    Purchase::Ask(std::move(o));
}

void ShowOwned(Button* button, Text* buttonText) {
    if (button) button->interactable = false;
    if (buttonText) buttonText->text = "Owned";
}

ChatShopController::ChatShopController() : Node("ChatShopController") {
    size = kSize;
    ChatLook::ShopItemParts parts = ChatLook::ShopItemFrame(this);
    chatName = parts.name;
    priceText = parts.price;
    button = parts.button;
    buttonText = parts.buttonText;
    button->addListener([this] { buyChat(); });
    // Six sample bubbles, two to a row.
    for (int j = 0; j < 6; ++j) {
        auto* b = make<Image>("Bubble" + std::to_string(j),
                              ui::roundedRect(kBubble.x, kBubble.y, 18, Paint(Color(222, 236, 255)), 2,
                                              Color(140, 170, 220)),
                              kBubble);
        // The integer division j / 2 gives the row: bubbles 0 and 1 sit at y -80, 2 and 3 at -16,
        // 4 and 5 at 48, with x at -148 or 148.
        b->position = {(j % 2 == 0 ? -1.f : 1.f) * (kBubble.x / 2 + 6), -kSize.y / 2 + 100 + float(j / 2) * 64};
        auto* t = b->make<Text>("Text", "", 24, Theme::kTextDark);
        t->size = kBubble - Vec2(20, 8);
        t->bestFit = true;
        t->minFontSize = 12;
        b->setActive(false);
        bubbles.push_back(b);
    }
}

void ChatShopController::fillData(int i) {
    // A pack needs both a price and lines; a missing name is tolerated below and shows as empty
    // text.
    if (i < 0 || i >= int(Config::chatPrices.size()) || i >= int(Config::chatMessagesExtended.size())) {
        Log::warning("The chat shop has no chat pack " + std::to_string(i) + "; the item stays empty.");
        return;
    }
    index = i;
    price = Config::chatPrices[size_t(i)];
    priceText->text = ChatPacks::PriceText(price);
    chatName->text = i < int(Config::chatNames.size()) ? Config::chatNames[size_t(i)] : "";
    const auto& lines = Config::chatMessagesExtended[size_t(i)];
    // Stops at the shorter of the two lists: a pack of four lines leaves two bubbles hidden, and a
    // seventh line is not shown.
    for (size_t j = 0; j < lines.size() && j < bubbles.size(); ++j) {
        if (auto* t = dynamic_cast<Text*>(bubbles[j]->child(0))) t->text = lines[j];
        bubbles[j]->setActive(true);
    }
    const std::string chats = Profile().Chats();
    if (!chats.empty() && ChatPacks::Owned(chats, int(Config::chatMessagesExtended.size()), Config::CHAT_KEY).count(i))
        ShowOwned(button, buttonText);
}

void ChatShopController::buyChat() {
    // A pack named "Friendly" becomes "the Friendly chat pack" inside the question.
    const std::string name = chatName && !chatName->text.empty() ? "the " + chatName->text + " chat pack" : "this chat pack";
    BuyPack(price, button, buttonText, &PlayFabManager::updateBoughtChats, index, name);
}

void ChatShopController::buyEmoji() {
    BuyPack(price, button, buttonText, &PlayFabManager::UpdateBoughtEmojis, index, "this emoji pack");
}
