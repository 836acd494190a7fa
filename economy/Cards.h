#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/CardRules.h"
#include "economy/Chest.h"
#include "economy/Dice.h"
#include "economy/Pawn.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Routine.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "framework/Base.h"

// One grant a card is about to write to the profile: the value before and
// the value after (a balance, or a design's piece count). Whoever deals the
// card may record it first, so that a grant cut short by a kill of the
// process can be finished exactly once.
struct CardGrant {
    CardRules::CardKind kind = CardRules::CardKind::Coin;
    int id = 0;  // design id (dice and pawn cards)
    int before = 0;
    int after = 0;
};

// Writes a grant that was recorded but may not have reached the profile:
// the value goes to `after` only while it still reads `before` (so a grant
// that did arrive is never written twice). Returns whether it wrote.
bool FinishGrant(const CardGrant& g);
// The design id the collection shows as in use: the stored one, or design
// 0 (with one log line) when the collection has no such design.
int DiceInUse();
int PawnInUse();

// The pictures of the cards, one drawing a step: run a step a frame ahead
// of the first list, so no frame that builds cards draws their art.
std::vector<std::function<void()>> CardArtSteps();

// The reward cards. A card is a view of the same size for every kind, so a
// chest hand lays them out in rows; clicks are bound by the screen that
// shows it.
class RewardCard : public Base {
public:
    static constexpr engine::Vec2 kSize{216, 320};

    RewardCard(std::string name, CardRules::CardKind kind);
    CardRules::CardKind mKind;
    engine::Button* mButton = nullptr;  // covers the card
    int granted = 0;  // the amount or pieces this card granted (0 before)
    // Told of a grant right before it is written (may be unset).
    std::function<void(const CardGrant&)> onGrant;
    // Shows what was granted, with no animation left to run.
    virtual void ShowFinal() {}

protected:
    engine::Image* mBack = nullptr;
    void grant(const CardGrant& g) {
        if (onGrant) onGrant(g);
    }
};

// The free card of a chest hand: a rewarded video turns it into another
// card. A tap shows the loading overlay and plays the video; a video that
// pays runs the action the hand gave the card, once; one that fails
// changes nothing.
class FreeCard : public RewardCard {
public:
    FreeCard();
    engine::Text* mCaption = nullptr;
    std::function<void()> mAction;
    void OnOpenCard(std::function<void()> action) { mAction = std::move(action); }
    void OnClick();
    bool waiting() const { return waiting_; }

private:
    bool waiting_ = false;
};

// A coin or gem card: an amount and its icon, from which the collection
// effect starts.
class CurrencyCard : public RewardCard {
public:
    CurrencyCard(std::string name, CardRules::CardKind kind);
    engine::Text* mAmount = nullptr;
    engine::Image* mIcon = nullptr;
    int amount = 0;
    // Credits a random amount for `chest` (none: the default range). The
    // balance is written at once; with `animate` the icons fly to the
    // balance bar 0.3 s later for show.
    void OnOpenCard(const Chest* chest, bool animate);
    static constexpr float kFlightDelay = 0.3f;

private:
    engine::Routine Fly();
};

class CoinCard : public CurrencyCard {
public:
    CoinCard() : CurrencyCard("CoinCard", CardRules::CardKind::Coin) {}
};

class GemCard : public CurrencyCard {
public:
    GemCard() : CurrencyCard("GemCard", CardRules::CardKind::Gem) {}
};

// The card of a dice or pawn design: its picture and name, the "in use"
// mark, a locked and an unlocked view each with a progress bar and label,
// the set count, and the pieces badge and unlock effect of a chest hand.
class DesignCard : public RewardCard {
public:
    DesignCard(std::string name, CardRules::CardKind kind);

