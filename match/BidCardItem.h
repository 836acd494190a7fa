#pragma once
#include <string>

#include "economy/BidCard.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/Base.h"

// One table tier in the tier carousel: emblem, name, entry fee, the prize a
// win pays and the chosen game mode. Tapping it (or Play while it is the
// selected card) starts matchmaking at this tier; on the challenge screen it
// sends the challenge instead.
//
// The card is laid out for the size it has when centred (the carousel
// shows it at three times its resting scale), so `Content` is drawn at a
// third of its design size and reads sharp when centred.
class BidCardItem : public Base {
public:
    explicit BidCardItem(std::string name = "BidCardItem") : Base(std::move(name)) {}

    int currentIndex = 0;  // the tier's mId
    engine::Image* logo = nullptr;
    engine::Text* prizeText = nullptr;
    engine::Text* entryFeeText = nullptr;
    engine::Text* gameModeText = nullptr;
    engine::Text* gameModeHintText = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* playersCountText = nullptr;
    int entryFee = 0;

    engine::Button* button = nullptr;         // the whole card
    engine::Node* lockedObject = nullptr;     // shown while the player cannot pay the fee
    engine::Node* Content = nullptr;
    engine::Image* prizeCoin = nullptr;

    // Resting size (scale 1) and the size the content is designed at.
    static constexpr engine::Vec2 kSize{160, 230};
    static constexpr float kDesignScale = 3;

    void Setup(const BidCard& card);
    void Refresh();
    bool CanAfford() const;
    // Play at this tier. A card the player cannot pay for does nothing but
    // say so (a toast).
    void OnClick();
    // Challenge a friend at this tier.
    void OnSendChallenge();

    void onEnable() override { Refresh(); }

    static constexpr const char* kLockedToast = "Not enough coins";

    // The preference that marks the first match as played (no advert before it).
    static constexpr const char* kOneTimeKey = "OneTime";

    static BidCardItem* Create(engine::Node* parent, const std::string& name = "BidCardItem");

private:
    void SayLocked();
};
