/*
 * Builds the reward and collection cards, credits what they give to the player's profile and plays
 * their reveal. A design card first takes its design's id, then Open has AddPieces report the
 * grant and store the new count, and only afterwards do the visuals run, so a stopped animation
 * loses no pieces. Drawing goes from ShowFrom, which looks the design up in the owned list,
 * through Show to Refresh, which derives every label and state from the piece count. Each grant
 * carries the amount before and after, which lets FinishGrant tell whether it still has to be
 * applied.
 */
#include "economy/Cards.h"

#include <algorithm>
#include <cmath>

#include "art/Art.h"
#include "economy/ChestSlot.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Font.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/UiShapes.h"
#include "framework/Adverts.h"
#include "framework/Events.h"
#include "framework/Format.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;
using CardRules::CardKind;

namespace {


void play(const ClipPtr& c) {
    // Without a clip or an audio source the sound is skipped, so cards can be shown with no UI
    // audio present.
    if (c && UIAudioSource::m_Instance) UIAudioSource::m_Instance->PlayAudio(c);
}

Text* outlined(Node* parent, const std::string& name, const std::string& text, int fontSize, Vec2 pos, Vec2 box,
               Color color = Theme::kText, Color outline = Color(10, 14, 40, 220)) {
    auto* t = parent->make<Text>(name, text, fontSize, color);
    t->bold = true;
    // The outline grows with the text: size 28 gets 2, size 44 gets 3, and small sizes keep at
    // least 1.
    t->outline = std::max(1, fontSize / 12);
    t->outlineColor = outline;
    t->size = box;
    t->bestFit = true;
    t->minFontSize = 10;
    t->position = pos;
    return t;
}

Slider* progressBar(Node* parent, const std::string& name, float y) {
    auto* s = Slider::create(parent, name, {176, 26}, Color(20, 24, 60, 220), Color(90, 210, 90), false);
    s->position = {0, y};
    s->interactable = true;
    s->raycastTarget = false;  // a bar to read, not to drag
    s->wholeNumbers = true;
    return s;
}

Color cardColor(int cls) { return Art::ClassColor(cls).scaled(0.62f); }

// The card pictures, each drawn once and shared by every card.
PicturePtr designFace(int cls) {
    return Theme::panelFace(RewardCard::kSize, cardColor(cls), 24, Art::ClassColor(cls).scaled(1.2f), 4);
}
PicturePtr currencyFace(bool gems) {
    const Color base = gems ? Color(60, 170, 200) : Color(230, 160, 30);
    return Theme::panelFace(RewardCard::kSize, base.scaled(0.7f), 24, Color(255, 236, 160), 4);
}
PicturePtr shine() { return ui::circle(190, Paint::radial({95, 95}, 95, Color(255, 255, 220, 170), Color(255, 255, 220, 0))); }
PicturePtr unlockGlow() {
    return ui::circle(260, Paint::radial({130, 130}, 130, Color(255, 250, 190, 240), Color(255, 210, 60, 0)));
}
PicturePtr veil() { return ui::roundedRect(124, 124, 20, Color(10, 12, 40, 150)); }
PicturePtr badge(Color c) { return ui::circle(50, c, 3, Color(255, 255, 255)); }
PicturePtr plate(float w, float h, uint8_t a) { return ui::pill(w, h, Color(0, 0, 0, a)); }
PicturePtr piecesBadge() {
    return ui::pill(88, 46, Paint::linear({0, 0}, Color(255, 120, 70), {0, 46}, Color(210, 50, 40)), 3, Color(255, 255, 255));
}
// The face numbers under the probability bars, drawn once for every card.
PicturePtr faceNumber(int value) {
    // Filled on first use and kept for the rest of the run. Both the slot and the text use the
    // clamped value, so 0 shares the picture of 1 and 9 that of 6.
    static PicturePtr pics[6];
    PicturePtr& p = pics[std::clamp(value, 1, 6) - 1];
    if (!p) {
        TextStyle st;
        st.text = std::to_string(std::clamp(value, 1, 6));
        st.size = 16;
        st.bold = true;
        st.outline = 1;
        st.outlineColor = Color(10, 14, 40, 220);
        p = rasterizeText(st);
    }
    return p;
}
PicturePtr barTrack() { return ui::roundedRect(14, 34, 4, Color(0, 0, 0, 110)); }
PicturePtr barFill() { return ui::roundedRect(14, 34, 4, Color(255, 220, 90)); }

std::string amountText(int v) { return Format::Amount(v); }

}  // namespace

