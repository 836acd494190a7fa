/*
 * Turns engine callbacks into the game's global events. Awake() hooks the scene loader and, if
 * there is one, the window; their callbacks raise SceneLoaded or lead through OnApplicationPause()
 * to Away() and Back(), which set the time scale before raising their event. stopListening()
 * undoes the hooks, and it runs both when the node is destroyed and when it is deleted.
 */
#include "app/ApplicationManager.h"

#include "engine/Engine.h"
#include "engine/Window.h"
#include "framework/Events.h"
#include "table/GameManager.h"

using engine::Engine;

ApplicationManager::ApplicationManager(std::string name) : engine::Node(std::move(name)) {
    // The hook looks the manager up through Instance when it is called and captures nothing, so it
    // stays valid after this object has gone.
    GameManager::destroyApplicationManager = [] {
        if (Instance) Instance->Destroy();
    };
}

ApplicationManager::~ApplicationManager() { stopListening(); }

ApplicationManager* ApplicationManager::Create(engine::Node* parent, bool changeTimeScale) {
    auto* m = parent->make<ApplicationManager>();
    m->isNeedToChangeTimeScale = changeTimeScale;
    m->Awake();
    return m;
}

void ApplicationManager::Awake() {
    dontDestroyOnLoad();
    if (Engine::exists()) {
        Engine& eng = Engine::get();
        // A listener id of 0 means not registered, so a second Awake() adds no second listener.
        if (!sceneListener_) sceneListener_ = eng.scenes.onLoaded([](int) { Events::SceneLoaded.Call(); });
        if (!windowListener_ && eng.window()) {
            windowListener_ = eng.window()->addStateListener([this](engine::Window::State s) {
                switch (s) {
                    case engine::Window::State::FocusLost: OnApplicationFocus(false); break;
                    case engine::Window::State::FocusGained: OnApplicationFocus(true); break;
                    case engine::Window::State::Hidden: OnApplicationPause(true); break;
                    case engine::Window::State::Shown: OnApplicationPause(false); break;
                }
            });
        }
    }
    Instance = this;
}

void ApplicationManager::Away() {
    if (isNeedToChangeTimeScale && Engine::exists()) Engine::get().time.timeScale = kAwayTimeScale;
    Events::ApplicationPaused.Call();
}

void ApplicationManager::Back() {
    if (isNeedToChangeTimeScale && Engine::exists()) Engine::get().time.timeScale = 1;
    Events::ApplicationResumed.Call();
}

void ApplicationManager::OnApplicationFocus(bool focused) {
    // Still on screen: the game goes on as it was.
    hasFocus = focused;
}

void ApplicationManager::OnApplicationPause(bool paused) {
    if (paused)
        Away();
    else
        Back();
}

void ApplicationManager::Destroy() {
    if (Instance && !isDestroyed()) destroy();
}

void ApplicationManager::onDestroy() { stopListening(); }

void ApplicationManager::stopListening() {
    // The engine may already be gone when this runs from the destructor; then there is nothing
    // left to unhook.
    if (Engine::exists()) {
        Engine& eng = Engine::get();
        if (sceneListener_) eng.scenes.removeOnLoaded(sceneListener_);
        if (windowListener_ && eng.window()) eng.window()->removeStateListener(windowListener_);
    }
    // Clearing the ids makes a repeated call do nothing. Instance is cleared only if it still
    // points here, so a newer manager stays registered.
    sceneListener_ = windowListener_ = 0;
    if (Instance == this) Instance = nullptr;
}
