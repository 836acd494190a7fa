/*
 * Shows one chest place as empty, locked, unlocking or ready, and turns taps into events. No
 * remaining time is stored: the start tick sits in the preferences under the chest's id, and each
 * timer beat compares the end time with the clock, so time also passes while the app is closed.
 * When it runs out, the slot updates the profile, redraws itself and then raises the update event.
 * Slots that follow the profile listen for that event while enabled and load their own chest; the
 * others show what their owner hands to Refresh().
 */
#include "economy/ChestSlot.h"

#include <algorithm>

#include "art/Art.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Painter.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "ui/Theme.h"

using namespace engine;

namespace {


// `draw` is a plain function pointer, so the lambdas given to it cannot capture anything: the
// painter and the side length are all they have to work with.
PicturePtr drawn(const char* name, int size, void (*draw)(Painter&, float)) {
    auto pic = std::make_shared<Picture>(size, size, name);
    Painter p(*pic);
    draw(p, float(size));
    pic->touch();
    return pic;
}

// The outline grows by one unit per 12 of font size, rounded down but at least 1: size 20 gets 1,
// size 24 gets 2. The font size is held at 10 or more to agree with minFontSize, the lower limit
// of the best fit.
Text* outlined(Node* parent, const std::string& name, const std::string& text, float fontSize, Vec2 pos, Vec2 box,
               Color outline = Color(10, 14, 40, 220)) {
    auto* t = parent->make<Text>(name, text, std::max(10, int(fontSize)), Theme::kText);
    t->bold = true;
    t->outline = std::max(1, int(fontSize / 12));
    t->outlineColor = outline;
    t->size = box;
    t->bestFit = true;
    t->minFontSize = 10;
    t->position = pos;
    return t;
}

}  // namespace

// ---------------------------------------------------------------- time

ChestSlot::Parts ChestSlot::Split(int64_t ticks) {
    // For example, 90061 seconds split into 25 h, 1 min and 1 s. Less than one second, on either
    // side of zero, gives all zeros, and a longer overdue time gives parts that are zero or
    // negative.
    const int64_t total = ticks / Ticks::PerSecond;  // toward zero, like the parts of a time span
    Parts p;
    p.hours = total / 3600;  // all of them: a 24 h chest shows "24h 00m"
    p.minutes = (total / 60) % 60;
    p.seconds = total % 60;
    return p;
}

// Reads the tick at which the chest began to unlock. A chest with no stored start is treated as
// starting now and nothing is written, so its end stays a full duration away however often it is
// asked.
int64_t ChestSlot::UnlockStart(const Chest& chest) {
    auto& prefs = Engine::get().prefs();
    if (!chest.mId.empty() && prefs.HasKey(chest.mId)) {
        const int64_t now = Ticks::Now();
        auto t = Ticks::Parse(prefs.GetString(chest.mId));
        // A start equal to now is accepted. Text that does not parse and a start in the future
        // both fall through to the reset below.
        if (t && *t <= now) return *t;
        // A start in the future: the device's clock was set back. The chest
        // then counts its whole time again from now, never less.
        Log::warning("Chest " + chest.mId + (t ? ": stored unlock start is later than now (the clock was set back)"
                                               : ": stored unlock start is not a tick count") + "; counting from now");
        // Storing the new start makes the next call find a valid one; otherwise every call would
        // begin the wait again and the chest would never get ready.
        prefs.SetString(chest.mId, Ticks::ToText(now));
        return now;
    }
    return Ticks::Now();
}

void ChestSlot::StoreUnlockStart(const Chest& chest) {
    // The id is the preference key, so a chest without one has nowhere to keep its start.
    if (chest.mId.empty()) return;
    auto& prefs = Engine::get().prefs();
    prefs.SetString(chest.mId, Ticks::ToText(Ticks::Now()));
    // Saved at once, so the start does not depend on some later save.
    prefs.Save();
}

