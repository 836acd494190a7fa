/*
 * Runs a prize wheel screen: it offers spins, draws a sector by weight, stores the prize, then
 * turns the disc to show it. Create fills Sectors before Build lays out the nodes, and showing the
 * screen runs Enable and then OnShow to load the timer and the stock. RefreshButtons sets the
 * controls from availableSpins, and update drives the free-spin countdown and any turn in
 * progress. TurnWheel commits the prize and the used spin before the disc moves, so Rotate and the
 * reward callbacks only present a result already stored. RewardDone ends the cycle and gives the
 * controls back.
 */
#include "economy/FortuneWheelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "art/Art.h"
#include "economy/Config.h"
#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/Purchase.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/Random.h"
#include "engine/UiShapes.h"
#include "framework/Achievements.h"
#include "framework/Adverts.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

Prefs& prefs() { return Engine::get().prefs(); }

// The rim painted into the backdrop and the turning disc both take this radius and the centre
// below, so the two stay aligned when either value changes.
constexpr float kWheelRadius = 280;
constexpr Vec2 kWheelCentre{360, 515};
// Plates that never move, drawn into the backdrop (top-left corners and sizes).
constexpr Rect kHeaderRect{0, 0, 720, 136};
// Build places the live chip node from this same rectangle, so the painted plate and the labels
// over it move together. The odds plate and BuildOdds share kOddsRect in the same way.
constexpr Rect kChipRect{25, 145, 300, 46};
constexpr Rect kOddsRect{10, 1117, 700, 150};

// Sector colours, repeated round the wheel.
const Color kSectorColours[] = {Color(236, 64, 80),  Color(40, 150, 235), Color(255, 176, 32), Color(140, 80, 210),
                                Color(52, 186, 96),  Color(250, 110, 40), Color(30, 190, 200), Color(220, 60, 160)};
// The index wraps after the eighth colour, so sector 8 takes colour 0 again. The disc, the value
// outlines and the odds swatches all use the same index, which lets a player match a row of odds
// to its sector.
Color sectorColour(size_t i) { return kSectorColours[i % std::size(kSectorColours)]; }

// Where sector i sits on the wheel picture: centred on the angle the pointer
// shows when the wheel rests at the sector's final angle (0 = up, clockwise).
float sectorCentre(int startAngle) { return -float(startAngle + FortuneWheelManager::kRestOffset); }

// The painting lambda holds its own copies of the angles and the radius, so it does not depend on
// the caller's vector still being there when it runs.
PicturePtr wheelPicture(const std::vector<int>& angles, float radius) {
    const int d = int(radius * 2);
    auto pic = Picture::later(d, d, "wheel", [angles, radius](Picture& out) {
    Painter p(out);
    const Vec2 c{radius, radius};
    // Every sector has the same width whatever its weight: eight sectors get 45 degrees each. The
    // empty case is handled apart to avoid dividing by zero.
    const float w = angles.empty() ? 360.f : 360.f / float(angles.size());
    for (size_t i = 0; i < angles.size(); ++i) {
        const float mid = sectorCentre(angles[i]);
        const Color base = sectorColour(i);
        p.fillArc(c, radius, 0, mid - w / 2, mid + w / 2,
                  Paint::radial(c, radius, base.scaled(0.75f), base.scaled(1.15f)));
    }
    // Spokes between the sectors.
    for (size_t i = 0; i < angles.size() && angles.size() > 1; ++i) {
        // One spoke on each sector's leading edge is enough, because its other edge is the next
        // sector's leading edge. Angles count clockwise from up, hence sine for x and minus cosine
        // for y. A single sector gets no spoke.
        const float a = (sectorCentre(angles[i]) - w / 2) * float(M_PI) / 180.f;
        p.line(c, {c.x + std::sin(a) * radius, c.y - std::cos(a) * radius}, 4, Color(255, 240, 200, 230));
    }
    p.strokeCircle(c, radius - 3, 6, Color(255, 236, 170));
    });
    pic->round = true;  // the disc turns: only its circle's box is redrawn
    return pic;
}

// The rim round the wheel, centred on `c`.
void drawRim(Painter& p, Vec2 c, float radius) {
    const float R = radius + 34;
    const float d = R * 2;
    p.fillCircle(c, R, Paint::radial({R * 0.8f, R * 0.6f}, R, Color(255, 40, 40, 60), Color(0, 0, 0, 0)));
    // The ring starts 6 inside the disc's edge, so no gap shows between the two. For a radius of
    // 280 it covers 274 to 310.
    p.fillArc(c, R - 4, radius - 6, 0, 360,
              Paint::linear({0, c.y - R}, Color(255, 222, 110), {0, c.y - R + d}, Color(200, 120, 20)));
    p.strokeCircle(c, R - 4, 4, Color(150, 80, 10));
    p.strokeCircle(c, radius, 4, Color(150, 80, 10));
    // Sixteen bulbs, 22.5 degrees apart, sit 16 outside the disc's edge and alternate between two
    // colours.
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * 22.5f * float(M_PI) / 180.f;
        const Vec2 b{c.x + std::sin(a) * (radius + 16), c.y - std::cos(a) * (radius + 16)};
        p.fillCircle(b, 9, Paint::radial(b, 9, Color(255, 255, 230), i % 2 ? Color(255, 200, 60) : Color(255, 120, 80)));
    }
}

