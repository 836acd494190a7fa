// The card views on a bare engine: the fill sequence, picking a design and
// the flip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/AppHarness.h"
#include "economy/Cards.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "table/GameManager.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own engine over an empty data directory and a reset profile. The profile
// belongs to GameManager, so pd is a borrowed pointer, fetched only after the reset.
class CardsTest : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<engine::Engine> eng;
    PlayerData* pd = nullptr;
    void SetUp() override {
        static int n = 0;
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for tests within one process.
        dir = fs::temp_directory_path() / ("ludo-cardviews-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        engine::EngineOptions o;
        o.dataDir = dir.string();
        eng = std::make_unique<engine::Engine>(o);
        StaticDataController::Load();
        GameManager::Instance()->resetAllDataOnLogout();
        pd = GameManager::Instance()->PlayerData.get();
    }
    void TearDown() override {
        // The engine goes first, so it no longer uses the directory when that is removed. The
        // error code keeps a failed removal from throwing out of the teardown.
        eng.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The id serves as the position in the list. Tests change the profile's own pawn through this
    // reference.
    Pawn& pawn(int id) { return pd->PawnsList()[size_t(id)]; }
};

}  // namespace

// OnOpenCard adds and stores the pieces at once but plays the fill over two waits, so the profile
// is ahead of the card until they pass. Here 3 of 4 plus 3 makes 6: one set and 2 towards the
// next.
TEST_F(CardsTest, ALockedPawnDesignFilledPastItsSetUnlocksWithItsEffect) {
    Pawn& p = pawn(1);
    p.mPieces = 4;
    p.mPiecesCount = 3;
    pd->UpdatePawn();
    auto* card = eng->root()->make<PawnCard>();
    std::vector<CardGrant> grants;
    // Set before OnOpenCard, because the grant is reported inside that call, before a single frame
    // has run.
    card->onGrant = [&](const CardGrant& g) { grants.push_back(g); };
    card->OnOpenCard(p, 3);
    // Stored before anything shows: the grant is safe from the first frame.
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].before, 3);
    EXPECT_EQ(grants[0].after, 6);
    // Searches the stored text as it is, so the key, the colon and the one space must match the
    // way the profile is written.
    EXPECT_NE(eng->prefs().GetString("PAWNS").find("\"mPiecesCount\": 6"), std::string::npos);
    // The card first shows the design as it was.
    EXPECT_TRUE(card->isLocked);
    EXPECT_EQ(card->mLockedProgress->text, "3/4");
    EXPECT_FALSE(card->mPiecesBadge->activeSelf());
    // Both waits, plus a little for the frame that ends the last one.
    eng->runFor(DesignCard::kFirstWait + DesignCard::kSecondWait + 0.05f);
    EXPECT_FALSE(card->isLocked);
    EXPECT_EQ(card->sets, 1);
    EXPECT_EQ(card->mUnlockedProgress->text, "2/4");
    EXPECT_EQ(card->mPiecesLabel->text, "3x");
    EXPECT_TRUE(card->mPiecesBadge->activeSelf());
    EXPECT_TRUE(card->mUnlockEffect->activeSelf());

    // The immediate form: the same state at once, no effect.
    auto* now = eng->root()->make<PawnCard>();
    // Adds to the 6 pieces the first card left on the same pawn: 8 is two full sets with nothing
    // towards a third. No frame is run before the checks.
    now->OnUpdate(p, 2);
    EXPECT_EQ(p.mPiecesCount, 8);
    EXPECT_EQ(now->sets, 2);
    EXPECT_EQ(now->mUnlockedProgress->text, "0/4");
    EXPECT_FALSE(now->mUnlockEffect->activeSelf());
}

TEST_F(CardsTest, PickingADesignIsIgnoredWhenLockedOrInUse) {
    auto& dice = pd->DicesList();
    // Exactly one full set, the least that unlocks a design.
    dice[2].mPiecesCount = dice[2].mPieces;
    EventSpy<int, bool> asks(Events::RequestEquipments);
    EventSpy<> refresh(Events::RequestUpdateUI);
    struct Case {
        const char* what;
        int design;
        int diceIndexAfter;
        int asked;
    };
    // The spy is not reset between cases, so asked is a running total. The unlocked case comes
    // last because it changes the design in use, which the case before it expects to be 0.
    for (Case c : {Case{"locked", 1, 0, 0}, Case{"in use", 0, 0, 0}, Case{"unlocked", 2, 2, 1}}) {
        SCOPED_TRACE(c.what);
        auto* card = eng->root()->make<DiceCard>();
        card->OnCreate(dice[size_t(c.design)]);
        card->OnSelect();
        EXPECT_EQ(pd->DiceIndex(), c.diceIndexAfter);
        EXPECT_EQ(asks.count, c.asked);
    }
    EXPECT_EQ(std::get<0>(asks.last), 0);
    EXPECT_TRUE(std::get<1>(asks.last)) << "rebuilt without reordering";
    // The pawn card's other pick refreshes the screens instead.
    pawn(3).mPiecesCount = pawn(3).mPieces;
    auto* p = eng->root()->make<PawnCard>();
    p->OnCreate(pawn(3));
    p->OnSelectColor();
    EXPECT_EQ(pd->PawnIndex(), 3);
    EXPECT_EQ(refresh.count, 1);
    // Still the one request from the dice card: this pick sends no request of its own to rebuild
    // the tab.
    EXPECT_EQ(asks.count, 1);
}

// A flip takes three timed steps. The front ends at 180 degrees when the back is shown and returns
// to 0, and only the side on show is active at the start and after the way back.
TEST_F(CardsTest, ACardFlipsToItsBackAndToItsFront) {
    auto* holder = eng->root()->make<engine::Node>();
    auto* front = holder->make<engine::Node>("Front");
    auto* back = holder->make<engine::Node>("Back");
    auto* flip = holder->make<CardFlipAnimation>(front, back);
    EXPECT_TRUE(flip->showingFront());
    EXPECT_TRUE(front->activeSelf());
    EXPECT_FALSE(back->activeSelf());
    flip->OnClickFront();
    // Three steps and a small margin, so the angles are read at rest and not in the middle of a
    // turn.
    eng->runFor(3 * CardFlipAnimation::kStepSeconds + 0.05f);
    EXPECT_FLOAT_EQ(flip->frontAngle, 180);
    EXPECT_FLOAT_EQ(flip->backAngle, 270);
    EXPECT_FALSE(flip->showingFront());
    flip->OnClickBack();
    eng->runFor(3 * CardFlipAnimation::kStepSeconds + 0.05f);
    EXPECT_FLOAT_EQ(flip->frontAngle, 0);
    EXPECT_TRUE(flip->showingFront());
    EXPECT_TRUE(front->activeSelf());
}