// Everything is in ticks: a chest of 30 seconds ends 30 * Ticks::PerSecond after its start. The
// first factor is a long long, so the product is computed in 64 bits.
int64_t ChestSlot::EndTime(const Chest& chest) { return UnlockStart(chest) + chest.UnlockSeconds() * Ticks::PerSecond; }

ChestSlot::Parts ChestSlot::Remaining(const Chest& chest) { return Split(EndTime(chest) - Ticks::Now()); }

ChestSlot::Parts ChestSlot::Duration(const Chest& chest) { return Split(chest.UnlockSeconds() * Ticks::PerSecond); }

// Shows the two largest useful units: 30 seconds read "00m 30s", while 1 h 5 min 20 s read "01h
// 05m" and the seconds are dropped.
std::string ChestSlot::LockedText(const Parts& full) {
    if (full.hours == 0) return Format::TwoDigits(full.minutes) + "m " + Format::TwoDigits(full.seconds) + "s";
    return Format::TwoDigits(full.hours) + "h " + Format::TwoDigits(full.minutes) + "m";
}

std::string ChestSlot::RunningText(const Parts& left) {
    return Format::TwoDigits(left.hours) + "h " + Format::TwoDigits(left.minutes) + "m  " +
           Format::TwoDigits(left.seconds) + "s";
}

std::string ChestSlot::UnlockedInText(const Parts& left) {
    return "Unlocked in : " + Format::TwoDigits(left.hours) + "h " + Format::TwoDigits(left.minutes) + "m " +
           Format::TwoDigits(left.seconds) + "s";
}

// Counts the chests in state 1 across the whole profile, not just this slot; Refresh() uses the
// number to choose what a locked chest offers.
int ChestSlot::UnlockingCount() {
    const auto& list = Profile().mChestList;
    return int(std::count_if(list.begin(), list.end(), [](const Chest& c) { return c.mState == 1; }));
}

// Prefers the catalogue's icon. The drawn icon is the fallback both for a kind the catalogue lacks
// and for an entry whose picture comes back null.
PicturePtr ChestSlot::KindPicture(int kind) {
    for (const Chest& c : StaticDataController::Instance()->mConfig.mChests)
        if (c.mType == kind)
            if (PicturePtr p = c.mIcon.get()) return p;
    return Art::ChestIcon(kind);
}

// ---------------------------------------------------------------- pictures

PicturePtr ChestSlot::VideoIcon() {
    // Drawn on the first call only; the static pointer then keeps the picture alive and every slot
    // shares it. The other icons below work the same way.
    static PicturePtr pic = drawn("video", 64, [](Painter& p, float S) {
        p.fillCircle({S / 2, S / 2}, S / 2 - 1, Paint::linear({0, 0}, Color(190, 110, 255), {0, S}, Color(110, 50, 200)));
        p.strokeCircle({S / 2, S / 2}, S / 2 - 3, 3, Color(255, 255, 255, 220));
        p.fillRoundRect({S * 0.2f, S * 0.34f, S * 0.42f, S * 0.32f}, S * 0.06f, Color(255, 255, 255));
        // The lens starts at 0.6 S, just inside the body's right edge at 0.62 S, so the two white
        // shapes join without a seam.
        p.fillPolygon({{S * 0.6f, S * 0.5f}, {S * 0.8f, S * 0.36f}, {S * 0.8f, S * 0.64f}}, Color(255, 255, 255));
    });
    return pic;
}

PicturePtr ChestSlot::ClockIcon() {
    static PicturePtr pic = drawn("clock", 48, [](Painter& p, float S) {
        p.fillCircle({S / 2, S / 2}, S / 2 - 2, Color(255, 255, 255));
        p.strokeCircle({S / 2, S / 2}, S / 2 - 4, 3, Color(60, 60, 90));
        p.line({S / 2, S / 2}, {S / 2, S * 0.22f}, 4, Color(60, 60, 90), true);
        p.line({S / 2, S / 2}, {S * 0.72f, S * 0.58f}, 4, Color(230, 70, 60), true);
        p.fillCircle({S / 2, S / 2}, 3, Color(60, 60, 90));
    });
    return pic;
}

