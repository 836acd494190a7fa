#pragma once
#include "app/CommandLine.h"

namespace engine {
class Node;
}

// The builders of the game's scenes and the headless simulation.
namespace Scenes {
void BuildStartScene(engine::Node* root);
void BuildMenuScene(engine::Node* root);
void BuildGameScene(engine::Node* root);
int RunSimulation(const CommandLine& cl);
}  // namespace Scenes
