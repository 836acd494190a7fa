/*
 * Works out from one stored timestamp whether today's coin gift is still open, pays it, and shows
 * that state in a popup. AvailableRewards() compares the day of the stored claim with today, and
 * the payment, the button and the countdown follow from its answer. The popup keeps no claim state
 * of its own: Refresh() derives its look afresh on opening, after a tap and on each update while
 * shown. The opening event reaches it only between Subscribe() and Unsubscribe().
 */
#include "services/DailyRewards.h"

#include <cstdio>

#include "art/Art.h"
#include "economy/Profile.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "ui/CommonPopups.h"
#include "ui/SoundsController.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// Whole-number division makes the result change exactly at local midnight, so equal results mean
// the same calendar day, not less than 24 hours apart.
int64_t dayOf(int64_t localTicks) { return localTicks / Ticks::PerDay; }

}  // namespace

DailyRewards::DailyRewards(std::string name) : BasePopup(std::move(name)) {
    // The first popup made keeps the slot; a later one leaves it alone, and unregister() clears it
    // only for its owner.
    if (!Instance) Instance = this;
}

DailyRewards::~DailyRewards() { unregister(); }

void DailyRewards::unregister() {
    if (Instance == this) Instance = nullptr;
}

std::optional<int64_t> DailyRewards::LastClaim() {
    Prefs& prefs = Engine::get().prefs();
    if (!prefs.HasKey(kLastClaimKey)) return std::nullopt;
    auto ticks = Ticks::Parse(prefs.GetString(kLastClaimKey));
    // Unreadable text then counts as no claim at all, and the next successful claim overwrites it.
    if (!ticks) Log::warning("Daily reward: the stored claim time is unreadable; today's gift is offered");
    return ticks;
}

int DailyRewards::AvailableRewards() {
    auto last = LastClaim();
    // A claim stamped on another day, the future included (the clock was
    // set back), leaves today's gift open.
    return last && dayOf(*last) == dayOf(Ticks::Now()) ? 0 : 1;
}

bool DailyRewards::Claim() {
    // Checked again here because the method is public and static: it must hold without the popup's
    // button being greyed out first.
    if (AvailableRewards() <= 0) return false;
    // The claim and the coins: one commit, so neither a second tap nor a
    // kill in between pays twice or not at all.
    Prefs& prefs = Engine::get().prefs();
    auto& profile = Profile();
    return profile.Credit(PlayerData::Currency::Coins, kRewardCoins,
                          [&] { prefs.SetString(kLastClaimKey, Ticks::ToText(Ticks::Now())); });
}

std::string DailyRewards::NextGiftText(int64_t now) {
    // Start of the next day minus now. At 18:47:51 that leaves 18729 seconds: 18729 / 3600 = 5
    // hours, 312 % 60 = 12 minutes and 18729 % 60 = 9 seconds. Exactly at midnight a full day is
    // left.
    int64_t left = (dayOf(now) + 1) * Ticks::PerDay - now;
    int64_t secs = std::max<int64_t>(0, left / Ticks::PerSecond);
    char buf[64];
    std::snprintf(buf, sizeof buf, "Next gift in %02lldh %02lldm %02llds", (long long)(secs / 3600),
                  (long long)(secs / 60 % 60), (long long)(secs % 60));
    return buf;
}

void DailyRewards::Subscribe() { Events::RequestDailyRewards += Handler(this, &DailyRewards::OnRequestDailyRewards); }

void DailyRewards::Unsubscribe() { Events::RequestDailyRewards -= Handler(this, &DailyRewards::OnRequestDailyRewards); }

void DailyRewards::OnRequestDailyRewards() {
    AnimateShow();
    SetAsLastSibling();
}

void DailyRewards::OnStartShowing() { Refresh(); }

void DailyRewards::OnCollect() {
    if (!Claim()) {
        // A refused claim still redraws, so a gift that was already taken shows as collected.
        Refresh();
        return;
    }
    // The payment is already made at this point, so a missing sound controller costs only the
    // sound.
    if (auto* s = SoundsController::Instance()) s->PlayOneShot(s->coins);
    Refresh();
    // The badges counting the gift refresh with the home screen.
    Events::RequestUpdateUI.Call();
}

void DailyRewards::OnClose() { AnimateHide(); }

void DailyRewards::update() {
    // The countdown ticks while the popup is open; at midnight the next gift opens.
    if (isShown()) Refresh();
}

void DailyRewards::Refresh() {
    const bool ready = AvailableRewards() > 0;
    if (mStatusText) {
        std::string t = ready ? "Your daily gift is ready!" : NextGiftText(Ticks::Now());
        // Refresh() runs on every update while shown, but the text changes at most about once a
        // second, so it is assigned only when it differs.
        if (mStatusText->text != t) mStatusText->text = t;
    }
    if (mBtnCollect) {
        mBtnCollect->interactable = ready;
        if (mBtnCollect->label) mBtnCollect->label->text = ready ? "COLLECT" : "COLLECTED";
    }
    if (mCoin) mCoin->color = ready ? Color(255, 255, 255) : Color(255, 255, 255, 150);
}

DailyRewards* DailyRewards::Create(Node* parent) {
    auto* p = parent->make<DailyRewards>();
    auto* panel = CommonPopups::Frame(p, "DAILY REWARD", {600, 700});

    // A glow behind a big coin.
    auto* glow = panel->make<Image>("Glow");
    glow->picture = ui::circle(300, Paint::radial({150, 150}, 150, Color(255, 220, 90, 200), Color(255, 220, 90, 0)));
    glow->size = {300, 300};
    glow->position = {0, -110};
    p->mCoin = panel->make<Image>("Coin", Art::CoinIcon(), Vec2{180, 180});
    p->mCoin->position = {0, -110};

    p->mAmountText = panel->make<Text>("Amount", "+" + Format::Amount(kRewardCoins), 64, Theme::kGold);
    p->mAmountText->bold = true;
    p->mAmountText->outline = 4;
    p->mAmountText->outlineColor = Color(140, 70, 0, 230);
    p->mAmountText->size = {400, 80};
    p->mAmountText->position = {0, 40};

    // Left empty here; OnStartShowing() has Refresh() fill it in when the popup opens.
    p->mStatusText = panel->make<Text>("Status", "", 32, Theme::kTextDark);
    p->mStatusText->bold = true;
    p->mStatusText->size = {520, 50};
    p->mStatusText->position = {0, 115};

    p->mBtnCollect = Theme::button(panel, "Collect", "COLLECT", {0, 230}, {320, 100}, Theme::kGreen);
    p->mBtnCollect->addListener([p] { p->OnCollect(); });
    p->mBtnClose = Theme::iconButton(panel, "Close", Theme::Glyph::Close, {262, -322}, 72, Theme::kRed);
    p->mBtnClose->addListener([p] { p->OnClose(); });
    return p;
}
