/*
 * Runs the popup that hands out coins through a timed gift and a ladder of rewarded videos. The
 * rules are plain functions of the stored times and the current time. Opening the popup loads
 * those times into due-time fields, and update() then compares them with the clock, rewrites the
 * countdowns and switches the slots. Build() must run before the popup is shown, since it fills
 * the per-slot lists that the other methods index by slot number. A payment credits the profile
 * first and starts the coin flight afterwards, with the amount held off the counters in between.
 */
#include "economy/FreeRewards.h"

#include <algorithm>

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Achievements.h"
#include "framework/Adverts.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

Prefs& prefs() { return Engine::get().prefs(); }

// A missing key and an unreadable text both come back empty, so callers treat them alike; only the
// unreadable one is logged.
std::optional<int64_t> storedTicks(const char* key) {
    if (!prefs().HasKey(key)) return std::nullopt;
    const std::string text = prefs().GetString(key);
    auto t = Ticks::Parse(text);
    if (!t) Log::warning(std::string("Free rewards: the stored ") + key + " \"" + text + "\" is unreadable; it is set afresh");
    return t;
}

// Saves at once, which also writes out a preference set just before the call; UpdateAdHalf relies
// on this for the ladder step.
void storeTicks(const char* key, int64_t ticks) {
    prefs().SetString(key, Ticks::ToText(ticks));
    prefs().Save();
}

// Hours are not wrapped at 24. With 93,785 seconds left, 93785 / 3600 gives 26 h, 93785 / 60 % 60
// gives 3 m and 93785 % 60 gives 5 s.
struct Hms {
    int64_t h, m, s;
};
// Whole hours (days included), minutes and seconds of what is left, never below zero.
Hms split(int64_t remaining) {
    const int64_t secs = std::max<int64_t>(0, remaining / Ticks::PerSecond);
    return {secs / 3600, secs / 60 % 60, secs % 60};
}

// Drawn once and then shared by every locked row. The cache ignores S after the first call, so a
// second size would need a cache of its own.
PicturePtr padlock(float S) {
    static PicturePtr cache;
    if (cache) return cache;
    auto pic = std::make_shared<Picture>(int(S), int(S), "padlock");
    Painter p(*pic);
    // The shackle goes first: it reaches down to 0.60 S while the body starts at 0.42 S, so the
    // body hides its lower end.
    p.strokeRoundRect({S * 0.3f, S * 0.12f, S * 0.4f, S * 0.48f}, S * 0.2f, S * 0.09f, Color(220, 225, 235));
    p.fillRoundRect({S * 0.18f, S * 0.42f, S * 0.64f, S * 0.5f}, S * 0.1f,
                    Paint::linear({0, S * 0.42f}, Color(255, 214, 80), {0, S * 0.92f}, Color(206, 150, 30)));
    p.fillCircle({S * 0.5f, S * 0.62f}, S * 0.07f, Color(90, 60, 20));
    p.fillRect({S * 0.47f, S * 0.64f, S * 0.06f, S * 0.16f}, Color(90, 60, 20));
    pic->touch();
    return cache = pic;
}

}  // namespace

// ---------------------------------------------------------------- rules

int64_t FreeRewards::LocalMidnight(int64_t t) { return t - ((t % Ticks::PerDay) + Ticks::PerDay) % Ticks::PerDay; }

// Taking the smaller time undoes a clock that went back: with 18:00 stored and 10:00 now, the gift
// is due at 13:00. A stored time already past is kept, which means the gift is due.
int64_t FreeRewards::GiftDueTime(std::optional<int64_t> stored, int64_t now) {
    const int64_t latest = now + kGiftHours * Ticks::PerHour;
    return stored ? std::min(*stored, latest) : latest;
}

// Integer division drops the unfinished cycle. With a 5-hour cycle at 13:00, 13 / 5 gives 2 whole
// cycles, so the running one began at 10:00. The count restarts each midnight, so a cycle longer
// than a day yields midnight itself.
int64_t FreeRewards::CurrentCycleStart(int64_t now, int64_t cycle) {
    const int64_t midnight = LocalMidnight(now);
    // Also keeps the division below from dividing by zero.
    if (cycle <= 0) return midnight;
    return midnight + (now - midnight) / cycle * cycle;
}

