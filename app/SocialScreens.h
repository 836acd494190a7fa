#pragma once

namespace engine {
class Node;
}

// The social and profile screens: the friends page, the gift popup, the
// profile popups, the name editor, the short profile card and the friend
// notifications; on the table the short card and the rematch notification.
namespace SocialScreens {
// Under the menu scene's CanvasManager (`canvas`), before its Setup(). Also
// attaches the home screen's profile badge refresh and starts the social
// stand-in (SocialService) for the run.
void AddTo(engine::Node* canvas);
// Under the table scene's CanvasManager, before its Setup().
void AddToTable(engine::Node* canvas);
}  // namespace SocialScreens