    int id = 0;
    engine::Text* mName = nullptr;
    engine::Text* mTypeName = nullptr;
    engine::Image* mIcon = nullptr;
    engine::Node* mSelected = nullptr;
    engine::Node* mLockedView = nullptr;
    engine::Node* mUnlockedView = nullptr;
    engine::Slider* mLockedSlider = nullptr;
    engine::Slider* mUnlockedSlider = nullptr;
    engine::Text* mSetsLabel = nullptr;
    engine::Text* mLockedProgress = nullptr;
    engine::Text* mUnlockedProgress = nullptr;
    engine::Node* mPiecesBadge = nullptr;
    engine::Text* mPiecesLabel = nullptr;
    engine::Text* mCaption = nullptr;  // "TAP TO USE", "IN USE", "LOCKED", "SELL 7"
    engine::Node* mUnlockEffect = nullptr;
    engine::ClipPtr mUnlockSound;
    bool isLocked = true, isSelected = false;
    int sets = 0, progress = 0;
    // What the caption under the card says: how to use it (collection),
    // what it sells for (trade) or what it became (a hand of cards).
    enum class Caption { Collection, Trade, Hand };
    Caption mCaptionMode = Caption::Collection;

    // The waits of the fill sequence.
    static constexpr float kFirstWait = 0.2f;
    static constexpr float kSecondWait = 0.5f;

    // Pick this design (ignored when locked or already in use).
    virtual void OnSelect() = 0;
    // Offer the spare pieces for sale.
    void OnSale();
    void ShowFinal() override;

protected:
    int piecesCount_ = 0, perSet_ = 1, spare_ = 0;
    std::shared_ptr<engine::RoutineState> fill_;
    void Show(const std::string& name, int type, const engine::PicturePtr& icon, int piecesCount, int perSet, bool inUse);
    // Card display from the current fields (the unlock effect hidden).
    void Refresh();
    engine::Routine Fill(int before, int after, int pieces);
    virtual void ShowExtras() {}
    virtual void ShowFrom(int piecesCount) = 0;  // the design with that many pieces
    // Adds pieces to the owned entry `id` and stores the list; returns the
    // counts before and after (nullopt when the entry is gone).
    virtual bool AddPieces(int pieces, int& before, int& after) = 0;
    void Open(int pieces, bool animate);
};

class DiceCard : public DesignCard {
public:
    DiceCard();
    std::vector<engine::Image*> mProbabilityBars;  // one per face, filled to Probability / 100

    // Shows the design, then adds the pieces with the fill sequence.
    void OnOpenCard(const Dice& design, int pieces);
    // The same at once: no waits, sound or effect.
    void OnUpdate(const Dice& design, int pieces);
    // Shows a design from progress 0 to its state (list screens).
    void OnCreate(const Dice& design);
    void OnSelect() override;

private:
    std::vector<int> probabilities_;
    void ShowExtras() override;
    void ShowFrom(int piecesCount) override;
    bool AddPieces(int pieces, int& before, int& after) override;
    void Take(const Dice& design);
};

class PawnCard : public DesignCard {
public:
    PawnCard();
    std::vector<engine::Image*> mColorPawns;  // the design in the four seat colours

    void OnOpenCard(const Pawn& design, int pieces);
    void OnUpdate(const Pawn& design, int pieces);
    void OnCreate(const Pawn& design);
    void OnSelect() override;
    // Pick this design and ask the screens showing it to refresh.
    void OnSelectColor();

private:
    bool pick();
    void ShowFrom(int piecesCount) override;
    bool AddPieces(int pieces, int& before, int& after) override;
    void Take(const Pawn& design);
};

// Turns a two-sided card over: a tap on the front turns it to its back, a
// tap on the back turns it to its front. The turn about the vertical axis
// shows as the width of each side; each step takes 0.1 s, linear.
class CardFlipAnimation : public Base {
public:
    static constexpr float kStepSeconds = 0.1f;
    CardFlipAnimation(engine::Node* front, engine::Node* back);
    engine::Node* front;
    engine::Node* back;
    float frontAngle = 0, backAngle = 180;  // degrees about the vertical axis
    void OnClickFront();
    void OnClickBack();
    // Shows the sides for the current angles.
    void Apply();
    bool showingFront() const;

private:
    void turn(bool frontSide, float to, std::function<void()> then = nullptr);
};