PicturePtr pointerPicture() {
    // Painted on the first call and shared by every later one, so a change made to the returned
    // picture would show wherever it is used.
    static PicturePtr cache;
    if (cache) return cache;
    auto pic = std::make_shared<Picture>(80, 100, "wheel-pointer");
    Painter p(*pic);
    p.fillPolygon({{8, 10}, {72, 10}, {40, 96}}, Color(120, 20, 20, 160));
    p.fillPolygon({{6, 4}, {74, 4}, {40, 90}}, Paint::linear({0, 0}, Color(255, 90, 90), {0, 90}, Color(190, 20, 30)));
    p.strokePolyline({{6, 4}, {74, 4}, {40, 90}}, 4, Color(255, 226, 120), true);
    p.fillCircle({40, 24}, 10, Color(255, 236, 170));
    pic->touch();
    return cache = pic;
}

PicturePtr hubPicture() {
    static PicturePtr cache;
    if (cache) return cache;
    auto pic = std::make_shared<Picture>(130, 130, "wheel-hub");
    Painter p(*pic);
    p.fillCircle({65, 68}, 62, Color(0, 0, 0, 90));
    p.fillCircle({65, 64}, 60, Paint::radial({50, 44}, 70, Color(255, 238, 150), Color(214, 130, 20)));
    p.strokeCircle({65, 64}, 58, 4, Color(150, 80, 10));
    pic->touch();
    return cache = pic;
}

// The screen behind the turning disc, drawn once as one opaque picture:
// the purple backdrop, the glow and rays round the wheel, and the rim (the
// disc covers the rim's inner edge). Everything static costs one copy a frame.
PicturePtr backdropPicture(Vec2 centre, float radius) {
    // One picture serves all calls: the centre and radius of the first call are painted, and later
    // arguments are not looked at.
    static PicturePtr cache;
    if (cache) return cache;
    auto pic = Picture::later(720, 1280, "wheel-backdrop", [centre, radius](Picture& out) {
    Painter p(out);
    p.fillRect({0, 0, 720, 1280}, Paint::linear({0, 0}, Color(92, 40, 150), {0, 1280}, Color(24, 12, 60)));
    for (int i = 0; i < 18; ++i)
        for (int j = 0; j < 32; ++j)
            if ((i + j) % 2 == 0) p.fillCircle({20.f + i * 40, 20.f + j * 40}, 5, Color(255, 255, 255, 12));
    const float rays = radius + 110;
    p.fillCircle(centre, rays, Paint::radial(centre, rays, Color(255, 220, 120, 120), Color(255, 220, 120, 0)));
    for (int i = 0; i < 12; ++i)
        p.fillArc(centre, rays, 40, i * 30.f, i * 30.f + 12,
                  Paint::radial(centre, rays, Color(255, 240, 180, 70), Color(255, 240, 180, 0)));
    drawRim(p, centre, radius);
    p.blit(*ui::roundedRect(kHeaderRect.w, kHeaderRect.h, 0, Paint(Color(10, 6, 40, 200))), kHeaderRect);
    p.blit(*ui::pill(kChipRect.w, kChipRect.h, Color(10, 6, 40, 190), 2, Color(255, 220, 120, 160)), kChipRect);
    p.blit(*ui::roundedRect(kOddsRect.w, kOddsRect.h, 24, Paint(Color(10, 6, 40, 200)), 2, Color(255, 220, 120, 140)),
           kOddsRect);
    // Writes full alpha into the fourth byte of each pixel, so the translucent layers blended
    // above leave an opaque picture.
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    });
    return cache = pic;
}

}  // namespace

// ---------------------------------------------------------------- rules

std::vector<int> FortuneWheelManager::SectorAngles(int n) {
    // The division comes first and is in whole degrees: n = 8 gives 0, 45, 90 and so on to 315,
    // while n = 7 steps by 51. For n = 0 the loop body never runs, so nothing is divided by zero.
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(360 / n * i);
    return out;
}

// A negative weight counts as zero here, in SectorForDraw and in Odds. The three must agree, or
// the draw and the odds on screen would drift apart.
int FortuneWheelManager::WeightSum(const std::vector<int>& weights) {
    int w = 0;
    for (int x : weights) w += std::max(0, x);
    return w;
}

