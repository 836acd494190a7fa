/*
 * Plays a chest opening as a chain of coroutines while a JSON journal in the prefs records how far
 * its rewards have got. A request stores the hand, reads it back into cards and shows the popup;
 * OnStartShowing then starts the show, and taps or a skip swap in the next routine through Run.
 * mDealtCards and granted_ run in parallel by index, and each reward goes through Grant, which
 * commits it together with its mark. OnClose deletes the journal and takes the next queued chest.
 * A leftover journal goes through the same grants without the show.
 */
#include "economy/OpenChest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "art/Art.h"
#include "economy/ChestSlot.h"
#include "economy/CurrencyController.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;
using CardRules::CardKind;
using json = nlohmann::json;

namespace {

const Config& config() { return StaticDataController::Instance()->mConfig; }
Prefs& prefs() { return Engine::get().prefs(); }

void play(const char* name) {
    if (UIAudioSource::m_Instance) UIAudioSource::m_Instance->PlayAudio(clip(name));
}

// The first entry of that type wins. The pointer leads into the shared config, and null means the
// config has no such kind.
const Chest* kindEntry(int kind) {
    for (const Chest& c : config().mChests)
        if (c.mType == kind) return &c;
    return nullptr;
}

// Where the cards of the result rows go: up to three in the first row, the
// rest in the second, each row centred.
Vec2 rowPlace(size_t i, size_t count) {
    // With four cards the first three land at -step, 0 and +step; the fourth is alone in its row,
    // so inRow is 1, k is 0 and it sits at 0. A row of two gives -step/2 and +step/2.
    const size_t row = i < 3 ? 0 : 1;
    const size_t inRow = row == 0 ? std::min<size_t>(count, 3) : count - 3;
    const size_t k = row == 0 ? i : i - 3;
    const float step = RewardCard::kSize.x + 12;
    return {(float(k) - (float(inRow) - 1) / 2) * step, 0};
}

// The keys must stay the same as those finishPending reads back.
json grantJson(const CardGrant& g) {
    return {{"kind", CardRules::KindName(g.kind)}, {"id", g.id}, {"before", g.before}, {"after", g.after}};
}

// A grant the journal says was on its way.
void finishPending(const json& p) {
    // A null entry means that no grant was under way when the journal was last written.
    if (!p.is_object()) return;
    auto kind = CardRules::KindFromName(p.value("kind", ""));
    if (!kind) return;
    FinishGrant({*kind, p.value("id", 0), p.value("before", 0), p.value("after", 0)});
}

}  // namespace

// ---------------------------------------------------------------- layout

