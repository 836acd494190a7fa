#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// The daily-reward package: one coin gift per local calendar day, paid by
// its small popup (opened by Events::RequestDailyRewards), and the count of
// gifts waiting for the menu badges. The instant of the last claim is kept
// as local ticks under "DAILY_REWARD_LAST_CLAIM".
class DailyRewards : public BasePopup {
public:
    // The live popup of the menu scene (badges count through it).
    static inline DailyRewards* Instance = nullptr;
    static constexpr const char* kLastClaimKey = "DAILY_REWARD_LAST_CLAIM";
    static constexpr int kRewardCoins = 500;

    explicit DailyRewards(std::string name = "DailyRewards");
    ~DailyRewards() override;

    engine::Image* mCoin = nullptr;
    engine::Text* mAmountText = nullptr;
    engine::Text* mStatusText = nullptr;
    engine::Button* mBtnCollect = nullptr;
    engine::Button* mBtnClose = nullptr;

    // Gifts waiting now: 1 unless one was claimed earlier this local day.
    static int AvailableRewards();
    int count() const { return AvailableRewards(); }
    // The stored claim instant (local ticks), if any readable one is stored.
    static std::optional<int64_t> LastClaim();
    // Pays today's gift and stores the claim; false (nothing paid) when it
    // was already taken today.
    static bool Claim();
    // "Next gift in 05h 12m 09s" for the time left until local midnight.
    static std::string NextGiftText(int64_t nowLocalTicks);

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequestDailyRewards();
    void OnCollect();
    void OnClose();
    void update() override;

    // The popup under `parent` (a scene's CanvasManager), hidden until asked for.
    static DailyRewards* Create(engine::Node* parent);

private:
    void Refresh();
    void unregister();
};