// ---------------------------------------------------------------- grants

bool FinishGrant(const CardGrant& g) {
    // Applies a reported grant only while the profile still holds the amount from before it. If
    // the balance went from 100 to 150 and was stored, it no longer equals 100, so a second call
    // returns false and changes nothing. It also returns false when the balance has moved for
    // another reason or the design is no longer owned.
    PlayerData& pd = Profile();
    switch (g.kind) {
        case CardKind::Coin:
            if (pd.Coins() != g.before) return false;
            pd.Coins(g.after);
            return true;
        case CardKind::Gem:
            if (pd.Gems() != g.before) return false;
            pd.Gems(g.after);
            return true;
        case CardKind::Dice: {
            auto& list = pd.DicesList();
            auto at = CardRules::FindDesign(list, g.id);
            if (!at || list[*at].mPiecesCount != g.before) return false;
            // Written straight into the profile's own list; UpdateDice comes after the write so
            // that it sees the new count.
            list[*at].mPiecesCount = g.after;
            pd.UpdateDice();
            return true;
        }
        case CardKind::Pawn: {
            auto& list = pd.PawnsList();
            auto at = CardRules::FindDesign(list, g.id);
            if (!at || list[*at].mPiecesCount != g.before) return false;
            list[*at].mPiecesCount = g.after;
            pd.UpdatePawn();
            return true;
        }
        // A free card holds no amount of its own, so there is nothing to finish.
        case CardKind::Free: break;
    }
    return false;
}

namespace {
// Returns the stored design id when it is owned, otherwise 0. The fallback is not written back to
// the profile. `reported` remembers the last bad id, so repeated redraws with the same one log a
// single warning.
template <class T>
int inUse(const std::vector<T>& list, int stored, const char* what, int& reported) {
    if (CardRules::FindDesign(list, stored)) return stored;
    if (reported != stored) {
        reported = stored;
        Log::warning(std::string("Collection: the ") + what + " design in use, " + std::to_string(stored) +
                     ", is not in the collection; design 0 is shown in use");
    }
    return 0;
}
// Kept apart for dice and pawns, so a bad id of one kind does not silence the warning for the
// other.
int reportedDice = -1, reportedPawn = -1;
}  // namespace

int DiceInUse() {
    PlayerData& pd = Profile();
    return inUse(pd.DicesList(), pd.DiceIndex(), "dice", reportedDice);
}

int PawnInUse() {
    PlayerData& pd = Profile();
    return inUse(pd.PawnsList(), pd.PawnIndex(), "pawn", reportedPawn);
}

// ---------------------------------------------------------------- pictures

std::vector<std::function<void()>> CardArtSteps() {
    // Each step makes one picture or a small group and drops the result, so the work can be spread
    // out by the caller. The sizes and colours repeat those the card constructors pass, such as
    // plate(184, 36, 100) for the design caption, so a change there needs the same change here.
    std::vector<std::function<void()>> steps = {
        [] { unlockGlow(); }, [] { shine(); }, [] { veil(); }, [] { badge(Theme::kGold); },
        [] { badge(Theme::kGreen); }, [] { Theme::glyph(Theme::Glyph::Check, 30); }, [] { plate(184, 36, 100); },
        [] { plate(176, 34, 90); }, [] { piecesBadge(); }, [] { barTrack(); }, [] { barFill(); },
        [] { ChestSlot::LockIcon(); }, [] { currencyFace(false); }, [] { currencyFace(true); },
        [] { Art::CoinIcon(); }, [] { Art::GemIcon(); },
    };
    // The loop index is captured by value because the steps run after this loop has ended.
    for (int c = 0; c < Art::kDiceClasses; ++c) steps.push_back([c] { designFace(c); });
    steps.push_back([] { for (int v = 1; v <= 6; ++v) faceNumber(v); });
    for (int d = 0; d < Art::kDiceDesigns; ++d) steps.push_back([d] { Art::DiceIcon(d); });
    for (int p = 0; p < Art::kPawnDesigns; ++p) {
        steps.push_back([p] { Art::PawnIcon(p); });
        steps.push_back([p] { for (int c = 0; c < Art::kSeatColors; ++c) Art::Pawn(p, c); });
    }
    // What is left of a card's own parts (the bars, the labels' fonts).
    steps.push_back([] {
        // Both cards are thrown away when the step ends; running their constructors is the whole
        // purpose.
        auto card = std::make_unique<DiceCard>();
        auto pawn = std::make_unique<PawnCard>();
    });
    return steps;
}