// A stored start from long ago is returned unchanged. The due time worked out from it then lies in
// the past, and that is how UpdateAdHalf learns that the ladder must restart.
int64_t FreeRewards::CycleStart(std::optional<int64_t> stored, int64_t now, int64_t cycle) {
    if (!stored || *stored > now) return CurrentCycleStart(now, cycle);
    return *stored;
}

std::string FreeRewards::GiftCountdownText(int64_t remaining) {
    const Hms t = split(remaining);
    return Format::TwoDigits(t.h) + "h " + Format::TwoDigits(t.m) + "m " + Format::TwoDigits(t.s) + "s";
}

std::string FreeRewards::ResetCountdownText(int64_t remaining) {
    const Hms t = split(remaining);
    return "RESET IN: " + Format::TwoDigits(t.h) + " HOURS " + Format::TwoDigits(t.m) + " MUNITS  " +
           Format::TwoDigits(t.s) + " SECONDS";
}

// With current at 3, slots 1 and 2 are paid, 3 is available and 4 upwards are locked. A current
// equal to the slot count makes the whole ladder paid.
FreeRewards::SlotState FreeRewards::AdSlotState(int slot, int current) {
    if (slot < current) return SlotState::Paid;
    return slot == current ? SlotState::Available : SlotState::Locked;
}

int64_t FreeRewards::CycleTicks() {
    const Config& c = StaticDataController::Instance()->mConfig;
    const int64_t t = c.adTimerMaxHours * Ticks::PerHour + c.adTimerMaxMinutes * Ticks::PerMinute +
                      c.adTimerMaxSeconds * Ticks::PerSecond;
    // A zero or negative length would leave the due time at or before the cycle's start, and the
    // ladder would restart on every update.
    return t > 0 ? t : Ticks::PerDay;
}

// Works from the stored values alone, so it needs no popup. A missing or unreadable gift time
// counts as three hours away, hence not due.
int FreeRewards::BadgeCount(int64_t now) {
    const int64_t due = GiftDueTime(storedTicks(Config::NEXT_FREE_COINS_TIME_NAME), now);
    int count = due - now <= 0 ? 1 : 0;
    if (prefs().GetInt(Config::LAST_AD_REWARD, 1) <= 4) ++count;
    return count;
}

// ---------------------------------------------------------------- popup

FreeRewards::FreeRewards() : BasePopup("FreeRewards") {}

FreeRewards* FreeRewards::Create(Node* parent) {
    auto* p = parent->make<FreeRewards>();
    p->Build();
    return p;
}

void FreeRewards::Subscribe() { Events::RequestFreeRewards += Handler(this, &FreeRewards::OnRequestFreeRewards); }
void FreeRewards::Unsubscribe() { Events::RequestFreeRewards -= Handler(this, &FreeRewards::OnRequestFreeRewards); }

void FreeRewards::OnRequestFreeRewards() {
    AnimateShow();
    SetAsLastSibling();
}