OpenChest::OpenChest() : BasePopup("OpenChest") {
    // The popup is centred on a 720 by 1280 screen, so the positions of its children count from
    // the middle, with negative y towards the top.
    position = {360, 640};
    size = {720, 1280};
    // Two layers: the show stands on a nearly black stage.
    Theme::dimmer(this, 245);
    // Only the look is doubled: this second layer takes no taps.
    Theme::dimmer(this, 200)->raycastTarget = false;
    target = make<Node>("Stage");
    target->size = size;
    m_AnimationType = Event::DOScale;
    m_AudioClipOut = clip("popup");
    // ReplaceFreeCard draws from this copy, while the static StoreHand reads the config itself
    // because it has no popup to ask.
    mAllCards = config().mAllCards;

    auto* rays = target->make<Image>("Rays", ui::circle(700, Paint::radial({350, 350}, 350, Color(120, 150, 255, 110),
                                                                        Color(60, 80, 200, 0))),
                                     Vec2{700, 700});
    rays->position = {0, -80};

    mChestHolders[0] = target->make<Node>("ChestHolder");
    mChestHolders[0]->position = {0, 250};
    mChestHolders[1] = target->make<Node>("ResultChestHolder");
    mChestHolders[1]->position = {0, -470};
    mCardHolders[0] = target->make<Node>("RevealHolder");
    mCardHolders[0]->position = {0, -190};
    mCardHolders[1] = target->make<Node>("FirstRow");
    mCardHolders[1]->position = {0, -100};
    mCardHolders[2] = target->make<Node>("SecondRow");
    mCardHolders[2]->position = {0, 250};

    // The picture moves between the two chest holders during the show, and the glow goes with it
    // as its child.
    mChestImage = mChestHolders[0]->make<Image>("ChestPicture", nullptr, Vec2{300, 300});
    mChestImage->preserveAspect = true;
    mGlow = mChestImage->make<Image>("Glow", ui::circle(420, Paint::radial({210, 210}, 210, Color(255, 240, 150, 230),
                                                                         Color(255, 190, 50, 0))),
                                     Vec2{420, 420});
    mGlow->position = {0, -40};
    mGlow->setActive(false);
    mChestImage->setActive(false);

    mResultLabel = Theme::label(target, "Result", "", 56, {0, -300}, Theme::kGold, true, {600, 80});
    mResultLabel->outline = 4;
    mResultLabel->outlineColor = Color(90, 40, 0, 230);

    mCounter = target->make<Image>("Counter", ui::circle(92, Paint::linear({0, 0}, Color(255, 110, 90), {0, 92},
                                                                          Color(200, 40, 40)),
                                                         4, Color(255, 255, 255)),
                                   Vec2{92, 92});
    mCounter->position = {170, 130};
    mCounterLabel = Theme::label(mCounter, "Label", "3", 46, {0, -2}, Theme::kText, true, {80, 70});
    mCounterLabel->outline = 3;
    mCounterLabel->outlineColor = Color(110, 10, 10, 230);
    auto* counterCaption = Theme::label(mCounter, "Caption", "CARDS", 18, {0, 58}, Theme::kText, true, {110, 26});
    counterCaption->outline = 2;
    mCounter->setActive(false);

    // Cards are made in this layer, inactive, and move to a holder when they are revealed or laid
    // out.
    mCardsLayer = target->make<Node>("Cards");

    // The whole stage takes the tap; the label says so.
    mTapToContinue = target->make<Button>("TapToContinue");
    mTapToContinue->size = size;
    mTapToContinue->color = Color(0, 0, 0, 0);
    mTapToContinue->raycastTarget = true;
    auto* prompt = Theme::label(mTapToContinue, "Label", "TAP TO CONTINUE", 36, {0, 560}, Theme::kText, true, {600, 60});
    prompt->outline = 3;
    prompt->outlineColor = Color(10, 14, 40, 230);
    mTapToContinue->addListener([this] { OnTapToContinue(); });
    mTapToContinue->setActive(false);

    mSkip = Theme::button(target, "Skip", "SKIP", {250, -470}, {170, 80}, Theme::kOrange, 32);
    mSkip->addListener([this] { OnSkip(); });
    mSkip->setActive(false);

    mBack = Theme::button(target, "Back", "CONTINUE", {0, 545}, {340, 100}, Theme::kGreen, 38);
    mBack->addListener([this] { OnClose(); });
    mBack->setActive(false);

    // Over the header's balance bar, so the flying rewards land on numbers the player can see.
    mBalance = CurrencyController::Create(this, {629 - 360, 68 - 640}, true);
    for (Node* n : {static_cast<Node*>(mBalance->buttonAddCoins), static_cast<Node*>(mBalance->buttonAddGems),
                    static_cast<Node*>(mBalance->buttonSettings)})
        n->setActive(false);
    current = this;
}

OpenChest::~OpenChest() {
    // Only the popup that is still registered clears the pointer, so destroying an older one
    // leaves its successor in place.
    if (current == this) current = nullptr;
}

// The delayed call holds a raw pointer to the popup, so it is tied to the popup's life token.
OpenChest* OpenChest::AddTo(Node* canvas) {
    auto* popup = canvas->make<OpenChest>();
    // After the scene's start, so the screens that show balances are in place.
    if (Engine::exists())
        Engine::get().scheduler.delay(0.2f, [popup] { popup->ResumeJournal(); }, true, popup->lifeToken());
    return popup;
}

void OpenChest::Subscribe() { Events::RequestOpenChest += Handler(this, &OpenChest::OnRequestOpenChest); }
void OpenChest::Unsubscribe() { Events::RequestOpenChest -= Handler(this, &OpenChest::OnRequestOpenChest); }

