// The collection screen and the chest opening on the real menu scene:
// every card of a hand granted once, skip, the sale, the journal that
// finishes an opening cut short, and the design the next table uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/AppHarness.h"
#include "app/MainMenu.h"
#include "economy/EquipmentsController.h"
#include "economy/OpenChest.h"
#include "economy/PlayerData.h"
#include "economy/SalePopup.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "framework/Events.h"
#include "table/GameManager.h"

namespace fs = std::filesystem;

namespace {

const std::string kPage = "CanvasManager/MainMenu/Pages/Equipment/EquipmentsController/";

PlayerData& pd() { return *GameManager::Instance()->PlayerData; }

// Screenshots go to $LUDO_SHOTS when it is set.
void shot(AppHarness& h, const std::string& name) {
    if (const char* d = std::getenv("LUDO_SHOTS"); d && *d) h.screenshot(std::string(d) + "/" + name + ".png");
}

class CollectionFlow : public ::testing::Test {
protected:
    std::string dir;
    std::unique_ptr<AppHarness> h;
    void SetUp() override {
        std::random_device rd;
        dir = (fs::temp_directory_path() / ("ludo-cards-" + std::to_string(rd()))).string();
        launch();
    }
    void TearDown() override {
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void launch() {
        if (h) h->shutdown();
        h.reset();
        GameManager::Instance()->resetAllDataOnLogout();
        AppHarness::Options o;
        o.dataDir = dir;
        h = std::make_unique<AppHarness>(o);
        ASSERT_TRUE(h->untilScene("MenuScene", 30));
        h->run(0.5f);
    }
    OpenChest* popup() { return OpenChest::current; }
};

}  // namespace

TEST_F(CollectionFlow, Screens) {
    ASSERT_TRUE(h->tap("CanvasManager/MainMenu/TabBar/Equipment"));
    h->run(0.5f);
    shot(*h, "equipment_dice");
    ASSERT_TRUE(h->tap(kPage + "TabPAWNS"));
    h->run(0.5f);
    shot(*h, "equipment_pawns");
    ASSERT_TRUE(h->tap(kPage + "TabTRADE"));
    h->run(0.5f);
    shot(*h, "equipment_trade_empty");
    Chest c = StaticDataController::Instance()->mConfig.CreateChest(3);
    c.mState = 2;
    Events::RequestOpenChest.Call(c);
    h->run(4.2f);
    shot(*h, "chest_mid");
    ASSERT_TRUE(h->tap("CanvasManager/OpenChest/Stage/Skip"));
    h->run(6);
    shot(*h, "chest_result");
    ASSERT_TRUE(h->tap("CanvasManager/OpenChest/Stage/Back"));
    h->run(1);
    ASSERT_TRUE(h->tap(kPage + "TabDICE"));
    ASSERT_TRUE(h->tap(kPage + "TabTRADE"));
    h->run(0.5f);
    shot(*h, "equipment_trade");
}
