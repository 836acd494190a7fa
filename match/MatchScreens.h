#pragma once

namespace engine {
class Node;
}

// The match-setup screens of the menu scene: table tiers, challenge,
// private room, matchmaking and the invite popup.
namespace MatchScreens {
// Builds them under the menu scene's CanvasManager (`canvas`), in drawing
// order, before its Setup(). A canvas that already has them is left alone.
void AddTo(engine::Node* canvas);
}  // namespace MatchScreens