// Walks the running total until it reaches r. With weights 10, 0, 5, r = 10 gives sector 0 and r =
// 11 gives sector 2; for r of 1 or more a zero weight is never the one that reaches it.
int FortuneWheelManager::SectorForDraw(const std::vector<int>& weights, int r) {
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += std::max(0, weights[i]);
        if (sum >= r) return int(i);
    }
    // An r above the total falls to the last sector. Only an empty list gives -1, which callers
    // must handle before indexing.
    return weights.empty() ? -1 : int(weights.size()) - 1;
}

// Counts the draws of DrawSector that land on each sector, instead of dividing weight by total.
// Weights 3, 2, 5 sum to 10, so r runs over nine values and the chances are 3/9, 2/9 and 4/9.
std::vector<double> FortuneWheelManager::Odds(const std::vector<int>& weights) {
    std::vector<double> odds(weights.size(), 0.0);
    const int W = WeightSum(weights);
    // With no positive weight there is nothing to share out, and every chance stays at zero.
    if (W <= 0) return odds;
    // r runs over [1, W - 1] (just 1 when W is 1); count the draws each sector takes.
    const int top = std::max(1, W - 1);
    int before = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // The cap at top keeps the last weighted sector from counting a draw that cannot happen,
        // so the chances add up to one.
        const int upTo = std::min(before + std::max(0, weights[i]), top);
        odds[i] = upTo > before ? double(upTo - before) / double(top) : 0.0;
        before += std::max(0, weights[i]);
    }
    return odds;
}

// A value within 0.05 of a whole percent is printed without decimals, so 0.25 reads "25%" and not
// "25.0%", while 0.125 reads "12.5%".
std::string FortuneWheelManager::PercentText(double chance) {
    const double pct = chance * 100.0;
    char buf[32];
    if (std::fabs(pct - std::round(pct)) < 0.05)
        std::snprintf(buf, sizeof buf, "%.0f%%", pct);
    else
        std::snprintf(buf, sizeof buf, "%.1f%%", pct);
    return buf;
}

// The quintic 6p^5 - 15p^4 + 10p^3, which has zero slope at both ends, so the wheel starts and
// stops gently. At p = 0.5 it gives 0.125 * 4 = 0.5. The clamp removes rounding beyond 0 and 1.
float FortuneWheelManager::Smootherstep(float p) {
    const float e = p * p * p * (p * (6 * p - 15) + 10);
    return std::clamp(e, 0.f, 1.f);
}

// The wait is never longer than kFreeSpinHours from now, so a time stored under a clock that was
// set ahead cannot lock the free spin away for longer. A stored time in the past is returned as it
// is, which makes the spin due at once.
int64_t FortuneWheelManager::NextFreeTime(std::optional<int64_t> stored, int64_t now) {
    const int64_t latest = now + kFreeSpinHours * Ticks::PerHour;
    if (!stored) return latest;
    return std::min(*stored, latest);
}

// Works on whole seconds and treats an overdue time as zero. 3725 seconds become 1 hour, 2 minutes
// and 5 seconds; the hours are not wrapped at a day.
std::string FortuneWheelManager::CountdownText(int64_t remaining) {
    const int64_t secs = std::max<int64_t>(0, remaining / Ticks::PerSecond);
    return Format::TwoDigits(secs / 3600) + ":" + Format::TwoDigits(secs / 60 % 60) + ":" + Format::TwoDigits(secs % 60);
}

int FortuneWheelManager::DrawSector() const {
    const std::vector<int> weights = Weights();
    const int r = Random::instance().range(1, WeightSum(weights));  // 1 .. W - 1; 1 when W is 1
    return SectorForDraw(weights, r);
}

// The weights keep the order of Sectors, so an index found by SectorForDraw or Odds can be used on
// Sectors directly.
std::vector<int> FortuneWheelManager::Weights() const {
    std::vector<int> w;
    for (const auto& s : Sectors) w.push_back(s.Probability);
    return w;
}

// ---------------------------------------------------------------- life

FortuneWheelManager::FortuneWheelManager() : CanvasElement("FortuneWheelManager") {}

FortuneWheelManager* FortuneWheelManager::Create(Node* parent) {
    auto* w = parent->make<FortuneWheelManager>();
    w->Sectors = StaticDataController::Instance()->mConfig.wheelSectors;
    // The sectors must be set before this: the disc, the odds table and the reward callbacks are
    // all made from them.
    w->Build();
    // Creation: the stock, the decoration hidden, the values on the sectors.
    if (Engine::exists()) w->availableSpins = Profile().Spins();
    if (w->luckySpin) w->luckySpin->setActive(false);
    for (auto& s : w->Sectors)
        if (s.ValueTextObject) s.ValueTextObject->text = s.RewardValue;
    w->setActive(false);
    return w;
}

void FortuneWheelManager::Subscribe() {
    Events::RequestFortuneWheel += Handler(this, &FortuneWheelManager::OnRequestFortuneWheel);
    Events::RequestShop += Handler(this, &FortuneWheelManager::OnRequestShop);
}

