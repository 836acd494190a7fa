#include "app/Loading.h"

#include "app/Splash.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "framework/Events.h"
#include "services/AdsManagerAdmob.h"
#include "ui/LoadingIndicator.h"
#include "ui/Theme.h"

using namespace engine;

Loading::Loading(std::string name) : CanvasElement(std::move(name)) {}

void Loading::Subscribe() { Events::RequestLoading += Handler(this, &Loading::OnRequestLoading); }

void Loading::Unsubscribe() { Events::RequestLoading -= Handler(this, &Loading::OnRequestLoading); }

void Loading::OnStartShowing() { setAsLastSibling(); }

void Loading::OnRequestLoading(int sceneIndex) {
    Show();
    Engine& eng = Engine::get();
    if (operation && !operation->isDone) eng.scenes.cancel(operation);
    if (eng.scenes.activeIndex() == 0 && AdsManagerAdmob::Instance) AdsManagerAdmob::Instance->InitialiseAll();
    // Nothing waits for the switch, so it is not held back: this screen is
    // drawn at the end of this frame and the next scene is built at the next.
    operation = eng.scenes.loadAsync(sceneIndex);
}

Loading* Loading::Create(Node* parent) {
    auto* l = parent->make<Loading>();
    l->position = {360, 640};
    l->size = {720, 1280};
    l->raycastTarget = true;  // nothing underneath takes taps while the next scene loads
    auto* bg = Theme::background(l);
    // Undoes the parent's centre position of {360, 640}, putting the background's origin at the
    // screen's corner.
    bg->position = {-360, -640};
    Splash::AddTitle(l, {0, -180});
    auto* spinner = LoadingIndicator::create(l, 110);
    spinner->position = {0, 260};
    l->caption = Theme::label(l, "Caption", "Loading...", 40, {0, 380});
    return l;
}
