#pragma once
#include <string>

#include "engine/Image.h"
#include "engine/Text.h"

namespace engine {

// A one-line text box. A tap gives it the keyboard (Input::focus); while it
// has it, the text typed and the backspaces of each frame are applied at the
// end of the text, filtered by the content type and cut to the character
// limit. A tap anywhere else ends the edit. The text is shown as typed
// (tags included), or as '*' for passwords.
class InputField : public Selectable {
public:
    enum class ContentType { Standard, Alphanumeric, Email, Password };

    explicit InputField(std::string name = "InputField");
    ~InputField() override;

    const std::string& text() const { return text_; }
    // Replaces the text as if it had been typed into an empty field (filtered,
    // cut to the limit); the listeners hear of it when it changed.
    void setText(std::string t) { replace(std::move(t), true); }
    void setTextWithoutNotify(std::string t) { replace(std::move(t), false); }

    int characterLimit = 0;  // in characters, not bytes; 0 = none
    ContentType contentType = ContentType::Standard;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    float padding = 16;
    Color caretColor{30, 30, 40};
    static constexpr float kBlinkPeriod = 1.0f;  // seconds, half of it shown

    bool isFocused() const { return focused_; }
    void activate();
    void deactivate();
    bool caretVisible() const;
    size_t characterCount() const;

    // A white rounded box with dark text under `parent`. fontSize 0 picks one
    // from the height.
    static InputField* create(Node* parent, std::string name, Vec2 size, std::string placeholderText,
                              int fontSize = 0);

    void onPointerClick(PointerEvent& e) override;
    void update() override;
    void onDisable() override;
    void draw(DrawContext& ctx) override;

private:
    std::string text_;
    bool focused_ = false;
    double focusTime_ = 0;
    void replace(std::string t, bool notify);
    void insert(const std::string& utf8);
    void erase(int count);
    bool accepts(char32_t c) const;
    void layoutTexts();
    void endEdit();
};

}  // namespace engine
