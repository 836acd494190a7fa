#pragma once
#include <functional>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "framework/BasePopup.h"

// The sale of a design's spare pieces (Events::RequestItemSale): how many
// pieces beyond one set, for how many coins; the pieces and the coins are
// stored in one commit, then the coins fly to the balance.
class SalePopup : public BasePopup {
public:
    static constexpr const char* kJournalKey = "SALE_PENDING";
    SalePopup();

    engine::Image* mPicture = nullptr;
    engine::Text* mCountLabel = nullptr;
    engine::Text* mAmountLabel = nullptr;
    engine::Text* mInfoLabel = nullptr;
    engine::Node* mCoinStart = nullptr;
    engine::Button* mClose = nullptr;
    engine::Button* mOk = nullptr;
    int mKind = 0;   // 0 dice, 1 pawn
    int mId = 0;
    int mCount = 0;
    int mAmount = 0;
    std::function<void()> mAction;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;
    void OnRequestItemSale(int kind, int id, std::function<void()> action);
    void OnConfirm();
    void OnClose();
    // Finishes a sale that an earlier version of the game journalled and was
    // cut short by a kill of the process; false when there was none.
    static bool ResumeJournal();
};
