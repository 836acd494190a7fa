#pragma once
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Slider.h"
#include "engine/Text.h"

// One banner slot of a screen. Showing asks the ads manager for an adaptive
// banner in the slot rectangle `Banner1`. Hiding removes the banner and
// calls back at once: a banner's time on screen never holds up the player
// on the way to the next screen (the slot's loader, `AdLoader`, stays down).
class BannerController : public engine::Node {
public:
    static constexpr float BannerTimeLong = 10.0f;
    static constexpr float BannerTimeShort = 2.0f;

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
    // Removes the banner (a request still loading ends unshown), then
    // `callback`, at once whatever the banner's time on screen.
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
    void SetSlider(float v);
    void FinishHide(const std::function<void()>& callback);
    static float Now();
};
