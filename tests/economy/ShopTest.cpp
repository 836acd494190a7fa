// The shop tab on the real menu scene: gem packs, bought chests that open
// at once without a slot, the balance bar's shop buttons, and the home
// screen's count badges.

#include "economy/OpenChest.h"
#include "economy/ShopController.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppHarness.h"
#include "app/MainMenu.h"
#include "app/NotificationIndicator.h"
#include "economy/Config.h"
#include "economy/PlayerData.h"
#include "economy/StaticDataController.h"
#include "framework/Events.h"
#include "table/GameManager.h"

namespace {

// Ends in a slash, so a test adds a section and card such as "Coins/Pack0", and buy() then adds
// "/Buy".
const std::string kShop = "CanvasManager/MainMenu/Pages/Shop/ShopController/List/Sections/";
const std::string kYes = "CanvasManager/PopupConfirm/Panel/Yes";

// Gives each test its own harness, already run into the real menu scene. The player data hangs on
// the GameManager singleton rather than on the harness, so it is reset on both sides of a test to
// keep balances and chests from leaking into the next one.
class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance()->resetAllDataOnLogout();
        h = std::make_unique<AppHarness>();
        ASSERT_TRUE(h->untilScene("MenuScene"));
        h->frames(2);
        menu = MainMenu::instance;
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        // The harness goes first, so the menu scene is no longer running when the player data
        // under it is reset.
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
    }
    PlayerData& pd() { return *GameManager::Instance()->PlayerData; }
    // Needs both signs: the tab button being on and the page being active. Either one alone would
    // let a half-finished tab switch pass.
    bool shopShown() { return menu->mBottomButtons[MainMenu::kShopTab]->isOn() && h->active("CanvasManager/MainMenu/Pages/Shop"); }
    void openShop() {
        Events::RequestShop.Call();
        h->frames(2);
    }
    // Taps a buy button and, when a question comes, says yes.
    bool buy(const std::string& card) {
        // Created just before the tap, so its count covers this tap only. A count of 0 means the
        // shop refused without a question, and the caller gets false; true means the question came
        // and was answered with yes.
        EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> asks(Events::RequestConfirmPopup);
        EXPECT_TRUE(h->tap(kShop + card + "/Buy"));
        if (asks.count == 0) return false;
        EXPECT_EQ(std::get<0>(asks.last), "Confirm!");
        EXPECT_FALSE(std::get<3>(asks.last));
        // Lets the popup run for a moment before its button is tapped; the "no" path below waits
        // just as long.
        h->run(0.6f);
        EXPECT_TRUE(h->tap(kYes));
        h->frames(2);
        return true;
    }
    Chest slotChest(int slot) {
        Chest c = StaticDataController::Instance()->mConfig.CreateChest(0);
        c.mSlot = slot;
        return c;
    }

    std::unique_ptr<AppHarness> h;
    MainMenu* menu = nullptr;
};

TEST_F(ShopTest, TheBalanceBarsPlusButtonsOpenTheShopTab) {
    for (const char* add : {"Coins/AddCoins", "Gems/AddGems"}) {
        SCOPED_TRACE(add);
        // Goes home before each button, otherwise the shop left open by the first one would make
        // the second pass without doing anything.
        Events::RequestHome.Call();
        h->frames(2);
        ASSERT_FALSE(shopShown());
        ASSERT_TRUE(h->tap(std::string("CanvasManager/MainMenu/Header/CurrencyBar/") + add));
        h->frames(2);
        EXPECT_TRUE(shopShown());
    }
    // Every buy button reads its price in gems.
    EXPECT_EQ(h->text(kShop + "Coins/Pack0/Buy"), "150");
    EXPECT_EQ(h->text(kShop + "Coins/Pack4/Buy"), "8,000");
    EXPECT_EQ(h->text(kShop + "Chests/Chest5/Buy"), "1,500");
    // The chat and emoji packs' entry is the shop's last section, scrolling with the rest.
    EXPECT_NE(h->find(kShop + "ChatPacks/ChatShopEntry"), nullptr);
}

