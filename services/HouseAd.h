#pragma once
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

// The game's own ads, drawn in code. A full-screen ad is a HouseAd view kept
// on top of every scene (under the engine's persistent root): an "Ad" badge,
// a card for one of the game's features, a countdown and a close button.
// Interstitial and app-open ads close themselves when the countdown ends; a
// rewarded ad pays when it ends and closes a moment later, and closing it
// before that pays nothing. Times are real seconds.
class HouseAd : public engine::Node {
public:
    enum class Kind { AppOpen, Interstitial, Rewarded };
    // How long a rewarded ad stays up after paying.
    static constexpr float kAfterReward = 0.5f;

    HouseAd(Kind kind, float seconds, bool testAd);

    Kind kind;
    float seconds;            // the countdown's length
    float elapsed = 0;
    float closeByItselfAt = -1;  // >= 0: the player taps close after that many seconds
    bool rewardEarned = false;

    std::function<void()> onRewardEarned;  // rewarded only, once, when the countdown ends
    std::function<void()> onClosed;        // once, when the view goes away by itself or by a tap

    engine::Text* countdownText = nullptr;
    engine::Button* closeButton = nullptr;

    // The close button: the view goes away now (a rewarded ad that has not
    // paid yet then never pays).
    void Close();
    bool isClosed() const { return closed_; }

    void update() override;

    // A new view on top of everything (under the persistent root).
    static HouseAd* Present(Kind kind, float seconds, bool testAd);
    // A house banner filling `slot` (its size), as its last child.
    static engine::Image* AddBanner(engine::Node* slot, bool testAd);

private:
    bool closed_ = false;
    float paidAt_ = 0;
    void refreshCountdown();
};
