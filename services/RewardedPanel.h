#pragma once
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"

// The offer of a rewarded video (Events::RequestRewardedVideo): "watch a
// small video to earn ...", then the outcome. When it closes, exactly one of
// the request's success or cancel runs: success if the video paid.
class RewardedPanel : public CanvasElement {
public:
    explicit RewardedPanel(std::string name = "RewardedPanel");
    // Shown when the player closed the video before it paid.
    static constexpr const char* kClosedEarlyText = "Video closed before the end:\r\nno reward this time.";

    engine::Button* mBtnWatch = nullptr;
    engine::Button* mBtnOk = nullptr;
    engine::Button* mBtnClose = nullptr;
    engine::Text* mTextInfo = nullptr;
    engine::Text* mTextHint = nullptr;
    engine::Node* mLoading = nullptr;
    engine::Node* mPopup = nullptr;  // the popup's body
    std::function<void()> mSuccessAction;
    std::function<void()> mCancelAction;
    bool isRewarded = false;
    std::string message = "<color=yellow>200</color> free coins.";

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    void OnRequestRewardedVideo(const std::string& msg, const std::function<void()>& success,
                                const std::function<void()>& cancel);
    void OnWatch();
    void OnFailed();
    void OnRewarded();
    void OnClose();

private:
    uint64_t request_ = 0;  // the offer that a video's answer belongs to
};
