/*
 * Shows and carries out the sale of a design's spare pieces. A request stores the kind, design and
 * callback; showing the popup then works out the count and the coins from the profile. OnConfirm
 * uses those same figures for one credit that also lowers the piece count, and only afterwards
 * come the animation, the callback and the hiding. ResumeJournal stands apart: it applies piece
 * changes left in the preferences and needs no popup.
 */
#include "economy/SalePopup.h"

#include <nlohmann/json.hpp>

#include "art/Art.h"
#include "economy/CardRules.h"
#include "economy/Cards.h"
#include "economy/PlayerData.h"
#include "economy/Profile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"
#include "framework/Events.h"
#include "ui/CommonPopups.h"
#include "ui/Theme.h"

using namespace engine;
using CardRules::CardKind;
using json = nlohmann::json;

namespace {

Prefs& prefs() { return Engine::get().prefs(); }

}  // namespace

SalePopup::SalePopup() : BasePopup("SalePopup") {
    auto* panel = CommonPopups::Frame(this, "SELL PIECES", {620, 760});
    auto* plate = panel->make<Image>("Plate", ui::circle(220, Paint::radial({110, 110}, 110, Color(255, 226, 140, 220),
                                                                          Color(255, 226, 140, 0))),
                                     Vec2{220, 220});
    plate->position = {0, -200};
    mPicture = panel->make<Image>("Picture", nullptr, Vec2{170, 170});
    mPicture->preserveAspect = true;
    mPicture->position = {0, -200};

    auto* row = panel->make<Image>("Row", ui::pill(480, 84, Color(40, 48, 110), 2, Color(255, 255, 255, 90)), Vec2{480, 84});
    row->position = {0, -30};
    mCountLabel = Theme::label(row, "Count", "0 Pices =", 34, {-80, 0}, Theme::kText, true, {250, 60});
    mCountLabel->alignment = TextAlign::Right;
    auto* coin = row->make<Image>("Coin", Art::CoinIcon(), Vec2{56, 56});
    coin->position = {80, 0};
    mCoinStart = coin;
    mAmountLabel = Theme::label(row, "Amount", "0", 36, {170, 0}, Theme::kGold, true, {130, 60});
    mAmountLabel->outline = 3;
    mAmountLabel->outlineColor = Color(80, 40, 0, 220);
    mAmountLabel->alignment = TextAlign::Left;

    mInfoLabel = CommonPopups::Message(panel, "", 110, {540, 130});
    mInfoLabel->fontSize = 30;

    mOk = Theme::button(panel, "OkButton", "SELL", {0, 268}, {300, 100}, Theme::kGreen, 40);
    mOk->addListener([this] { OnConfirm(); });
    mClose = Theme::iconButton(panel, "CloseButton", Theme::Glyph::Close, {276, -348}, 76, Theme::kRed);
    mClose->addListener([this] { OnClose(); });
}

void SalePopup::Subscribe() { Events::RequestItemSale += Handler(this, &SalePopup::OnRequestItemSale); }
void SalePopup::Unsubscribe() { Events::RequestItemSale -= Handler(this, &SalePopup::OnRequestItemSale); }

// Any kind other than 1 is treated as dice. The fields are set before AnimateShow because
// OnStartShowing reads mKind and mId to fill the popup.
void SalePopup::OnRequestItemSale(int kind, int id, std::function<void()> action) {
    mKind = kind == 1 ? 1 : 0;
    mId = id;
    mAction = std::move(action);
    AnimateShow();
    SetAsLastSibling();
}

