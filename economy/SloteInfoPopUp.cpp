/*
 * Shows what one chest can give and offers the ways to open it. A request event copies the chest
 * into mChest and shows the popup; Refresh then works out endTime, hides all the action buttons
 * and turns on those that fit mState, 0 for locked and 1 for unlocking. While a chest unlocks, a
 * repeating timer calls UpdateTimer, which swaps the buttons once endTime has passed. Changes go
 * to the profile as whole chest records, with mChest kept as this popup's own copy. Video rewards
 * arrive later, so Rewarded looks the chest up again by its id before it changes anything.
 */
#include "economy/SloteInfoPopUp.h"

#include <memory>

#include "art/Art.h"
#include "economy/CardRules.h"
#include "economy/ChestSlot.h"
#include "economy/OpenChest.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/Purchase.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/Adverts.h"
#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;

namespace {


// An info row: a dark pill with an icon and a rich-text line.
Text* infoRow(Node* panel, const std::string& name, PicturePtr icon, Node*& row) {
    auto* r = panel->make<Image>(name, ui::pill(470, 62, Color(40, 48, 110), 2, Color(255, 255, 255, 90)), Vec2{470, 62});
    auto* img = r->make<Image>("Icon", std::move(icon), Vec2{58, 58});
    img->preserveAspect = true;
    img->position = {-196, 0};
    auto* t = r->make<Text>("Text", "", 32, Theme::kText);
    t->bold = true;
    t->outline = 2;
    t->outlineColor = Color(10, 14, 40, 220);
    t->alignment = TextAlign::Left;
    t->size = {360, 52};
    t->position = {24, 0};
    // The caller needs both nodes: Refresh rewrites the text, while the row is hidden and placed
    // as a whole by Refresh and LayoutRows. The row gets no position here.
    row = r;
    return t;
}

// A wide button with a small picture before its label.
Button* iconLabelButton(Node* panel, const std::string& name, const std::string& text, PicturePtr icon, Vec2 pos,
                        Color base) {
    auto* b = Theme::button(panel, name, text, pos, {420, 100}, base, 34);
    auto* img = b->make<Image>("Icon", std::move(icon), Vec2{64, 64});
    img->preserveAspect = true;
    img->position = {-160, -4};
    // The label is narrowed and moved right to leave the left end of the button to the icon.
    b->label->size = {300, 100};
    b->label->position = {30, -4};
    return b;
}

}  // namespace

SloteInfoPopUp::SloteInfoPopUp() : BasePopup("SloteInfoPopUp") {
    auto* panel = CommonPopups::Frame(this, "", {620, 920});
    // The frame is made with an empty title; Refresh writes the chest's name into this node.
    mNameText = panel->findAs<Text>("Title");

    auto* shine = panel->make<Image>("Shine", ui::circle(300, Paint::radial({150, 150}, 150, Color(255, 220, 120, 200),
                                                                           Color(255, 220, 120, 0))),
                                     Vec2{300, 300});
    shine->position = {0, -250};
    mChestImage = panel->make<Image>("ChestPicture", nullptr, Vec2{240, 240});
    mChestImage->preserveAspect = true;
    mChestImage->position = {0, -250};

    mCoinsText = infoRow(panel, "CoinsRow", Art::CoinIcon(), mCoinsRow);
    mGemsText = infoRow(panel, "GemsRow", Art::GemIcon(), mGemsRow);
    mPiecesText = infoRow(panel, "PiecesRow", ChestSlot::CardsIcon(), mPiecesRow);

    mTimerText = panel->make<Text>("Timer", "", 30, Theme::kTextDark);
    mTimerText->bold = true;
    mTimerText->wrap = true;
    mTimerText->bestFit = true;
    mTimerText->minFontSize = 18;
    mTimerText->size = {560, 80};
    mTimerText->position = {0, 150};

    // StartUnlock, ParallelUnlock, SkipTime and the NoParallelUnlock notice share the spot {0,
    // 262}. Refresh turns on at most one of them, and a new state must keep to that or they will
    // cover each other.
    mStartUnlock = iconLabelButton(panel, "StartUnlock", "START UNLOCK", ChestSlot::ClockIcon(), {0, 262}, Theme::kGreen);
    mStartUnlock->addListener([this] { OnStartUnlock(); });
    mParallelUnlock = iconLabelButton(panel, "ParallelUnlock", "UNLOCK NOW", ChestSlot::VideoIcon(), {0, 262},
                                      Theme::kPurple);
    mParallelUnlock->addListener([this] { OnParallelUnlock(); });
    mSkipTime = iconLabelButton(panel, "SkipTime", kSkipAll, ChestSlot::VideoIcon(), {0, 262}, Theme::kPurple);
    // Kept apart because Refresh switches this label between kSkipAll and kSkipSome.
    mSkipTimeText = mSkipTime->label;
    mSkipTime->addListener([this] { OnSkipTime(); });

    auto* notice = panel->make<Image>("NoParallelUnlock", ui::pill(460, 80, Color(230, 226, 214), 2, Color(200, 190, 170)),
                                      Vec2{460, 80});
    notice->position = {0, 262};
    auto* noticeText = notice->make<Text>("Text", "Open an unlocked chest first", 26, Theme::kTextDark);
    noticeText->size = {420, 70};
    noticeText->bestFit = true;
    mNoParallelUnlock = notice;

    mOpenByGems = Theme::button(panel, "OpenByGems", "OPEN", {0, 376}, {420, 100}, Theme::kBlue, 36);
    mOpenByGems->label->size = {160, 100};
    mOpenByGems->label->position = {-92, -4};
    auto* gem = mOpenByGems->make<Image>("Gem", Art::GemIcon(), Vec2{56, 56});
    gem->preserveAspect = true;
    gem->position = {44, -4};
    mOpenByGemsPrice = mOpenByGems->make<Text>("Price", "0", 36, Theme::kText);
    mOpenByGemsPrice->bold = true;
    mOpenByGemsPrice->outline = 3;
    mOpenByGemsPrice->outlineColor = Theme::kBlue.scaled(0.45f);
    mOpenByGemsPrice->alignment = TextAlign::Left;
    mOpenByGemsPrice->size = {110, 80};
    mOpenByGemsPrice->position = {132, -4};
    mOpenByGems->addListener([this] { OnOpenByGems(); });

    // At y 316 this button overlaps both SkipTime (262) and OpenByGems (376), so UpdateTimer hides
    // those two before it shows this one.
    mOpen = Theme::button(panel, "Open", "OPEN", {0, 316}, {420, 110}, Theme::kGreen, 44);
    mOpen->addListener([this] { OnOpen(); });

    mClose = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {276, -428}, 76, Theme::kRed);
    mClose->addListener([this] { OnClose(); });
}

