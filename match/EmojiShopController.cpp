/*
 * Builds one emoji pack item of the chat shop. The constructor makes the frame and an empty
 * picture row, fillData adds price and pictures for a pack, and a press sends the stored index and
 * price through BuyPack, which chat packs share.
 */
#include "match/EmojiShopController.h"

#include "economy/Config.h"
#include "economy/Profile.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "match/ChatLook.h"
#include "match/ChatPacks.h"
#include "match/ChatShopController.h"
#include "services/PlayFabManager.h"

using namespace engine;

EmojiShopController::EmojiShopController() : Node("EmojiShopController") {
    size = kSize;
    ChatLook::ShopItemParts parts = ChatLook::ShopItemFrame(this);
    chatName = parts.name;
    priceText = parts.price;
    button = parts.button;
    buttonText = parts.buttonText;
    button->addListener([this] { buyEmoji(); });
    emojiParent = make<HorizontalLayout>("Emojis");
    emojiParent->size = {240, 96};
    // The row is 240 wide, so this centre of -166 puts its left edge 24 inside the item.
    emojiParent->position = {-kSize.x / 2 + 24 + 120, 24};
    static_cast<HorizontalLayout*>(emojiParent)->spacing = 16;
}

// emojiSprites must be set before this call, or no picture is added. Call it once per item, since
// pictures are added without removing earlier ones.
void EmojiShopController::fillData(int i) {
    if (i < 0 || i >= int(Config::emojisPrices.size())) {
        Log::warning("The chat shop has no emoji pack " + std::to_string(i) + "; the item stays empty.");
        return;
    }
    index = i;
    price = Config::emojisPrices[size_t(i)];
    priceText->text = ChatPacks::PriceText(price);
    chatName->text = "Emoji Pack " + std::to_string(i + 1);
    for (int k = 0; k < emojiPerPack; ++k) {
        // Skips the free pack's pictures: with two per pack, i = 0 shows 2 and 3, and i = 4 shows
        // 10 and 11.
        const size_t at = size_t((i + 1) * emojiPerPack + k);
        if (at >= emojiSprites.size()) break;
        auto* pic = emojiParent->make<Image>("Emoji", emojiSprites[at], Vec2{96, 96});
        pic->preserveAspect = true;
    }
    const std::string owned = Profile().Emoji();
    if (ChatPacks::Owned(owned, packsCount - 1, Config::EMOJI_KEY).count(i)) ShowOwned(button, buttonText);
}

void EmojiShopController::buyEmoji() {
    BuyPack(price, button, buttonText, &PlayFabManager::UpdateBoughtEmojis, index, "this emoji pack");
}
