/*
 * Copies the device's reachability into GameManager every frame through lateUpdate() and Check().
 * The static Instance names the current watcher, and unregister() clears it on destruction.
 */
#include "app/ConnectionController.h"

#include "engine/Engine.h"
#include "table/GameManager.h"

ConnectionController::ConnectionController(std::string name) : engine::Node(std::move(name)) {
    GameManager::destroyConnectionWatcher = [] {
        if (Instance && !Instance->isDestroyed()) Instance->destroy();
    };
}

ConnectionController::~ConnectionController() { unregister(); }

ConnectionController* ConnectionController::Create(engine::Node* parent) {
    auto* c = parent->make<ConnectionController>();
    c->Awake();
    return c;
}

void ConnectionController::Awake() {
    // The older watcher is destroyed before Instance is overwritten, so there is one watcher in
    // charge.
    if (Instance && Instance != this && !Instance->isDestroyed()) Instance->destroy();
    Instance = this;
    dontDestroyOnLoad();
}

void ConnectionController::Check() {
    if (!engine::Engine::exists()) return;
    reachable = engine::Engine::get().device.reachable();
    GameManager* gm = GameManager::Instance();
    // GameManager is told only when its flag differs, so a lasting outage is reported once and not
    // on each frame.
    if (reachable && !gm->isConnected)
        gm->IsConnected(true);
    else if (!reachable && gm->isConnected)
        gm->IsConnected(false);
}

void ConnectionController::lateUpdate() { Check(); }

void ConnectionController::onDestroy() { unregister(); }

void ConnectionController::unregister() {
    if (Instance == this) Instance = nullptr;
}
