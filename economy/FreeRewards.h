#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// The free-rewards popup (Events::RequestFreeRewards): a timed gift of coins
// every three hours (slot 0) and a ladder of rewarded videos (slots 1 and
// up), one slot per video, that starts again at slot 1 when its cycle ends
// (every local midnight with a 24-hour cycle).
//
// Each reward is stored with the due time or ladder step it uses up, in one
// commit, when it is decided; the coins' flight only shows it.
//
// Stored: "LastFreeCoinsTimeTicks" (when the gift is due), "LastAdCoinsTimeTicks"
// (start of the ladder's cycle) and "LastAdReward" (next ladder slot). A
// clock that lies never pays a gift twice and never locks one for long: a
// due time more than three hours ahead, or a cycle that starts after now,
// was set by a clock that has since gone back, and is brought back to now.
class FreeRewards : public BasePopup {
public:
    static constexpr int64_t kGiftHours = 3;
    static constexpr float kAdPayDelay = 1;

    enum class SlotState { Paid, Available, Locked };

    FreeRewards();

    std::vector<int> mRewards{200, 250, 300, 400, 500, 1000};  // slot 0 first
    std::vector<engine::Text*> mRewardTexts;
    std::vector<engine::Node*> mCoins;      // where each slot's coins fly from
    std::vector<engine::Node*> mActives;    // "available" marker per slot
    std::vector<engine::Node*> mOverlays;   // "locked" overlay per slot
    std::vector<engine::Button*> mSlotButtons;
    engine::Text* nextFreeRewardTimerText = nullptr;
    engine::Text* nextResetRewardTimerText = nullptr;
    engine::Button* backButton = nullptr;
    int mCurrentReward = 1;
    bool IsAdCoinsEnabled = true;
    bool IsFreeCoinsEnabled = true;
    bool isFreeCoinsAvailable = false;
    bool isAdsCoinsAvailable = false;
    int64_t nextFreeTurnTime = 0;  // local ticks
    int64_t adnextFreeTime = 0;    // local ticks

    // --- rules ---
    static int64_t LocalMidnight(int64_t localTicks);
    // When the gift is due: the stored time, at most three hours ahead; now + 3 h when absent.
    static int64_t GiftDueTime(std::optional<int64_t> stored, int64_t now);
    // The start of the running ladder cycle: the stored one unless it lies
    // ahead of now (then the latest cycle boundary before now).
    static int64_t CycleStart(std::optional<int64_t> stored, int64_t now, int64_t cycle);
    // The latest cycle boundary at or before now, counting from local midnight.
    static int64_t CurrentCycleStart(int64_t now, int64_t cycle);
    static std::string GiftCountdownText(int64_t remaining);   // "02h 59m 59s"
    static std::string ResetCountdownText(int64_t remaining);  // "RESET IN: ..."
    static std::string AdMessage(int amount) { return "<color=yellow>" + std::to_string(amount) + "</color> free coins."; }
    static SlotState AdSlotState(int slot, int current);
    // The advert cycle's length from the configuration (24 h when it is empty).
    static int64_t CycleTicks();
    // The free-rewards badge: 1 when the gift is due, and 1 more while
    // "LastAdReward" is at most 4.
    static int BadgeCount(int64_t now);

    int slotCount() const { return int(mRewardTexts.size()); }

    // --- popup ---
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void update() override;

    void OnRequestFreeRewards();
    void OnCollectCoins(engine::Node* coin);
    void OnRewardedAd();
    void PayAdReward();
    void OnClose();
    void RefreshLadder();
    void onDestroy() override;

    static FreeRewards* Create(engine::Node* parent);

private:
    int64_t giftSecond_ = -1, resetSecond_ = -1;  // countdown seconds on the labels
    int withheld_ = 0;  // coins stored whose flight is still to come
    void ReadAdDueTime();
    void ReadGiftDueTime();
    void UpdateTimedHalf(int64_t now);
    void UpdateAdHalf(int64_t now);
    void ShowSlot(int slot, SlotState s);
    void Build();
};