void FreeRewards::OnStartShowing() {
    const int64_t now = Ticks::Now();
    // std::clamp needs its upper bound to be no lower than its lower one, so max(1, ...) covers an
    // empty slot list. The top value, slotCount(), is one past the last slot and means that every
    // video is paid.
    mCurrentReward = std::clamp(prefs().GetInt(Config::LAST_AD_REWARD, 1), 1, std::max(1, slotCount()));
    if (nextResetRewardTimerText) nextResetRewardTimerText->text = "";
    if (backButton) backButton->setActive(true);
    // No real countdown second is -1, so the next update writes both labels even if the second has
    // not changed since the last showing.
    giftSecond_ = resetSecond_ = -1;
    if (IsAdCoinsEnabled) {
        // The first cycle is counted from today's midnight rather than from the moment the popup
        // is first opened.
        if (!prefs().HasKey(Config::LAST_AD_COINS_TIME_NAME)) storeTicks(Config::LAST_AD_COINS_TIME_NAME, LocalMidnight(now));
        ReadAdDueTime();
    }
    if (IsFreeCoinsEnabled) {
        // The first time the popup opens, the gift is due at once. Without this line GiftDueTime
        // would see no stored time and make a new player wait three hours.
        if (!prefs().HasKey(Config::NEXT_FREE_COINS_TIME_NAME)) storeTicks(Config::NEXT_FREE_COINS_TIME_NAME, now);
        ReadGiftDueTime();
    }
    for (int i = 0; i < slotCount() && i < int(mRewards.size()); ++i)
        mRewardTexts[size_t(i)]->text = Format::Amount(mRewards[size_t(i)]);
    RefreshLadder();
    update();
}

// Reloads the ladder step and the end of its cycle. The start is written back only when CycleStart
// changed it, as for a time lying ahead of now; the step itself is left alone here.
void FreeRewards::ReadAdDueTime() {
    const int64_t now = Ticks::Now();
    mCurrentReward = std::clamp(prefs().GetInt(Config::LAST_AD_REWARD, 1), 1, std::max(1, slotCount()));
    const auto stored = storedTicks(Config::LAST_AD_COINS_TIME_NAME);
    const int64_t start = CycleStart(stored, now, CycleTicks());
    if (!stored || *stored != start) storeTicks(Config::LAST_AD_COINS_TIME_NAME, start);
    adnextFreeTime = start + CycleTicks();
}

void FreeRewards::ReadGiftDueTime() {
    const int64_t now = Ticks::Now();
    const auto stored = storedTicks(Config::NEXT_FREE_COINS_TIME_NAME);
    nextFreeTurnTime = GiftDueTime(stored, now);
    // An unreadable (or missing) time is written afresh, as the log says.
    if (!stored || *stored != nextFreeTurnTime) storeTicks(Config::NEXT_FREE_COINS_TIME_NAME, nextFreeTurnTime);
    // Availability is not decided here: UpdateTimedHalf sets it on its next run if the due time
    // has passed.
    isFreeCoinsAvailable = false;
}

void FreeRewards::update() {
    if (!isShown()) return;
    const int64_t now = Ticks::Now();
    if (IsFreeCoinsEnabled) UpdateTimedHalf(now);
    if (IsAdCoinsEnabled) UpdateAdHalf(now);
}

// Once the gift is found due, the flag stays set until it is collected or the due time is read
// again, and the countdown is skipped meanwhile. nextFreeTurnTime keeps its old value although the
// stored time moves on.
void FreeRewards::UpdateTimedHalf(int64_t now) {
    if (!isFreeCoinsAvailable) {
        const int64_t left = nextFreeTurnTime - now;
        if (left <= 0) {
            if (nextFreeRewardTimerText) nextFreeRewardTimerText->text = "-----";
            isFreeCoinsAvailable = true;
            // A gift left uncollected until the popup next opens is gone.
            storeTicks(Config::NEXT_FREE_COINS_TIME_NAME, now + kGiftHours * Ticks::PerHour);
        } else if (left / Ticks::PerSecond != giftSecond_) {
            giftSecond_ = left / Ticks::PerSecond;
            if (nextFreeRewardTimerText) nextFreeRewardTimerText->text = GiftCountdownText(left);
        }
    }
    // Slot 0 is switched here and not by RefreshLadder, which starts at slot 1. The button and the
    // waiting plate share one place, so exactly one of them should show.
    if (!mActives.empty() && mActives[0] && mActives[0]->activeSelf() != isFreeCoinsAvailable)
        mActives[0]->setActive(isFreeCoinsAvailable);
    if (!mOverlays.empty() && mOverlays[0] && mOverlays[0]->activeSelf() == isFreeCoinsAvailable)
        mOverlays[0]->setActive(!isFreeCoinsAvailable);
}