void FortuneWheelManager::Unsubscribe() {
    Events::RequestFortuneWheel -= Handler(this, &FortuneWheelManager::OnRequestFortuneWheel);
    Events::RequestShop -= Handler(this, &FortuneWheelManager::OnRequestShop);
}

void FortuneWheelManager::OnRequestFortuneWheel() {
    Show();
    SetAsLastSibling();
}

// The balance bar's shop buttons lead to the shop tab under this screen.
void FortuneWheelManager::OnRequestShop() {
    // A request during a turn leaves the wheel open, so the turn can finish on the screen that
    // shows its reward.
    if (isShown() && !spinning) Hide();
}

void FortuneWheelManager::OnStartShowing() {
    Enable();
    OnShow();
}

void FortuneWheelManager::OnStartHiding() { OnHide(); }

// Settles nextFreeTurnTime, on which the countdown relies, so it has to run before OnShow
// refreshes the buttons.
void FortuneWheelManager::Enable() {
    shownSecond_ = -1;
    if (!IsFreeTurnEnabled) {
        if (nextTurnTimerGroup) nextTurnTimerGroup->setActive(false);
        return;
    }
    const int64_t now = Ticks::Now();
    const std::string key = Config::FORTUNE_WHEEL_LAST_FREE_TIME_KEY;
    // With no time stored yet, now is stored, and NextFreeTime then returns now: the first free
    // spin is due at once instead of after a full wait.
    if (!prefs().HasKey(key)) Profile().LastFortuneTime(Ticks::ToText(now));
    const std::string text = Profile().LastFortuneTime();
    const auto stored = Ticks::Parse(text);
    if (!stored) Log::warning("Fortune wheel: the stored free-spin time \"" + text + "\" is unreadable; the next one is due in 24 hours");
    nextFreeTurnTime = NextFreeTime(stored, now);
    // Writes back only when the time was unreadable or had to be shortened, so an ordinary opening
    // leaves the stored value alone.
    if (!stored || *stored != nextFreeTurnTime) Profile().LastFortuneTime(Ticks::ToText(nextFreeTurnTime));
    freeTurnAvailable = false;

    if (prefs().GetInt(kNotificationsKey, 1) == 1) {
        const int64_t stamp = int64_t(prefs().GetFloat(kReminderKey, 0));
        if ((now - stamp) / Ticks::PerHour % 24 > 4) prefs().SetFloat(kReminderKey, float(now));  // the hours part
    }
}

void FortuneWheelManager::OnShow() {
    // Read afresh on each showing, since the stock in the profile can change while this screen is
    // hidden.
    availableSpins = Profile().Spins();
    if (luckySpin) luckySpin->setActive(true);
    RefreshButtons();
}

void FortuneWheelManager::OnHide() {
    if (luckySpin) luckySpin->setActive(false);
    Adverts::ShowHomeBanner();
}

void FortuneWheelManager::OnBack() {
    // TurnWheel also hides the back button; this check covers calls that reach here some other way
    // during a turn.
    if (spinning) return;
    Hide();
    // The home screen's badges count the spins left.
    Events::RequestUpdateUI.Call();
}

// ---------------------------------------------------------------- buttons

void FortuneWheelManager::SetButtonEnabled(Button* b, bool on) {
    if (!b) return;
    b->interactable = on;
    // Only the children are dimmed here, so the label and icons fade while the alpha of the button
    // node itself is left alone.
    for (const auto& c : b->children()) c->alpha = on ? 1.f : kDisabledAlpha;
}

// Derives the state of every control from availableSpins. The spin button and the countdown panel
// share one place on the screen, and the conditions here never show both. Buying a spin or
// watching a video is open only when the stock is empty.
void FortuneWheelManager::RefreshButtons() {
    freeTurnAvailable = availableSpins > 0;
    if (spinButton) {
        spinButton->setActive(freeTurnAvailable);
        // Lifts the lock TurnWheel puts on the button for the length of a turn and its reward.
        spinButton->interactable = true;
        if (spinButton->label) spinButton->label->text = SpinLabel(availableSpins);
    }
    if (freeSpinButton) freeSpinButton->setActive(IsFreeTurnEnabled);
    if (buySpinButton) buySpinButton->setActive(IsPaidTurnEnabled);
    SetButtonEnabled(buySpinButton, !freeTurnAvailable);
    SetButtonEnabled(freeSpinButton, !freeTurnAvailable);
    if (nextTurnTimerGroup) nextTurnTimerGroup->setActive(!freeTurnAvailable && IsFreeTurnEnabled);
    if (spinsLabel) spinsLabel->text = std::to_string(availableSpins);
    // Forgetting the last second shown forces the countdown to write its text again, even if that
    // second has not changed.
    shownSecond_ = -1;
    if (IsFreeTurnEnabled && isShown()) UpdateFreeSpinTimer();  // the countdown shows from this frame on
}

