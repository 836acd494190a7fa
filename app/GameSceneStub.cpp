/*
 * Fills the game scene with the theme's background and nothing else.
 */
#include "app/Scenes.h"
#include "engine/Node.h"
#include "ui/Theme.h"

namespace Scenes {

void BuildGameScene(engine::Node* root) { Theme::background(root); }

}  // namespace Scenes