TEST_F(ShopTest, GemPacksConvertOnlyWhatTheGemsCover) {
    openShop();
    // One purchase: the balances set before the tap, whether a question is expected, and the
    // balances afterwards.
    struct Case {
        const char* pack;
        int gems, coins;
        bool asked;
        int gemsAfter, coinsAfter;
    };
    // Covers the edges of the price check. Pack0 costs 150, so 150 gems pass and leave 0, while
    // 149 are refused and stay. Pack1 adds its 50,000 to the 5 coins already held, giving 50,005.
    // Pack4 takes 8,000 of 8,001 gems and leaves 1.
    const Case cases[] = {
        {"Pack0", 150, 0, true, 0, 20000},
        {"Pack0", 149, 0, false, 149, 0},
        {"Pack1", 400, 5, true, 0, 50005},
        {"Pack4", 8001, 0, true, 1, 1000000},
    };
    EventSpy<PlayerText::Message> toasts(Events::RequestToast);
    // Listens beside the spy inside buy(), which is gone by the time buy() returns, so the text of
    // the question can still be read afterwards.
    EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> asks(Events::RequestConfirmPopup);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + " with " + std::to_string(c.gems));
        pd().Gems(c.gems);
        pd().Coins(c.coins);
        // The toast spy lives through the whole table, so each case compares against the count at
        // its own start.
        const int toasted = toasts.count;
        EXPECT_EQ(buy("Coins/" + std::string(c.pack)), c.asked);
        EXPECT_EQ(pd().Gems(), c.gemsAfter);
        EXPECT_EQ(pd().Coins(), c.coinsAfter);
        // Short: said so at once (the shop is already open); otherwise asked with the price.
        EXPECT_EQ(toasts.count - toasted, c.asked ? 0 : 1);
        if (!c.asked) { EXPECT_EQ(std::get<0>(toasts.last), "Not enough gems"); }
        if (c.asked && std::string(c.pack) == "Pack0") { EXPECT_EQ(std::get<1>(asks.last), "Convert 150 gems to 20,000 coins?"); }
    }
}