// Both tests count: the number must lie in 0 to 5 and the config must have an entry for it.
bool OpenChest::KnownKind(int kind) { return kind >= 0 && kind <= 5 && kindEntry(kind) != nullptr; }

bool OpenChest::CanOpen(const Chest& chest) {
    // The listener count is tested too, because a popup that exists but is not subscribed would
    // never get the request.
    return current && !current->busy_ && KnownKind(chest.mType) && Events::RequestOpenChest.count() > 0;
}

// ---------------------------------------------------------------- opening

void OpenChest::OnRequestOpenChest(const Chest& chest) {
    if (busy_) {
        // One opening at a time: this one follows when the current one closes.
        Log::info("OpenChest: chest " + chest.mId + " opens after the one on screen");
        // A copy is kept, since the caller's chest need not live until OnClose takes it from the
        // front of the queue.
        queued_.push_back(chest);
        return;
    }
    if (!KnownKind(chest.mType)) {
        Log::warning("OpenChest: chest " + chest.mId + " is of unknown kind " + std::to_string(chest.mType) +
                     "; removed from the slots, nothing opened");
        // The chest is taken out even though nothing opens; otherwise it would hold its slot for
        // good, as no request could ever open it.
        Profile().RemoveChest(chest);
        Events::RequestChestsUpdate.Call();
        return;
    }
    // A journal of another chest is an opening cut short: it is finished first.
    if (prefs().HasKey(kJournalKey) && !HandStoredFor(chest.mId)) ResumeJournal();
    // Set only after ResumeJournal, which returns at once while busy_ is true. From here on
    // further requests are queued.
    busy_ = true;
    // The copy is made before the chest is removed from the profile. Every later grant and journal
    // write reads its amounts from mChest, not from the caller's reference.
    mChest = chest;
    mChestKind = chest.mType;
    mBack->setActive(false);
    if (!HandStoredFor(chest.mId)) {
        // The hand is decided now and stored as the chest leaves its slot, in
        // one commit (a chest bought in the shop has its hand stored already,
        // with its price).
        Profile().Transact([&] {
            StoreHand(chest);
            Profile().RemoveChest(chest);
        });
    }
    // The hand is read back from the journal in both cases, so a chest from a slot and one with
    // its hand already stored take the same path from here.
    LoadHand();
    AnimateShow();
    SetAsLastSibling();
    Events::RequestChestsUpdate.Call();
}

void OpenChest::OnStartShowing() {
    // Without an accepted request there is no chest and no hand to play.
    if (!busy_) return;
    mChestImage->picture = ChestSlot::KindPicture(mChestKind);
    Run(ChestAnimation());
}

bool OpenChest::HandStoredFor(const std::string& chestId) {
    // An empty id never matches, so a chest without an id cannot claim a stored hand.
    if (chestId.empty() || !prefs().HasKey(kJournalKey)) return false;
    try {
        const json j = json::parse(prefs().GetString(kJournalKey));
        return j.is_object() && j["chest"].is_object() && j["chest"].value("mId", "") == chestId &&
               j["cards"].is_array();
    } catch (const std::exception&) {
        // A journal that does not parse counts as no hand, and the request then deals a new one.
        return false;
    }
}

void OpenChest::StoreHand(const Chest& chest) {
    const auto& all = config().mAllCards;
    // The picks are positions in the template list, not card kinds; the loop below turns them into
    // kind names, so reading the journal needs no template list.
    const auto picks = CardRules::DealTemplates(chest.mType, int(all.size()), Random::instance());
    if (all.size() < 4) Log::warning("OpenChest: fewer than 4 card templates; each is dealt once");
    json cards = json::array(), done = json::array();
    for (int t : picks) {
        cards.push_back(CardRules::KindName(all[size_t(t)]));
        // One mark for each card, at the same index, and all start as not granted.
        done.push_back(false);
    }
    // The chest's own values go in as well, because Resume has to rebuild it after it has left the
    // profile. The keys must match those in WriteJournal and Resume.
    json j = {{"chest", {{"mId", chest.mId}, {"mName", chest.mName}, {"mType", chest.mType}, {"mCoins", chest.mCoins},
                         {"mGmes", chest.mGmes}, {"mPieces", chest.mPieces}}},
              {"cards", cards},
              {"granted", done},
              {"pending", nullptr}};
    prefs().SetString(kJournalKey, j.dump());
}

