#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "economy/FortuneWheelSector.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"

// The fortune wheel screen (Events::RequestFortuneWheel). Each spin takes
// one spin from the player's stock and draws a sector by weight; its reward
// is stored with the spin it uses as the wheel starts, then the wheel turns
// for 3.5 s to that sector and the balance bar's collection effect shows it. Spins come free every 24 hours, for a rewarded video, or for
// TurnCost coins. The odds of every sector are shown under the wheel.
//
// The stored "FORTUNE_WHEEL_LAST_FREE_TIME" is when the next free spin is
// due. A clock set back never pushes it more than 24 hours away, and a clock
// set forward grants one spin however long it skipped.
class FortuneWheelManager : public CanvasElement {
public:
    static constexpr float kSpinSeconds = 3.5f;
    static constexpr int kFullTurns = 1800;  // five whole turns before the wheel settles
    static constexpr int kRestOffset = 21;   // degrees into the sector where the pointer lands
    static constexpr int64_t kFreeSpinHours = 24;
    static constexpr const char* kReminderKey = "NotificaitonTime";
    static constexpr const char* kNotificationsKey = "NOTIFICATIONS";
    static constexpr const char* kReady = "Ready!";
    static constexpr float kDisabledAlpha = 128.f / 255.f;

    FortuneWheelManager();

    std::vector<FortuneWheelSector> Sectors;
    int TurnCost = 300;
    bool IsPaidTurnEnabled = true;
    bool IsFreeTurnEnabled = true;

    int availableSpins = 0;
    bool freeTurnAvailable = false;
    int64_t nextFreeTurnTime = 0;  // local ticks
    float finalAngle = 0, startAngle = 0, rotationTime = 0;
    int finalSector = -1;
    bool spinning = false;
    std::vector<int> sectorAngles;

    engine::Node* _pointer = nullptr;
    engine::Button* spinButton = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* buySpinButton = nullptr;
    engine::Button* freeSpinButton = nullptr;
    engine::Image* Circle = nullptr;
    engine::Node* freeTurnIndicator = nullptr;
    engine::Node* timeToFreeIndicator = nullptr;
    engine::Node* nextTurnTimerGroup = nullptr;
    engine::Text* spinsLabel = nullptr;
    engine::Text* countdownLabel = nullptr;       // in the timer group
    engine::Text* chipCountdownLabel = nullptr;   // on the free-spin chip
    engine::Node* luckySpin = nullptr;
    std::vector<engine::Text*> oddsLabels;        // one per sector

    // --- rules ---
    // Start angle of each of n sectors: (360 / n) x i, whole degrees.
    static std::vector<int> SectorAngles(int n);
    static int WeightSum(const std::vector<int>& weights);
    // The sector for a draw r in [1, W - 1]: the first whose running sum of
    // weights reaches r (the last one if none does).
    static int SectorForDraw(const std::vector<int>& weights, int r);
    // The chance of each sector under that draw (the last keeps one point less).
    static std::vector<double> Odds(const std::vector<int>& weights);
    // "26%", "12.5%".
    static std::string PercentText(double chance);
    static float Smootherstep(float p);
    static float FinalAngle(int sectorAngle) { return float(sectorAngle + kFullTurns + kRestOffset); }
    // When the next free spin is due, from the stored time and now: at most
    // 24 hours ahead (a clock that went back), now + 24 h when unreadable.
    static int64_t NextFreeTime(std::optional<int64_t> stored, int64_t now);
    // "{0:00}:{1:00}:{2:00}" of what is left (never below zero; the hours
    // count whole days too).
    static std::string CountdownText(int64_t remainingTicks);
    static std::string SpinLabel(int spins) { return "SPIN!\n" + std::to_string(spins); }
    std::vector<int> Weights() const;
    // One weighted draw over Sectors, as a spin makes it.
    int DrawSector() const;

    // --- screen ---
    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnStartHiding() override;
    void update() override;

    void OnRequestFortuneWheel();
    void OnRequestShop();
    void OnShow();
    void OnHide();
    void Enable();
    void RefreshButtons();
    void UpdateFreeSpinTimer();
    void TurnWheelButtonClick();
    void TurnWheel();
    void Rotate(float dt);
    void BuySpin();
    void FreeSpin();
    void RewardCoins(int amount);
    void RewardGems(int amount);
    void ResetTimer();
    void OnBack();
    void onDestroy() override;
    // "Buy a spin for 300 coins?"
    static std::string SpinQuestion(int cost);

    // The screen under `parent` (a scene's CanvasManager), hidden until asked for.
    static FortuneWheelManager* Create(engine::Node* parent);

private:
    int64_t shownSecond_ = -1;  // the countdown second on the labels
    // The stock holds the free spin (granted here, not yet used).
    bool freeSpinInStock_ = false;
    // The reward of the spin under way, credited and kept off the counters
    // until its flight.
    struct Withheld { bool gems = false; int amount = 0; } withheld_;
    void Build();
    void BuildWheel(engine::Node* holder, float radius);
    void BuildOdds();
    void RefreshOdds();
    void BindRewards();
    void GrantFreeSpin(int64_t now);
    void ShowReady();
    void RewardDone();
    static void SetButtonEnabled(engine::Button* b, bool on);
};
