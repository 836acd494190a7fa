#include "app/Scenes.h"
#include "engine/Node.h"
#include "ui/Theme.h"

namespace Scenes {

void BuildMenuScene(engine::Node* root) { Theme::background(root); }

}  // namespace Scenes
