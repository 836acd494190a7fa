#pragma once
#include <functional>
#include <string>

#include "engine/Image.h"
#include "engine/Text.h"

namespace engine {

// A tappable image. While held it shrinks a little; a tap that ends on it
// plays the click sound and runs the click listeners, unless the button is
// not interactable (then it is drawn dimmed and taps do nothing).
class Button : public Selectable {
public:
    explicit Button(std::string name = "Button");

    UiEvent<> onClick;
    int addListener(std::function<void()> fn) { return onClick.addListener(std::move(fn)); }
    void removeListener(int id) { onClick.removeListener(id); }
    void removeAllListeners() { onClick.removeAllListeners(); }
    // What a tap does; false (and nothing happens) when taps do not count now.
    bool invokeClick();

    // The label made by create(), or one set by the game.
    Text* label = nullptr;

    // Called on every click before the listeners (the game plays its click sound).
    static inline std::function<void()> clickSound;
    static constexpr float kPressedScale = 0.95f;

    bool isPressed() const { return pressed_; }

    // A rounded button with a centred label under `parent`. fontSize 0 picks
    // one from the height.
    static Button* create(Node* parent, std::string name, std::string text, Vec2 size, Color colour,
                          int fontSize = 0, Color textColour = Color(255, 255, 255));

    void onPointerDown(PointerEvent& e) override;
    void onPointerUp(PointerEvent& e) override;
    void onPointerClick(PointerEvent& e) override;
    void update() override;
    bool pollsTime() const override { return false; }
    void onDisable() override;

private:
    bool pressed_ = false;
    Vec2 restScale_{1, 1}, pressPos_;
    void release();
};

}  // namespace engine