void OpenChest::LoadHand() {
    // Cards of an earlier hand go first, so mDealtCards and granted_ start empty and grow
    // together.
    ClearCards();
    json j;
    try {
        j = json::parse(prefs().GetString(kJournalKey));
    } catch (const std::exception&) {
        // A journal that cannot be parsed gives an empty hand, which FirstCard sends straight to
        // ShowAll.
        j = json::object();
    }
    const json cards = j.is_object() && j["cards"].is_array() ? j["cards"] : json::array();
    const json done = j.is_object() ? j["granted"] : json();
    for (size_t i = 0; i < cards.size(); ++i) {
        const json& k = cards[i];
        auto kind = k.is_string() ? CardRules::KindFromName(k.get<std::string>()) : std::nullopt;
        // An unknown or malformed name still yields a card, a coin card. Skipping it would shift
        // the later cards away from their marks.
        RewardCard* card = MakeCard(kind.value_or(CardKind::Coin));
        card->setActive(false);
        mDealtCards.push_back(card);
        // A missing or malformed mark counts as not granted, so the card still pays.
        granted_.push_back(done.is_array() && i < done.size() && done[i].is_boolean() && done[i].get<bool>());
    }
    mCurrentCard = 0;
}

RewardCard* OpenChest::MakeCard(CardKind kind) {
    switch (kind) {
        case CardKind::Coin: return mCardsLayer->make<CoinCard>();
        case CardKind::Gem: return mCardsLayer->make<GemCard>();
        case CardKind::Dice: {
            auto* c = mCardsLayer->make<DiceCard>();
            c->mCaptionMode = DesignCard::Caption::Hand;
            return c;
        }
        case CardKind::Pawn: {
            auto* c = mCardsLayer->make<PawnCard>();
            c->mCaptionMode = DesignCard::Caption::Hand;
            return c;
        }
        case CardKind::Free: return mCardsLayer->make<FreeCard>();
    }
    // Reached only by a value outside the listed kinds, so callers always get a card.
    return mCardsLayer->make<CoinCard>();
}

void OpenChest::ClearCards() {
    // The vector holds plain pointers, so the nodes are destroyed before the pointers are dropped.
    // The marks go too, as both vectors must keep the same length.
    for (RewardCard* c : mDealtCards) c->destroy();
    mDealtCards.clear();
    granted_.clear();
}

// Writes the whole journal anew from mChest, mDealtCards and granted_, so all three must be filled
// before the first grant. `pending` is the grant now under way, or null when there is none.
void OpenChest::WriteJournal(const CardGrant* pending) {
    json cards = json::array(), done = json::array();
    for (size_t i = 0; i < mDealtCards.size(); ++i) {
        cards.push_back(CardRules::KindName(mDealtCards[i]->mKind));
        done.push_back(bool(granted_[i]));
    }
    json j = {{"chest", {{"mId", mChest.mId}, {"mName", mChest.mName}, {"mType", mChest.mType}, {"mCoins", mChest.mCoins},
                         {"mGmes", mChest.mGmes}, {"mPieces", mChest.mPieces}}},
              {"cards", cards},
              {"granted", done},
              {"pending", pending ? grantJson(*pending) : json(nullptr)}};
    prefs().SetString(kJournalKey, j.dump());
}

void OpenChest::Grant(size_t i, bool animate) {
    // A second call for the same card does nothing. OnSkip, OnClose and Resume rely on this when
    // they run over the whole hand without asking which cards were paid.
    if (i >= mDealtCards.size() || granted_[i]) return;
    // The card's reward and its mark in the journal: one commit.
    Profile().Transact([&] { GrantNow(i, animate); });
}