// This can run every frame while a spin is ready, so a label is assigned only when its text
// differs.
void FortuneWheelManager::ShowReady() {
    if (freeTurnIndicator) freeTurnIndicator->setActive(true);
    if (timeToFreeIndicator) timeToFreeIndicator->setActive(true);
    for (Text* t : {countdownLabel, chipCountdownLabel})
        if (t && t->text != kReady) t->text = kReady;
}

// The next wait counts from now, not from when the spin fell due, so several missed days give one
// spin. If the commit fails, the fields keep their values and the next frame tries again.
void FortuneWheelManager::GrantFreeSpin(int64_t now) {
    PlayerData& pd = Profile();
    const int64_t next = now + kFreeSpinHours * Ticks::PerHour;
    // The spin and the timer it restarts: one commit.
    if (!pd.Transact([&] {
            // The sum is made in long long, so adding one to the largest int does not overflow
            // before it reaches the setter.
            pd.Spins(static_cast<long long>(pd.Spins()) + 1);
            pd.LastFortuneTime(Ticks::ToText(next));
        }))
        return;
    nextFreeTurnTime = next;
    // The stock and flags are set before RefreshButtons, because that calls UpdateFreeSpinTimer
    // again. The nested call then finds a spin in stock and does not grant a second one.
    availableSpins = pd.Spins();
    freeSpinInStock_ = true;
    freeTurnAvailable = true;
    ShowReady();
    RefreshButtons();
}

// Runs every frame while shown; reads only the clock, never the store,
// until a spin falls due.
void FortuneWheelManager::UpdateFreeSpinTimer() {
    const int64_t now = Ticks::Now();
    const int64_t left = nextFreeTurnTime - now;
    // A due free spin is not added while other spins remain; the chip only shows it as ready, and
    // the grant waits until the stock is used up.
    if (availableSpins > 0) {
        freeTurnAvailable = true;
        // Spins in stock that were bought (or paid by a video) are not the
        // free one: the chip goes on counting to it.
        if (freeSpinInStock_ || left <= 0) {
            ShowReady();
            return;
        }
    } else if (freeTurnAvailable) {
        // The stock is empty but the flag is still set: the last spin is turning or its reward is
        // on the way. Returning here holds back a new grant until RewardDone refreshes the buttons
        // and clears the flag.
        return;
    } else if (left <= 0) {
        GrantFreeSpin(now);
        return;
    }
    const int64_t second = left / Ticks::PerSecond;
    // The labels change once a second at most, although this runs every frame.
    if (second == shownSecond_) return;
    shownSecond_ = second;
    if (freeTurnIndicator) freeTurnIndicator->setActive(false);
    if (timeToFreeIndicator) timeToFreeIndicator->setActive(true);
    const std::string t = CountdownText(left);
    for (Text* l : {countdownLabel, chipCountdownLabel})
        if (l) l->text = t;
}

void FortuneWheelManager::update() {
    if (IsFreeTurnEnabled) UpdateFreeSpinTimer();
    if (spinning) Rotate(Engine::get().time.deltaTime);
}

// ---------------------------------------------------------------- spinning

void FortuneWheelManager::TurnWheelButtonClick() {
    // TurnWheel indexes Sectors without a check of its own, so an empty list has to be stopped
    // here.
    if (spinning || availableSpins <= 0 || Sectors.empty()) return;
    TurnWheel();
}

void FortuneWheelManager::TurnWheel() {
    sectorAngles = SectorAngles(int(Sectors.size()));
    // DrawSector answers -1 only for an empty list; the floor at 0 keeps that from turning into a
    // huge index.
    const int sector = std::max(0, DrawSector());
    // The sector is known as the wheel starts: its reward is stored now, with
    // the spin it uses, in one commit; the turning and the flight only show it.
    const FortuneWheelSector& s = Sectors[size_t(sector)];
    const bool gems = s.kind == FortuneWheelSector::Reward::Gems;
    PlayerData& pd = Profile();
    // Held back before the credit, so the counters do not give the result away while the disc
    // turns. Every path from here must pass the amount on to the reward flight or release it.
    CurrencyController::Withhold(gems, s.amount);
    if (!pd.Credit(gems ? PlayerData::Currency::Gems : PlayerData::Currency::Coins, s.amount,
                   [&] { pd.Spins(std::max(0, pd.Spins() - 1)); })) {
        CurrencyController::Release(gems, s.amount);
        Log::warning("Fortune wheel: the spin could not be stored; the wheel does not turn");
        // Nothing was stored, so the stock is read again and the buttons go back to match it.
        availableSpins = pd.Spins();
        RefreshButtons();
        return;
    }
    withheld_ = {gems, s.amount};
    if (backButton) backButton->setActive(false);
    if (spinButton) spinButton->interactable = false;
    availableSpins = pd.Spins();
    // The free spin counts as used only when the stock reaches zero. With a free and a bought spin
    // in stock, the first turn leaves the flag set.
    if (availableSpins == 0) freeSpinInStock_ = false;
    rotationTime = 0;
    Achievements::Send(Achievements::Report::WheelSpin);

    finalSector = sector;
    // The stop angle follows from the sector already drawn and paid, so the frame rate or a
    // dropped frame cannot change the result.
    finalAngle = FinalAngle(sectorAngles[size_t(finalSector)]);
    spinning = true;
    if (spinsLabel) spinsLabel->text = std::to_string(availableSpins);
    if (spinButton && spinButton->label) spinButton->label->text = SpinLabel(availableSpins);
}

