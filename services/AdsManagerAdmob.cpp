/*
 * Runs the game's ads from one manager node: it reads the ad caps, initialises the network, shows
 * an app-open ad at start-up and then serves interstitial, rewarded and banner requests. A
 * full-screen request raises the loading panel, loads an ad, attaches handlers, turns the panel
 * black and shows the ad from a routine at the end of the frame. The ad's handlers then destroy
 * it, take the panel down and answer the caller. Interstitial and rewarded requests carry a serial
 * number, so an answer to an older request is recognised and dropped. Awake must run after
 * construction, which Create sees to.
 */
#include "services/AdsManagerAdmob.h"

#include <string_view>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Adverts.h"
#include "ui/LoadingIndicator.h"
#include "ui/Theme.h"

using engine::Color;
using engine::Log;

namespace {

// The ad settings of the game, in one place: the house network's app and
// unit ids per platform, and the network's public test ids used in test mode.
struct AdSetting {
    std::string_view key, value;
};
// Keys are matched letter for letter, including spellings such as interestitialId and the
// differing case of OpenApp_Android and OpenApp_IOS, so a key changed here must change in its
// setting() call too.
constexpr AdSetting kAdSettings[] = {
    {"AppId_android", "house-ludo-android~app"},
    {"bannerId_android", "house-ludo-android/banner"},
    {"interestitialId_android", "house-ludo-android/interstitial"},
    {"rewardedVideoId_android", "house-ludo-android/rewarded"},
    {"OpenApp_Android", "house-ludo-android/app-open"},
    {"AppId_iOS", "house-ludo-ios~app"},
    {"bannerId_iOS", "house-ludo-ios/banner"},
    {"interestitialId_iOS", "house-ludo-ios/interstitial"},
    {"rewardedVideoId_iOS", "house-ludo-ios/rewarded"},
    {"ironSource_iOS", "house-ludo-ios/mediation"},
    {"OpenApp_IOS", "house-ludo-ios/app-open"},
    {"ConsentDeviceHash", "LUDO-TEST-DEVICE"},
    {"test.AppId", "ca-app-pub-3940256099942544~3347511713"},
    {"test.banner", "ca-app-pub-3940256099942544/9214589741"},
    {"test.interstitial", "ca-app-pub-3940256099942544/1033173712"},
    {"test.rewarded", "ca-app-pub-3940256099942544/5224354917"},
    {"test.appOpen", "ca-app-pub-3940256099942544/9257395921"},
};

// An unknown key is not fatal: it logs a warning and yields an empty string.
std::string setting(std::string_view key) {
    for (const auto& s : kAdSettings)
        if (s.key == key) return std::string(s.value);
    Log::warning("No ad setting \"" + std::string(key) + "\"");
    return {};
}

}  // namespace

// ---------------------------------------------------------------- creation

AdsManagerAdmob::AdsManagerAdmob() : engine::Node("AdsManagerAdmob") {
    // The hook captures nothing and looks up Instance when called, so it can outlive this manager.
    // With no manager running, the caller is told of the failure at once instead of waiting for an
    // answer.
    Adverts::rewardedHook = [](Adverts::Callback onFailed, Adverts::Callback onRewarded) {
        if (Instance)
            Instance->ShowRewarded(std::move(onFailed), std::move(onRewarded));
        else if (onFailed)
            onFailed();
    };
    AppId_android = setting("AppId_android");
    bannerId_android = setting("bannerId_android");
    interestitialId_android = setting("interestitialId_android");
    rewardedVideoId_android = setting("rewardedVideoId_android");
    OpenApp_Android = setting("OpenApp_Android");
    AppId_iOS = setting("AppId_iOS");
    bannerId_iOS = setting("bannerId_iOS");
    interestitialId_iOS = setting("interestitialId_iOS");
    rewardedVideoId_iOS = setting("rewardedVideoId_iOS");
    ironSource_iOS = setting("ironSource_iOS");
    OpenApp_IOS = setting("OpenApp_IOS");
    ConsentDeviceHash = setting("ConsentDeviceHash");

    // The full-screen panel shown while an ad loads: the game's background
    // (the very picture every screen shows, drawn at half size, so the panel
    // holds no screenful of pixels of its own), a spinner and a caption.
    LoadingPanel = make<engine::Image>("LoadingPanel");
    // Size and position are in logical units, 720 across the screen; (360, 640) is the middle of
    // 720 by 1280.
    LoadingPanel->size = {720, 1280};
    LoadingPanel->position = {360, 640};
    LoadingPanel->raycastTarget = true;
    {
        engine::Node scratch("Scratch");  // only the background's picture is wanted
        LoadingPanel->picture = Theme::background(&scratch)->picture;
    }
    auto* spinner = LoadingIndicator::create(LoadingPanel, 130);
    spinner->position = {0, -40};
    LoaderText = LoadingPanel->make<engine::Text>("LoaderText", "Please Wait", 44, Theme::kText);
    LoaderText->bold = true;
    LoaderText->outline = 3;
    LoaderText->size = {600, 70};
    LoaderText->position = {0, 90};
    LoadingPanel->setActive(false);
}