void SloteInfoPopUp::Subscribe() { Events::RequestInfoChest += Handler(this, &SloteInfoPopUp::OnRequestInfoChest); }
// Names the same object and method as Subscribe; change the two together.
void SloteInfoPopUp::Unsubscribe() { Events::RequestInfoChest -= Handler(this, &SloteInfoPopUp::OnRequestInfoChest); }

void SloteInfoPopUp::OnRequestInfoChest(const Chest& chest) {
    // Copied before AnimateShow, because OnStartShowing draws from mChest.
    mChest = chest;
    AnimateShow();
    SetAsLastSibling();
}

void SloteInfoPopUp::OnStartShowing() { Refresh(); }

// Keeps the countdown from beating on behind a hidden popup.
void SloteInfoPopUp::OnFinishHiding() { StopTimer(); }

void SloteInfoPopUp::StopTimer() {
    // The handle is empty until the first countdown starts. It is not cleared after a cancel, so
    // the same handle may be cancelled more than once.
    if (timer_) timer_->cancel();
}

// Stacks the visible rows without gaps, 72 apart: a 62 high pill plus 10 of space. With all three
// shown they sit at -80, -8 and 64; with the gems row hidden the pieces row moves up to -8. The
// rows' active flags must be set before this runs.
void SloteInfoPopUp::LayoutRows() {
    float y = -80;
    for (Node* row : {mCoinsRow, mGemsRow, mPiecesRow}) {
        if (!row->activeSelf()) continue;
        row->position = {0, y};
        y += 72;
    }
}

