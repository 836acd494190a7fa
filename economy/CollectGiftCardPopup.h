#pragma once
#include <memory>
#include <string>
#include <vector>

#include "economy/CardRules.h"
#include "economy/Cards.h"
#include "engine/Button.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// A gift card (Events::RequestCollectGift(title, canGetFreeCard)): one card
// revealed and credited at once, and, when offered, a free second gift for
// a rewarded video.
class CollectGiftCardPopup : public BasePopup {
public:
    static constexpr const char* kFreeGiftTitle = "You won a free gift card!";
    CollectGiftCardPopup();

    engine::Text* mTitle = nullptr;
    engine::Node* mCardHolder = nullptr;
    engine::Node* mBackgroundEffect = nullptr;
    engine::Button* mFreeGift = nullptr;
    engine::Button* mClose = nullptr;
    std::vector<CardRules::CardKind> mCards{CardRules::CardKind::Coin, CardRules::CardKind::Dice,
                                            CardRules::CardKind::Pawn};  // index 1 is the gift
    RewardCard* mCard = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnRequestCollectGift(const std::string& title, bool canGetFreeCard);
    void OnFreeGift();
    void OnClose();
    void OnBackKey() override { OnClose(); }

private:
    std::shared_ptr<engine::RoutineState> reveal_;
    bool waiting_ = false;
    engine::Routine Reveal();
    void Open(RewardCard* card);
};