void OpenChest::GrantNow(size_t i, bool animate) {
    // The mark is set before the card pays, so the journal written from onGrant already has it.
    // Say card 0 of four is cut short: the journal holds true, false, false, false and the pending
    // grant. Resume finishes the pending one and grants the other three, and card 0 is not paid
    // twice.
    granted_[i] = true;
    RewardCard* card = mDealtCards[i];
    bool journaled = false;
    // The card calls this with the details of its reward, and they go into the journal as pending.
    card->onGrant = [this, &journaled](const CardGrant& g) {
        WriteJournal(&g);
        journaled = true;
    };
    play("card");
    PlayerData& pd = Profile();
    auto& rnd = Random::instance();
    switch (card->mKind) {
        case CardKind::Coin:
        case CardKind::Gem:
            static_cast<CurrencyCard*>(card)->OnOpenCard(&mChest, animate);
            break;
        case CardKind::Dice: {
            auto& list = pd.DicesList();
            const auto candidates = CardRules::DiceCandidates(list, mChestKind);
            // With no candidate the card stays marked as granted, so it is not tried again on the
            // next start.
            if (candidates.empty()) {
                Log::warning("OpenChest: no dice design owned; the dice card grants nothing");
                break;
            }
            // The candidates are positions in the owned list, so the random pick goes through two
            // lookups.
            const Dice& d = list[candidates[size_t(rnd.range(0, int(candidates.size())))]];
            const int pieces = CardRules::DicePieces(mChest.mPieces, rnd);
            auto* dc = static_cast<DiceCard*>(card);
            if (animate)
                dc->OnOpenCard(d, pieces);
            else
                dc->OnUpdate(d, pieces);
            break;
        }
        case CardKind::Pawn: {
            auto& list = pd.PawnsList();
            if (list.empty()) {
                Log::warning("OpenChest: no pawn design owned; the pawn card grants nothing");
                break;
            }
            const int pick = rnd.range(0, int(list.size()));
            // The pick is looked up as a design id, not as a position. With ids 0, 1 and 3 a pick
            // of 2 finds nothing, and the fallback takes position 2, the design with id 3.
            auto at = CardRules::FindDesign(list, pick);
            if (!at) {
                Log::warning("OpenChest: pawn ids have a gap at " + std::to_string(pick) + "; another owned design is used");
                at = size_t(pick);
            }
            const int pieces = CardRules::PawnPieces(mChest.mPieces, rnd);
            auto* pc = static_cast<PawnCard*>(card);
            if (animate)
                pc->OnOpenCard(list[*at], pieces);
            else
                pc->OnUpdate(list[*at], pieces);
            break;
        }
        case CardKind::Free: {
            // The callback can come long after this call, when the popup may be gone, so it checks
            // a weak life token before it touches `this`.
            std::weak_ptr<void> alive = lifeToken();
            static_cast<FreeCard*>(card)->OnOpenCard([this, alive, card] {
                if (!alive.expired()) ReplaceFreeCard(card);
            });
            break;
        }
    }
    // The lambda refers to a local variable of this call, so it must not stay on the card after
    // the return.
    card->onGrant = nullptr;
    (void)journaled;
    // Clears the pending entry once the reward is in. It also stores the mark of a card that
    // reported no grant. Grant runs all of this inside one transaction.
    WriteJournal(nullptr);
}

void OpenChest::ReplaceFreeCard(RewardCard* freeCard) {
    // The last dealt card makes way (the free card is dealt last).
    if (mDealtCards.empty() || !busy_) return;
    const size_t last = mDealtCards.size() - 1;
    RewardCard* old = mDealtCards[last];
    if (old != freeCard) Log::warning("OpenChest: the free card is not the last card; the last card is replaced");
    const int n = int(mAllCards.size());
    const int pick = CardRules::DrawReplacement(n, Random::instance());
    // A negative draw means there was no template to pick, and a coin card is used.
    CardKind kind = pick >= 0 ? mAllCards[size_t(pick)] : CardKind::Coin;
    // A replacement is never another free card, so one free card leads to at most one exchange.
    if (kind == CardKind::Free) kind = CardKind::Coin;
    RewardCard* card = MakeCard(kind);
    // Parent, position, visibility and sibling order are taken over while the old card still
    // exists; it is destroyed only afterwards.
    card->setParent(old->parent());
    card->position = old->position;
    card->scale = {1, 1};
    card->setActive(old->activeSelf());
    card->SetSiblingIndex(old->siblingIndex());
    old->destroy();
    mDealtCards[last] = card;
    // The free card had already set this mark. Unless it is cleared, Grant would return at once
    // and the new card would pay nothing.
    granted_[last] = false;
    play("bloop");
    Grant(last, true);
    // Pieces added to a design another card of this hand shows: that card
    // shows the design as it is now.
    if (auto* added = dynamic_cast<DesignCard*>(card))
        for (size_t i = 0; i < last; ++i)
            if (auto* other = dynamic_cast<DesignCard*>(mDealtCards[i]);
                other && other->mKind == added->mKind && other->id == added->id && other->activeSelf())
                other->ShowFinal();
}

