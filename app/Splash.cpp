#include "app/Splash.h"

#include "engine/Log.h"
#include "services/AdsManagerAdmob.h"
#include "services/PlayFabManager.h"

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