AdsManagerAdmob::~AdsManagerAdmob() {
    // The test keeps a duplicate that removed itself from clearing the pointer to the manager
    // still running.
    if (Instance == this) Instance = nullptr;
}

// Returns Instance and not the new node: if a manager was already running, the new one has
// destroyed itself and the caller gets the existing one.
AdsManagerAdmob* AdsManagerAdmob::Create(engine::Node* parent) {
    auto* m = parent->make<AdsManagerAdmob>();
    m->Awake();
    return Instance;
}

void AdsManagerAdmob::Awake() {
    // A manager marked destroyed but not yet freed does not count as running, so a new one can
    // take its place.
    if (Instance && Instance != this && !Instance->isDestroyed()) {
        Log::info("An ads manager is already running; the new one removes itself");
        destroy();
        return;
    }
    Instance = this;
    dontDestroyOnLoad();
    // The desktop keeps running in the background and never dims the screen,
    // so there is nothing to set for either.
    ResetLoaderText();
    // BlackCurtain removes the panel's picture; this copy is what ShowLoadingPanel puts back.
    loaderSprite = LoadingPanel->picture;
    OnOpenAppDone = [this] { OpenAppShownInSession = true; };
    // The panel goes up before the fetch: values kept on the device answer
    // at once, and the start-up that follows may already take it down.
    ShowLoadingPanel();
    // ShowLoadingPanel has just turned the caption on; this hides it again, leaving only the
    // spinner during start-up.
    ResetLoaderText();
    FetchRemoteConfig();
}

void AdsManagerAdmob::onDestroy() {
    if (Instance == this) Instance = nullptr;
    // The ads' handlers capture this, and destroying the ads stops them from running. The banner
    // is destroyed directly and not through DestroyBanner, so a waiting banner callback is not
    // called during teardown.
    DestroyAd(interstitialAd);
    DestroyAd(rewardedAd);
    DestroyAd(appOpenAd);
    if (AdaptiveBannerView) AdaptiveBannerView->Destroy();
    AdaptiveBannerView.reset();
}

// ---------------------------------------------------------------- ids

std::string AdsManagerAdmob::OpenAppId() const { return TestModeEnabled ? setting("test.appOpen") : OpenApp_Android; }
// In test mode the id is looked up at each call, so switching TestModeEnabled takes effect with
// the next request.
std::string AdsManagerAdmob::bannerId() const { return TestModeEnabled ? setting("test.banner") : bannerId_android; }
std::string AdsManagerAdmob::interestitialId() const {
    return TestModeEnabled ? setting("test.interstitial") : interestitialId_android;
}
std::string AdsManagerAdmob::rewardedVideoId() const {
    return TestModeEnabled ? setting("test.rewarded") : rewardedVideoId_android;
}
std::string AdsManagerAdmob::AppId() const { return AppId_android; }

// ---------------------------------------------------------------- remote configuration and update check