// ---------------------------------------------------------------- base

RewardCard::RewardCard(std::string name, CardKind kind) : Base(std::move(name)), mKind(kind) {
    // The parts common to every card. The back has no picture yet: each kind of card sets its own
    // and hangs its labels on it. The button is fully transparent but still takes taps over the
    // whole card.
    size = kSize;
    mBack = make<Image>("Back", nullptr, kSize);
    mButton = make<Button>("Button");
    mButton->size = kSize;
    mButton->color = Color(0, 0, 0, 0);
    mButton->raycastTarget = true;
}

// ---------------------------------------------------------------- the free card

FreeCard::FreeCard() : RewardCard("FreeCard", CardKind::Free) {
    mBack->picture = Theme::panelFace(kSize, Color(110, 60, 180), 24, Color(255, 214, 90), 4);
    auto* glow = mBack->make<Image>("Shine", shine(), Vec2{190, 190});
    glow->position = {0, -30};
    auto* video = mBack->make<Image>("Video", ChestSlot::VideoIcon(), Vec2{120, 120});
    video->position = {0, -30};
    outlined(mBack, "Title", "FREE CARD", 28, {0, -132}, {196, 38});
    auto* hint = outlined(mBack, "Text", "Watch a video for one more card", 22, {0, 68}, {190, 62});
    hint->wrap = true;
    auto* plate = mBack->make<Image>("Plate", ui::pill(184, 40, Theme::kGreen, 2, Color(255, 255, 255)), Vec2{184, 40});
    plate->position = {0, 126};
    mCaption = outlined(plate, "Text", "WATCH", 22, {0, 0}, {168, 34});
    mButton->setAsLastSibling();
    mButton->addListener([this] { OnClick(); });
}

void FreeCard::OnClick() {
    // Ignores taps while a video is being requested, and when there is no action left to run.
    if (waiting_ || !mAction) return;
    waiting_ = true;
    mCaption->text = "LOADING...";
    Events::ShowUILoader.Call(true);
    // The advert may answer after this card is gone. Both callbacks hold this weak token and check
    // it before touching any member.
    std::weak_ptr<void> alive = lifeToken();
    auto failed = [this, alive] {
        // The loader is hidden before the life check, because it has to go away even when the card
        // no longer exists.
        Events::ShowUILoader.Call(false);
        if (alive.expired()) return;
        waiting_ = false;
        mCaption->text = "WATCH";
    };
    // The action is moved into a local before it runs, and nothing of the card is touched
    // afterwards, so the action may remove this card. With mAction empty, later taps stop at the
    // first check in OnClick.
    auto rewarded = [this, alive] {
        Events::ShowUILoader.Call(false);
        if (alive.expired()) return;
        waiting_ = false;
        // Once: the action goes with its first run.
        if (auto action = std::exchange(mAction, nullptr)) action();
    };
    Adverts::ShowRewarded(failed, rewarded);
}

// ---------------------------------------------------------------- coins and gems

CurrencyCard::CurrencyCard(std::string name, CardKind kind) : RewardCard(std::move(name), kind) {
    // One class serves both currencies: Gem selects the gem look, and any other kind is drawn as
    // coins.
    const bool gems = kind == CardKind::Gem;
    mBack->picture = currencyFace(gems);
    auto* glow = mBack->make<Image>("Shine", shine(), Vec2{190, 190});
    glow->position = {0, -36};
    mIcon = mBack->make<Image>("Icon", gems ? Art::GemIcon() : Art::CoinIcon(), Vec2{130, 130});
    mIcon->preserveAspect = true;
    mIcon->position = {0, -36};
    outlined(mBack, "Title", gems ? "GEMS" : "COINS", 28, {0, -132}, {196, 38});
    mAmount = outlined(mBack, "Amount", "0", 44, {0, 88}, {196, 60}, Theme::kGold, Color(70, 30, 0, 230));
    auto* caption = mBack->make<Image>("Plate", plate(176, 34, 90), Vec2{176, 34});
    caption->position = {0, 130};
    outlined(caption, "Text", "REWARD", 20, {0, 0}, {160, 30});
    mButton->setAsLastSibling();
}