void OpenChest::Reveal(RewardCard* card) {
    card->setParent(mCardHolders[0]);
    card->position = {0, 0};
    card->scale = {kRevealScale, kRevealScale};
    card->setActive(true);
    card->setAsLastSibling();
    play("card");
}

void OpenChest::Run(Routine r) {
    // One show routine runs at a time. The earlier one is stopped first, so two of them never move
    // the same chest and cards.
    if (show_) stopRoutine(show_);
    show_ = startRoutine(std::move(r));
}

// ---------------------------------------------------------------- the show

Routine OpenChest::Frames(bool closeFirst) {
    // Each picture stays for 0.05 s, so ten of them take half a second. Without a config entry the
    // routine ends at once and the show goes on.
    const Chest* kind = kindEntry(mChestKind);
    if (closeFirst && kind)
        for (const PictureRef& f : kind->mCloseAnimation) {
            mChestImage->picture = f.get();
            co_await Wait{kFrameSeconds};
        }
    if (kind)
        for (const PictureRef& f : kind->mOpenAnimation) {
            mChestImage->picture = f.get();
            co_await Wait{kFrameSeconds};
        }
}

Routine OpenChest::ChestAnimation() {
    mResultLabel->text = "";
    mCounter->setActive(false);
    mTapToContinue->setActive(false);
    mSkip->setActive(false);
    mGlow->setActive(false);
    // The last opening may have left the chest small and in the result holder, so parent and scale
    // are set again.
    mChestImage->setParent(mChestHolders[0]);
    mChestImage->scale = {1.1f, 1.1f};
    co_await Wait{0.3f};
    // The picture is placed 500 above its holder before it becomes visible, so the fall starts off
    // its resting place.
    mChestImage->position = {0, -500};
    mChestImage->setActive(true);
    play("chest_open");
    tween::move(mChestImage, {0, 0}, 0.6f, Ease::OutBounce);
    // The fall takes 0.6 s, so it is over when this wait ends and the exact position is set.
    co_await Wait{1.0f};
    mChestImage->position = {0, 0};
    co_await Wait{0.5f};
    co_await Frames(false);
    mGlow->setActive(true);
    co_await Wait{kFrameSeconds};
    // The counter shows the cards still to come. In a hand of four it reads 3 here, then NextCard
    // makes it 4 - 1 - 1 = 2, then 1, and hides it at the last card.
    mCounterLabel->text = std::to_string(kFirstCounter);
    mCounter->setActive(true);
    tween::punchScale(mCounter, {0.3f, 0.3f}, 0.4f);
    mTapToContinue->setActive(false);
    // Awaited rather than started through Run, so show_ still stands for the whole chain and a
    // skip can stop it.
    co_await FirstCard();
}

Routine OpenChest::FirstCard() {
    co_await Wait{0.5f};
    if (mDealtCards.empty()) {
        co_await ShowAll();
        co_return;
    }
    RewardCard* card = mDealtCards[0];
    Reveal(card);
    Grant(0, true);
    co_await Wait{0.05f};
    card->scale = {kRevealScale * 1.05f, kRevealScale * 1.05f};
    co_await Wait{0.2f};
    card->scale = {kRevealScale, kRevealScale};
    co_await Wait{1.0f};
    // Tap and skip become available only now, after the first card has been granted and shown for
    // a moment.
    mTapToContinue->setActive(true);
    mSkip->setActive(true);
}