PicturePtr ChestSlot::LockIcon() {
    static PicturePtr pic = drawn("lock", 48, [](Painter& p, float S) {
        // The shackle goes first: it reaches down to 0.6 S while the body starts at 0.4 S, so the
        // body covers its lower end.
        p.strokeRoundRect({S * 0.3f, S * 0.1f, S * 0.4f, S * 0.5f}, S * 0.2f, S * 0.09f, Color(225, 230, 240));
        p.fillRoundRect({S * 0.16f, S * 0.4f, S * 0.68f, S * 0.52f}, S * 0.1f,
                        Paint::linear({0, S * 0.4f}, Color(255, 214, 80), {0, S * 0.92f}, Color(220, 150, 20)));
        p.fillCircle({S / 2, S * 0.6f}, S * 0.08f, Color(90, 60, 20));
        p.fillRect({S * 0.47f, S * 0.62f, S * 0.06f, S * 0.16f}, Color(90, 60, 20));
    });
    return pic;
}

PicturePtr ChestSlot::CardsIcon() {
    static PicturePtr pic = drawn("cards", 64, [](Painter& p, float S) {
        p.fillRoundRect({S * 0.1f, S * 0.2f, S * 0.46f, S * 0.64f}, S * 0.07f, Color(80, 140, 240));
        p.strokeRoundRect({S * 0.1f, S * 0.2f, S * 0.46f, S * 0.64f}, S * 0.07f, 3, Color(255, 255, 255));
        // The front card must follow the back one, since it covers it between 0.38 S and 0.56 S.
        p.fillRoundRect({S * 0.38f, S * 0.12f, S * 0.46f, S * 0.64f}, S * 0.07f,
                        Paint::linear({0, S * 0.12f}, Color(255, 120, 180), {0, S * 0.76f}, Color(200, 50, 120)));
        p.strokeRoundRect({S * 0.38f, S * 0.12f, S * 0.46f, S * 0.64f}, S * 0.07f, 3, Color(255, 255, 255));
        p.fillStar({S * 0.61f, S * 0.44f}, S * 0.14f, S * 0.06f, 5, 0, Color(255, 230, 90));
    });
    return pic;
}

// ---------------------------------------------------------------- layout

ChestSlot::ChestSlot(int slotIndex, Vec2 slotSize, bool followProfile)
    : Base("ChestSlot" + std::to_string(slotIndex)), mSlotIndex(slotIndex), mFollowProfile(followProfile) {
    size = slotSize;
    // Build() has to come before Clear(), which switches nodes that Build() creates.
    Build(slotSize);
    Clear();
}

ChestSlot::~ChestSlot() {
    // The handler is bound to this object, so it must not outlive it. The flag keeps this from
    // removing a handler that onDisable() or onDestroy() has already taken off.
    if (subscribed_) Events::RequestChestsUpdate -= Handler(this, &ChestSlot::OnChestsUpdate);
}

std::vector<ChestSlot*> ChestSlot::CreateRow(Node* parent, Vec2 pos) {
    auto* row = parent->make<Node>("ChestRow");
    row->position = pos;
    const float gap = 10;
    row->size = {kRowSlotSize.x * 4 + gap * 3, kRowSlotSize.y};
    std::vector<ChestSlot*> slots;
    for (int i = 0; i < 4; ++i) {
        // The last argument makes these slots follow the profile, so the row needs no owner to
        // refresh it.
        auto* s = row->make<ChestSlot>(i, kRowSlotSize, true);
        // The factors -1.5, -0.5, 0.5 and 1.5 centre the four slots on the row's origin.
        s->position = {(i - 1.5f) * (kRowSlotSize.x + gap), 0};
        slots.push_back(s);
    }
    return slots;
}

