// Screenshots of the shop, the fortune wheel, the free-rewards popup and the
// home screen's badges, headless, into the folder given as the first
// argument:  shop_shots /tmp/shots
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppHarness.h"
#include "economy/Config.h"
#include "economy/FortuneWheelManager.h"
#include "economy/PlayerData.h"
#include "economy/SloteInfoPopUp.h"
#include "economy/StaticDataController.h"
#include "economy/Ticks.h"
#include "social/AvatarItem.h"
#include "social/PlayerProfileController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "table/GameManager.h"

// Leads one session through the shop, the rewards popup, the wheel and the profile, writing
// balances and prefs directly to bring up states that would otherwise take long play. Each stage
// sets its values, fires the event that opens the screen, runs the app until it settles and takes
// a picture. The stages build on each other: balances, the scroll position and open popups carry
// over, so moving one can change the pictures after it.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: shop_shots FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    engine::Log::setStderr(false);
    // Midday, so the countdowns read like an afternoon's.
    Ticks::SetNowForTesting(Ticks::LocalToUtc(Ticks::FromDate(2024, 5, 10, 13, 20, 0)));
    AppHarness h;
    if (!h.untilScene("MenuScene")) return 1;
    h.run(1);
    // A picture that cannot be saved is reported on its printed line; the run goes on and the exit
    // code does not change.
    auto shot = [&](const char* name) {
        const std::string f = dir + "/" + name + ".png";
        std::printf("%s %s\n", h.screenshot(f) ? "wrote" : "FAILED", f.c_str());
    };
    // The reference is kept for the whole run, so GameManager must not replace its PlayerData
    // meanwhile.
    auto& pd = *GameManager::Instance()->PlayerData;
    pd.Gems(1600);
    pd.Spins(2);
    Events::RequestUpdateUI.Call();
    h.run(1);
    shot("home_badges");

    Events::RequestShop.Call();
    h.run(1);
    shot("shop");

    Events::RequestFreeRewards.Call();
    h.run(1);
    shot("free_rewards_gift_ready");
    h.tap("CanvasManager/FreeRewards/Panel/Gift/Collect");
    h.run(2);
    shot("free_rewards_counting");
    // The ladder's progress is written straight to prefs and the popup is requested again
    // afterwards, so that it shows the new step.
    h.engine().prefs().SetInt(Config::LAST_AD_REWARD, 3);
    Events::RequestFreeRewards.Call();
    h.run(1);
    shot("free_rewards_ladder");
    h.engine().prefs().SetInt(Config::LAST_AD_REWARD, 6);
    Events::RequestFreeRewards.Call();
    h.run(1);
    shot("free_rewards_all_paid");
    h.tap("CanvasManager/FreeRewards/Panel/Close");
    h.run(1);

    pd.Spins(1);
    // Counted from the test clock: 13:20 local plus 5 hours 12 minutes is about 18:32.
    pd.LastFortuneTime(Ticks::ToText(Ticks::Now() + 5 * Ticks::PerHour + 12 * Ticks::PerMinute));
    Events::RequestFortuneWheel.Call();
    h.run(1);
    shot("wheel_ready");
    h.tap("CanvasManager/FortuneWheelManager/Screen/Spin");
    // Short enough to catch the wheel turning; the 4 that follow let it stop.
    h.run(1.2f);
    shot("wheel_mid_spin");
    h.run(4);
    shot("wheel_at_rest");
    shot("wheel_waiting");
    h.tap("CanvasManager/FortuneWheelManager/Screen/Header/Back");
    h.run(1);
    shot("home_after_wheel");
    Events::RequestShop.Call();
    h.run(0.5f);
    h.drag({360, 900}, {360, 300}, 12);
    h.run(1.5f);
    shot("shop_scrolled");

    // Short of the price: the shop says so; elsewhere the way to the shop is offered.
    pd.Gems(20);
    // The same 600 units as the earlier drag, the other way, to bring the list back before a chest
    // in it is tapped.
    h.drag({360, 300}, {360, 900}, 12);
    h.run(1);
    h.tap("CanvasManager/MainMenu/Pages/Shop/ShopController/List/Sections/Chests/Chest3/Buy");
    h.run(0.3f);
    shot("shop_not_enough_gems");
    h.run(3);
    Chest locked = StaticDataController::Instance()->mConfig.CreateChest(1);
    locked.mSlot = 0;
    Events::RequestInfoChest.Call(locked);
    h.run(1);
    shot("chest_info");
    std::vector<SloteInfoPopUp*> infos;
    // The popup is found by its type in the scene tree. The pointers are used again for OnClose
    // below, so the popup must live until then.
    h.engine().sceneRoot()->collect(infos);
    if (!infos.empty()) infos.front()->OnOpenByGems();
    h.run(1);
    shot("chest_not_enough_gems");
    h.tap("CanvasManager/PopupConfirm/Panel/No");
    h.run(1);
    if (!infos.empty()) infos.front()->OnClose();
    h.run(1);

    // A bought spin: asked with its price; the chip goes on counting to the free one.
    pd.Spins(0);
    // Coins are supplied along with zero spins, so that a spin has to be bought and can be paid
    // for.
    pd.Coins(5000);
    Events::RequestFortuneWheel.Call();
    h.run(1);
    h.tap("CanvasManager/FortuneWheelManager/Screen/BuySpin");
    h.run(1);
    shot("wheel_buy_question");
    h.tap("CanvasManager/PopupConfirm/Panel/Yes");
    h.run(1);
    shot("wheel_bought_spin");
    h.tap("CanvasManager/FortuneWheelManager/Screen/Header/Back");
    h.run(1);

    // A 15-gem avatar without the gems: told so; "yes" leads to the shop.
    pd.Gems(3);
    Events::RequestPlayerProfile.Call();
    h.run(1);
    if (auto* pc = PlayerProfileController::instance) {
        pc->ShowTab(1);
        // Only the first locked avatar is clicked, as the unlock button below acts on one choice.
        for (auto* a : pc->avatarItems)
            if (a->isLocked) {
                a->invokeClick();
                break;
            }
        h.run(0.5f);
        pc->Button_UnlockItem->invokeClick();
        h.run(1);
        shot("avatar_not_enough_gems");
        h.tap("CanvasManager/PopupConfirm/Panel/Yes");
        h.run(1.5f);
        shot("avatar_to_shop");
    }
    return 0;
}
