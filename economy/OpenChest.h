#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "economy/CardRules.h"
#include "economy/Cards.h"
#include "economy/Chest.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

class CurrencyController;

// The chest opening (Events::RequestOpenChest): the chest drops in, its lid
// opens and the cards of its hand are revealed one by one, each crediting
// its reward as it shows; at the end every card is laid out under "You
// Got:". A skip grants at once every card not yet granted.
//
// The hand is decided when the opening starts and stored in a journal
// (kJournalKey) in the same commit as the chest leaving its slot (or, for a
// chest bought in the shop, as its price); each card's reward and its mark in
// the journal are one commit. An opening cut short by a kill of the process
// is finished on the next start: what was granted stays, what was not is
// granted, nothing twice.
class OpenChest : public BasePopup {
public:
    static constexpr const char* kJournalKey = "CHEST_OPENING";
    static constexpr int kFirstCounter = 3;
    static constexpr float kFrameSeconds = 0.05f;
    static constexpr float kRevealScale = 1.25f;  // the card at the reveal spot

    OpenChest();
    ~OpenChest() override;

    // The live popup of the scene, if any.
    static inline OpenChest* current = nullptr;

    engine::Image* mChestImage = nullptr;
    engine::Node* mGlow = nullptr;  // child of the chest picture
    std::vector<CardRules::CardKind> mAllCards;  // the card templates
    std::vector<RewardCard*> mDealtCards;
    engine::Button* mTapToContinue = nullptr;
    engine::Button* mSkip = nullptr;
    engine::Button* mBack = nullptr;
    engine::Node* mCounter = nullptr;
    engine::Text* mCounterLabel = nullptr;
    engine::Text* mResultLabel = nullptr;
    engine::Node* mChestHolders[2] = {nullptr, nullptr};
    engine::Node* mCardHolders[3] = {nullptr, nullptr, nullptr};
    CurrencyController* mBalance = nullptr;  // shows the balances above the dim
    Chest mChest;
    int mChestKind = 0;
    int mCurrentCard = 0;

    // The chest screens of the menu: the opening popup, made under `canvas`;
    // a journal left by an opening cut short is finished right after start.
    static OpenChest* AddTo(engine::Node* canvas);

    // Whether a request to open `chest` would open it now (a popup is there
    // and free, and the chest is of a known kind): pay for an opening only
    // then. A request made while another chest opens waits its turn.
    static bool CanOpen(const Chest& chest);
    static bool KnownKind(int kind);

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    void OnRequestOpenChest(const Chest& chest);
    void OnTapToContinue();
    void OnSkip();
    void OnClose();

    bool busy() const { return busy_; }
    bool granted(size_t i) const { return i < granted_.size() && granted_[i]; }
    // Grants what the journal of an interrupted opening has not; false when there was none.
    bool ResumeJournal();
    // Decides the hand of `chest` and stores it as the journal of its
    // opening (a write of the store: put it in the transaction that pays for
    // the opening); a request to open that chest then plays this hand.
    static void StoreHand(const Chest& chest);
    static bool HandStoredFor(const std::string& chestId);

private:
    bool busy_ = false;
    std::vector<Chest> queued_;  // asked to open while another was open
    std::vector<bool> granted_;
    std::shared_ptr<engine::RoutineState> show_;
    engine::Node* mCardsLayer = nullptr;

    void Resume(const nlohmann::json& journal);
    RewardCard* MakeCard(CardRules::CardKind kind);
    void Grant(size_t i, bool animate);
    void GrantNow(size_t i, bool animate);
    void LoadHand();
    void Reveal(RewardCard* card);
    // The free card's video paid: the last card becomes another one, granted.
    void ReplaceFreeCard(RewardCard* freeCard);
    void WriteJournal(const CardGrant* pending);
    void ClearCards();
    void PlayFrames(bool open);
    void Run(engine::Routine r);
    engine::Routine ChestAnimation();
    engine::Routine FirstCard();
    engine::Routine NextCard();
    engine::Routine ShowAll();
    engine::Routine Frames(bool closeFirst);
};
