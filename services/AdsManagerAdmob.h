#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "services/AdNetwork.h"
#include "services/RemoteConfig.h"

// The one ads manager of the app run: the app-open ad at launch (the splash
// waits for OpenAppShownInSession), interstitials, rewarded videos and
// adaptive banners, capped per app run by the remote configuration. Every
// request ends in exactly one of its callbacks, whatever happens: shown,
// skipped, capped, offline, no fill, failed, or closed early. A newer request
// of the same kind takes the place of one still pending (its callbacks
// replace the older ones).
//
// The start scene makes it with Create(); the first one lives for the whole
// run, a later one removes itself.
class AdsManagerAdmob : public engine::Node {
public:
    static inline AdsManagerAdmob* Instance = nullptr;
    // Makes the manager under `parent` and starts it up; returns the live one.
    static AdsManagerAdmob* Create(engine::Node* parent);

    AdsManagerAdmob();
    ~AdsManagerAdmob() override;

    int InterstitialPerSession = 100;
    int BannerPerSession = 100;
    int RewardedPerSession = 100;
    bool InterstitialSkip = false;
    bool OpenAppSkip = false;
    std::function<void()> OnOpenAppDone;
    engine::Image* LoadingPanel = nullptr;
    engine::PicturePtr loaderSprite;
    int bannerShown = 0;
    int interstitialShown = 0;
    int rewardedShownCount = 0;
    std::string AppId_android, bannerId_android, interestitialId_android, rewardedVideoId_android, OpenApp_Android;
    std::string AppId_iOS, bannerId_iOS, interestitialId_iOS, rewardedVideoId_iOS, ironSource_iOS, OpenApp_IOS;
    bool TestModeEnabled = false;
    engine::Text* LoaderText = nullptr;
    std::string ConsentDeviceHash;
    float DelayAfterInterstitial = 0.01f;
    bool IsInitialized = false;
    bool BannerLoaded = false;
    AdNetwork::AdPtr interstitialAd, rewardedAd, appOpenAd;
    AdNetwork::BannerPtr AdaptiveBannerView;
    std::function<void()> OnInterstitialFailed, OnInterstitialClosed;
    bool IsRewarded = false;
    // The last rewarded video was shown and the player closed it before it
    // paid (its failure is not a missing video).
    bool RewardedClosedEarly = false;
    std::function<void()> OnRewardedFailed, OnRewarded;
    bool OpenAppShownInSession = false;
    std::function<void(bool)> AdaptiveBannerCallback;

    // The ad network and the remote configuration behind the manager.
    AdNetwork network;
    RemoteConfig remoteConfig;

    // Unit ids in use: the Android ones, or the network's test ids in test mode.
    std::string OpenAppId() const;
    std::string bannerId() const;
    std::string interestitialId() const;
    std::string rewardedVideoId() const;
    std::string AppId() const;

    // The remote-configuration keys of the caps.
    static constexpr const char* kBanPerSession = "BanPerSession";
    static constexpr const char* kIntPerSession = "IntPerSession";
    static constexpr const char* kRewPerSession = "RewPerSession";
    static constexpr const char* kOpenAppSkip = "OpenAppSkip";
    static constexpr const char* kInterstitialSkip = "InterstitialSkip";

    // Initialises the ad network once (later calls only log).
    void InitialiseAll();
    // onClosed runs exactly once: after the ad closed, or at once when it is
    // skipped, capped, offline or fails. The loading panel hides `delay`
    // seconds after a shown ad closed.
    void ShowInterstitial(std::function<void()> onClosed, float delay);
    // Exactly one of the two runs; a video closed before it paid runs onFailed.
    void ShowRewarded(std::function<void()> onFailed, std::function<void()> onRewarded);
    // callback(true) once a banner shows in `container`, callback(false)
    // otherwise (also when the request is replaced or the banner removed
    // before it loaded).
    void ShowAdaptiveBanner(engine::Node* container, std::function<void(bool)> callback);
    void HideAdaptiveBanner();
    void SetupConsentPrivacyButton(engine::Button* button);
    void ShowPrivacyOptionsForm(engine::Button* button);

    // The full-screen loading panel.
    void ShowLoadingPanel();
    void HideLoadingPanel();
    void ResetLoaderText();
    // The panel as a black curtain, before a full-screen ad shows.
    void BlackCurtain();

    // Start-up steps; Create() runs Awake().
    void Awake();
    void onDestroy() override;

private:
    uint64_t interstitialSerial_ = 0, rewardedSerial_ = 0;
    bool initialising_ = false;

    void FetchRemoteConfig();
    void ReadRemoteValues();
    void CheckForUpdate();
    void MarkOpenAppDone();
    void LoadAppOpenAd();
    void OnAppOpenLoaded(AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err);
    engine::Routine ShowAppOpenAtEndOfFrame();

    void LoadInterstitial(uint64_t serial);
    void OnInterstitialLoaded(uint64_t serial, AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err);
    engine::Routine ShowInterstitialAtEndOfFrame(uint64_t serial);
    void FinishInterstitial();

    void OnRewardedLoaded(uint64_t serial, AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err);
    engine::Routine ShowRewardedAtEndOfFrame(uint64_t serial);
    void OnUserEarnedReward(uint64_t serial, const AdNetwork::Reward& reward);
    void FinishRewarded(bool rewarded);

    void DestroyBanner();
    static void DestroyAd(AdNetwork::AdPtr& ad);
    static void DestroyAdIf(AdNetwork::AdPtr& field, const AdNetwork::Ad* which);
    static bool Reachable();
};