void AdsManagerAdmob::FetchRemoteConfig() {
    // Caps default to 100 ads of a kind per session, and both skip settings to 0, which
    // ReadRemoteValues reads as off.
    remoteConfig.SetDefaults({
        {kBanPerSession, 100},
        {kIntPerSession, 100},
        {kRewPerSession, 100},
        {kOpenAppSkip, 0},
        {kInterstitialSkip, 0},
    });
    remoteConfig.FetchAsync(0, [this](RemoteConfig::FetchStatus st) {
        if (st == RemoteConfig::FetchStatus::Success) {
            // Fetched values are activated before they are read.
            remoteConfig.Activate();
            ReadRemoteValues();
        } else {
            Log::warning("Remote configuration fetch failed; the ad caps keep their values");
        }
        // Runs after success and failure alike, so a failed fetch does not hold up the start of
        // the ads.
        CheckForUpdate();
    });
}

void AdsManagerAdmob::ReadRemoteValues() {
    BannerPerSession = remoteConfig.GetWhole(kBanPerSession);
    InterstitialPerSession = remoteConfig.GetWhole(kIntPerSession);
    RewardedPerSession = remoteConfig.GetWhole(kRewPerSession);
    // The skip settings arrive as numbers: 1 or more skips the ad, 0 or less does not.
    OpenAppSkip = remoteConfig.GetWhole(kOpenAppSkip) > 0;
    InterstitialSkip = remoteConfig.GetWhole(kInterstitialSkip) > 0;
}

void AdsManagerAdmob::CheckForUpdate() {
    // The store answers at once: this build is never out of date, so no
    // update is ever available.
    try {
        const bool answered = true, updateAvailable = false;
        if (answered && updateAvailable) {
            HideLoadingPanel();
            MarkOpenAppDone();
        }
    } catch (const std::exception& e) {
        Log::error(std::string("Update check failed: ") + e.what());
    }
    // Placed after the catch so that a failed update check still lets the ads start.
    InitialiseAll();
}

// ---------------------------------------------------------------- initialisation and app-open ad

void AdsManagerAdmob::InitialiseAll() {
    Log::info("InitialiseAll");
    if (IsInitialized || initialising_) return;
    // Set before Initialize, whose callback can run inside the call and clears the flag again; set
    // afterwards, it would stay true.
    initialising_ = true;
    network.Initialize([this] {
        initialising_ = false;
        IsInitialized = true;
        // Skipping the ad must still end start-up the way a shown ad does: panel down and app-open
        // step marked done.
        if (OpenAppSkip) {
            HideLoadingPanel();
            MarkOpenAppDone();
        } else {
            ShowLoadingPanel();
            ResetLoaderText();
            LoadAppOpenAd();
        }
    });
}

// The flag is set here only when no callback is installed. Whoever replaces OnOpenAppDone, which
// Awake fills, must set OpenAppShownInSession itself, or LoadAppOpenAd would not see that the step
// is over.
void AdsManagerAdmob::MarkOpenAppDone() {
    if (OnOpenAppDone)
        OnOpenAppDone();
    else
        OpenAppShownInSession = true;
}

void AdsManagerAdmob::LoadAppOpenAd() {
    // Once the step is done, or while the network cannot be used, no ad is requested. The panel
    // still comes down, so start-up never waits for a load that was not begun.
    if (OpenAppShownInSession || !IsInitialized || !Reachable()) {
        HideLoadingPanel();
        MarkOpenAppDone();
        return;
    }
    DestroyAd(appOpenAd);
    network.Load(AdNetwork::Format::AppOpen, OpenAppId(),
                 [this](AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err) { OnAppOpenLoaded(ad, err); });
}

void AdsManagerAdmob::OnAppOpenLoaded(AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err) {
    if (!ad) {
        Log::info("App open ad failed to load: " + (err ? err->message : std::string("no ad")));
        HideLoadingPanel();
        MarkOpenAppDone();
        return;
    }
    appOpenAd = ad;
    // The handlers live inside the ad, so capturing ad itself would make it own itself and never
    // be freed. The raw pointer serves only to recognise the ad.
    const AdNetwork::Ad* raw = ad.get();
    ad->OnAdFullScreenContentOpened = [this] { ResetLoaderText(); };
    ad->OnAdFullScreenContentClosed = [this, raw] {
        DestroyAdIf(appOpenAd, raw);
        HideLoadingPanel();
        MarkOpenAppDone();
    };
    ad->OnAdFullScreenContentFailed = [this, raw](const AdNetwork::AdError& e) {
        Log::info("App open ad failed to show: " + e.message);
        DestroyAdIf(appOpenAd, raw);
        HideLoadingPanel();
        MarkOpenAppDone();
    };
    if (ad->CanShowAd()) {
        // The panel stays up, now plain black, behind the ad until the closed or failed handler
        // hides it.
        BlackCurtain();
        startRoutine(ShowAppOpenAtEndOfFrame());
    } else {
        HideLoadingPanel();
        MarkOpenAppDone();
    }
}

