#include "services/FacebookManager.h"

FacebookManager::FacebookManager(std::string name) : engine::Node(std::move(name)) {}

FacebookManager::~FacebookManager() { unregister(); }

FacebookManager* FacebookManager::Create(engine::Node* parent) {
    auto* m = parent->make<FacebookManager>();
    m->Awake();
    return m;
}

void FacebookManager::Awake() {
    if (Instance && Instance != this && !Instance->isDestroyed()) Instance->destroy();
    Instance = this;
    dontDestroyOnLoad();
}

void FacebookManager::onDestroy() { unregister(); }

void FacebookManager::unregister() {
    if (Instance == this) Instance = nullptr;
}
