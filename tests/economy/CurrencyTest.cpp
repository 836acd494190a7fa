#include "economy/CurrencyController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "table/GameManager.h"

namespace {

int g_shopRequests = 0;
// A plain function with a global counter, so that the same address can be given to += and later to
// -=.
void OnShop() { ++g_shopRequests; }

class CurrencyTest : public ::testing::Test {
protected:
    engine::Engine eng;
    PlayerData* pd = nullptr;
    engine::Node* reward = nullptr;  // where collected rewards fly from

    void SetUp() override {
        StaticDataController::Load();
        GameManager::Instance()->resetAllDataOnLogout();
        GameManager::Instance()->isConnected = true;
        // Fetched after the reset. GameManager keeps ownership; this is only a borrowed pointer.
        pd = GameManager::Instance()->PlayerData.get();
        reward = eng.root()->make<engine::Node>("Reward");
        reward->position = {360, 900};
        reward->size = {120, 120};
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng.step(1 / 60.f);
    }
    CurrencyController* bar(bool skip = false, int maxCoins = CurrencyController::kDefaultMaxCoins) {
        // The skip flag makes a bar that shows balances but neither holds icons nor answers
        // collection requests.
        auto* b = eng.root()->make<CurrencyController>(skip, maxCoins);
        b->position = {540, 70};
        frames();
        return b;
    }
    size_t visibleIcons(CurrencyController* b) {
        size_t n = 0;
        // Looks only at icons resting in the pool; those in flight are not counted.
        for (auto* i : b->coinPool) n += i->activeSelf();
        return n;
    }
};

TEST_F(CurrencyTest, CountersUseTheGroupedPatternWithZeroPlain) {
    struct Case {
        int value;
        const char* shown;
    };
    // The pattern pads to two digits, so 7 shows as 07, but zero is exempt and stays a single 0.
    const Case cases[] = {{0, "0"}, {7, "07"}, {12, "12"}, {999, "999"}, {12500, "12,500"}, {1234567, "1,234,567"}};
    auto* b = bar();
    for (const Case& c : cases) {
        pd->Coins(c.value);
        pd->Gems(c.value);
        eng.runFor(1.0f);
        EXPECT_EQ(b->playerCoins->text, c.shown) << c.value;
        EXPECT_EQ(b->playerGems->text, c.shown) << c.value;
    }
}

TEST_F(CurrencyTest, CountingStepsAndEndOnTheBalance) {
    EXPECT_EQ(CurrencyController::CoinStep(999), 1);
    // A hundredth of the change for coins, 1234 giving 12, and a tenth for gems, 120 giving 12.
    // Small changes move by 1.
    EXPECT_EQ(CurrencyController::CoinStep(1234), 12);
    EXPECT_EQ(CurrencyController::CoinStep(250000), 2500);
    EXPECT_EQ(CurrencyController::GemStep(49), 1);
    EXPECT_EQ(CurrencyController::GemStep(120), 12);

    pd->Coins(10000);
    pd->Gems(10);
    auto* b = bar();
    ASSERT_EQ(b->playerCoins->text, "10,000");
    // Coins count within the frame of the change and end on the exact balance.
    pd->Coins(10000 + 1234);
    frames();
    // Steps of 12 do not divide 1234: 102 of them make 1224, so the last one must be cut to 10 to
    // stop exactly on the balance.
    EXPECT_EQ(b->playerCoins->text, "11,234");
    EXPECT_EQ(b->currentCoins, 11234);
    pd->Coins(11234 - 1000);
    frames();
    EXPECT_EQ(b->playerCoins->text, "10,234");

    // Gems count one step per frame; a second change while counting wins.
    pd->Gems(30);
    // Three frames into the count from 10 to 30 the label must lie strictly between the two.
    frames(3);
    EXPECT_NE(b->playerGems->text, "30");
    EXPECT_NE(b->playerGems->text, "10");
    pd->Gems(31);
    eng.runFor(1.0f);
    EXPECT_EQ(b->playerGems->text, "31");
}

// A reward is credited when it is decided; its flight only shows it. What
// was withheld stays off the counters until the last icon lands.
TEST_F(CurrencyTest, AFlightShowsAnAmountAlreadyCreditedWhenItsLastIconLands) {
    pd->Coins(500);
    pd->Gems(5);
    auto* b = bar();
    int coinsDone = 0, gemsDone = 0;
    // Each withheld just before its credit, as the rewards do.
    CurrencyController::Withhold(false, 1000);
    pd->AddCoins(1000);
    CurrencyController::Withhold(true, 10);
    pd->AddGems(10);
    frames(2);
    EXPECT_EQ(b->playerCoins->text, "500") << "withheld until its flight lands";
    EXPECT_EQ(b->playerGems->text, "05");
    Events::RequesCoinsColectionAnimation.Call(reward, 1000, [&] { ++coinsDone; });
    Events::RequesGemsColectionAnimation.Call(reward, 10, [&] { ++gemsDone; });
    EXPECT_TRUE(b->coinPool.empty());  // every icon is in the air
    frames(10);
    EXPECT_EQ(b->playerCoins->text, "500");
    EXPECT_EQ(coinsDone, 0);

    eng.runFor(1.5f);
    EXPECT_EQ(pd->Coins(), 1500) << "the flight credits nothing itself";
    EXPECT_EQ(pd->Gems(), 15);
    EXPECT_EQ(coinsDone, 1);
    EXPECT_EQ(gemsDone, 1);
    EXPECT_EQ(CurrencyController::Withheld(false), 0);
    EXPECT_EQ(CurrencyController::Withheld(true), 0);
    EXPECT_EQ(b->coinPool.size(), size_t(b->maxCoins));
    EXPECT_EQ(b->gemPool.size(), size_t(b->maxCoins));
    EXPECT_EQ(visibleIcons(b), 0u);
    for (auto* icon : b->coinPool) EXPECT_EQ(icon->parent(), b->coinIcon);
    EXPECT_EQ(b->playerCoins->text, "1,500");
    EXPECT_EQ(b->playerGems->text, "15");
}

TEST_F(CurrencyTest, EveryBarShowsTheBalanceOnceTheFlightLands) {
    pd->Coins(100);
    auto* listening = bar(false);
    auto* display = bar(true);
    EXPECT_TRUE(display->coinPool.empty());
    EXPECT_TRUE(display->gemPool.empty());
    int done = 0;
    CurrencyController::Withhold(false, 50);
    pd->AddCoins(50);
    frames();
    EXPECT_EQ(display->playerCoins->text, "100");
    Events::RequesCoinsColectionAnimation.Call(reward, 50, [&] { ++done; });
    eng.runFor(1.5f);
    EXPECT_EQ(pd->Coins(), 150);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(listening->playerCoins->text, "150");
    EXPECT_EQ(display->playerCoins->text, "150");
}

// However the flight ends (no icon free, no icons at all, the bar hidden or
// gone halfway, no bar listening), the amount shows once and is never
// credited again.
TEST_F(CurrencyTest, HoweverTheFlightEndsTheAmountShowsOnceAndIsNeverCreditedAgain) {
    pd->Coins(0);
    auto* b = bar();
    int first = 0, second = 0;
    auto reward100 = [&](int amount, int& counter) {
        CurrencyController::Withhold(false, amount);
        pd->AddCoins(amount);
        Events::RequesCoinsColectionAnimation.Call(reward, amount, [&counter] { ++counter; });
    };
    reward100(100, first);
    ASSERT_TRUE(b->coinPool.empty());
    // Nothing is free to fly: shown at once, with its completion.
    reward100(7, second);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(CurrencyController::Withheld(false), 100);
    eng.runFor(1.5f);
    EXPECT_EQ(pd->Coins(), 107);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(b->playerCoins->text, "107");

    // Hidden mid-flight, then destroyed mid-flight.
    int done = 0;
    reward100(40, done);
    eng.runFor(0.2f);
    b->setActive(false);
    eng.runFor(1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(CurrencyController::Withheld(false), 0);
    b->setActive(true);
    frames();
    EXPECT_EQ(b->coinPool.size(), size_t(b->maxCoins));
    EXPECT_EQ(b->playerCoins->text, "147");
    reward100(2, done);
    eng.runFor(0.2f);
    b->destroy();  // the bar goes with its screen: shown, nobody left to call back
    eng.runFor(1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(CurrencyController::Withheld(false), 0);
    EXPECT_EQ(pd->Coins(), 149);

    // No bar listening: nothing is withheld, Show runs the completion at once.
    CurrencyController::Withhold(true, 3);
    EXPECT_EQ(CurrencyController::Withheld(true), 0);
    int third = 0;
    CurrencyController::Show(true, nullptr, 3, [&] { ++third; });
    EXPECT_EQ(third, 1);

    // A bar made without icons shows every request at once.
    bar(false, 0);
    CurrencyController::Withhold(true, 3);
    pd->AddGems(3);
    CurrencyController::Show(true, nullptr, 3, [&] { ++third; });
    EXPECT_EQ(third, 2);
    EXPECT_EQ(CurrencyController::Withheld(true), 0);
}

TEST_F(CurrencyTest, AddButtonsNeedTheConnectionAndAskForTheShop) {
    Events::RequestShop += &OnShop;
    g_shopRequests = 0;
    // Set before the bar is made, so its buttons start out disabled and a click is refused.
    GameManager::Instance()->isConnected = false;
    auto* b = bar();
    EXPECT_FALSE(b->buttonAddCoins->interactable);
    EXPECT_FALSE(b->buttonAddGems->invokeClick());
    GameManager::Instance()->isConnected = true;
    pd->Coins(pd->Coins() + 1);  // any refresh looks again
    EXPECT_TRUE(b->buttonAddCoins->interactable);
    EXPECT_TRUE(b->buttonAddGems->invokeClick());
    EXPECT_EQ(g_shopRequests, 1);
    // The event outlives the fixture, so the handler has to be removed here.
    Events::RequestShop -= &OnShop;
}

}  // namespace
