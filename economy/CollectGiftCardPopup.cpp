/*
 * Reveals one gift card and credits it, with an optional second gift for a rewarded video. A
 * request event builds the card into mCard and opens it at once, so the credit does not wait for
 * the animation; a routine then brings in the glow and scales the card up. Closing stops that
 * routine, gives a card whose `granted` is still 0, and destroys it. A finished video closes the
 * popup and raises the same request event again, this time without the video offer.
 */
#include "economy/CollectGiftCardPopup.h"

#include "economy/ChestSlot.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/Adverts.h"
#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;
using CardRules::CardKind;

CollectGiftCardPopup::CollectGiftCardPopup() : BasePopup("CollectGiftCardPopup") {
    auto* panel = CommonPopups::Frame(this, "", {620, 880});
    mTitle = panel->findAs<Text>("Title");
    mBackgroundEffect = panel->make<Image>("Effect", ui::circle(520, Paint::radial({260, 260}, 260, Color(255, 214, 90, 210),
                                                                                 Color(255, 214, 90, 0))),
                                           Vec2{520, 520});
    mBackgroundEffect->position = {0, -60};
    mCardHolder = panel->make<Node>("CardHolder");
    mCardHolder->position = {0, -60};
    mFreeGift = Theme::button(panel, "FreeGift", "FREE GIFT", {0, 236}, {400, 96}, Theme::kPurple, 34);
    auto* video = mFreeGift->make<Image>("Icon", ChestSlot::VideoIcon(), Vec2{60, 60});
    video->position = {-150, -4};
    mFreeGift->label->position = {30, -4};
    mFreeGift->addListener([this] { OnFreeGift(); });
    mClose = Theme::button(panel, "Collect", "COLLECT", {0, 352}, {340, 96}, Theme::kGreen, 36);
    mClose->addListener([this] { OnClose(); });
}

void CollectGiftCardPopup::Subscribe() {
    Events::RequestCollectGift += Handler(this, &CollectGiftCardPopup::OnRequestCollectGift);
}
void CollectGiftCardPopup::Unsubscribe() {
    Events::RequestCollectGift -= Handler(this, &CollectGiftCardPopup::OnRequestCollectGift);
}

void CollectGiftCardPopup::OnRequestCollectGift(const std::string& title, bool canGetFreeCard) {
    AnimateShow();
    SetAsLastSibling();
    mTitle->text = title;
    if (mCard && mCard->granted == 0) Open(mCard);  // a gift asked over an unrevealed one keeps both
    if (mCard) mCard->destroy();
    mCard = nullptr;
    // Index 1 is the gift, a dice card with the default list; a list of fewer than two entries
    // gives a coin card.
    const CardKind kind = mCards.size() > 1 ? mCards[1] : CardKind::Coin;
    switch (kind) {
        case CardKind::Gem: mCard = mCardHolder->make<GemCard>(); break;
        case CardKind::Dice: mCard = mCardHolder->make<DiceCard>(); break;
        case CardKind::Pawn: mCard = mCardHolder->make<PawnCard>(); break;
        default: mCard = mCardHolder->make<CoinCard>(); break;
    }
    // The cast yields null for a card that is not a DesignCard, which then keeps its own caption
    // setting.
    if (auto* d = dynamic_cast<DesignCard*>(mCard)) d->mCaptionMode = DesignCard::Caption::Hand;
    // The gift is stored as it is given; the reveal only shows it.
    mCard->scale = {0, 0};
    // The card is active but has zero scale, so it stays invisible until Reveal scales it up.
    mCard->setActive(true);
    Open(mCard);
    mBackgroundEffect->setActive(false);
    mFreeGift->setActive(canGetFreeCard);
    mClose->setActive(true);
    // Without this, a second request during a running reveal would leave two routines animating
    // the new card.
    if (reveal_) stopRoutine(reveal_);
    reveal_ = startRoutine(Reveal());
}

// The glow appears after 0.1 s and the card starts growing at 0.2 s, reaching 1.2 times its size
// 0.2 s later. Waits and tween run on real time, so a changed game time scale does not stretch
// them.
Routine CollectGiftCardPopup::Reveal() {
    co_await WaitRealtime{0.1f};
    mBackgroundEffect->setActive(true);
    co_await WaitRealtime{0.1f};
    RewardCard* card = mCard;
    if (!card) co_return;
    if (UIAudioSource::m_Instance) UIAudioSource::m_Instance->PlayAudio(clip("card"));
    card->scale = {0, 0};
    if (auto t = tween::scale(card, {1.2f, 1.2f}, 0.2f, Ease::InOutBack)) t->setRealtime();
}

// Coin and gem cards get no design from here. Dice and pawn cards get a random entry of the
// profile's list and a number from 2 to 4, as the upper bound of range is exclusive.
void CollectGiftCardPopup::Open(RewardCard* card) {
    auto& rnd = Random::instance();
    PlayerData& pd = Profile();
    switch (card->mKind) {
        case CardKind::Coin:
        case CardKind::Gem: static_cast<CurrencyCard*>(card)->OnOpenCard(nullptr, true); break;
        case CardKind::Dice: {
            auto& list = pd.DicesList();
            // An empty list has no valid index to draw, so the card is left unopened.
            if (list.empty()) break;
            static_cast<DiceCard*>(card)->OnOpenCard(list[size_t(rnd.range(0, int(list.size())))], rnd.range(2, 5));
            break;
        }
        case CardKind::Pawn: {
            auto& list = pd.PawnsList();
            if (list.empty()) break;
            static_cast<PawnCard*>(card)->OnOpenCard(list[size_t(rnd.range(0, int(list.size())))], rnd.range(2, 5));
            break;
        }
        case CardKind::Free: break;
    }
}

void CollectGiftCardPopup::OnFreeGift() {
    if (waiting_) return;
    waiting_ = true;
    Events::ShowUILoader.Call(true);
    std::weak_ptr<void> alive = lifeToken();
    // The loader is hidden before the life check, so it goes away even when the popup was
    // destroyed during the video.
    auto failed = [this, alive] {
        Events::ShowUILoader.Call(false);
        if (!alive.expired()) waiting_ = false;
    };
    auto rewarded = [this, alive] {
        Events::ShowUILoader.Call(false);
        if (alive.expired()) return;
        waiting_ = false;
        // Closing comes first: it settles and destroys the current card before the new request
        // builds the next one.
        OnClose();
        Events::RequestCollectGift.Call(kFreeGiftTitle, false);
    };
    Adverts::ShowRewarded(failed, rewarded);
}

void CollectGiftCardPopup::OnClose() {
    // The reveal has to stop before the card is destroyed, since it works on mCard.
    if (reveal_) stopRoutine(reveal_);
    reveal_.reset();
    // A gift closed before its reveal is still given.
    if (mCard && mCard->granted == 0 && mCard->mKind != CardKind::Free) Open(mCard);
    if (mCard) mCard->destroy();
    // Clearing the pointer lets a repeated close, or the next request, skip the destroyed card.
    mCard = nullptr;
    AnimateHide();
}