void SalePopup::OnStartShowing() {
    // A completed sale leaves both buttons inactive, so they are switched back on for the next
    // showing.
    mOk->setActive(true);
    mClose->setActive(true);
    PlayerData& pd = Profile();
    int pieces = 0, perSet = 1, price = 0;
    PicturePtr picture;
    bool found = false;
    if (mKind == 0) {
        auto& list = pd.DicesList();
        if (auto at = CardRules::FindDesign(list, mId)) {
            pieces = list[*at].mPiecesCount, perSet = list[*at].mPieces, price = list[*at].mPiecesPrice();
            picture = list[*at].mIcon.get();
            found = true;
        }
    } else {
        auto& list = pd.PawnsList();
        if (auto at = CardRules::FindDesign(list, mId)) {
            pieces = list[*at].mPiecesCount, perSet = list[*at].mPieces, price = list[*at].mPiecesPrice();
            picture = list[*at].mIcon.get();
            found = true;
        }
    }
    if (!found) Log::warning("SalePopup: design " + std::to_string(mId) + " is not in the collection; nothing to sell");
    // mCount and mAmount are kept for OnConfirm, so the sale uses the figures on screen. With 25
    // pieces and 10 to a set, 15 are sold and 10 stay.
    mCount = CardRules::StateOf(pieces, perSet).spare;
    mAmount = CardRules::SaleAmount(mCount, price);
    mInfoLabel->text = std::string("Are you sure you want to sale ") + std::to_string(mCount) + " extra " +
                       (mKind == 0 ? "Dice" : "Pawn") + " Pieces for " + std::to_string(mAmount) + "?";
    mCountLabel->text = std::to_string(mCount) + " Pices =";
    mAmountLabel->text = std::to_string(mAmount);
    mPicture->picture = picture;
    // With nothing spare the popup still opens, but SELL cannot be pressed.
    mOk->interactable = mCount > 0;
}

void SalePopup::OnConfirm() {
    PlayerData& pd = Profile();
    // The grant carries the piece count before and after as totals, not as a difference; both are
    // filled in below.
    CardGrant pieces{mKind == 0 ? CardKind::Dice : CardKind::Pawn, mId, 0, 0};
    bool found = false;
    if (mKind == 0) {
        auto& list = pd.DicesList();
        if (auto at = CardRules::FindDesign(list, mId)) pieces.before = list[*at].mPiecesCount, found = true;
    } else {
        auto& list = pd.PawnsList();
        if (auto at = CardRules::FindDesign(list, mId)) pieces.before = list[*at].mPiecesCount, found = true;
    }
    // Nothing has been written yet, so closing here leaves the profile as it was and mAction is
    // not run.
    if (!found || mCount <= 0) {
        OnClose();
        return;
    }
    // Exactly one set stays.
    pieces.after = pieces.before - mCount;
    // The pieces taken and the coins paid: one commit.
    if (!pd.Credit(PlayerData::Currency::Coins, mAmount, [&] { FinishGrant(pieces); })) {
        OnClose();
        return;
    }

    // Switched off while the coins fly, so the same sale cannot be confirmed twice.
    mOk->setActive(false);
    mClose->setActive(false);
    // The animation may finish after the popup is gone, so the callback tests this token before it
    // touches any member.
    std::weak_ptr<void> alive = lifeToken();
    auto done = [this, alive] {
        if (alive.expired()) return;
        if (mAction) mAction();
        AnimateHide();
    };
    // The coins are in the balance already; they fly for show.
    if (Events::RequesCoinsColectionAnimation.count() > 0)
        Events::RequesCoinsColectionAnimation.Call(mCoinStart, 0, done);
    else
        done();
}

void SalePopup::OnClose() { AnimateHide(); }

// The journal is a list of piece changes in JSON, each with kind, id, before and after. Entries of
// an unknown kind are skipped. The key is deleted even when parsing fails, so a damaged journal is
// tried only once; true therefore means that a journal was found, not that all of it was applied.
bool SalePopup::ResumeJournal() {
    auto& p = prefs();
    if (!p.HasKey(kJournalKey)) return false;
    try {
        const json j = json::parse(p.GetString(kJournalKey));
        for (const json& g : j) {
            auto kind = CardRules::KindFromName(g.value("kind", ""));
            if (kind) FinishGrant({*kind, g.value("id", 0), g.value("before", 0), g.value("after", 0)});
        }
        Log::info("SalePopup: a sale cut short was finished");
    } catch (const std::exception& e) {
        Log::warning(std::string("SalePopup: the journal of a sale does not parse (") + e.what() + "); dropped");
    }
    p.DeleteKey(kJournalKey);
    return true;
}
