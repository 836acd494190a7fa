/*
 * Draws the title block and holds the launch until the ads step is over, then hides the spinner
 * and logs in. start() runs the wait as a routine that polls AdStepDone(), so `loading` has to be
 * set before start() for the spinner to show.
 */
#include "app/Splash.h"

#include "art/Art.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "services/AdsManagerAdmob.h"
#include "services/PlayFabManager.h"
#include "ui/Theme.h"

using namespace engine;

Node* Splash::AddTitle(Node* parent, Vec2 centre) {
    auto* block = parent->make<Node>("Title");
    block->position = centre;
    block->size = {640, 360};
    auto* name = Theme::label(block, "Name", "LUDO", 150, {-46, -60}, Theme::kGold, true);
    name->outline = 8;
    name->outlineColor = Color(120, 50, 0, 255);
    auto* die = block->make<Image>("Dice", Art::DiceFace(0, 6), Vec2{110, 110});
    die->position = {262, -86};
    die->rotation = 14;
    // Steps of 64 put the pawns at x = -96, -32, 32 and 96, evenly about the block's centre.
    for (int c = 0; c < 4; ++c) {
        auto* pawn = block->make<Image>("Pawn" + std::to_string(c), Art::Pawn(0, c), Vec2{54, 72});
        pawn->position = {-96 + c * 64.f, 80};
    }
    Theme::label(block, "Subtitle", "Classic  \xC2\xB7  Quick  \xC2\xB7  Master", 40, {0, 170});
    return block;
}

// Instance is read afresh on each call, and a missing or destroyed manager counts as done, so the
// wait cannot hang on one that is gone.
bool Splash::AdStepDone() {
    auto* ads = AdsManagerAdmob::Instance;
    return !ads || ads->isDestroyed() || ads->OpenAppShownInSession;
}

void Splash::start() {
    // The game writes all its stored JSON with nlohmann::ordered_json and
    // dump(2): members in order, two-space indentation. The values it stores
    // are plain trees, so there are no reference loops to deal with.
    if (loading) loading->setActive(true);
    startRoutine(WaitThenLogin());
}

engine::Routine Splash::WaitThenLogin() {
    co_await engine::WaitUntil{[] { return AdStepDone(); }};
    if (loading) loading->setActive(false);
    if (PlayFabManager::Instance && !PlayFabManager::Instance->isDestroyed())
        PlayFabManager::Instance->Login();
    else
        engine::Log::error("Splash: there is no profile service to log in with; the launch stops here");
}
