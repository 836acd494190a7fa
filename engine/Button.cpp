#include "engine/Button.h"

#include <algorithm>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"

namespace engine {

Button::Button(std::string name) : Selectable(std::move(name)) {}

bool Button::invokeClick() {
    if (!isInteractable()) return false;
    if (clickSound) clickSound();
    onClick.invoke();
    return true;
}

void Button::onPointerDown(PointerEvent& e) {
    if (!isInteractable() || pressed_) return;
    pressed_ = true;
    wantUpdates(true);
    pressPos_ = e.pressPosition;
    restScale_ = scale;
    scale = scale * kPressedScale;
}

// The rest size comes back before the input checks whether the release
// landed on the button, so a tap near the edge still counts.
void Button::onPointerUp(PointerEvent&) { release(); }

void Button::onPointerClick(PointerEvent&) { invokeClick(); }

void Button::update() {
    // The press can end without a release reaching us (the pointer state was
    // reset, the button was made non-interactable while held).
    if (!pressed_) {
        // Nothing to watch until the next press (a subclass may want its own calls).
        if (typeid(*this) == typeid(Button)) wantUpdates(false);
        return;
    }
    if (!interactable || !Engine::exists()) return release();
    const Input& in = Engine::get().input;
    if (in.pressed() != this) return release();
    // A list scrolling under the finger: the press has become a drag, no tap will come.
    if ((in.pointerPosition() - pressPos_).length() > Input::kDragThreshold)
        for (Node* n = parent(); n; n = n->parent())
            if (n->handlesDrag()) return release();
}

void Button::onDisable() { release(); }

void Button::release() {
    if (!pressed_) return;
    pressed_ = false;
    scale = restScale_;
}

Button* Button::create(Node* parent, std::string name, std::string text, Vec2 sz, Color colour, int fontSize,
                       Color textColour) {
    if (!parent) {
        Log::error("Button '" + name + "' needs a parent");
        return nullptr;
    }
    auto* b = parent->make<Button>(std::move(name));
    b->size = sz;
    b->picture = ui::roundedRect(sz.x, sz.y, std::min(sz.y * 0.3f, 28.f), Color(255, 255, 255));
    b->color = colour;
    int fs = fontSize > 0 ? fontSize : std::max(12, int(sz.y * 0.42f));
    b->label = b->make<Text>("Label", std::move(text), fs, textColour);
    b->label->size = sz;
    b->label->bold = true;
    return b;
}

}  // namespace engine