void ChestSlot::Build(Vec2 S) {
    // The layout is designed for a row slot, where k is 1. Larger slots scale fonts, icons and
    // offsets by their width alone; the height only moves what hangs from the top or bottom edge.
    const float k = S.x / kRowSlotSize.x;
    const float W = S.x, H = S.y;

    // An empty place: a faint outline with a chest shadow.
    auto* empty = make<Image>("Empty", ui::roundedRect(W, H, 22 * k, Color(30, 40, 110, 80), 3 * k,
                                                       Color(120, 140, 220, 150)),
                              S);
    auto* ghost = empty->make<Image>("Ghost", Art::ChestIcon(0), Vec2{84 * k, 84 * k});
    ghost->color = Color(20, 30, 90, 90);
    ghost->position = {0, -14 * k};
    auto* emptyText = empty->make<Text>("Text", "Empty Slot", int(18 * k), Color(225, 232, 255));
    emptyText->bold = true;
    emptyText->outline = std::max(1, int(2 * k));
    emptyText->outlineColor = Color(30, 40, 100, 200);
    emptyText->size = {W - 10, 28 * k};
    emptyText->position = {0, 52 * k};
    mEmptyObject = empty;

    auto* chest = make<Image>("Chest", ui::roundedRect(W, H, 22 * k,
                                                       Paint::linear({0, 0}, Color(70, 96, 200), {0, H},
                                                                     Color(30, 40, 120)),
                                                       3 * k, Color(255, 214, 90, 230)),
                              S);
    mChestObject = chest;
    mChestName = outlined(chest, "Name", "", 17 * k, {0, -H / 2 + 18 * k}, {W - 14 * k, 26 * k});

    // Behind the picture while the chest is ready.
    auto* glow = chest->make<Image>("Glow", ui::circle(120 * k, Paint::radial({60 * k, 60 * k}, 60 * k,
                                                                             Color(255, 240, 140, 230),
                                                                             Color(255, 200, 60, 0))),
                                    Vec2{120 * k, 120 * k});
    glow->position = {0, -12 * k};
    mChestImage = chest->make<Image>("Picture", nullptr, Vec2{100 * k, 100 * k});
    mChestImage->preserveAspect = true;
    mChestImage->position = {0, -12 * k};

    const Vec2 bandSize{W - 16 * k, 38 * k};
    const float bandY = H / 2 - 27 * k;
    // The three state bands share one place at the bottom of the slot, which works because
    // ShowState() leaves at most one of them active.
    auto band = [&](const char* name, Color c) {
        auto* b = chest->make<Image>(name, ui::pill(bandSize.x, bandSize.y,
                                                    Paint::linear({0, 0}, c.scaled(1.15f), {0, bandSize.y}, c.scaled(0.8f)),
                                                    2 * k, Color(255, 255, 255, 110)),
                                     bandSize);
        b->position = {0, bandY};
        return b;
    };
    // Locked: the unlock time and a padlock.
    auto* locked = band("Locked", Color(30, 30, 70));
    auto* lock = locked->make<Image>("Lock", LockIcon(), Vec2{28 * k, 28 * k});
    lock->position = {-bandSize.x / 2 + 20 * k, 0};
    mLockedTimer = outlined(locked, "Timer", "", 20 * k, {10 * k, 0}, {bandSize.x - 44 * k, bandSize.y - 4});
    // Unlocking: the time left and a clock.
    auto* unlocking = band("Unlocking", Color(240, 140, 30));
    auto* clock = unlocking->make<Image>("Clock", ClockIcon(), Vec2{28 * k, 28 * k});
    clock->position = {-bandSize.x / 2 + 20 * k, 0};
    mRunningTimer = outlined(unlocking, "Timer", "", 18 * k, {10 * k, 0}, {bandSize.x - 44 * k, bandSize.y - 4},
                             Color(110, 50, 0, 220));
    // Ready: an open label.
    auto* ready = band("Ready", Color(60, 190, 70));
    outlined(ready, "Open", "OPEN", 24 * k, {0, 0}, {bandSize.x - 10, bandSize.y - 2}, Color(20, 90, 20, 230));
    // The order is the meaning of Chest::mState: 0 locked, 1 unlocking, 2 ready. ShowState()
    // compares the index with the state, so a new band must keep to it.
    mStates = {locked, unlocking, ready};
    // Glow goes with the ready state.
    ready->setActive(false);
    glow->setActive(false);

    auto* hint = chest->make<Image>("Hint", ui::pill(100 * k, 24 * k, Theme::kGold, 2 * k, Color(255, 255, 255, 200)),
                                    Vec2{100 * k, 24 * k});
    hint->position = {0, 26 * k};
    outlined(hint, "Text", "TAP TO UNLOCK", 13 * k, {0, 0}, {94 * k, 22 * k}, Color(120, 60, 0, 230));
    mHint = hint;

    auto* ad = chest->make<Image>("AdIcon", VideoIcon(), Vec2{38 * k, 38 * k});
    ad->position = {W / 2 - 22 * k, -40 * k};
    mAdIcon = ad;

    // The button is a child of the slot, not of the chest node, so it stays active while the slot
    // is empty; OnClick() therefore has to check for a chest itself.
    mButton = make<Button>("Button");
    mButton->size = S;
    mButton->color = Color(0, 0, 0, 0);
    mButton->raycastTarget = true;
    mButton->addListener([this] { OnClick(); });
}