void FreeRewards::UpdateAdHalf(int64_t now) {
    const int64_t left = adnextFreeTime - now;
    if (left <= 0) {
        // The cycle is over: the ladder starts again at slot 1, here as in the store.
        const int64_t start = CurrentCycleStart(now, CycleTicks());
        // Set before storeTicks, whose Save then stores the step together with the new cycle
        // start.
        prefs().SetInt(Config::LAST_AD_REWARD, 1);
        storeTicks(Config::LAST_AD_COINS_TIME_NAME, start);
        mCurrentReward = 1;
        adnextFreeTime = start + CycleTicks();
        // Forces the reset label to be rewritten on the next update, when the new cycle's
        // countdown begins.
        resetSecond_ = -1;
        RefreshLadder();
        return;
    }
    if (left / Ticks::PerSecond == resetSecond_) return;
    resetSecond_ = left / Ticks::PerSecond;
    if (nextResetRewardTimerText) nextResetRewardTimerText->text = ResetCountdownText(left);
}

// A paid slot hides its WATCH button and so uncovers the green tick beneath it. A locked slot
// keeps the button active but covered by the overlay and not interactable.
void FreeRewards::ShowSlot(int i, SlotState s) {
    if (Node* m = mActives[size_t(i)]) m->setActive(s != SlotState::Paid);
    if (Node* o = mOverlays[size_t(i)]) o->setActive(s == SlotState::Locked);
    if (Button* b = mSlotButtons[size_t(i)]) b->interactable = s == SlotState::Available;
}

void FreeRewards::RefreshLadder() {
    if (slotCount() >= mCurrentReward)
        for (int i = 1; i < slotCount(); ++i) ShowSlot(i, AdSlotState(i, mCurrentReward));
}

// ---------------------------------------------------------------- rewards

void FreeRewards::OnCollectCoins(Node* coin) {
    if (!isFreeCoinsAvailable || mRewards.empty()) return;
    // The gift and its next due time: one commit; the coins fly for show.
    const int amount = mRewards[0];
    // Held back before the credit, so the counters do not show the coins ahead of their flight. A
    // failed credit must release the same amount; the gift then stays available for another tap.
    CurrencyController::Withhold(false, amount);
    if (!Profile().Credit(PlayerData::Currency::Coins, amount, [] {
            storeTicks(Config::NEXT_FREE_COINS_TIME_NAME, Ticks::Now() + kGiftHours * Ticks::PerHour);
        })) {
        CurrencyController::Release(false, amount);
        return;
    }
    if (backButton) backButton->setActive(false);
    // The flight can outlast the popup, so its callback checks this token before touching any
    // member.
    std::weak_ptr<void> alive = lifeToken();
    CurrencyController::Show(false, coin, amount, [this, alive] {
        if (!alive.expired() && backButton) backButton->setActive(true);
    });
    // Picks up the due time just stored and clears the availability flag; the UpdateTimedHalf call
    // below then swaps the button for the countdown without waiting for the next frame.
    ReadGiftDueTime();
    giftSecond_ = -1;
    UpdateTimedHalf(Ticks::Now());
    Events::RequestUpdateUI.Call();
}

// The WATCH buttons share this handler, and the slot comes from mCurrentReward rather than from
// the row tapped. ShowSlot leaves only that slot's button interactable, so the two agree.
void FreeRewards::OnRewardedAd() {
    const int c = mCurrentReward;
    if (c < 1 || c >= slotCount() || c >= int(mRewards.size())) return;  // every slot of this cycle is paid
    if (backButton) backButton->setActive(false);
    std::weak_ptr<void> alive = lifeToken();
    Events::RequestRewardedVideo.Call(AdMessage(mRewards[size_t(c)]), [this, alive] {
        if (alive.expired()) return;
        PayAdReward();
    }, [this, alive] {
        if (!alive.expired() && backButton) backButton->setActive(true);
    });
}

