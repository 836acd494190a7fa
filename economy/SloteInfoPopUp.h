#pragma once
#include <cstdint>

#include "economy/Chest.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// The information popup of a locked or unlocking chest
// (Events::RequestInfoChest): what the chest may hold, how long it takes,
// and the ways to get at it sooner: start the unlock, start a second one in
// parallel by rewarded video, skip time by rewarded video, or open it at
// once for gems.
class SloteInfoPopUp : public BasePopup {
public:
    SloteInfoPopUp();

    Chest mChest;
    engine::Image* mChestImage = nullptr;
    engine::Node* mCoinsRow = nullptr;
    engine::Node* mGemsRow = nullptr;
    engine::Node* mPiecesRow = nullptr;
    engine::Text* mCoinsText = nullptr;
    engine::Text* mGemsText = nullptr;
    engine::Text* mPiecesText = nullptr;
    engine::Text* mNameText = nullptr;
    engine::Text* mTimerText = nullptr;
    engine::Button* mStartUnlock = nullptr;
    engine::Button* mSkipTime = nullptr;
    engine::Text* mSkipTimeText = nullptr;
    engine::Button* mParallelUnlock = nullptr;
    engine::Node* mNoParallelUnlock = nullptr;
    engine::Button* mOpenByGems = nullptr;
    engine::Text* mOpenByGemsPrice = nullptr;
    engine::Button* mOpen = nullptr;
    engine::Button* mClose = nullptr;
    int64_t hours = 0, minutes = 0, seconds = 0;
    int64_t endTime = 0;  // local ticks

    static constexpr const char* kSkipAll = "Skip Remaining Time";
    static constexpr const char* kSkipSome = "Skip 1.5 hours";
    static constexpr const char* kReady = "Ready to Open";
    static constexpr const char* kAnotherUnlocking = "Another chest is currently being unlocked!";
    static constexpr const char* kMoreUnlocking = "More than one chests are currently being unlocked!";

    // A skip by video takes the whole remaining time when less than two
    // hours are left or the minute part is 30 or less; otherwise 1 h 30 min.
    static bool SkipsAll(int64_t hoursLeft, int64_t minutesLeft) { return hoursLeft < 2 || minutesLeft <= 30; }
    // " <color=yellow>x7-11 </color>Pieces": the pieces its hand can give.
    static std::string PiecesText(const Chest& chest);

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnFinishHiding() override;

    void OnRequestInfoChest(const Chest& chest);
    void Refresh();
    void UpdateTimer();

    void OnStartUnlock();
    void OnParallelUnlock();
    void OnSkipTime();
    void OnOpenByGems();
    void OnOpen();
    void OnClose();

private:
    engine::DelayHandle timer_;  // the countdown's beat while unlocking
    void StopTimer();
    void LayoutRows();
    // The profile's entry of `id` (nullptr when the chest is gone).
    static Chest* Find(const std::string& id);
    void Rewarded(const Chest& chest, bool skip);
    engine::Routine OpenThenHide(Chest chest);
};