void SloteInfoPopUp::Refresh() {
    // A refresh can come while a countdown is running; stopping it first means two never beat side
    // by side.
    StopTimer();
    endTime = ChestSlot::EndTime(mChest);
    const auto left = ChestSlot::Split(endTime - Ticks::Now());
    hours = left.hours;
    minutes = left.minutes;
    seconds = left.seconds;

    // Everything is switched off first, so the branches below only have to switch on what their
    // state needs. The casts give the braced list a single element type.
    for (Node* n : {static_cast<Node*>(mStartUnlock), static_cast<Node*>(mSkipTime), static_cast<Node*>(mParallelUnlock),
                    mNoParallelUnlock, static_cast<Node*>(mOpenByGems), static_cast<Node*>(mOpen)})
        n->setActive(false);
    mTimerText->setActive(false);

    mChestImage->picture = ChestSlot::KindPicture(mChest.mType);
    mNameText->text = mChest.mName;
    mCoinsRow->setActive(mChest.mCoins > 0);
    mGemsRow->setActive(mChest.mGmes > 0);
    mPiecesRow->setActive(mChest.mPieces > 0);
    LayoutRows();
    mCoinsText->text = "Up to <color=yellow>" + std::to_string(mChest.mCoins) + "</color>";
    mGemsText->text = "Up to <color=yellow>" + std::to_string(mChest.mGmes) + "</color>";
    mPiecesText->text = PiecesText(mChest);
    mOpenByGemsPrice->text = std::to_string(mChest.UnLockGems);
    // With 3 h 40 min left neither test of SkipsAll holds and the label offers 1.5 hours; with 1 h
    // 50 min left it offers the whole rest.
    mSkipTimeText->text = SkipsAll(hours, minutes) ? kSkipAll : kSkipSome;

    if (mChest.mState == 1) {
        // Both are turned on before UpdateTimer runs, since it turns them off again and shows
        // mOpen when the time is already over.
        mSkipTime->setActive(true);
        mOpenByGems->setActive(true);
        mTimerText->setActive(true);
        // Called once by hand so the text is right at once and not only after the first beat.
        UpdateTimer();
        timer_ = RepeatAction(ChestSlot::kTimerRate, ChestSlot::kTimerRate, [this] { UpdateTimer(); });
    } else if (mChest.mState == 0) {
        mOpenByGems->setActive(true);
        mTimerText->setActive(true);
        // A locked chest can be opened for gems whatever the count. The count picks the other
        // choice: none unlocking gives the plain start, one gives the start by video, two or more
        // give only the notice.
        const int unlocking = ChestSlot::UnlockingCount();
        if (unlocking == 0) {
            mTimerText->text = ChestSlot::UnlockedInText(ChestSlot::Duration(mChest));
            mStartUnlock->setActive(true);
        } else if (unlocking == 1) {
            mTimerText->text = kAnotherUnlocking;
            mParallelUnlock->setActive(true);
        } else {
            mTimerText->text = kMoreUnlocking;
            mNoParallelUnlock->setActive(true);
        }
    }
    Events::RequestChestsUpdate.Call();
}

void SloteInfoPopUp::UpdateTimer() {
    // The rest is worked out from endTime and the clock on each beat, not counted down, so a late
    // or missed beat causes no drift.
    const auto left = ChestSlot::Split(endTime - Ticks::Now());
    hours = left.hours;
    minutes = left.minutes;
    seconds = left.seconds;
    // Only the buttons change here; mState stays as it was until OnOpen stores the ready state.
    if (left.Over()) {
        mTimerText->text = kReady;
        mSkipTime->setActive(false);
        mOpenByGems->setActive(false);
        mOpen->setActive(true);
        return;
    }
    // State 2 with time left occurs after a video has skipped the whole wait: Rewarded sets mChest
    // at once but refreshes a second later, and beats in between must not show the old countdown.
    mTimerText->text = mChest.mState == 2 ? kReady : ChestSlot::UnlockedInText(left);
}

// ---------------------------------------------------------------- actions

Chest* SloteInfoPopUp::Find(const std::string& id) {
    // The result points into the profile's own list, so it must not be held across a change to
    // that list; Rewarded copies the entry straight away.
    for (Chest& c : Profile().mChestList)
        if (c.mId == id) return &c;
    return nullptr;
}

void SloteInfoPopUp::OnStartUnlock() {
    mChest.mState = 1;
    // The start time and the chest's state: one commit.
    Profile().Transact([&] {
        ChestSlot::StoreUnlockStart(mChest);
        Profile().UpdateChests(mChest);
    });
    // With mState now 1, this replaces the start button with the skip button and starts the
    // countdown.
    Refresh();
}

void SloteInfoPopUp::OnParallelUnlock() {
    Events::ShowUILoader.Call(true);
    // Hidden at once so that a second tap cannot ask for another video.
    mParallelUnlock->setActive(false);
    // The callback carries its own copy, because mChest may hold another chest by the time the
    // video ends.
    const Chest chest = mChest;
    // The popup may be gone when the video ends. The loader is taken down in either case, as that
    // needs no member; Rewarded runs only while the popup lives.
    std::weak_ptr<void> alive = lifeToken();
    auto failed = [] { Events::ShowUILoader.Call(false); };
    auto rewarded = [this, alive, chest] {
        Events::ShowUILoader.Call(false);
        if (!alive.expired()) Rewarded(chest, false);
    };
    Adverts::ShowRewarded(failed, rewarded);
}

void SloteInfoPopUp::OnSkipTime() {
    Events::ShowUILoader.Call(true);
    const Chest chest = mChest;
    std::weak_ptr<void> alive = lifeToken();
    auto failed = [] { Events::ShowUILoader.Call(false); };
    auto rewarded = [this, alive, chest] {
        Events::ShowUILoader.Call(false);
        if (!alive.expired()) Rewarded(chest, true);
    };
    Adverts::ShowRewarded(failed, rewarded);
}

