#pragma once
#include <array>
#include <string>

#include "engine/Button.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/ScrollRect.h"
#include "framework/Base.h"

// The home screen's shop tab: gems turned into coins in five fixed packs,
// and chests bought with gems and opened at once (they never take a slot).
// It lives in the tab's page ("MainMenu/Pages/Shop"), so it is shown while
// that tab is on. Its sections are stacked in one scrolling column; other
// parts of the game add theirs with AddSection().
class ShopController : public Base {
public:
    static constexpr std::array<int, 5> coinPrice{150, 400, 1200, 2500, 8000};
    static constexpr std::array<int, 5> coinAmount{20000, 50000, 150000, 300000, 1000000};
    static constexpr std::array<int, 6> chestPrice{0, 0, 0, 200, 500, 1500};
    static constexpr std::array<int, 3> kChestsForSale{3, 4, 5};

    ShopController();

    engine::Node* mProfileHeader = nullptr;  // shown when the tab opens, if set
    engine::ScrollRect* mList = nullptr;
    engine::VerticalLayout* mSections = nullptr;

    // Both ask first ("Confirm!") and do nothing when the gems fall short.
    void BuyCoins(int index);
    void BuyChest(int index);
    // Whether a chest of `kind` bought now would open at once.
    static bool ChestOpensNow(int kind);

    // A new section at the foot of the shop, `height` tall below its title
    // (no title band when `title` is empty).
    engine::Node* AddSection(const std::string& name, const std::string& title, float height);

    void onEnable() override;

    // The shop in the home screen's shop page under `canvas` (or in `canvas`
    // itself when there is no such page), with the wheel and free-rewards
    // screens that go with it.
    static ShopController* AddTo(engine::Node* canvas);

private:
    void Build();
    void BuildChests();
    void BuildCoins();
};
