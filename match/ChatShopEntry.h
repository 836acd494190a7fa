#pragma once
#include "engine/Button.h"
#include "engine/Node.h"

// The chat shop's place on the home screen's shop tab: a banner that opens
// the chat shop.
class ChatShopEntry {
public:
    static constexpr const char* kShopPage = "MainMenu/Pages/Shop";

    // Puts the banner into the shop page under `canvas`; none when there is no such page.
    static engine::Button* AddTo(engine::Node* canvas);
};