// Reads the step afresh instead of taking it from the request: if the cycle ended during the
// video, the ladder is back at slot 1 and that slot is paid. The bounds are checked again for the
// same reason.
void FreeRewards::PayAdReward() {
    const int c = mCurrentReward;
    if (c >= 1 && c < slotCount() && c < int(mRewards.size())) {
        // The slot's coins and the ladder's next step: one commit.
        const int amount = mRewards[size_t(c)];
        CurrencyController::Withhold(false, amount);
        if (Profile().Credit(PlayerData::Currency::Coins, amount,
                             [c] { prefs().SetInt(Config::LAST_AD_REWARD, c + 1); })) {
            mCurrentReward = c + 1;
            // The coins fly a moment after the video has gone.
            withheld_ += amount;
            // Until this runs the amount is counted in withheld_, where onDestroy can find it. It
            // is subtracted just before Show takes the coins over, so they are not released twice.
            // Two payments close together simply add up, such as 250 + 300 = 550.
            DelayAction(kAdPayDelay, [this, c, amount] {
                withheld_ -= amount;
                std::weak_ptr<void> alive = lifeToken();
                CurrencyController::Show(false, mCoins[size_t(c)], amount, [this, alive] {
                    if (!alive.expired() && backButton) backButton->setActive(true);
                });
            }, true);
        } else {
            CurrencyController::Release(false, amount);
            if (backButton) backButton->setActive(true);
        }
    } else if (backButton) {
        backButton->setActive(true);
    }
    Achievements::Send(Achievements::Report::RewardedFreeReward);
    RefreshLadder();
}

void FreeRewards::onDestroy() {
    // Gone before the coins flew: they are stored; the counters show them now.
    if (withheld_ > 0) CurrencyController::Release(false, withheld_);
    withheld_ = 0;
    BasePopup::onDestroy();
}

void FreeRewards::OnClose() {
    AnimateHide();
    Adverts::ShowHomeBanner();
    Events::RequestUpdateUI.Call();  // the badges count what is left
}

// ---------------------------------------------------------------- layout

