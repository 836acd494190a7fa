#pragma once
#include <functional>
#include <utility>

// The adverts that rewards and popups ask for, below the ad services that
// show them (services/AdsManagerAdmob, services/BannerController). Each
// service fills in its hook when one of it is made; the hook asks the one in
// charge at the time.
namespace Adverts {

using Callback = std::function<void()>;
inline void (*rewardedHook)(Callback onFailed, Callback onRewarded) = nullptr;
inline void (*homeBannerHook)() = nullptr;

// A rewarded video: `onRewarded` once it was watched through, `onFailed`
// when it was not, and at once when no ad service is up.
inline void ShowRewarded(Callback onFailed, Callback onRewarded) {
    if (rewardedHook)
        rewardedHook(std::move(onFailed), std::move(onRewarded));
    else if (onFailed)
        onFailed();
}

// The home screen's banner shows again (a popup that covered it is going);
// nothing when there is none.
inline void ShowHomeBanner() {
    if (homeBannerHook) homeBannerHook();
}

}  // namespace Adverts
