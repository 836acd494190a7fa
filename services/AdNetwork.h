#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Node.h"
#include "services/HouseAd.h"

// The ad network the game talks to. This one serves the game's own house
// ads: while the device is reachable a load succeeds a moment later, a
// full-screen ad is a HouseAd view, and a banner is a house banner drawn into
// its slot. Every answer (loaded, failed, opened, closed, paid) comes on the
// main thread through the engine scheduler, at a later frame, never inside
// the call that asked; an ad or banner that was destroyed answers nothing.
//
// Tests steer it through the public switches below.
class AdNetwork {
public:
    enum class Format { AppOpen, Interstitial, Rewarded };
    struct AdError {
        int code = 0;
        std::string message;
    };
    struct Reward {
        std::string type = "coins";
        double amount = 1;
    };
    enum ErrorCode { kInternalError = 0, kNetworkError = 2, kNoFill = 3, kShowFailed = 4 };

    // --- switches for tests ---
    bool forceNoFill = false;        // every load answers "No fill"
    bool forceFailure = false;       // every load fails with an internal error
    bool forceShowFailure = false;   // full-screen ads load but fail to show
    bool forceEarlyClose = false;    // the player closes full-screen ads after earlyCloseSeconds
    float earlyCloseSeconds = 1;
    double rewardAmount = 1;         // what a rewarded ad pays
    // --- timings (real seconds) ---
    float initSeconds = 0;  // the house network starts at once
    float loadSeconds = 0.5f;
    float appOpenSeconds = 3;
    float interstitialSeconds = 4;
    float rewardedSeconds = 5;
    // Unit ids that make the house ads carry a "Test Ad" badge.
    std::string testIdPrefix = "ca-app-pub-3940256099942544";

    AdNetwork();
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // A full-screen ad (app-open, interstitial or rewarded).
    class Ad : public std::enable_shared_from_this<Ad> {
    public:
        Format format;
        std::string unitId;
        std::function<void()> OnAdFullScreenContentOpened;
        std::function<void()> OnAdFullScreenContentClosed;
        std::function<void(const AdError&)> OnAdFullScreenContentFailed;

        // Loaded, never shown, not destroyed.
        bool CanShowAd() const { return !destroyed_ && !shown_; }
        // Puts the ad on screen; `onReward` (rewarded ads) runs when it pays.
        // A second show fails to show; after Destroy nothing happens.
        void Show(std::function<void(const Reward&)> onReward = {});
        // Takes the ad off the screen; no handler runs after this.
        void Destroy();
        bool IsDestroyed() const { return destroyed_; }
        bool IsShowing() const;
        HouseAd* view() const;

        // Made by AdNetwork::Load.
        struct Settings {
            float seconds = 3;
            bool showFailure = false;
            float closeAfter = -1;
            double rewardAmount = 1;
            bool testAd = false;
        };
        Ad(Format f, std::string id, Settings s);
        ~Ad();

    private:
        Settings settings_;
        bool shown_ = false, destroyed_ = false;
        HouseAd* view_ = nullptr;
        std::weak_ptr<void> viewLife_;
        std::shared_ptr<int> life_;
        void post(std::function<void(Ad&)> fn);
    };
    using AdPtr = std::shared_ptr<Ad>;
    // Exactly one of (ad, none) or (none, error).
    using LoadDone = std::function<void(AdPtr, std::optional<AdError>)>;

    // A banner placed at (x, y) in points from the top-left of the screen,
    // drawn into `slot`.
    struct AdSize {
        int width = 0, height = 0;
    };
    static constexpr int FullWidth = -1;
    class Banner : public std::enable_shared_from_this<Banner> {
    public:
        std::string unitId;
        AdSize size;
        int x = 0, y = 0;
        std::function<void()> OnBannerAdLoaded;
        std::function<void(const AdError&)> OnBannerAdLoadFailed;

        // One of the two handlers runs at a later frame.
        void LoadAd();
        void Show();
        void Hide();
        void Destroy();
        bool IsLoaded() const { return loaded_; }
        bool IsShowing() const;
        // Drawn height and width on screen, in pixels.
        float GetHeightInPixels() const;
        float GetWidthInPixels() const;
        engine::Node* slot() const;  // none once the slot is gone

        Banner(std::string id, AdSize s, int x, int y, engine::Node* slot, bool testAd, std::optional<AdError> fail,
               float loadSeconds);
        ~Banner();

    private:
        engine::Node* slot_ = nullptr;
        std::weak_ptr<void> slotLife_;
        engine::Node* view_ = nullptr;
        std::weak_ptr<void> viewLife_;
        bool testAd_ = false, loaded_ = false, destroyed_ = false, loading_ = false;
        std::optional<AdError> fail_;
        float loadSeconds_ = 0.5f;
        std::shared_ptr<int> life_;
        void removeView();
    };
    using BannerPtr = std::shared_ptr<Banner>;

    // Initialises once; `done` runs at a later frame (again for every call).
    void Initialize(std::function<void()> done);
    bool IsInitialized() const { return initialized_; }

    // Loads a full-screen ad; `done` runs once at a later frame (unless this
    // network object goes first).
    void Load(Format format, const std::string& unitId, LoadDone done);
    BannerPtr CreateBanner(const std::string& unitId, AdSize size, int x, int y, engine::Node* slot);

    // Adaptive banners are served on this platform.
    bool SupportsBanners() const { return true; }
    // Screen width in points, for full-width banners.
    static int FullWidthPoints();
    // Pixels per point of the device screen.
    static float PixelsPerPoint();

private:
    bool initialized_ = false;
    std::shared_ptr<int> life_;
    std::optional<AdError> loadOutcome() const;
    bool isTestId(const std::string& id) const;
};
