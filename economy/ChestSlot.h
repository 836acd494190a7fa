#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "economy/Chest.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Picture.h"
#include "engine/Text.h"
#include "framework/Base.h"

// One chest slot: the chest it holds with the look of its state (locked
// with its unlock time, unlocking with the time left, ready to open), or an
// empty place. A tap on a locked or unlocking chest asks for its
// information popup, a tap on a ready chest opens it.
//
// The slots of the chest panel are refreshed by the panel. A slot made with
// `followProfile` (the row on the home screen) refreshes itself from the
// profile when it is shown and on every Events::RequestChestsUpdate.
//
// Unlock times come from the instant stored under the chest's id when its
// unlock began, so they run on while the app is closed.
class ChestSlot : public Base {
public:
    static constexpr engine::Vec2 kRowSlotSize{160, 170};
    static constexpr float kTimerRate = 1.0f;
    static constexpr float kTimerFirstBeat = 0.01f;  // within the next frame

    ChestSlot(int slotIndex, engine::Vec2 slotSize, bool followProfile = false);
    ~ChestSlot() override;

    int mSlotIndex = 0;
    bool mFollowProfile = false;
    engine::Node* mEmptyObject = nullptr;   // shown while the slot holds nothing
    engine::Node* mChestObject = nullptr;   // shown while the slot holds a chest
    std::vector<engine::Node*> mStates;     // one per chest state 0, 1, 2
    engine::Image* mChestImage = nullptr;
    engine::Text* mChestName = nullptr;
    engine::Node* mAdIcon = nullptr;        // a rewarded video can unlock this one too
    engine::Node* mHint = nullptr;
    engine::Text* mLockedTimer = nullptr;
    engine::Text* mRunningTimer = nullptr;
    engine::Button* mButton = nullptr;
    Chest mChest;
    bool mHasChest = false;
    int64_t hours = 0, minutes = 0, seconds = 0;
    int64_t endTime = 0;  // local ticks

    // The row of four slots on the home screen, centred at `pos` under `parent`.
    static std::vector<ChestSlot*> CreateRow(engine::Node* parent, engine::Vec2 pos);

    // The slot view for `chest` with its kind's picture.
    void Refresh(const Chest& chest, const engine::PicturePtr& picture);
    // Nothing in the slot.
    void Clear();
    // Reads the profile's chest list and shows what sits in this slot.
    void RefreshFromProfile();
    void OnClick();
    void UpdateTimer();

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // --- unlock time, shared with the information popup ---
    struct Parts {
        int64_t hours = 0, minutes = 0, seconds = 0;
        bool Over() const { return hours <= 0 && minutes <= 0 && seconds <= 0; }
    };
    // Hour, minute and second parts of a span of ticks (all its hours,
    // however many days), each with the span's sign.
    static Parts Split(int64_t ticks);
    // When the chest's unlock began (local ticks); now when none is stored,
    // and now (stored) when the stored start lies in the future.
    static int64_t UnlockStart(const Chest& chest);
    static void StoreUnlockStart(const Chest& chest);
    static int64_t EndTime(const Chest& chest);
    static Parts Remaining(const Chest& chest);
    static Parts Duration(const Chest& chest);
    // "03h 00m" or, under an hour, "10m 00s".
    static std::string LockedText(const Parts& full);
    // "02h 59m  59s".
    static std::string RunningText(const Parts& left);
    // "Unlocked in : 03h 00m 00s".
    static std::string UnlockedInText(const Parts& left);
    // Chests of the profile's current list that are unlocking.
    static int UnlockingCount();
    // The catalogue picture of a chest kind.
    static engine::PicturePtr KindPicture(int kind);

    // Small pictures shared by the chest screens.
    static engine::PicturePtr VideoIcon();
    static engine::PicturePtr ClockIcon();
    static engine::PicturePtr LockIcon();
    static engine::PicturePtr CardsIcon();

private:
    bool subscribed_ = false;
    engine::DelayHandle timer_;  // the running label's beat while unlocking
    void StopTimer();
    void Build(engine::Vec2 slotSize);
    void ShowState(int state);
    void OnChestsUpdate();
};