// A state that matches no index, such as -1, hides all the bands.
void ChestSlot::ShowState(int state) {
    for (size_t i = 0; i < mStates.size(); ++i) mStates[i]->setActive(int(i) == state);
    // The glow is looked up by its node name, so renaming it in Build() would leave it switched
    // off without an error.
    if (Node* glow = mChestObject->find("Glow")) glow->setActive(state == 2);
}

// ---------------------------------------------------------------- refresh

void ChestSlot::Clear() {
    // The timer stops first, so no beat goes on for a chest that is no longer shown.
    StopTimer();
    mHasChest = false;
    mChestObject->setActive(false);
    mEmptyObject->setActive(true);
}

// Takes its own copy of the chest and redraws everything from it. Any earlier timer is stopped
// before that, so repeated refreshes never leave two of them running on one slot.
void ChestSlot::Refresh(const Chest& chest, const PicturePtr& picture) {
    StopTimer();
    mChest = chest;
    mHasChest = true;
    // Worked out once here and kept: the beats compare against this field and do not read the
    // preferences again.
    endTime = EndTime(chest);
    const Parts left = Split(endTime - Ticks::Now());
    hours = left.hours;
    minutes = left.minutes;
    seconds = left.seconds;

    ShowState(-1);
    mAdIcon->setActive(false);
    mHint->setActive(false);
    mEmptyObject->setActive(false);
    mChestObject->setActive(true);
    mChestImage->setActive(true);
    // UpdateTimer() passes this very picture in by reference; assigning it to itself changes
    // nothing.
    mChestImage->picture = picture;
    mChestName->text = chest.mName;
    ShowState(chest.mState);

    if (chest.mState == 0) {
        mHint->setActive(true);
        // With no chest unlocking, the tap hint shows alone; with one, the video icon joins it;
        // with two or more, both are hidden, as no further chest is offered for unlocking.
        const int unlocking = UnlockingCount();
        if (unlocking == 1) mAdIcon->setActive(true);  // a second one can start by video
        if (unlocking >= 2) {
            mAdIcon->setActive(false);
            mHint->setActive(false);
        }
        mLockedTimer->text = LockedText(Duration(chest));
    } else if (chest.mState == 1) {
        mAdIcon->setActive(true);
        mRunningTimer->text = RunningText(left);
        // Only an unlocking chest gets a timer; locked and ready ones have nothing that changes
        // with time.
        timer_ = RepeatAction(kTimerFirstBeat, kTimerRate, [this] { UpdateTimer(); });
    }
}

