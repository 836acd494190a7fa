#pragma once
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// "Leave the game?" (Events::RequestLeaveRoom). Leaving first lets the
// table's banner run out, then shows an interstitial, then runs the
// caller's leave action.
class LeaveRoomPopup : public BasePopup {
public:
    LeaveRoomPopup();

    static constexpr const char* kTitle = "LEAVE GAME";
    static constexpr const char* kMessage = "Do you really want to leave this game?";
    // The question, saying at a paid table that the fee is lost.
    static std::string MessageFor(int entryFee);

    std::function<void()> mLeaveAction;
    engine::Text* messageText = nullptr;
    engine::Button* mBtnLeave = nullptr;
    engine::Button* mBtnStay = nullptr;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequestLeaveRoom(const std::function<void()>& leaveAction);
    void OnStay();
    void OnLeave();
    void DoLeave();
    bool isLeaving() const { return leaving_; }

private:
    bool leaving_ = false;  // between Leave and DoLeave: taps do nothing
    void ShowInterstitialThenLeave();
    void SetButtons(bool on);
};