// Works from elapsed time, so the turn lasts equally long at any frame rate. It places the disc
// between startAngle and finalAngle, and the first call after kSpinSeconds ends the turn.
void FortuneWheelManager::Rotate(float dt) {
    rotationTime += dt;
    const float angle = Circle ? Circle->rotation : startAngle;
    if (rotationTime <= kSpinSeconds && angle != finalAngle) {
        const float eased = Smootherstep(rotationTime / kSpinSeconds);
        if (Circle) Circle->rotation = startAngle + (finalAngle - startAngle) * eased;
        return;
    }
    spinning = false;
    // Dropping the whole turns leaves the picture where it is and keeps the angle from growing
    // with each spin: 1935 becomes 135. The next turn starts from there.
    startAngle = std::fmod(finalAngle, 360.f);
    if (Circle) Circle->rotation = startAngle;  // the last frame may have stopped a hair short
    if (finalSector >= 0 && finalSector < int(Sectors.size()) && Sectors[size_t(finalSector)].RewardCallback)
        Sectors[size_t(finalSector)].RewardCallback();
    else
        RewardDone();
}

// The callbacks hold a plain this, which works because they are stored in this object's own
// Sectors. The amount is copied, so each callback keeps its own.
void FortuneWheelManager::BindRewards() {
    for (auto& s : Sectors) {
        const int amount = s.amount;
        if (s.kind == FortuneWheelSector::Reward::Gems)
            s.RewardCallback = [this, amount] { RewardGems(amount); };
        else
            s.RewardCallback = [this, amount] { RewardCoins(amount); };
    }
}

// Until this runs after the flight, the back button stays hidden and the spin button locked, even
// though spinning is already false.
void FortuneWheelManager::RewardDone() {
    if (backButton) backButton->setActive(true);
    RefreshButtons();
}

void FortuneWheelManager::RewardCoins(int amount) {
    // The flight can end after this screen is destroyed. The token is tested before this is
    // touched, and an expired one makes the callback do nothing.
    std::weak_ptr<void> alive = lifeToken();
    // The amount passes to the flight here. Clearing the note first keeps onDestroy from releasing
    // it a second time.
    withheld_ = {};
    CurrencyController::Show(false, _pointer, amount, [this, alive] {
        if (!alive.expired()) RewardDone();
    });
}

void FortuneWheelManager::RewardGems(int amount) {
    std::weak_ptr<void> alive = lifeToken();
    withheld_ = {};
    CurrencyController::Show(true, _pointer, amount, [this, alive] {
        if (!alive.expired()) RewardDone();
    });
}

// The noted amount is above zero only between the credit in TurnWheel and the reward callback, so
// a screen destroyed at rest releases nothing.
void FortuneWheelManager::onDestroy() {
    // Gone while turning: the reward is stored; the counters show it now.
    if (withheld_.amount > 0) CurrencyController::Release(withheld_.gems, withheld_.amount);
    withheld_ = {};
    CanvasElement::onDestroy();
}

// ---------------------------------------------------------------- earning spins

void FortuneWheelManager::BuySpin() {
    if (!IsPaidTurnEnabled) return;
    std::weak_ptr<void> alive = lifeToken();
    Purchase::Offer o;
    o.currency = Purchase::Currency::Coins;
    o.price = TurnCost;
    o.question = SpinQuestion(TurnCost);
    // The grant captures nothing from this screen, so the spin is added even if the screen is gone
    // by then. Only the refresh in bought needs the screen alive.
    o.grant = [] { Profile().Spins(static_cast<long long>(Profile().Spins()) + 1); };
    o.bought = [this, alive] {
        if (alive.expired()) return;
        availableSpins = Profile().Spins();
        RefreshButtons();
    };
    Purchase::Ask(std::move(o));
}

std::string FortuneWheelManager::SpinQuestion(int cost) {
    return "Buy a spin for " + Purchase::PriceText(Purchase::Currency::Coins, cost) + "?";
}

void FortuneWheelManager::FreeSpin() {
    std::weak_ptr<void> alive = lifeToken();
    Events::RequestRewardedVideo.Call("<color=yellow>1</color> free spin.", [this, alive] {
        if (alive.expired()) return;
        // freeSpinInStock_ stays as it was, as it does for a bought spin, so the countdown to the
        // daily one goes on.
        Profile().Spins(static_cast<long long>(Profile().Spins()) + 1);
        availableSpins = Profile().Spins();
        RefreshButtons();
    }, [] {});
}