void ChestSlot::StopTimer() {
    // Does nothing before the first timer exists, so callers need not check.
    if (timer_) timer_->cancel();
}

void ChestSlot::UpdateTimer() {
    if (!mHasChest) {
        StopTimer();
        return;
    }
    // Taken from the clock at every beat instead of counting down, so a late or missed beat cannot
    // make the display drift.
    const Parts left = Split(endTime - Ticks::Now());
    hours = left.hours;
    minutes = left.minutes;
    seconds = left.seconds;
    if (!left.Over()) {
        mRunningTimer->text = RunningText(left);
        return;
    }
    mRunningTimer->text = "";
    // Stopped before the profile is touched, so the completion below runs once. Refresh() then
    // gets state 2 and starts no new timer.
    StopTimer();
    // The profile's entry is the one to change: this view's copy may be older.
    PlayerData& pd = Profile();
    // The slot's own copy serves only if the profile's list has no chest with this id.
    Chest ready = mChest;
    for (const Chest& c : pd.mChestList)
        if (c.mId == mChest.mId) ready = c;
    ready.mState = 2;
    // The profile comes before the event, because the listeners rebuild themselves from it. A slot
    // that follows the profile may hear its own event too, which merely redraws the ready chest.
    pd.UpdateChests(ready);
    Refresh(ready, mChestImage->picture);
    // Every other view counts its unlocking chests again.
    Events::RequestChestsUpdate.Call();
}

// Shows the first chest in the profile's list that sits in this slot, or the empty place if there
// is none.
void ChestSlot::RefreshFromProfile() {
    const auto& list = Profile().ChestList();
    for (const Chest& c : list)
        if (c.mSlot == mSlotIndex) {
            // The copy keeps Refresh() from working on a reference into the profile's list.
            Chest copy = c;
            Refresh(copy, KindPicture(copy.mType));
            return;
        }
    Clear();
}

void ChestSlot::OnClick() {
    if (!mHasChest) return;
    if (mChest.mState == 0 || mChest.mState == 1) {
        // Locked and unlocking chests both lead to the information popup; a tap never starts the
        // unlocking directly.
        Events::RequestInfoChest.Call(mChest);
    } else if (mChest.mState == 2) {
        // Open popups are asked to close first, the chest panel among them, and only then is the
        // chest opened.
        Events::RequestPopupClose.Call();
        Events::RequestOpenChest.Call(mChest);
    }
}

void ChestSlot::OnChestsUpdate() {
    // A hidden slot ignores updates and catches up in onEnable().
    if (activeInHierarchy()) RefreshFromProfile();
}

// ---------------------------------------------------------------- life

// A row made under a shown parent gets no onEnable: it starts up at its first frame.
void ChestSlot::start() {
    // The flag shows whether onEnable() has already run, in which case there is nothing left to
    // do.
    if (mFollowProfile && !subscribed_) onEnable();
}

void ChestSlot::onEnable() {
    if (!mFollowProfile) return;
    // onEnable() can be reached both from the engine and from start(); the flag keeps the handler
    // from being added twice.
    if (!subscribed_) {
        subscribed_ = true;
        Events::RequestChestsUpdate += Handler(this, &ChestSlot::OnChestsUpdate);
    }
    // Picks up whatever changed while the slot was not listening, and restarts the countdown if
    // the chest is still unlocking.
    RefreshFromProfile();
}

void ChestSlot::onDisable() {
    // Applies to every slot, but only one that follows the profile gets its timer back in
    // onEnable(). The others need their owner to call Refresh() again.
    StopTimer();
    if (subscribed_) {
        subscribed_ = false;
        Events::RequestChestsUpdate -= Handler(this, &ChestSlot::OnChestsUpdate);
    }
}

void ChestSlot::onDestroy() {
    // Clearing the flag here tells the destructor that the handler is already gone.
    if (subscribed_) {
        subscribed_ = false;
        Events::RequestChestsUpdate -= Handler(this, &ChestSlot::OnChestsUpdate);
    }
}
