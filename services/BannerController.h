#pragma once
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Slider.h"
#include "engine/Text.h"

// One banner slot of a screen. Showing asks the ads manager for an adaptive
// banner in the slot rectangle `Banner1`. Hiding runs the slot's loader
// (`AdLoader` with a progress bar) until the banner has been up for a while,
// then removes the banner and calls back, so banners are never swapped out
// the moment they appear.
class BannerController : public engine::Node {
public:
    static constexpr float BannerTimeLong = 10.0f;
    static constexpr float BannerTimeShort = 2.0f;
    // Longest wait for a requested banner to answer before hiding goes on.
    static constexpr float kServeWait = 10.0f;

    // The home screen's banner slot; the home screen sets it and screens over
    // the home screen ask it to show again when they close. Cleared when
    // that slot goes away.
    static inline BannerController* HomeBanner = nullptr;

    explicit BannerController(std::string name = "BannerController");
    ~BannerController() override;

    int bannerType = 0;
    engine::Node* Banner1 = nullptr;       // the slot rectangle
    engine::Node* AdLoader = nullptr;      // waiting overlay
    engine::Slider* LoadingSlider = nullptr;
    engine::Text* SliderText = nullptr;
    float TimeAdShownAt[2] = {0, 0};
    bool adShown[2] = {false, false};
    bool AnyRequestServed = false;
    bool adsRequested = false;
    float targetTime = 0;
    float timeDif = 0;

    void ShowAdsOnDemand();
    void ShowAds();
    // Runs the loader out, removes the banner, then `callback`.
    void HideAds(std::function<void()> callback, bool ShortDuration);
    // Removes the banner at once.
    void HideAdsFromUI(bool ShortDuration);
    void BannerShownOrFailed(bool shown);

    // "00%" .. "100%".
    static std::string PercentText(float value);

    // A ready-made slot of `size` centred at `pos` under `parent`, with a
    // placeholder picture and a full-screen loader.
    static BannerController* Create(engine::Node* parent, engine::Vec2 pos, engine::Vec2 size);

    void start() override;
    void onDestroy() override;

private:
    engine::Routine HideAdsRoutine(std::function<void()> callback, bool ShortDuration);
    void SetSlider(float v);
    void FinishHide(const std::function<void()>& callback);
    static float Now();
    bool hideAsked_ = false;  // a hide began before the first frame
};