void CurrencyCard::OnOpenCard(const Chest* chest, bool animate) {
    auto& rnd = Random::instance();
    const bool gems = mKind == CardKind::Gem;
    // A null chest is allowed here: coins then give 50 and gems 5 to 30.
    amount = gems ? CardRules::GemAmount(chest, rnd) : CardRules::CoinAmount(chest, rnd);
    mAmount->text = amountText(amount);
    PlayerData& pd = Profile();
    const int before = gems ? pd.Gems() : pd.Coins();
    // The id is 0 because a currency has no design. When the balance is close to the largest int,
    // `after` stops there, while the label and `granted` keep the full drawn amount.
    const CardGrant g{mKind, 0, before, CardRules::SaturatingAdd(before, amount)};
    // Reported before the balance changes, so `before` is still what the profile holds and
    // FinishGrant can complete the grant from this record.
    grant(g);
    granted = amount;
    // Credited now, so the amount is kept whatever happens to the flight.
    if (gems)
        pd.Gems(g.after);
    else
        pd.Coins(g.after);
    if (animate) startRoutine(Fly());
}

Routine CurrencyCard::Fly() {
    co_await Wait{kFlightDelay};
    // The icons fly for show; the amount is already in the balance.
    if (mKind == CardKind::Gem)
        Events::RequesGemsColectionAnimation.Call(mIcon, 0, [] {});
    else
        Events::RequesCoinsColectionAnimation.Call(mIcon, 0, [] {});
}

// ---------------------------------------------------------------- designs

DesignCard::DesignCard(std::string name, CardKind kind) : RewardCard(std::move(name), kind) {
    // Made after the back and the button, then both of those are moved behind it in the list: the
    // final sibling order is glow, back, button.
    mUnlockEffect = make<Image>("UnlockEffect", unlockGlow(), Vec2{260, 260});
    mUnlockEffect->position = {0, -40};
    mUnlockEffect->setActive(false);
    mBack->setAsLastSibling();

    mName = outlined(mBack, "Name", "", 28, {0, -134}, {196, 36});
    mTypeName = outlined(mBack, "Type", "", 18, {0, -106}, {196, 24}, Color(255, 240, 200));
    mIcon = mBack->make<Image>("Icon", nullptr, Vec2{116, 116});
    mIcon->preserveAspect = true;
    mIcon->position = {0, -38};

    // Locked: the picture veiled with a padlock.
    mLockedView = mBack->make<Node>("Locked");
    auto* veiled = mLockedView->make<Image>("Veil", veil(), Vec2{124, 124});
    veiled->position = {0, -38};
    auto* lock = mLockedView->make<Image>("Lock", ChestSlot::LockIcon(), Vec2{56, 56});
    lock->position = {0, -38};
    mLockedSlider = progressBar(mLockedView, "Progress", 92);
    mLockedProgress = outlined(mLockedSlider, "Label", "0/0", 20, {0, 0}, {170, 26});

    mUnlockedView = mBack->make<Node>("Unlocked");
    mUnlockedSlider = progressBar(mUnlockedView, "Progress", 92);
    mUnlockedProgress = outlined(mUnlockedSlider, "Label", "0/0", 20, {0, 0}, {170, 26});
    auto* setsBadge = mUnlockedView->make<Image>("Sets", badge(Theme::kGold), Vec2{50, 50});
    setsBadge->position = {74, -82};
    mSetsLabel = outlined(setsBadge, "Label", "0", 24, {0, 0}, {40, 34}, Theme::kText, Color(120, 60, 0, 230));

    mSelected = mBack->make<Image>("Selected", badge(Theme::kGreen), Vec2{50, 50});
    mSelected->position = {-74, -82};
    mSelected->make<Image>("Check", Theme::glyph(Theme::Glyph::Check, 30), Vec2{30, 30});

    auto* caption = mBack->make<Image>("Plate", plate(184, 36, 100), Vec2{184, 36});
    caption->position = {0, 132};
    mCaption = outlined(caption, "Text", "", 20, {0, 0}, {168, 32});

    // A sticker on the picture's lower corner, clear of the sets badge above
    // and the face bars or pawn row below.
    mPiecesBadge = mBack->make<Image>("PiecesBadge", piecesBadge(), Vec2{88, 46});
    mPiecesBadge->position = {52, -8};
    mPiecesLabel = outlined(mPiecesBadge, "Label", "", 27, {0, 0}, {78, 38});
    mPiecesBadge->setActive(false);
    mButton->setAsLastSibling();
}