TEST_F(ShopTest, ABoughtChestOpensAtOnceWithoutTouchingTheSlots) {
    openShop();
    // Fills slots 0 to 3 first. The JSON text taken next is compared after each purchase, so any
    // change to a slotted chest shows up as a difference.
    for (int s = 0; s < 4; ++s) pd().AddToChests(slotChest(s));
    const std::string slotsBefore = PlayerData::ChestsJson(pd().ChestList());
    EventSpy<Chest> opens(Events::RequestOpenChest);
    auto& prefs = h->engine().prefs();

    pd().Gems(1499);
    EXPECT_FALSE(buy("Chests/Chest5"));  // a kind-5 chest with 1,499 gems does nothing
    EXPECT_EQ(pd().Gems(), 1499);
    EXPECT_EQ(opens.count, 0);
    // Asked and answered "no": nothing is written, no chest is made.
    {
        // The counter goes up by one for each chest bought further down, so an unchanged value
        // shows that no chest was made. It is read here, after the slot chests were created, so
        // they can't affect the comparison.
        const int counter = prefs.GetInt(Config::CREATE_CHEST_KEY, 0);
        EventSpy<std::string, PlayerText::Message, std::function<void()>, bool> asks(Events::RequestConfirmPopup);
        // 1,499 gems cover the 200 asked, so the balance stays whole only because the answer is
        // no.
        ASSERT_TRUE(h->tap(kShop + "Chests/Chest3/Buy"));
        ASSERT_EQ(asks.count, 1);
        EXPECT_EQ(std::get<1>(asks.last), "Buy Magic Chest for 200 gems?");
        h->run(0.6f);
        ASSERT_TRUE(h->tap("CanvasManager/PopupConfirm/Panel/No"));
        h->run(0.6f);
        EXPECT_EQ(pd().Gems(), 1499);
        EXPECT_EQ(prefs.GetInt(Config::CREATE_CHEST_KEY, 0), counter);
        EXPECT_EQ(opens.count, 0);
    }

    struct Case {
        int kind, price;
    };
    // The balance is set to the exact price each time, so a completed purchase must leave 0.
    for (Case c : {Case{3, 200}, Case{4, 500}, Case{5, 1500}}) {
        SCOPED_TRACE(c.kind);
        pd().Gems(c.price);
        const int counter = prefs.GetInt(Config::CREATE_CHEST_KEY, 0);
        ASSERT_TRUE(buy("Chests/Chest" + std::to_string(c.kind)));
        EXPECT_EQ(pd().Gems(), 0);
        // The spy counts across the loop: kinds 3, 4 and 5 must bring it to 1, 2 and 3. It is an
        // ASSERT because the next line reads the last recorded chest.
        ASSERT_EQ(opens.count, c.kind - 2);
        const Chest& opened = std::get<0>(opens.last);
        EXPECT_EQ(opened.mType, c.kind);
        EXPECT_EQ(opened.mState, 2);
        EXPECT_EQ(prefs.GetInt(Config::CREATE_CHEST_KEY, 0), counter + 1);
        EXPECT_EQ(PlayerData::ChestsJson(pd().ChestList()), slotsBefore);
        // While it opens no second chest can be bought: nothing is taken for it.
        pd().Gems(c.price);
        EXPECT_TRUE(OpenChest::current && !OpenChest::CanOpen(opened));
        ShopController* shop = h->engine().sceneRoot()->findAs<ShopController>("CanvasManager/MainMenu/Pages/Shop/ShopController");
        ASSERT_NE(shop, nullptr);
        // Calls the controller directly, so the refusal is tested in the purchase itself and
        // doesn't depend on whether the card can be tapped during the show.
        shop->BuyChest(c.kind);
        h->run(0.6f);
        // The result is ignored on purpose: with or without a popup to confirm, the gems and the
        // open count must stay as they were.
        h->tap(kYes);
        EXPECT_EQ(pd().Gems(), c.price);
        EXPECT_EQ(opens.count, c.kind - 2);
        // Screenshots of the dearest chest's show go to $LUDO_SHOTS when it is set.
        const char* shots = std::getenv("LUDO_SHOTS");
        if (c.kind == 5 && shots && *shots) {
            h->run(4);
            h->screenshot(std::string(shots) + "/bought_chest_first_card.png");
        }
        OpenChest::current->OnSkip();
        h->run(1);
        if (c.kind == 5 && shots && *shots) {
            h->run(5);
            h->screenshot(std::string(shots) + "/bought_chest_result.png");
        }
        OpenChest::current->OnClose();
        // The next round can only buy once the show is over, so this waits until another chest may
        // open and the view is hidden, and fails if that takes longer than the limit of 3.
        ASSERT_TRUE(h->runUntil([] { return OpenChest::CanOpen(Chest{}) && !OpenChest::current->isShown(); }, 3));
        pd().Gems(0);
    }
}

TEST_F(ShopTest, HomeBadgesCountWhenTheirButtonsShowAndHideAtZero) {
    pd().Spins(3);
    pd().AddToChests(slotChest(0));
    pd().AddToChests(slotChest(1));
    Events::RequestUpdateUI.Call();
    h->frames(1);
    struct Case {
        const char* button;
        const char* count;  // nullptr: hidden
    };
    // The 3 spins and 2 chests set above must appear as text. For the tab bar the badge node must
    // exist and yet be inactive, so a missing node isn't mistaken for a hidden one.
    const Case cases[] = {
        {"Pages/Home/FortuneWheel", "3"},
        {"Pages/Home/TopButtons/Chests", "2"},
        {"TabBar/Home", nullptr},
        {"TabBar/Equipment", nullptr},
        {"TabBar/Shop", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string badge = std::string("CanvasManager/MainMenu/") + c.button + "/NotificationIndicator/Badge";
        ASSERT_NE(h->find(badge), nullptr);
        EXPECT_EQ(h->active(badge), c.count != nullptr);
        if (c.count) { EXPECT_EQ(h->text(badge + "/Count"), c.count); }
    }
    // A badge counts when its button shows again, not while it is shown.
    pd().Spins(0);
    EXPECT_TRUE(h->active("CanvasManager/MainMenu/Pages/Home/FortuneWheel/NotificationIndicator/Badge"));
    Events::RequestUpdateUI.Call();
    // No frame is stepped after the request, so the badge has to hide within the call itself.
    EXPECT_FALSE(h->active("CanvasManager/MainMenu/Pages/Home/FortuneWheel/NotificationIndicator/Badge"));
}

}  // namespace
