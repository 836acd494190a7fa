#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/CanvasManager.h"
#include "framework/Events.h"
#include "match/OfflineConfigrationController.h"
#include "services/PlayFabManager.h"
#include "ui/LoadingIndicator.h"
#include "ui/SoundsController.h"
#include "ui/Theme.h"
#include "ui/UIAudioSource.h"

using namespace engine;

namespace Scenes {

// The start scene: the title, a spinner while the game gets ready, and the
// persistent services.
void BuildStartScene(Node* root) {
    if (!UIAudioSource::m_Instance) {
        auto* ui = root->make<UIAudioSource>();
        ui->dontDestroyOnLoad();
    }
    root->make<SoundsController>();
    Theme::background(root);
    auto* title = Theme::label(root, "Title", "LUDO", 150, {360, 380}, Theme::kGold, true);
    title->outline = 8;
    title->outlineColor = Color(120, 50, 0, 255);
    Theme::label(root, "Subtitle", "Classic  \xC2\xB7  Quick  \xC2\xB7  Master", 40, {360, 520});
    auto* spin = LoadingIndicator::create(root, 120);
    spin->position = {360, 760};
    auto* b = Theme::button(root, "PlaySound", "Roll the dice!", {360, 1000}, {420, 120}, Theme::kGreen);
    b->addListener([] {
        if (UIAudioSource::m_Instance) UIAudioSource::m_Instance->PlayAudio(engine::clip("dice_roll"));
    });

    // The profile service, kept for the whole run.
    if (!PlayFabManager::Instance) root->make<PlayFabManager>();
    // A game against the computer, until the home screen offers it.
    auto* offline = Theme::button(root, "PlayWithComputer", "Play with computer", {360, 1140}, {480, 120}, Theme::kOrange);
    offline->addListener([] { Events::RequesOfflineMode.Call(); });
    auto* canvas = root->make<CanvasManager>();
    OfflineConfigrationController::Create(canvas);
    canvas->Setup();
}

}  // namespace Scenes
