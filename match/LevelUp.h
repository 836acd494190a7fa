#pragma once
#include <functional>
#include <memory>

#include "economy/Chest.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

class CurrencyController;

// The level-up popup (Events::RequestLevelUp): the new level on its emblem
// and the level reward, 1000 coins, 10 gems and a wooden chest, shown one
// after another. The reward is stored when the level is (GrantReward); the
// coins and gems fly to the popup's own balance bar, which already holds
// them. Closing it, by its button or at the end of the sequence, runs the
// caller's continuation once.
class LevelUp : public BasePopup {
public:
    static constexpr int kRewardCoins = 1000;
    static constexpr int kRewardGems = 10;
    static constexpr int kRewardChestKind = 0;

    LevelUp();

    engine::Image* mLevelEmblem = nullptr;
    engine::Text* mLevelText = nullptr;
    engine::Text* mRankText = nullptr;
    engine::Node* mRewardGroup = nullptr;
    engine::Node* mCoinsReward = nullptr;
    engine::Node* mGemsReward = nullptr;
    engine::Node* mChestReward = nullptr;
    engine::Text* mCoinsText = nullptr;
    engine::Text* mGemsText = nullptr;
    engine::Text* mChestText = nullptr;
    engine::Node* mChestPopup = nullptr;
    engine::Text* mChestPopupText = nullptr;
    engine::Node* collectedCoinPosition = nullptr;
    engine::Node* collectedGemPosition = nullptr;
    engine::Button* mCloseButton = nullptr;
    CurrencyController* mCurrency = nullptr;
    Chest mChest;
    bool mChestStored = false;  // false when the slots were full and the chest was lost
    static inline Chest sGranted;  // what the last GrantReward stored
    static inline bool sGrantedStored = false;
    std::function<void()> onComplete;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    // Stores the level's reward (coins, gems, a chest when a slot is free)
    // in one commit, joining the caller's transaction; the popup shown after
    // shows that reward. True when the chest found a slot.
    static bool GrantReward();

    void OnRequestLevelUp(std::function<void()> continuation);
    // Runs the continuation once, forgets it and hides the popup.
    void Close();

private:
    bool coinsGiven_ = false, gemsGiven_ = false, closing_ = false;
    std::shared_ptr<engine::RoutineState> sequence_;
    engine::Routine RewardSequence();
    void GiveCoins();
    void GiveGems();
};
