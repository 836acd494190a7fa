#pragma once
#include <string>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Text.h"

class BasePopup;

// What the game's popups share: the frame and the message. The popups every
// scene carries are put together in app/ScenePopups.h.
struct CommonPopups {
    // The frame the popups share: a full-screen node centred on the screen
    // with a dimmer and a titled panel of `size`, made the popup's target.
    static engine::Image* Frame(BasePopup* popup, const std::string& title, engine::Vec2 size);
    // A wrapped, centred message in `panel`.
    static engine::Text* Message(engine::Node* panel, const std::string& text, float y, engine::Vec2 size);
};