void FreeRewards::Build() {
    auto* panel = CommonPopups::Frame(this, "FREE REWARDS", {640, 980});
    backButton = Theme::iconButton(panel, "Close", Theme::Glyph::Close, {286, -476}, 76, Theme::kRed);
    backButton->addListener([this] { OnClose(); });

    // Slot 0: the timed gift.
    auto* gift = panel->make<Image>("Gift", Theme::panelFace({580, 210}, Color(255, 236, 190), 26, Color(240, 170, 40), 4),
                                    Vec2{580, 210});
    gift->position = {0, -300};
    auto* glow = gift->make<Image>("Glow", ui::circle(170, Paint::radial({85, 85}, 85, Color(255, 210, 80, 220), Color(255, 210, 80, 0))),
                                   Vec2{170, 170});
    glow->position = {-196, -2};
    auto* coin = gift->make<Image>("Coins", Art::CoinIcon(), Vec2{120, 120});
    coin->position = {-196, -4};
    Theme::label(gift, "Caption", "FREE COINS", 30, {-18, -58}, Theme::kTextDark, true, {200, 40});
    auto* amount = Theme::label(gift, "Amount", "", 54, {-18, -6}, Theme::kGold, true, {200, 64});
    amount->outline = 4;
    amount->outlineColor = Color(150, 80, 0, 230);
    // Fixed text, to be changed together with kGiftHours.
    Theme::label(gift, "Hint", "Every 3 hours", 22, {-18, 44}, Theme::kGrey, true, {200, 30});
    auto* collect = Theme::button(gift, "Collect", "COLLECT", {186, 0}, {180, 80}, Theme::kGreen, 30);
    collect->addListener([this, collect] { OnCollectCoins(collect); });
    auto* wait = gift->make<Image>("Wait", ui::roundedRect(180, 80, 20, Paint(Color(60, 52, 80, 235))), Vec2{180, 80});
    wait->position = {186, 0};
    Theme::label(wait, "Caption", "NEXT IN", 18, {0, -20}, Color(255, 226, 140), true, {170, 24});
    nextFreeRewardTimerText = Theme::label(wait, "Timer", "-----", 26, {0, 12}, Theme::kText, true, {166, 34});
    nextFreeRewardTimerText->bestFit = true;
    mRewardTexts.push_back(amount);
    mCoins.push_back(collect);
    mActives.push_back(collect);
    mOverlays.push_back(wait);
    mSlotButtons.push_back(collect);

    // Slots 1..: one rewarded video each.
    auto* head = Theme::label(panel, "LadderCaption", "WATCH VIDEOS FOR MORE COINS", 28, {0, -162}, Theme::kTextDark, true,
                              {560, 40});
    head->bestFit = true;
    for (size_t i = 1; i < mRewards.size(); ++i) {
        auto* row = panel->make<Image>("Slot" + std::to_string(i),
                                       Theme::panelFace({580, 92}, Color(232, 240, 255), 22, Color(120, 160, 230), 3),
                                       Vec2{580, 92});
        // Rows are 92 high at a pitch of 102, leaving gaps of 10. Slot 1 sits at -94 and slot 5 at
        // 314, ending at 360, just above the reset timer. A sixth row would land at 416, over the
        // timer and the note.
        row->position = {0, -94.f + float(i - 1) * 102.f};
        auto* step = row->make<Image>("Step", ui::circle(56, Theme::kBlue, 3, Color(255, 255, 255)), Vec2{56, 56});
        step->position = {-246, -3};
        Theme::label(step, "Number", std::to_string(i), 28, {0, 0}, Theme::kText, true, {50, 40});
        auto* c = row->make<Image>("Coin", Art::CoinIcon(), Vec2{60, 60});
        c->position = {-170, -3};
        auto* amt = Theme::leftLabel(row, "Amount", "", 38, {-40, -3}, {180, 50}, Theme::kTextDark, true);
        // Never switched on or off: the WATCH button, made after it and wider, covers it until
        // ShowSlot hides the button.
        auto* paid = row->make<Image>("Paid", ui::circle(60, Theme::kGreen, 3, Color(255, 255, 255)), Vec2{60, 60});
        paid->position = {196, -3};
        auto* tick = paid->make<Image>("Tick", Theme::glyph(Theme::Glyph::Check, 42), Vec2{42, 42});
        (void)tick;
        auto* watch = Theme::button(row, "Watch", "WATCH", {180, -3}, {170, 70}, Theme::kOrange, 28);
        auto* play = watch->make<Image>("Play", Theme::glyph(Theme::Glyph::Play, 26), Vec2{26, 26});
        play->position = {-62, -3};
        watch->label->position = {14, -3};
        watch->label->size = {110, 60};
        watch->addListener([this] { OnRewardedAd(); });
        auto* lock = row->make<Image>("Locked", ui::roundedRect(576, 88, 22, Paint(Color(40, 40, 60, 150))), Vec2{576, 88});
        lock->position = {0, -3};
        lock->raycastTarget = true;  // a locked slot takes no tap
        auto* plate = lock->make<Image>("Plate", ui::roundedRect(170, 70, 22, Paint(Color(96, 100, 120))), Vec2{170, 70});
        plate->position = {180, 0};
        auto* pl = plate->make<Image>("Padlock", padlock(48), Vec2{48, 48});
        pl->position = {-50, -2};
        Theme::label(plate, "Caption", "LOCKED", 20, {24, 0}, Color(230, 232, 240), true, {96, 28});
        mRewardTexts.push_back(amt);
        mCoins.push_back(c);
        mActives.push_back(watch);
        mOverlays.push_back(lock);
        mSlotButtons.push_back(watch);
    }
    nextResetRewardTimerText = Theme::label(panel, "ResetTimer", "", 24, {0, 395}, Theme::kTextDark, true, {580, 36});
    nextResetRewardTimerText->bestFit = true;
    Theme::label(panel, "Note", "The videos start again every day at midnight.", 22, {0, 435}, Theme::kGrey, true,
                 {580, 30});
}