engine::Routine AdsManagerAdmob::ShowAppOpenAtEndOfFrame() {
    co_await engine::EndOfFrame{};
    // Checked again because the ad may have been destroyed or replaced while the routine waited.
    // After Show, the rest is left to the ad's handlers.
    if (appOpenAd && appOpenAd->CanShowAd()) {
        appOpenAd->Show();
    } else {
        DestroyAd(appOpenAd);
        HideLoadingPanel();
        MarkOpenAppDone();
    }
}

// ---------------------------------------------------------------- interstitial

void AdsManagerAdmob::ShowInterstitial(std::function<void()> onClosed, float delay) {
    DelayAfterInterstitial = delay;
    // The caller carries on in the same way whether the ad closed or failed, so both fields hold
    // one callback. A newer request overwrites them, and only the latest caller is answered.
    OnInterstitialFailed = onClosed;
    OnInterstitialClosed = onClosed;
    // Raised even for a request refused below, so that an earlier load is dropped too: if request
    // 1 is loading and request 2 is refused, the ad for 1 arrives, finds the serial at 2 and is
    // destroyed.
    uint64_t serial = ++interstitialSerial_;
    // With a cap of 100 the 101st request is refused. A refused caller gets its callback inside
    // this call.
    if (interstitialShown >= InterstitialPerSession || InterstitialSkip || !Reachable()) {
        HideLoadingPanel();
        FinishInterstitial();
        return;
    }
    ShowLoadingPanel();
    LoadInterstitial(serial);
}

void AdsManagerAdmob::LoadInterstitial(uint64_t serial) {
    // Initialisation is checked here and not in ShowInterstitial, so a request made too early also
    // ends by running its callback.
    if (!IsInitialized || !Reachable()) {
        HideLoadingPanel();
        FinishInterstitial();
        return;
    }
    DestroyAd(interstitialAd);
    network.Load(AdNetwork::Format::Interstitial, interestitialId(),
                 [this, serial](AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err) {
                     OnInterstitialLoaded(serial, ad, err);
                 });
}

void AdsManagerAdmob::OnInterstitialLoaded(uint64_t serial, AdNetwork::AdPtr ad,
                                           std::optional<AdNetwork::AdError> err) {
    if (serial != interstitialSerial_) {  // a newer request has taken over
        if (ad) ad->Destroy();
        return;
    }
    // Covers both a load error and an ad that arrives but can no longer be shown.
    if (!ad || !ad->CanShowAd()) {
        Log::info("Interstitial failed to load: " + (err ? err->message : std::string("not showable")));
        if (ad) ad->Destroy();
        HideLoadingPanel();
        FinishInterstitial();
        return;
    }
    interstitialAd = ad;
    const AdNetwork::Ad* raw = ad.get();
    // The callback runs first, under the black panel, and the panel comes down
    // DelayAfterInterstitial seconds later. With a delay of 0.5 the game has half a second to
    // change screens unseen.
    ad->OnAdFullScreenContentClosed = [this, serial, raw] {
        if (serial == interstitialSerial_) {
            FinishInterstitial();
            engine::Engine::get().scheduler.delay(DelayAfterInterstitial, [this, serial] {
                // A new request may have started during the delay; its panel must not be taken
                // down by the old one.
                if (serial == interstitialSerial_) HideLoadingPanel();
            }, true, lifeToken());
        }
        // The callback may have begun another request, which empties or refills the field, so the
        // ad is destroyed only if it is still the one held.
        DestroyAdIf(interstitialAd, raw);
    };
    ad->OnAdFullScreenContentFailed = [this, serial, raw](const AdNetwork::AdError& e) {
        Log::info("Interstitial failed to show: " + e.message);
        // After a failure the ad goes before the callback runs, and the panel is hidden without
        // the delay used on closing.
        DestroyAdIf(interstitialAd, raw);
        if (serial == interstitialSerial_) {
            HideLoadingPanel();
            FinishInterstitial();
        }
    };
    BlackCurtain();
    startRoutine(ShowInterstitialAtEndOfFrame(serial));
}