void OpenChest::OnTapToContinue() {
    // Hidden at once, so a second quick tap cannot start another step while this one runs.
    mTapToContinue->setActive(false);
    // With four cards a tap at index 2 gives 3 < 4 and shows the next card; at index 3 it gives 4
    // < 4, which is false, and the results follow.
    if (mCurrentCard + 1 < int(mDealtCards.size())) {
        Run(NextCard());
        return;
    }
    mSkip->setActive(false);
    Run(ShowAll());
}

Routine OpenChest::NextCard() {
    mGlow->setActive(false);
    // The lid closes and opens again before each further card, while the previous card stays in
    // view.
    co_await Frames(true);
    mGlow->setActive(true);
    mDealtCards[size_t(mCurrentCard)]->setActive(false);
    // The index moves on only after the previous card is hidden, so whenever a skip cuts in,
    // ShowAll finds the right card to hide.
    ++mCurrentCard;
    const int last = int(mDealtCards.size()) - 1;
    if (mCurrentCard >= last) {
        mCounter->setActive(false);
    } else {
        mCounterLabel->text = std::to_string(int(mDealtCards.size()) - mCurrentCard - 1);
        tween::punchScale(mCounter, {0.3f, 0.3f}, 0.3f);
    }
    co_await Wait{0.1f};
    RewardCard* card = mDealtCards[size_t(mCurrentCard)];
    Reveal(card);
    co_await Wait{0.05f};
    card->scale = {kRevealScale * 1.05f, kRevealScale * 1.05f};
    co_await Wait{0.2f};
    card->scale = {kRevealScale, kRevealScale};
    // Granted after the last use of `card`, because granting a free card can lead to that card
    // being replaced and destroyed.
    Grant(size_t(mCurrentCard), true);
    co_await Wait{1.0f};
    mTapToContinue->setActive(true);
}

void OpenChest::OnSkip() {
    mTapToContinue->setActive(false);
    mSkip->setActive(false);
    // The show is stopped before the grants, so it cannot wake up later and reveal a card among
    // the results.
    if (show_) stopRoutine(show_);
    show_.reset();
    // Cards that were already revealed have their mark and are passed over; the others pay without
    // the opening animation.
    for (size_t i = 0; i < mDealtCards.size(); ++i) Grant(i, false);
    Run(ShowAll());
}

Routine OpenChest::ShowAll() {
    // The test covers an empty hand, where index 0 has no card.
    if (mCurrentCard < int(mDealtCards.size())) mDealtCards[size_t(mCurrentCard)]->setActive(false);
    mCounter->setActive(false);
    mChestImage->setParent(mChestHolders[1]);
    mChestImage->position = {0, 0};
    mChestImage->scale = {0.6f, 0.6f};
    mGlow->setActive(false);
    play("whoosh");
    co_await Wait{0.5f};
    mResultLabel->text = "You Got:";
    co_await Wait{0.5f};
    for (size_t i = 0; i < mDealtCards.size(); ++i) {
        RewardCard* card = mDealtCards[i];
        // The first three cards go to the first row and the rest to the second, the same split as
        // in rowPlace.
        card->setParent(mCardHolders[i < 3 ? 1 : 2]);
        card->position = rowPlace(i, mDealtCards.size());
        card->ShowFinal();
        card->setActive(true);
        card->scale = {1.05f, 1.05f};
        // Each card takes 0.2 + 0.5 s, so four cards need 2.8 s after the opening second.
        co_await Wait{0.2f};
        card->scale = {1, 1};
        play("bloop");
        co_await Wait{0.5f};
    }
    // The button that leads to OnClose appears only after the last card is in place.
    mBack->setActive(true);
    mTapToContinue->setActive(false);
    mSkip->setActive(false);
}