// Stores the raw counts for Refresh and sets everything that depends on the design itself. `type`
// picks both the class name and the colour of the face, for pawns as well as dice.
void DesignCard::Show(const std::string& name, int type, const PicturePtr& icon, int piecesCount, int perSet, bool inUse) {
    mName->text = name;
    mTypeName->text = Art::DiceClassName(type);
    mIcon->picture = icon;
    mBack->picture = designFace(type);
    piecesCount_ = piecesCount;
    perSet_ = perSet;
    isSelected = inUse;
    for (Slider* s : {mLockedSlider, mUnlockedSlider}) {
        s->minValue = 0;
        // The range is set before Refresh writes the bar values, so they are measured against this
        // design. StateOf keeps perSet at 1 or more, so the range is never empty.
        s->maxValue = float(CardRules::StateOf(piecesCount, perSet).perSet);
    }
    ShowExtras();
    Refresh();
}

// Derives the visible state from the stored counts. 25 pieces at 10 per set show 2 sets, "5/10"
// and, in the trade caption, "SELL 15". A design in use with only 3 of 10 pieces still shows as
// unlocked, with 0 sets.
void DesignCard::Refresh() {
    const auto st = CardRules::StateOf(piecesCount_, perSet_);
    isLocked = st.locked && !isSelected;  // the design in use is always usable
    sets = st.sets;
    progress = st.progress;
    spare_ = st.spare;
    mSelected->setActive(isSelected);
    mLockedView->setActive(isLocked);
    mUnlockedView->setActive(!isLocked);
    mSetsLabel->text = std::to_string(sets);
    const std::string p = std::to_string(progress) + "/" + std::to_string(st.perSet);
    mLockedProgress->text = p;
    mUnlockedProgress->text = p;
    mLockedSlider->setValueWithoutNotify(float(progress));
    mUnlockedSlider->setValueWithoutNotify(float(progress));
    // Every refresh hides the glow, so code that wants it visible has to activate it afterwards,
    // as Fill and ShowFinal do.
    mUnlockEffect->setActive(false);
    switch (mCaptionMode) {
        case Caption::Trade: mCaption->text = "SELL " + std::to_string(spare_); break;
        case Caption::Hand: mCaption->text = isSelected ? "IN USE" : (isLocked ? "LOCKED" : "UNLOCKED"); break;
        case Caption::Collection: mCaption->text = isSelected ? "IN USE" : (isLocked ? "LOCKED" : "TAP TO USE"); break;
    }
}

void DesignCard::OnSale() {
    // The kind goes out as 0 for dice and 1 for pawns, the same numbers OnSelect uses for their
    // tabs. The callback asks for tab 2 and captures nothing, so it does not depend on this card
    // staying alive.
    Events::RequestItemSale.Call(mKind == CardKind::Dice ? 0 : 1, id, [] { Events::RequestEquipments.Call(2, true); });
}

void DesignCard::Open(int pieces, bool animate) {
    int before = 0, after = 0;
    // A fill still running from an earlier call would later draw its old counts over the new ones,
    // so it is stopped first.
    if (fill_) stopRoutine(fill_);
    fill_.reset();
    mPiecesBadge->setActive(false);
    // From here on the pieces are stored; what follows only shows them. For a design that is not
    // owned the card keeps its look and `granted` is left alone.
    if (!AddPieces(pieces, before, after)) return;
    granted = pieces;
    mPiecesLabel->text = std::to_string(pieces) + "x";
    if (!animate) {
        ShowFrom(after);
        mPiecesBadge->setActive(true);
        return;
    }
    // Steps the picture back to the old count, although the profile already holds the new one, so
    // that Fill can show the change.
    ShowFrom(before);
    fill_ = startRoutine(Fill(before, after, pieces));
}

