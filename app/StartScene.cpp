// The start scene: the splash and the persistent services. The services
// are made on every build of the scene, a restart included; each one's own
// rule decides whether the newcomer stays or the older one does.

#include "app/ApplicationManager.h"
#include "app/ConnectionController.h"
#include "app/GameInitScript.h"
#include "app/Loading.h"
#include "app/QuitGame.h"
#include "app/ScenePopups.h"
#include "app/Scenes.h"
#include "app/Splash.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "framework/CanvasManager.h"
#include "services/AdsManagerAdmob.h"
#include "services/FacebookManager.h"
#include "services/PlayFabManager.h"
#include "services/PlayGamesController.h"
#include "table/GameManager.h"
#include "ui/Language.h"
#include "ui/LoadingIndicator.h"
#include "ui/SoundsController.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;

namespace Scenes {

void BuildStartScene(Node* root) {
    // The game state record and the profile come first: services read them.
    root->make<GameInitScript>();
    // Every label, the splash's first, speaks the stored language.
    Language::ApplyStored(Engine::get().prefs());

    AdsManagerAdmob::Create(root);
    ConnectionController::Create(root);
    root->make<PlayFabManager>();
    // A restart reads the configuration afresh; the new holder replaces the old.
    if (GameManager::IsRestarting)
        StaticDataController::Load();
    else
        StaticDataController::Instance();
    GameManager::IsRestarting = false;
    FacebookManager::Create(root);
    root->make<PlayGamesController>();
    root->make<UIAudioSource>();
    // Game time slows almost to a stop while the app is away.
    ApplicationManager::Create(root, true);
    root->make<SoundsController>();
    root->make<QuitGame>();

    // The splash: the title and a spinner until the login opens the menu.
    Theme::background(root);
    Splash::AddTitle(root, {360, 460});
    auto* spinner = LoadingIndicator::create(root, 110);
    spinner->position = {360, 900};
    spinner->setActive(false);
    auto* splash = root->make<Splash>();
    splash->loading = spinner;

    auto* canvas = root->make<CanvasManager>();
    canvas->size = {720, 1280};
    canvas->pivot = {0, 0};
    ScenePopups::AddTo(root);
    Loading::Create(canvas);
    canvas->Setup();
}

}  // namespace Scenes