void OpenChest::OnClose() {
    if (show_) stopRoutine(show_);
    show_.reset();
    // Every card is granted by now; one that somehow was not goes in first.
    for (size_t i = 0; i < mDealtCards.size(); ++i) Grant(i, false);
    ClearCards();
    mChestImage->setActive(false);
    mChestImage->setParent(mChestHolders[0]);
    // Grant writes the journal, so the key is deleted after the last grant. Deleted earlier, it
    // would come back and be taken for an unfinished opening.
    prefs().DeleteKey(kJournalKey);
    // Cleared before the event below, so a listener that asks CanOpen finds the popup free.
    busy_ = false;
    AnimateHide();
    Events::RequestChestsUpdate.Call();
    if (!queued_.empty()) {
        const Chest next = queued_.front();
        queued_.erase(queued_.begin());
        // If another chest starts opening during this delay, the request finds busy_ set and the
        // chest goes back into the queue, at its end.
        DelayAction(0.6f, [this, next] { OnRequestOpenChest(next); }, true);
    }
}

// ---------------------------------------------------------------- an opening cut short

bool OpenChest::ResumeJournal() {
    // While busy_ is set the journal belongs to the opening on screen and must not be finished
    // here.
    if (busy_ || !prefs().HasKey(kJournalKey)) return false;
    json j;
    try {
        j = json::parse(prefs().GetString(kJournalKey));
    } catch (const std::exception& e) {
        Log::warning(std::string("OpenChest: the journal of an earlier opening does not parse (") + e.what() + "); dropped");
        prefs().DeleteKey(kJournalKey);
        return false;
    }
    // Resume walks `cards` and reads `chest`, so both shapes are checked before it starts.
    if (!j.is_object() || !j["cards"].is_array() || !j["chest"].is_object()) {
        Log::warning("OpenChest: the journal of an earlier opening is not readable; dropped");
        prefs().DeleteKey(kJournalKey);
        return false;
    }
    try {
        Resume(j);
    } catch (const std::exception& e) {
        Log::warning(std::string("OpenChest: the journal of an earlier opening is damaged (") + e.what() + "); dropped");
        // Resume may have thrown halfway through building the hand; the cards made so far are
        // removed.
        ClearCards();
    }
    // Deleted last, because the grants in Resume write the key again. It also goes after a
    // failure, so a damaged journal is not tried on every start.
    prefs().DeleteKey(kJournalKey);
    return true;
}

void OpenChest::Resume(const json& j) {
    const json& c = j.at("chest");
    mChest = Chest();
    mChest.mId = c.value("mId", "");
    mChest.mName = c.value("mName", "");
    mChest.mType = c.value("mType", 0);
    mChest.mCoins = c.value("mCoins", 0);
    mChest.mGmes = c.value("mGmes", 0);
    // A journal without a piece count falls back to 8.
    mChest.mPieces = c.value("mPieces", 8);
    mChestKind = mChest.mType;
    // Cut short before the chest left its slot: it leaves now.
    PlayerData& pd = Profile();
    for (const Chest& s : pd.ChestList())
        if (s.mId == mChest.mId) {
            pd.RemoveChest(s);
            Events::RequestChestsUpdate.Call();
            // The list has just lost an entry, so the walk over it must not go on.
            break;
        }
    // This comes before the other grants: the first of them rewrites the journal, and the pending
    // entry would be lost with the old text.
    finishPending(j["pending"]);

    ClearCards();
    const json& done = j["granted"];
    int left = 0;
    for (size_t i = 0; i < j["cards"].size(); ++i) {
        const json& k = j["cards"][i];
        auto kind = k.is_string() ? CardRules::KindFromName(k.get<std::string>()) : std::nullopt;
        RewardCard* card = MakeCard(kind.value_or(CardKind::Coin));
        card->setActive(false);
        mDealtCards.push_back(card);
        const bool was = done.is_array() && i < done.size() && done[i].is_boolean() && done[i].get<bool>();
        granted_.push_back(was);
        // Counted before the loop below, which sets every mark.
        if (!was) ++left;
    }
    // No show runs here, so the rewards are granted without animation, and the cards serve only to
    // carry them out.
    for (size_t i = 0; i < mDealtCards.size(); ++i) Grant(i, false);
    ClearCards();
    Log::info("OpenChest: the opening of " + mChest.mId + " was cut short; its " + std::to_string(left) +
              " remaining cards are granted now");
    if (left > 0) Events::RequestToast.Call("Your last chest's remaining cards were added");
}