// Plays the reveal in steps: empty bars, the old count, then the badge and the new count. It gets
// both counts as arguments and writes nothing to the profile.
Routine DesignCard::Fill(int before, int after, int pieces) {
    // The bars start from nothing and show the design as it was.
    mLockedSlider->setValueWithoutNotify(0);
    mUnlockedSlider->setValueWithoutNotify(0);
    co_await Wait{kFirstWait};
    ShowFrom(before);
    co_await Wait{kSecondWait};
    mPiecesLabel->text = std::to_string(pieces) + "x";
    mPiecesBadge->setActive(true);
    tween::punchScale(mPiecesBadge, {0.3f, 0.3f}, 0.3f);
    // Read between the two ShowFrom calls, because the second one rewrites isLocked. With 10 per
    // set, 8 pieces plus 5 go from locked at "8/10" to one set at "3/10", which plays the unlock.
    // A design in use counts as unlocked both times, so it plays none.
    const bool wasLocked = isLocked;
    ShowFrom(after);
    if (wasLocked && !isLocked) {
        if (!mUnlockSound) mUnlockSound = clip("win");  // made on first use, not with every card
        play(mUnlockSound);
        // Must come after ShowFrom(after), whose refresh hides the glow.
        mUnlockEffect->setActive(true);
        mUnlockEffect->scale = {0.4f, 0.4f};
        tween::scale(mUnlockEffect, {1, 1}, 0.4f, Ease::OutBack);
        if (mKind == CardKind::Pawn) scale = {1, 1};
    }
    // Clears the handle of the finished routine, so Open and ShowFinal do not try to stop it.
    fill_.reset();
}

// Jumps to the end of the reveal. It is also fine to call when no fill is running; it then just
// redraws from the owned entry.
void DesignCard::ShowFinal() {
    if (fill_) {
        stopRoutine(fill_);
        fill_.reset();
    }
    // Remembered because ShowFrom hides the glow on its way through Refresh; one that is already
    // showing stays visible.
    const bool effect = mUnlockEffect->activeSelf();
    // What the owned entry holds now.
    ShowFrom(-1);
    mUnlockEffect->setActive(effect);
}

// ---------------------------------------------------------------- dice

DiceCard::DiceCard() : DesignCard("DiceCard", CardKind::Dice) {
    auto* bars = mBack->make<Node>("Probabilities");
    bars->position = {0, 46};
    for (int f = 0; f < 6; ++f) {
        // Six columns 28 apart, centred on the card: x runs -70, -42, -14, 14, 42, 70.
        const float x = -70 + f * 28.f;
        auto* track = bars->make<Image>("Face" + std::to_string(f + 1), barTrack(),
                                        Vec2{14, 34});
        track->position = {x, -8};
        auto* fill = track->make<Image>("Fill", barFill(), Vec2{14, 34});
        fill->fillMethod = FillMethod::Vertical;
        fill->fillOrigin = 0;  // from the bottom
        mProbabilityBars.push_back(fill);
        auto* number = bars->make<Image>("Value" + std::to_string(f + 1), faceNumber(f + 1), Vec2{24, 18});
        number->preserveAspect = true;
        number->position = {x, 18};
    }
}

// Probabilities are percentages, so 25 fills a quarter of the bar. A die with fewer than six sides
// leaves the remaining bars empty, and sides past the sixth are not shown.
void DiceCard::ShowExtras() {
    for (size_t f = 0; f < mProbabilityBars.size(); ++f) {
        const int p = f < probabilities_.size() ? probabilities_[f] : 0;
        mProbabilityBars[f]->fillAmount = std::clamp(p, 0, 100) / 100.f;
    }
}

