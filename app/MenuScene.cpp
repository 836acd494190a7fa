// The menu scene: the home screen, every menu screen and popup, the loading
// screen and the back key.

#include "app/Loading.h"
#include "app/MainMenu.h"
#include "app/PlayerScreens.h"
#include "app/QuitGame.h"
#include "app/ScenePopups.h"
#include "app/Scenes.h"
#include "app/SocialScreens.h"
#include "economy/ChestController.h"
#include "economy/EquipmentsController.h"
#include "economy/ShopController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "match/MatchScreens.h"
#include "match/OfflineConfigrationController.h"
#include "match/ResumeGamePopup.h"
#include "services/DailyRewards.h"
#include "table/GameManager.h"
#include "ui/SoundsController.h"
#include "ui/Theme.h"

using namespace engine;

namespace {

// The menu's screens, one line per screen family. Each makes its screens
// under `canvas`; they are drawn above the home screen in this order. Add a
// family here (the home screen's layout is in MainMenu.cpp).
void AddMenuScreens(Node* canvas) {
    OfflineConfigrationController::Create(canvas);
    ChestController::AddTo(canvas);
    DailyRewards::Create(canvas);
    MatchScreens::AddTo(canvas);
    PlayerScreens::AddTo(canvas);
    EquipmentsController::AddTo(canvas);
    ShopController::AddTo(canvas);
    SocialScreens::AddTo(canvas);
    ResumeGamePopup::Create(canvas);
}

}  // namespace

namespace Scenes {

void BuildMenuScene(Node* root) {
    root->make<SoundsController>();
    root->make<QuitGame>();
    Theme::background(root);
    auto* canvas = root->make<CanvasManager>();
    canvas->size = {720, 1280};
    canvas->pivot = {0, 0};
    MainMenu* menu = MainMenu::Create(canvas);
    AddMenuScreens(canvas);
    ScenePopups::AddTo(root);
    Loading::Create(canvas);
    canvas->Setup();
    menu->setActive(true);
    // Play again after a matchmaking game: the same table's matchmaking opens at once.
    if (GameManager::Instance()->PlayAgainMatch) {
        GameManager::Instance()->PlayAgainMatch = false;
        Engine::get().scheduler.delay(0, [] { Events::RequestGameMatch.Call(""); }, true, canvas->lifeToken());
    }
}

}  // namespace Scenes
