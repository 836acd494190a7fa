#pragma once
#include "engine/Button.h"
#include "engine/Text.h"
#include "framework/Base.h"

// The gifts tab: send gifts, ask for gifts, the hint that says which of the
// two is open today, and the invitation share.
class FriendsGiftController : public Base {
public:
    FriendsGiftController() : Base("FriendsGiftController") {}

    engine::Button* sendGiftButton = nullptr;
    engine::Button* sendRequestButton = nullptr;
    engine::Text* hintText = nullptr;
    engine::Button* whatsAppButton = nullptr;
    engine::Button* shareButton = nullptr;

    void onEnable() override;
    void OnSendGift();
    void OnSendGiftRequest();

    static FriendsGiftController* Create(engine::Node* parent);

private:
    void fitCard();
};
