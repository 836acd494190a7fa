/*
 * Simulates an ad network by answering requests through the engine scheduler after a set wait and
 * drawing the ads as HouseAd views. A full-screen ad exists only once Load has succeeded, while
 * CreateBanner hands out a Banner at once and its LoadAd does the waiting. The delayed calls made
 * here carry the life_ token of the network, ad or banner that asked, and destroying that object
 * resets the token. Views and slots are held as raw pointers beside a weak life token, which is
 * checked before the pointer is used.
 */
#include "services/AdNetwork.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {
HouseAd::Kind kindOf(AdNetwork::Format f) {
    switch (f) {
        case AdNetwork::Format::AppOpen: return HouseAd::Kind::AppOpen;
        case AdNetwork::Format::Interstitial: return HouseAd::Kind::Interstitial;
        case AdNetwork::Format::Rewarded: return HouseAd::Kind::Rewarded;
    }
    // Reached only by a value outside the three enumerators.
    return HouseAd::Kind::Interstitial;
}

bool reachable() { return engine::Engine::exists() && engine::Engine::get().device.reachable(); }

// Assumes that an engine exists, unlike reachable(); Ad::post and Banner::LoadAd test for one
// first.
engine::Scheduler& scheduler() { return engine::Engine::get().scheduler; }
}  // namespace

// ---------------------------------------------------------------- network

AdNetwork::AdNetwork() : life_(std::make_shared<int>(0)) {}
// The delayed lambdas of Initialize and Load hold a raw this, so their token must end with the
// network.
AdNetwork::~AdNetwork() { life_.reset(); }

// 160 dpi counts as one pixel per point, so 320 dpi gives 2. A dpi below 1 gives 1, which keeps
// the divisions by this value sound.
float AdNetwork::PixelsPerPoint() {
    float dpi = engine::Engine::exists() ? engine::Engine::get().device.dpi : 160;
    return dpi < 1 ? 1.f : dpi / 160.f;
}

// A screen 1080 pixels wide at 480 dpi is 1080 / 3 = 360 points; a fraction is cut off.
int AdNetwork::FullWidthPoints() {
    int w = engine::Engine::exists() ? engine::Engine::get().device.screenWidth : 720;
    return int(w / PixelsPerPoint());
}

// rfind from position 0 can match only at the start, so this is a prefix test. An empty prefix
// would match any id and is ruled out first.
bool AdNetwork::isTestId(const std::string& id) const {
    return !testIdPrefix.empty() && id.rfind(testIdPrefix, 0) == 0;
}

// With no wait, done runs inside this call, so a caller must set its own state beforehand. Calls
// made during a wait each run their own done, but the log line appears once.
void AdNetwork::Initialize(std::function<void()> done) {
    float wait = initialized_ ? 0 : initSeconds;
    auto finish = [this, done = std::move(done)] {
        if (!initialized_) engine::Log::info("Ad network initialised");
        initialized_ = true;
        if (done) done();
    };
    // A network that starts at once answers at once.
    if (wait <= 0)
        finish();
    else
        scheduler().delay(wait, std::move(finish), true, life_);
}

// The first condition that holds decides: an offline device reports a network error even when
// forceNoFill is set. No value means the load succeeds.
std::optional<AdNetwork::AdError> AdNetwork::loadOutcome() const {
    if (!initialized_) return AdError{kInternalError, "The ad network is not initialised"};
    if (!reachable()) return AdError{kNetworkError, "Network error: the device is offline"};
    if (forceFailure) return AdError{kInternalError, "Internal error"};
    if (forceNoFill) return AdError{kNoFill, "No fill"};
    return std::nullopt;
}

void AdNetwork::Load(Format format, const std::string& unitId, LoadDone done) {
    scheduler().delay(loadSeconds, [this, format, unitId, done = std::move(done)] {
        // The outcome is judged after the wait, so a connection lost in the meantime fails the
        // load.
        if (auto err = loadOutcome()) {
            if (done) done(nullptr, err);
            return;
        }
        // The ad gets a copy of the switches as they stand now; changing them later does not
        // affect an ad already loaded.
        Ad::Settings s;
        s.seconds = format == Format::AppOpen ? appOpenSeconds
                  : format == Format::Rewarded ? rewardedSeconds
                                               : interstitialSeconds;
        s.showFailure = forceShowFailure;
        s.closeAfter = forceEarlyClose ? earlyCloseSeconds : -1;
        s.rewardAmount = rewardAmount;
        s.testAd = isTestId(unitId);
        // The ad must be owned by a shared_ptr, because Show and post rely on weak_from_this to
        // reach it later.
        auto ad = std::make_shared<Ad>(format, unitId, s);
        if (done) done(ad, std::nullopt);
    }, true, life_);
}

AdNetwork::BannerPtr AdNetwork::CreateBanner(const std::string& unitId, AdSize size, int x, int y,
                                             engine::Node* slot) {
    // Forced failures are fixed at creation, whereas reachability and the slot are checked when
    // the load ends.
    std::optional<AdError> fail;
    if (forceFailure)
        fail = AdError{kInternalError, "Internal error"};
    else if (forceNoFill)
        fail = AdError{kNoFill, "No fill"};
    return std::make_shared<Banner>(unitId, size, x, y, slot, isTestId(unitId), fail, loadSeconds);
}

// ---------------------------------------------------------------- full-screen ads

AdNetwork::Ad::Ad(Format f, std::string id, Settings s)
    : format(f), unitId(std::move(id)), settings_(s), life_(std::make_shared<int>(0)) {}

AdNetwork::Ad::~Ad() { Destroy(); }