// Has to run before any Show or ShowFrom: the first reads probabilities_ through ShowExtras, the
// second finds the design by id.
void DiceCard::Take(const Dice& design) {
    id = design.id;
    name = "Dice_Card_" + std::to_string(id);
    probabilities_.clear();
    for (const DiceSide& s : design.mSides) probabilities_.push_back(s.Probability);
}

// Draws from the owned entry, not from the design given to Take. A negative count means the stored
// one; Fill passes explicit counts to show the design before and after. An unowned design leaves
// the card as it is.
void DiceCard::ShowFrom(int piecesCount) {
    auto& list = Profile().DicesList();
    auto at = CardRules::FindDesign(list, id);
    if (!at) return;
    const Dice& d = list[*at];
    Show(d.mName, int(d.mType), d.mIcon.get(), piecesCount < 0 ? d.mPiecesCount : piecesCount, d.mPieces, d.id == DiceInUse());
}

bool DiceCard::AddPieces(int pieces, int& before, int& after) {
    PlayerData& pd = Profile();
    auto& list = pd.DicesList();
    auto at = CardRules::FindDesign(list, id);
    if (!at) {
        Log::warning("DiceCard: dice design " + std::to_string(id) + " is not owned; no pieces added");
        return false;
    }
    Dice& d = list[*at];
    before = d.mPiecesCount;
    // At the storage limit `after` can be less than before + pieces; `before` and `after` are set
    // only when the design is found.
    after = CardRules::SaturatingAdd(before, pieces);
    // Reported while the list still holds the old count, which is what FinishGrant compares. `d`
    // refers into the owned vector across this call, so nothing run by it may add or remove
    // designs.
    grant({CardKind::Dice, id, before, after});
    d.mPiecesCount = after;
    pd.UpdateDice();
    return true;
}

void DiceCard::OnOpenCard(const Dice& design, int pieces) {
    Take(design);
    Open(pieces, true);
}

void DiceCard::OnUpdate(const Dice& design, int pieces) {
    Take(design);
    Open(pieces, false);
}

// Shows a design without granting anything or playing a reveal. The values come from the design
// passed in, and the second Show sets the ones that remain.
void DiceCard::OnCreate(const Dice& design) {
    Take(design);
    Show(design.mName, int(design.mType), design.mIcon.get(), 0, design.mPieces, design.id == DiceInUse());
    Show(design.mName, int(design.mType), design.mIcon.get(), design.mPiecesCount, design.mPieces, design.id == DiceInUse());
}

void DiceCard::OnSelect() {
    // Both flags date from the last Refresh. The design's id is stored, not its position in the
    // list, which is why DiceInUse searches for it.
    if (isLocked || isSelected) return;
    Profile().DiceIndex(id);
    Events::RequestEquipments.Call(0, true);
}

// ---------------------------------------------------------------- pawns

PawnCard::PawnCard() : DesignCard("PawnCard", CardKind::Pawn) {
    auto* row = mBack->make<Node>("Colors");
    row->position = {0, 44};
    for (int c = 0; c < 4; ++c) {
        auto* p = row->make<Image>("Color" + std::to_string(c), nullptr, Vec2{30, 40});
        p->preserveAspect = true;
        // Four pawns 36 apart, centred: x is -54, -18, 18, 54.
        p->position = {-54 + c * 36.f, 0};
        mColorPawns.push_back(p);
    }
}

// Sets the id that ShowFrom and AddPieces search by. The colour pictures are set right here, while
// the dice bars wait for ShowExtras.
void PawnCard::Take(const Pawn& design) {
    id = design.id;
    name = "Pawn_Card_" + std::to_string(id);
    for (size_t c = 0; c < mColorPawns.size(); ++c) mColorPawns[c]->picture = design.getSprite(int(c));
}

void PawnCard::ShowFrom(int piecesCount) {
    auto& list = Profile().PawnsList();
    auto at = CardRules::FindDesign(list, id);
    if (!at) return;
    const Pawn& p = list[*at];
    Show(p.mName, int(p.mType), p.mIcon.get(), piecesCount < 0 ? p.mPiecesCount : piecesCount, p.mPieces, p.id == PawnInUse());
}

