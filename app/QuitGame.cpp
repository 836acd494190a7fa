#include "app/QuitGame.h"

#include "engine/Engine.h"
#include "framework/Events.h"

void QuitGame::update() {
    if (engine::Engine::get().input.backPressed()) Events::RequestExitGame.Call();
}