// Defers a handler so that it does not run inside the call that caused it. The weak pointer lets a
// waiting handler go unanswered once the ad's owner has dropped it.
void AdNetwork::Ad::post(std::function<void(Ad&)> fn) {
    if (destroyed_ || !engine::Engine::exists()) return;
    std::weak_ptr<Ad> weak = weak_from_this();
    scheduler().delay(0, [weak, fn = std::move(fn)] {
        auto self = weak.lock();  // keeps the ad alive while its handler runs
        if (self && !self->destroyed_) fn(*self);
    }, true, life_);
}

// The token is tested before view_ is dereferenced, since the view may have been freed elsewhere.
bool AdNetwork::Ad::IsShowing() const { return view_ && !viewLife_.expired() && !view_->isClosed(); }
HouseAd* AdNetwork::Ad::view() const { return IsShowing() ? view_ : nullptr; }

void AdNetwork::Ad::Show(std::function<void(const Reward&)> onReward) {
    if (destroyed_) return;
    if (!CanShowAd() || settings_.showFailure) {
        // A failed show uses the ad up as well, so CanShowAd is false from here on.
        shown_ = true;
        post([](Ad& a) {
            // Calling a copy lets the handler replace or clear the field while it runs.
            auto h = a.OnAdFullScreenContentFailed;
            if (h) h(AdError{kShowFailed, "The ad could not be shown"});
        });
        return;
    }
    shown_ = true;
    view_ = HouseAd::Present(kindOf(format), settings_.seconds, settings_.testAd);
    viewLife_ = view_->lifeToken();
    view_->closeByItselfAt = settings_.closeAfter;
    std::weak_ptr<Ad> weak = weak_from_this();
    double amount = settings_.rewardAmount;
    // For the other formats onReward is dropped without being called.
    if (format == Format::Rewarded) {
        view_->onRewardEarned = [weak, amount, onReward = std::move(onReward)] {
            if (auto self = weak.lock())
                self->post([amount, onReward](Ad&) {
                    Reward r;
                    r.amount = amount;
                    if (onReward) onReward(r);
                });
        };
    }
    view_->onClosed = [weak] {
        if (auto self = weak.lock()) {
            // Cleared before the handler is posted, so IsShowing is already false when the closed
            // handler runs.
            self->view_ = nullptr;
            self->post([](Ad& a) {
                auto h = a.OnAdFullScreenContentClosed;
                if (h) h();
            });
        }
    };
    post([](Ad& a) {
        auto h = a.OnAdFullScreenContentOpened;
        if (h) h();
    });
}

// The flag goes first so that nothing more can be posted. The view's callbacks are cleared before
// it is destroyed, so taking it down reports neither a close nor a reward.
void AdNetwork::Ad::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    life_.reset();
    if (view_ && !viewLife_.expired()) {
        view_->onClosed = nullptr;
        view_->onRewardEarned = nullptr;
        view_->destroy();
    }
    view_ = nullptr;
}

// ---------------------------------------------------------------- banners

AdNetwork::Banner::Banner(std::string id, AdSize s, int x_, int y_, engine::Node* slot, bool testAd,
                          std::optional<AdError> fail, float loadSeconds)
    : unitId(std::move(id)), size(s), x(x_), y(y_), slot_(slot), testAd_(testAd), fail_(std::move(fail)),
      loadSeconds_(loadSeconds), life_(std::make_shared<int>(0)) {
    if (slot_) slotLife_ = slot_->lifeToken();
}

AdNetwork::Banner::~Banner() { Destroy(); }

// The token guards against a freed node, isDestroyed against one that is marked destroyed but
// still in memory; the token must be tested first.
engine::Node* AdNetwork::Banner::slot() const {
    return slot_ && !slotLife_.expired() && !slot_->isDestroyed() ? slot_ : nullptr;
}

void AdNetwork::Banner::LoadAd() {
    // A second call during a load is ignored; once the load has ended, another may start.
    if (destroyed_ || loading_ || !engine::Engine::exists()) return;
    loading_ = true;
    std::weak_ptr<Banner> weak = weak_from_this();
    scheduler().delay(loadSeconds_, [weak] {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        self->loading_ = false;
        // A failure fixed at creation outranks an offline device, which outranks a missing slot.
        std::optional<AdError> err = self->fail_;
        if (!err && !reachable()) err = AdError{kNetworkError, "Network error: the device is offline"};
        if (!err && !self->slot()) err = AdError{kInternalError, "The banner's place is gone"};
        if (err) {
            auto h = self->OnBannerAdLoadFailed;
            if (h) h(*err);
            return;
        }
        self->loaded_ = true;
        auto h = self->OnBannerAdLoaded;
        if (h) h();
    }, true, life_);
}

bool AdNetwork::Banner::IsShowing() const { return view_ && !viewLife_.expired() && !view_->isDestroyed(); }

// Needs a finished load and a living slot. The view goes into the slot; x, y and size do not place
// it.
void AdNetwork::Banner::Show() {
    if (destroyed_ || !loaded_ || IsShowing()) return;
    engine::Node* s = slot();
    if (!s) return;
    view_ = HouseAd::AddBanner(s, testAd_);
    viewLife_ = view_->lifeToken();
}

void AdNetwork::Banner::removeView() {
    if (IsShowing()) view_->destroy();
    view_ = nullptr;
}

// loaded_ stays set, so Show can bring the banner back without another load.
void AdNetwork::Banner::Hide() { removeView(); }

void AdNetwork::Banner::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    life_.reset();
    removeView();
}

float AdNetwork::Banner::GetHeightInPixels() const { return size.height * PixelsPerPoint(); }

// FullWidth or any width of zero or less stands for the whole screen; 300 points at 2 pixels per
// point give 600.
float AdNetwork::Banner::GetWidthInPixels() const {
    int w = size.width == FullWidth || size.width <= 0 ? FullWidthPoints() : size.width;
    return w * PixelsPerPoint();
}
