#pragma once
#include "engine/Button.h"

class ShopController;

// The chat shop's place on the home screen's shop tab: a section with a
// banner that opens the chat shop.
class ChatShopEntry {
public:
    static constexpr float kHeight = 136;

    // Adds the section to `shop`'s column; returns the banner.
    static engine::Button* AddToShop(ShopController* shop);
};