// Follows the same order as the dice version: find the owned entry, report the grant, then store
// the count. Returning false makes Open stop before it shows anything.
bool PawnCard::AddPieces(int pieces, int& before, int& after) {
    PlayerData& pd = Profile();
    auto& list = pd.PawnsList();
    auto at = CardRules::FindDesign(list, id);
    if (!at) {
        Log::warning("PawnCard: pawn design " + std::to_string(id) + " is not owned; no pieces added");
        return false;
    }
    Pawn& p = list[*at];
    before = p.mPiecesCount;
    after = CardRules::SaturatingAdd(before, pieces);
    grant({CardKind::Pawn, id, before, after});
    p.mPiecesCount = after;
    pd.UpdatePawn();
    return true;
}

// Open with true plays the reveal; OnUpdate passes false and shows the result at once. Both add
// the pieces to the profile.
void PawnCard::OnOpenCard(const Pawn& design, int pieces) {
    Take(design);
    Open(pieces, true);
}

void PawnCard::OnUpdate(const Pawn& design, int pieces) {
    Take(design);
    Open(pieces, false);
}

void PawnCard::OnCreate(const Pawn& design) {
    Take(design);
    Show(design.mName, int(design.mType), design.mIcon.get(), 0, design.mPieces, design.id == PawnInUse());
    Show(design.mName, int(design.mType), design.mIcon.get(), design.mPiecesCount, design.mPieces, design.id == PawnInUse());
}

// Shared by OnSelect and OnSelectColor, which differ only in the event they send. False means
// nothing was stored, so no event goes out.
bool PawnCard::pick() {
    if (isLocked || isSelected) return false;
    Profile().PawnIndex(id);
    return true;
}

void PawnCard::OnSelect() {
    if (pick()) Events::RequestEquipments.Call(1, true);
}

void PawnCard::OnSelectColor() {
    if (pick()) Events::RequestUpdateUI.Call();
}

// ---------------------------------------------------------------- flip

CardFlipAnimation::CardFlipAnimation(Node* f, Node* b) : Base("CardFlipAnimation"), front(f), back(b) { Apply(); }

// True below 90 degrees and above 270, where the cosine is positive.
bool CardFlipAnimation::showingFront() const { return std::cos(frontAngle * 3.14159265f / 180.f) > 0; }

// Fakes a turn around the vertical axis by narrowing each side to the cosine of its angle: 60
// degrees gives half width. At 180 the width is full again, but the side faces away and is
// switched off.
void CardFlipAnimation::Apply() {
    auto width = [](float deg) { return std::abs(std::cos(deg * 3.14159265f / 180.f)); };
    // At 90 and 270 degrees the rounded cosine can land just above zero; the small threshold keeps
    // an edge-on side hidden.
    auto facing = [](float deg) { return std::cos(deg * 3.14159265f / 180.f) > 0.0001f; };
    if (front) {
        front->scale.x = width(frontAngle);
        front->setActive(facing(frontAngle));
    }
    if (back) {
        back->scale.x = width(backAngle);
        back->setActive(facing(backAngle));
    }
}

// Turns one side from wherever it is now, so a turn can follow another without a jump. Every turn
// takes kStepSeconds, however far it goes.
void CardFlipAnimation::turn(bool frontSide, float to, std::function<void()> then) {
    float& angle = frontSide ? frontAngle : backAngle;
    const float from = angle;
    // The setter writes through a reference to the member angle, so Apply sees each new value as
    // it is set.
    auto t = tween::value(this, from, to, kStepSeconds, [this, &angle](float v) {
        angle = v;
        Apply();
    }, Ease::Linear);
    if (t && then) t->onComplete(std::move(then));
}

void CardFlipAnimation::OnClickFront() {
    if (front && back) front->setSiblingIndex(back->siblingIndex());
    turn(true, 180);
    // Runs alongside the front's turn; the follow-up starts only once the back has reached 360.
    turn(false, 360, [this] { turn(false, 270); });
}

void CardFlipAnimation::OnClickBack() {
    // Works in two halves. Front and back first turn to 90 and 270, where both are edge-on and
    // hidden; only then is the back moved to first sibling, so the change of order is not seen.
    // After that the front opens to 0 while the back goes on to 180 and stays hidden.
    turn(true, 90, [this] {
        if (back) back->setAsFirstSibling();
        turn(true, 0);
        turn(false, 180);
    });
    turn(false, 270);
}