// Only the stored time goes; a running countdown keeps its value. The next Enable finds no key and
// makes a free spin due at once.
void FortuneWheelManager::ResetTimer() { prefs().DeleteKey(Config::FORTUNE_WHEEL_LAST_FREE_TIME_KEY); }

// ---------------------------------------------------------------- layout

void FortuneWheelManager::Build() {
    position = {360, 640};
    size = {720, 1280};
    auto* bg = make<Image>("Background", backdropPicture(kWheelCentre, kWheelRadius), Vec2{720, 1280});
    bg->raycastTarget = true;  // the home screen beneath takes no taps
    luckySpin = bg;

    auto* screen = make<Node>("Screen");
    // This node's origin is the top-left corner of the 720 by 1280 screen, so its children take
    // the same coordinates as the painted plates. Nodes made directly on the root count from its
    // centre instead.
    screen->position = {-360, -640};
    screen->pivot = {0, 0};
    screen->size = size;

    auto* header = screen->make<Node>("Header");
    header->size = {kHeaderRect.w, kHeaderRect.h};
    header->pivot = {0, 0};
    backButton = Theme::iconButton(header, "Back", Theme::Glyph::Back, {66, 68}, 84, Theme::kOrange);
    backButton->addListener([this] { OnBack(); });
    auto* title = Theme::label(header, "Title", "LUCKY SPIN", 46, {262, 68}, Theme::kGold, true, {300, 70});
    title->bestFit = true;
    title->outline = 4;
    title->outlineColor = Color(120, 40, 0, 230);
    // The balances, for the rewards to fly to (the home screen's bar beneath credits them).
    auto* bar = CurrencyController::Create(header, {629, 68}, true);
    bar->name = "CurrencyBar";
    if (bar->buttonSettings) bar->buttonSettings->setActive(false);

    // The free-spin chip: the countdown to the next free spin.
    auto* chip = screen->make<Node>("FreeSpinChip");
    chip->size = {kChipRect.w, kChipRect.h};
    // A position names the node's centre, so half the size is added to the corner: 25 + 150 = 175
    // and 145 + 23 = 168.
    chip->position = {kChipRect.x + kChipRect.w / 2, kChipRect.y + kChipRect.h / 2};
    timeToFreeIndicator = chip;
    Theme::label(chip, "Caption", "FREE SPIN", 20, {-60, 0}, Color(255, 226, 140), true, {104, 30});
    chipCountdownLabel = Theme::label(chip, "Countdown", kReady, 24, {76, 0}, Theme::kText, true, {128, 34});
    auto* dot = chip->make<Image>("Ready", ui::circle(18, Color(90, 230, 90), 2, Color(255, 255, 255)), Vec2{18, 18});
    dot->position = {-134, 0};
    freeTurnIndicator = dot;

    // The wheel: glow and rays behind, the turning disc, then the rim, hub and pointer on top.
    auto* holder = screen->make<Node>("WheelHolder");
    holder->position = kWheelCentre;
    BuildWheel(holder, kWheelRadius);
    auto* hub = holder->make<Image>("Hub", hubPicture(), Vec2{130, 130});
    spinsLabel = Theme::label(hub, "Spins", "0", 44, {0, -12}, Theme::kText, true, {110, 52});
    spinsLabel->outlineColor = Color(120, 50, 0, 230);
    auto* spinsCaption = Theme::label(hub, "Caption", "SPINS", 20, {0, 26}, Color(120, 50, 0), true, {110, 26});
    spinsCaption->outline = 0;
    auto* pointer = holder->make<Image>("Pointer", pointerPicture(), Vec2{80, 100});
    // The picture is 100 tall and centred at -294, so its tip at row 90 lies at -254, which is 26
    // inside the disc's edge.
    pointer->position = {0, -kWheelRadius - 14};
    _pointer = pointer;

    // Spin, or the wait for the next free one.
    spinButton = Theme::button(screen, "Spin", SpinLabel(0), {360, 902}, {300, 124}, Theme::kGreen, 40);
    spinButton->label->size = {280, 116};
    spinButton->addListener([this] { TurnWheelButtonClick(); });
    nextTurnTimerGroup = screen->make<Image>("NextTurn", ui::roundedRect(360, 118, 26, Paint(Color(10, 6, 40, 200)), 3,
                                                                         Color(255, 220, 120, 200)),
                                             Vec2{360, 118});
    // The same spot as the spin button, which RefreshButtons swaps with this panel.
    nextTurnTimerGroup->position = {360, 902};
    Theme::label(nextTurnTimerGroup, "Caption", "NEXT FREE SPIN IN", 24, {0, -30}, Color(255, 226, 140), true, {320, 32});
    countdownLabel = Theme::label(nextTurnTimerGroup, "Countdown", "00:00:00", 48, {0, 16}, Theme::kText, true, {320, 58});

    // Earning spins.
    buySpinButton = Theme::button(screen, "BuySpin", "BUY SPIN", {190, 1030}, {300, 100}, Theme::kBlue, 30);
    buySpinButton->label->position = {0, -20};
    buySpinButton->label->size = {260, 40};
    auto* coin = buySpinButton->make<Image>("Coin", Art::CoinIcon(), Vec2{34, 34});
    coin->position = {-34, 22};
    Theme::label(buySpinButton, "Price", Format::Amount(TurnCost), 28, {18, 22}, Theme::kText, true, {80, 34});
    buySpinButton->addListener([this] { BuySpin(); });
    freeSpinButton = Theme::button(screen, "FreeSpin", "FREE SPIN", {530, 1030}, {300, 100}, Theme::kOrange, 30);
    freeSpinButton->label->position = {0, -20};
    freeSpinButton->label->size = {260, 40};
    auto* play = freeSpinButton->make<Image>("Play", Theme::glyph(Theme::Glyph::Play, 30), Vec2{30, 30});
    play->position = {-62, 22};
    Theme::label(freeSpinButton, "Hint", "Watch video", 24, {18, 22}, Theme::kText, true, {150, 32})->bestFit = true;
    freeSpinButton->addListener([this] { FreeSpin(); });

    BuildOdds();
    BindRewards();
}

