#pragma once
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Picture.h"
#include "engine/Text.h"

// One emoji pack in the chat shop: its pictures, price and buy button. The
// shop gives it its bought-pack index; pack i holds the pictures that the
// chat window offers as its pack i + 1.
class EmojiShopController : public engine::Node {
public:
    static constexpr engine::Vec2 kSize{620, 180};

    EmojiShopController();

    engine::Text* priceText = nullptr;
    engine::Text* chatName = nullptr;
    engine::Button* button = nullptr;
    engine::Text* buttonText = nullptr;
    int price = 0;
    int index = 0;
    engine::Node* emojiParent = nullptr;  // holds the pack's pictures
    std::vector<engine::PicturePtr> emojiSprites;
    int emojiPerPack = 2;
    int packsCount = 6;

    void fillData(int i);
    void buyEmoji();
};