// A video has paid for `chest` (as it was when the video was asked for).
void SloteInfoPopUp::Rewarded(const Chest& asked, bool skip) {
    // The copy from before the video serves only for its id and the log; the profile's entry may
    // have changed since.
    Chest* entry = Find(asked.mId);
    if (!entry) {
        engine::Log::warning("Chest " + asked.mId + " left its slot while its video played");
        return;
    }
    Chest chest = *entry;
    // If the popup has moved on to another chest, the reward still goes to the profile but mChest
    // is left alone.
    const bool same = mChest.mId == chest.mId;
    auto refreshLater = [this] {
        DelayAction(1, [this] {
            if (isShown()) Refresh();
        }, true);
    };
    if (!skip) {
        chest.mState = 1;
        Profile().Transact([&] {
            ChestSlot::StoreUnlockStart(chest);
            Profile().UpdateChests(chest);
        });
        if (same) mChest = chest;
        refreshLater();
        return;
    }
    // Measured now, not when the button was tapped. A chest that had 2 h 31 min left then and has
    // 2 h 30 min now loses its whole wait, since 30 minutes still counts.
    const auto left = ChestSlot::Remaining(chest);
    if (SkipsAll(left.hours, left.minutes)) {
        chest.mState = 2;
        Profile().UpdateChests(chest);
        if (same) mChest = chest;
        refreshLater();
        // Runs after the refresh at 1 second, and with its own copy of the chest, so a change of
        // mChest in between does not alter what is opened.
        DelayAction(1.2f, [this, chest] { startRoutine(OpenThenHide(chest)); }, true);
        return;
    }
    // The stored duration is shortened and the start time left as it is. The minutes may go below
    // zero: 8 h 0 min becomes 7 h and -30 min, together 6 h 30 min.
    chest.TimerMaxHours -= 1;
    chest.TimerMaxMinutes -= 30;
    chest.TimerMaxSeconds = 0;
    Profile().UpdateChests(chest);
    if (same) mChest = chest;
    refreshLater();
}

std::string SloteInfoPopUp::PiecesText(const Chest& chest) {
    // What the card rules deal this kind of chest, dice and pawn cards together.
    const auto r = CardRules::HandPieces(chest.mType, StaticDataController::Instance()->mConfig.mAllCards, chest.mPieces);
    // Equal bounds show as a single number, so 5 to 5 gives x5.
    const std::string range = r.lo == r.hi ? std::to_string(r.lo) : std::to_string(r.lo) + "-" + std::to_string(r.hi);
    return " <color=yellow>x" + range + " </color>Pieces";
}

void SloteInfoPopUp::OnOpenByGems() {
    PlayerData& pd = Profile();
    // Gems pay for an opening only when one follows.
    if (!OpenChest::CanOpen(mChest)) {
        engine::Log::warning("Chest " + mChest.mId + " cannot be opened now; no gems taken");
        return;
    }
    std::weak_ptr<void> alive = lifeToken();
    // When the gems do not suffice, nothing has been changed yet; the button shakes and the popup
    // keeps its chest.
    if (!Purchase::CheckAfford(Purchase::Currency::Gems, mChest.UnLockGems, false, [this, alive] {
            if (!alive.expired()) AnimateHide();
        })) {
        engine::tween::shakePosition(mOpenByGems, 0.4f, 10);
        return;
    }
    // The ready state goes into a copy, so mChest is still as it was if the payment below fails.
    Chest opened = mChest;
    opened.mState = 2;
    // The price and the opening (its hand decided, the chest out of its
    // slot) in one commit; the show follows.
    if (!pd.Pay(Purchase::Currency::Gems, mChest.UnLockGems, [&] {
            OpenChest::StoreHand(opened);
            pd.RemoveChest(opened);
        }))
        return;
    mChest = opened;
    AnimateHide();
    Events::RequestOpenChest.Call(mChest);
}

void SloteInfoPopUp::OnOpen() {
    // The time ran out while the popup was open: the chest is ready now.
    if (mChest.mState != 2 && ChestSlot::Split(endTime - Ticks::Now()).Over()) {
        // UpdateTimer only swaps buttons, so for a chest that waited out its time this is where
        // the ready state reaches the profile.
        mChest.mState = 2;
        Profile().UpdateChests(mChest);
    }
    startRoutine(OpenThenHide(mChest));
}

// The chest is taken by value because the routine pauses: a reference could outlive its source
// before the routine resumes. The opening is requested first and the popup starts to hide one
// frame later.
Routine SloteInfoPopUp::OpenThenHide(Chest chest) {
    Events::RequestOpenChest.Call(chest);
    co_await NextFrame{};
    AnimateHide();
}

void SloteInfoPopUp::OnClose() {
    AnimateHide();
    Events::RequestChestsUpdate.Call();
}