// The values and icons are children of Circle, so turning that one node carries them along with
// the painted sectors.
void FortuneWheelManager::BuildWheel(Node* holder, float radius) {
    sectorAngles = SectorAngles(int(Sectors.size()));
    Circle = holder->make<Image>("Circle", wheelPicture(sectorAngles, radius), Vec2{radius * 2, radius * 2});
    for (size_t i = 0; i < Sectors.size(); ++i) {
        const float mid = sectorCentre(sectorAngles[i]);
        const float a = mid * float(M_PI) / 180.f;
        const Vec2 dir{std::sin(a), -std::cos(a)};
        auto* value = Circle->make<Text>("Value" + std::to_string(i), Sectors[i].RewardValue, 34, Theme::kText);
        value->bold = true;
        value->outline = 3;
        value->outlineColor = sectorColour(i).scaled(0.4f).withAlpha(240);
        value->size = {120, 44};
        value->bestFit = true;
        value->position = dir * (radius * 0.74f);
        // Turned by the sector's own angle, the text reads outward on the disc and stands upright
        // once its sector rests under the pointer, where the two rotations cancel.
        value->rotation = mid;
        Sectors[i].ValueTextObject = value;
        const bool gems = Sectors[i].kind == FortuneWheelSector::Reward::Gems;
        auto* icon = Circle->make<Image>("Icon" + std::to_string(i), gems ? Art::GemIcon() : Art::CoinIcon(), Vec2{58, 58});
        icon->position = dir * (radius * 0.5f);
        icon->rotation = mid;
    }
}

void FortuneWheelManager::BuildOdds() {
    auto* panel = make<Node>("Odds");
    panel->size = {kOddsRect.w, kOddsRect.h};
    // The panel hangs on the root, whose origin is the screen's centre, so 360 and 640 are taken
    // off: x is 10 + 350 - 360 = 0 and y is 1117 + 75 - 640 = 552.
    panel->position = {kOddsRect.x + kOddsRect.w / 2 - 360, kOddsRect.y + kOddsRect.h / 2 - 640};
    Theme::label(panel, "Title", "ODDS PER SPIN", 22, {0, -54}, Color(255, 226, 140), true, {400, 30});
    // Taken from the same weights that DrawSector uses, so the table shows the chances that are
    // really played.
    const std::vector<double> odds = Odds(Weights());
    const size_t cols = 4;
    for (size_t i = 0; i < Sectors.size(); ++i) {
        // Four columns at -252, -84, 84 and 252. Index 4 starts the second row at (-252, 40), so
        // the panel has room for eight sectors.
        const float x = -252.f + float(i % cols) * 168.f;
        const float y = i / cols == 0 ? -14.f : 40.f;
        auto* cell = panel->make<Node>("Sector" + std::to_string(i));
        cell->position = {x, y};
        cell->size = {170, 48};
        auto* swatch = cell->make<Image>("Swatch", ui::circle(16, sectorColour(i), 2, Color(255, 255, 255)), Vec2{16, 16});
        swatch->position = {-70, 0};
        const bool gems = Sectors[i].kind == FortuneWheelSector::Reward::Gems;
        auto* icon = cell->make<Image>("Icon", gems ? Art::GemIcon() : Art::CoinIcon(), Vec2{30, 30});
        icon->position = {-50, 0};
        Theme::leftLabel(cell, "Value", Sectors[i].RewardValue, 21, {-6, 0}, {60, 30}, Theme::kText, true);
        auto* pct = Theme::leftLabel(cell, "Chance", i < odds.size() ? PercentText(odds[i]) : "", 21, {56, 0},
                                     {50, 30}, Theme::kGold, true);
        pct->alignment = TextAlign::Right;
        oddsLabels.push_back(pct);
    }
}
