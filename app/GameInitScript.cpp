#include "app/GameInitScript.h"

#include "table/GameManager.h"

GameInitScript::GameInitScript(std::string name) : engine::Node(std::move(name)) {
    // Runs while the scene is being built, before the services that read
    // the profile in their own constructors.
    GameManager::Instance();
}
