/*
 * Drives one banner slot: it passes show and hide requests to the ads manager and keeps in a few
 * fields how the latest request went. ShowAds clears the served flag and asks for a banner, the
 * answer lands in BannerShownOrFailed, and HideAds takes the banner down, calls back and resets
 * the fields. Without an ads manager a request fails on the spot.
 */
#include "services/BannerController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/UiShapes.h"
#include "framework/Adverts.h"
#include "services/AdsManagerAdmob.h"
#include "ui/Theme.h"

using engine::Color;

// The hook captures nothing and looks up HomeBanner when called, so it does not matter which
// controller installed it last, and it stays valid after that controller is gone.
BannerController::BannerController(std::string n) : engine::Node(std::move(n)) {
    Adverts::homeBannerHook = [] {
        if (HomeBanner) HomeBanner->ShowAdsOnDemand();
    };
}

// The comparison protects a newer home slot: if HomeBanner already points elsewhere, an old
// controller going away leaves it alone.
BannerController::~BannerController() {
    if (HomeBanner == this) HomeBanner = nullptr;
}

float BannerController::Now() { return float(engine::Engine::get().time.realtimeSinceStartup); }

void BannerController::start() {
    if (AdLoader) AdLoader->setActive(false);
}

void BannerController::onDestroy() {
    if (HomeBanner == this) HomeBanner = nullptr;
}

// The small addition keeps a product just under a whole number from being cut to the one below. A
// single digit gets a leading zero: 0.05 gives "05%", 1 gives "100%".
std::string BannerController::PercentText(float value) {
    int pct = int(value * 100 + 1e-3f);
    std::string s = std::to_string(pct);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return s + "%";
}

void BannerController::SetSlider(float v) {
    if (LoadingSlider) LoadingSlider->setValueWithoutNotify(v);
    if (SliderText) SliderText->text = PercentText(LoadingSlider ? LoadingSlider->value() : v);
}

void BannerController::ShowAdsOnDemand() {
    // The slot's own picture is a stand-in for the banner: stop drawing it.
    if (auto* img = dynamic_cast<engine::Image*>(Banner1)) img->color.a = 0;
    ShowAds();
}

void BannerController::ShowAds() {
    // Reset before asking, because the answer can come inside the call, as it does when there is
    // no manager.
    AnyRequestServed = false;
    if (Banner1) {
        // The answer may come after this slot is gone.
        std::weak_ptr<void> life = lifeToken();
        auto answer = [this, life](bool shown) {
            if (!life.expired()) BannerShownOrFailed(shown);
        };
        adsRequested = true;
        if (AdsManagerAdmob::Instance)
            AdsManagerAdmob::Instance->ShowAdaptiveBanner(Banner1, answer);
        else
            answer(false);
    }
    SetSlider(0);
}

void BannerController::BannerShownOrFailed(bool shown) {
    // A failure is dated BannerTimeLong back, as if its time on screen were over: at 42 s it
    // stores 32, while a shown banner stores 42.
    TimeAdShownAt[0] = Now() - (shown ? 0 : BannerTimeLong);
    AnyRequestServed = true;
}

void BannerController::HideAds(std::function<void()> callback, bool ShortDuration) {
    // The next screen comes now: the player never waits out a banner.
    timeDif = ShortDuration ? BannerTimeShort : BannerTimeLong;
    targetTime = Now();
    FinishHide(callback);
}

void BannerController::FinishHide(const std::function<void()>& callback) {
    SetSlider(1);
    if (AdsManagerAdmob::Instance) AdsManagerAdmob::Instance->HideAdaptiveBanner();
    adsRequested = false;
    if (AdLoader) AdLoader->setActive(false);
    if (callback) callback();
    // These resets follow the callback, so it must leave this controller alive, and a ShowAds made
    // inside it would have its times and served flag overwritten. They also wipe the answer that
    // removing a pending banner can bring.
    TimeAdShownAt[0] = TimeAdShownAt[1] = Now();
    adShown[0] = adShown[1] = false;
    AnyRequestServed = false;
}

void BannerController::HideAdsFromUI(bool) {
    if (AdsManagerAdmob::Instance) AdsManagerAdmob::Instance->HideAdaptiveBanner();
}

BannerController* BannerController::Create(engine::Node* parent, engine::Vec2 pos, engine::Vec2 size) {
    auto* bc = parent->make<BannerController>();
    // The controller spans the screen so that its loader covers it; the slot sits at pos.
    bc->size = {720, 1280};
    bc->pivot = {0, 0};

    auto* slot = bc->make<engine::Image>("Banner1");
    slot->size = size;
    slot->position = pos;
    // The corner radius is at most 14 and shrinks on low slots: a height of 40 gives 10.
    slot->picture = engine::ui::roundedRect(size.x, size.y, std::min(14.f, size.y / 4), Color(20, 26, 70, 200), 2,
                                            Color(255, 255, 255, 60));
    auto* hint = slot->make<engine::Text>("Placeholder", "", 22, Color(255, 255, 255, 90));
    hint->size = size;
    bc->Banner1 = slot;

    auto* loader = bc->make<engine::Image>("AdLoader");
    loader->size = {2000, 3000};
    loader->position = {360, 640};
    loader->color = Color(6, 8, 24, 200);
    loader->raycastTarget = true;
    auto* panel = loader->make<engine::Image>("Panel");
    panel->picture = Theme::panelFace({520, 220}, Theme::kPanelDark, 28, Color(255, 255, 255, 120), 3);
    panel->size = {520, 220};
    auto* title = panel->make<engine::Text>("Title", "Please Wait", 40, Theme::kText);
    title->bold = true;
    title->size = {460, 60};
    title->position = {0, -55};
    bc->LoadingSlider = engine::Slider::create(panel, "LoadingSlider", {400, 30}, Color(255, 255, 255, 60),
                                              Theme::kGreen, false);
    bc->LoadingSlider->position = {0, 15};
    bc->LoadingSlider->interactable = true;
    bc->LoadingSlider->raycastTarget = false;
    bc->SliderText = panel->make<engine::Text>("SliderText", "00%", 30, Theme::kText);
    bc->SliderText->size = {200, 44};
    bc->SliderText->position = {0, 65};
    bc->AdLoader = loader;
    loader->setActive(false);
    return bc;
}