engine::Routine AdsManagerAdmob::ShowInterstitialAtEndOfFrame(uint64_t serial) {
    co_await engine::EndOfFrame{};
    // A newer request now owns the panel and the callbacks, so nothing here may touch them.
    if (serial != interstitialSerial_) co_return;
    if (interstitialAd && interstitialAd->CanShowAd()) {
        interstitialAd->Show();
        // Counts calls to Show, so an ad that then fails to show also uses up one of the session's
        // allowance.
        ++interstitialShown;
    } else {
        DestroyAd(interstitialAd);
        HideLoadingPanel();
        FinishInterstitial();
    }
}

void AdsManagerAdmob::FinishInterstitial() {
    // The failed and closed callbacks are the same request's: run it once.
    auto cb = std::move(OnInterstitialClosed);
    // Cleared before the callback runs, because the callback may ask for another interstitial and
    // fill these fields anew. The explicit null matters: a moved-from std::function has no
    // guaranteed state.
    OnInterstitialClosed = nullptr;
    OnInterstitialFailed = nullptr;
    if (cb) cb();
}

// ---------------------------------------------------------------- rewarded video

void AdsManagerAdmob::ShowRewarded(std::function<void()> onFailed, std::function<void()> onRewarded) {
    OnRewardedFailed = std::move(onFailed);
    OnRewarded = std::move(onRewarded);
    RewardedClosedEarly = false;
    // Also outdates any earlier rewarded load or routine still under way, even if this request is
    // refused.
    uint64_t serial = ++rewardedSerial_;
    // When a condition fails, the caller's failure callback runs inside this call and no ad is
    // loaded.
    if (rewardedShownCount < RewardedPerSession && Reachable() && IsInitialized) {
        IsRewarded = false;
        DestroyAd(rewardedAd);
        ShowLoadingPanel();
        network.Load(AdNetwork::Format::Rewarded, rewardedVideoId(),
                     [this, serial](AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err) {
                         OnRewardedLoaded(serial, ad, err);
                     });
    } else {
        HideLoadingPanel();
        FinishRewarded(false);
    }
}

void AdsManagerAdmob::OnRewardedLoaded(uint64_t serial, AdNetwork::AdPtr ad, std::optional<AdNetwork::AdError> err) {
    if (serial != rewardedSerial_) {
        if (ad) ad->Destroy();
        return;
    }
    if (!ad) {
        Log::info("Rewarded video failed to load: " + (err ? err->message : std::string("no ad")));
        HideLoadingPanel();
        FinishRewarded(false);
        return;
    }
    rewardedAd = ad;
    const AdNetwork::Ad* raw = ad.get();
    ad->OnAdFullScreenContentOpened = [this] { ResetLoaderText(); };
    // After a reward, FinishRewarded has already emptied both callbacks, so closing only destroys
    // the ad. Callbacks still in place mean that the player left before the ad paid.
    ad->OnAdFullScreenContentClosed = [this, serial, raw] {
        DestroyAdIf(rewardedAd, raw);
        // Closed before it paid: the request ends as a failure.
        if (serial == rewardedSerial_ && (OnRewardedFailed || OnRewarded)) {
            RewardedClosedEarly = true;
            HideLoadingPanel();
            FinishRewarded(false);
        }
    };
    ad->OnAdFullScreenContentFailed = [this, serial, raw](const AdNetwork::AdError& e) {
        Log::info("Rewarded video failed to show: " + e.message);
        DestroyAdIf(rewardedAd, raw);
        if (serial == rewardedSerial_) {
            HideLoadingPanel();
            FinishRewarded(false);
        }
    };
    BlackCurtain();
    startRoutine(ShowRewardedAtEndOfFrame(serial));
}

engine::Routine AdsManagerAdmob::ShowRewardedAtEndOfFrame(uint64_t serial) {
    co_await engine::EndOfFrame{};
    // The request was overtaken while waiting; the newer one has its own ad and panel.
    if (serial != rewardedSerial_) co_return;
    if (rewardedAd && rewardedAd->CanShowAd()) {
        // The serial travels with the reward, so a payment from an overtaken request is ignored.
        rewardedAd->Show([this, serial](const AdNetwork::Reward& r) { OnUserEarnedReward(serial, r); });
        ++rewardedShownCount;
    } else {
        DestroyAd(rewardedAd);
        HideLoadingPanel();
        FinishRewarded(false);
    }
}

// Ends the request when the ad pays, which can be before it closes; the ad itself is left to its
// closed handler. An amount of zero or less counts as a failure.
void AdsManagerAdmob::OnUserEarnedReward(uint64_t serial, const AdNetwork::Reward& reward) {
    if (serial != rewardedSerial_) return;
    HideLoadingPanel();
    if (reward.amount > 0) {
        IsRewarded = true;
        FinishRewarded(true);
    } else {
        FinishRewarded(false);
    }
}

void AdsManagerAdmob::FinishRewarded(bool rewarded) {
    // One of the pair runs, once; whatever comes after finds none.
    auto failed = std::move(OnRewardedFailed);
    // Both callbacks are taken out before either runs, so the one called may start a new rewarded
    // request without its callbacks being wiped.
    auto paid = std::move(OnRewarded);
    OnRewardedFailed = nullptr;
    OnRewarded = nullptr;
    if (rewarded) {
        if (paid) paid();
    } else {
        if (failed) failed();
    }
}

// ---------------------------------------------------------------- banners

void AdsManagerAdmob::ShowAdaptiveBanner(engine::Node* container, std::function<void(bool)> callback) {
    // A refused request answers false at once and leaves a banner already on screen untouched.
    if (bannerShown >= BannerPerSession || !IsInitialized || !container || !Reachable() ||
        !network.SupportsBanners()) {
        if (callback) callback(false);
        return;
    }
    // The slot's rectangle on screen in pixels (y from the top), then in points.
    auto& dev = engine::Engine::get().device;
    // For example, a 600 by 100 slot at (360, 1180) with scale 1 and pivot 0.5, on a screen 1080
    // pixels wide at 480 dpi: k is 1.5, giving 900 by 150 pixels with its corner at (90, 1695).
    // Divided by 3 pixels per point, that is 300 by 50 at (30, 565).
    float k = dev.screenWidth / 720.f;  // logical units to pixels
    engine::Vec2 ws = container->worldScale(), wp = container->worldPosition();
    float width = container->size.x * ws.x * k;
    float height = container->size.y * ws.y * k;
    float x = wp.x * k - width * container->pivot.x;
    float y = wp.y * k - height * container->pivot.y;
    float ppp = AdNetwork::PixelsPerPoint();
    width /= ppp;
    height /= ppp;
    x /= ppp;
    y /= ppp;

    // Must come before the new callback is stored, because it answers false to whichever callback
    // is waiting.
    DestroyBanner();
    AdaptiveBannerCallback = std::move(callback);
    // Fractions of a point are cut off. A slot less than one point wide, such as one with no size
    // yet, asks for a full-width banner.
    AdNetwork::AdSize size{int(width) > 0 ? int(width) : AdNetwork::FullWidth, int(height)};
    AdaptiveBannerView = network.CreateBanner(bannerId(), size, int(x), int(y), container);
    // Lets the handlers tell whether their banner is still the current one, without the banner
    // owning itself.
    const AdNetwork::Banner* raw = AdaptiveBannerView.get();
    AdaptiveBannerView->OnBannerAdLoaded = [this, raw] {
        if (AdaptiveBannerView.get() != raw || !AdaptiveBannerCallback) return;
        BannerLoaded = true;
        AdaptiveBannerView->Show();
        // Taken out before it is called, so that a callback asking for another banner is not
        // answered a second time by DestroyBanner.
        auto cb = std::move(AdaptiveBannerCallback);
        AdaptiveBannerCallback = nullptr;
        // Only banners that loaded count towards the session cap.
        ++bannerShown;
        if (TestModeEnabled)
            Log::info("Ad Height: " + std::to_string(int(AdaptiveBannerView->GetHeightInPixels())) +
                      ", width: " + std::to_string(int(AdaptiveBannerView->GetWidthInPixels())));
        if (cb) cb(true);
    };
    AdaptiveBannerView->OnBannerAdLoadFailed = [this, raw](const AdNetwork::AdError& e) {
        if (AdaptiveBannerView.get() != raw) return;
        Log::info("Banner failed to load: " + e.message);
        // The banner that failed stays in AdaptiveBannerView, unshown, until the next request or
        // DestroyBanner removes it.
        auto cb = std::move(AdaptiveBannerCallback);
        AdaptiveBannerCallback = nullptr;
        if (cb) cb(false);
    };
    // Started last, once both handlers are in place to receive the answer.
    AdaptiveBannerView->LoadAd();
}

void AdsManagerAdmob::DestroyBanner() {
    if (AdaptiveBannerView) {
        AdaptiveBannerView->Hide();
        AdaptiveBannerView->Destroy();
        AdaptiveBannerView.reset();
    }
    // A banner request still waiting for its load ends unshown.
    if (auto cb = std::move(AdaptiveBannerCallback)) {
        AdaptiveBannerCallback = nullptr;
        // Called last, with the view and the callback field already empty, so the callback may
        // request a new banner straight away.
        cb(false);
    }
}

// The banner is destroyed and not just hidden: showing one again takes a new request and a new
// load.
void AdsManagerAdmob::HideAdaptiveBanner() { DestroyBanner(); }

// ---------------------------------------------------------------- consent

void AdsManagerAdmob::SetupConsentPrivacyButton(engine::Button* button) {
    // The button is made unusable; a null button is accepted.
    if (button) button->interactable = false;
}

void AdsManagerAdmob::ShowPrivacyOptionsForm(engine::Button*) { Log::info("Showing privacy options form."); }

// ---------------------------------------------------------------- loading panel

void AdsManagerAdmob::ShowLoadingPanel() {
    if (!LoadingPanel) return;
    // Undoes BlackCurtain: the picture returns, white replaces black, and the spinner and caption
    // are switched on again.
    LoadingPanel->picture = loaderSprite;
    LoadingPanel->color = Color(255, 255, 255, 255);
    for (auto& c : LoadingPanel->children()) c->setActive(true);
    LoadingPanel->setActive(true);
    if (LoaderText) {
        LoaderText->text = "Loading ADs";
        LoaderText->setActive(true);
    }
    LoadingPanel->scale = {1, 1};
    setAsLastSibling();  // over every other kept node
}

// Picture, colour and children keep their state, black curtain included; ShowLoadingPanel restores
// them the next time.
void AdsManagerAdmob::HideLoadingPanel() {
    if (LoadingPanel) LoadingPanel->setActive(false);
}

// Hides the caption as well as resetting it, so calling this after ShowLoadingPanel leaves the
// spinner alone on the panel.
void AdsManagerAdmob::ResetLoaderText() {
    if (!LoaderText) return;
    LoaderText->text = "Please Wait";
    LoaderText->setActive(false);
}

// Only changes how the panel looks and does not switch it on, so ShowLoadingPanel must have run
// before.
void AdsManagerAdmob::BlackCurtain() {
    if (!LoadingPanel) return;
    LoadingPanel->picture = nullptr;
    LoadingPanel->color = Color(0, 0, 0, 255);
    for (auto& c : LoadingPanel->children()) c->setActive(false);
}

// ---------------------------------------------------------------- helpers

void AdsManagerAdmob::DestroyAd(AdNetwork::AdPtr& ad) {
    // Destroy comes before the reset because a running handler may still hold the ad; dropping our
    // pointer alone would not take it off the screen. The reference lets this empty the caller's
    // own field.
    if (ad) ad->Destroy();
    ad.reset();
}

// The pointer is compared and never dereferenced, so it may belong to an ad that has already been
// freed.
void AdsManagerAdmob::DestroyAdIf(AdNetwork::AdPtr& field, const AdNetwork::Ad* which) {
    if (which && field.get() == which) DestroyAd(field);
}

bool AdsManagerAdmob::Reachable() {
    return engine::Engine::exists() && engine::Engine::get().device.reachable();
}
