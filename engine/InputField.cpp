/*
 * Edits a UTF-8 string from the typed text and backspaces that Input holds for the frame, and
 * keeps two child Text nodes in step with it. activate() claims Input::focus, update() applies the
 * input while that claim holds, and endEdit() gives it up and raises onEndEdit. Typed text and
 * text set by code both pass through insert(), so the filter and the limit hold for either. draw()
 * places the caret from the position that layoutTexts() left behind.
 */
#include "engine/InputField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"

namespace engine {

namespace {

// Next code point of `s` from `i` (advanced past it); malformed bytes give
// U+FFFD and are skipped one at a time.
char32_t decode(std::string_view s, size_t& i) {
    unsigned char c = s[i];
    // The high bits of the first byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A
    // continuation byte such as 0xA9 fits no pattern and gets 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = s[i + k];
        // Only the first byte is skipped, so the byte that broke the sequence is decoded afresh:
        // C3 41 gives U+FFFD, then 'A'.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, and is refused.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {  // overlong or not a character
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// Takes a valid code point, which decode() ensures. U+20AC becomes E2 82 AC.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Counts the bytes that are not continuation bytes, which is exact for text_ because insert() puts
// only encode() output there.
size_t countCodePoints(std::string_view s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool isAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

double realNow() { return Engine::exists() ? Engine::get().time.realtimeSinceStartup : 0; }

bool hasWindow() { return Engine::exists() && Engine::get().window() != nullptr; }

}  // namespace

InputField::InputField(std::string name) : Selectable(std::move(name)) {
    // layoutTexts() moves a long text to the left while it is edited; the clip hides the part
    // pushed out of the box.
    clipChildren = true;
    textComponent = make<Text>("Text");
    placeholder = make<Text>("Placeholder");
    for (Text* t : {textComponent, placeholder}) {
        t->pivot = {0, 0.5f};
        t->alignment = TextAlign::Left;
        t->verticalAlignment = VerticalAlign::Middle;
        t->richText = false;  // what the player typed is shown as typed
        t->color = Color(30, 30, 40);
    }
    placeholder->color = Color(30, 30, 40, 120);
    textComponent->translatable = false;
}

// Clears the focus directly instead of through endEdit(), so no onEndEdit listener runs during
// destruction.
InputField::~InputField() {
    if (focused_ && Engine::exists()) {
        auto& in = Engine::get().input;
        if (in.focus == this) {
            in.focus = nullptr;
            if (hasWindow()) SDL_StopTextInput();
        }
    }
}

size_t InputField::characterCount() const { return countCodePoints(text_); }

// Judges `c` against text_ as it stands, so insert() must append each character before testing the
// next. As an Email, "a@b@c" becomes "a@bc" and "a..b" becomes "a.b".
bool InputField::accepts(char32_t c) const {
    if (c == 0xFFFD || c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;  // control characters, line breaks
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::Alphanumeric: return isAsciiAlnum(c);
        case ContentType::Email:
            if (isAsciiAlnum(c)) return true;
            if (c == '@') return text_.find('@') == std::string::npos;
            if (c == '.') return text_.empty() || text_.back() != '.';
            return std::u32string_view(U"!#$%&'*+-/=?^_`{|}~").find(c) != std::u32string_view::npos;
    }
    return false;
}

void InputField::insert(const std::string& utf8) {
    size_t count = countCodePoints(text_);
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = decode(utf8, i);
        // Refused characters do not use up the limit: with a limit of 3, "a\nbcd" still gives
        // "abc".
        if (characterLimit > 0 && count >= size_t(characterLimit)) break;
        if (!accepts(c)) continue;
        encode(c, text_);
        ++count;
    }
}

void InputField::erase(int count) {
    while (count-- > 0 && !text_.empty()) {
        // Drop the whole last character, not just its last byte.
        size_t i = text_.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
        // For "a" followed by a two-byte character, i steps from 2 back to 1 and both bytes go.
        text_.erase(i);
    }
}

void InputField::replace(std::string t, bool notify) {
    std::string before = std::move(text_);
    // Must be empty before insert(), which counts the characters already there and filters against
    // them.
    text_.clear();
    insert(t);
    layoutTexts();
    if (notify && text_ != before) onValueChanged.invoke(text_);
}

void InputField::activate() {
    if (focused_ || !isInteractable()) return;
    focused_ = true;
    focusTime_ = realNow();
    // A field that held the focus until now sees the change in its own update() and ends its edit
    // there.
    if (Engine::exists()) Engine::get().input.focus = this;
    if (hasWindow()) SDL_StartTextInput();
    layoutTexts();
}

void InputField::deactivate() {
    if (focused_) endEdit();
}

void InputField::endEdit() {
    // Cleared before the listeners run, so one that calls deactivate() does not end the edit
    // twice, and one that calls activate() can start a new edit.
    focused_ = false;
    if (Engine::exists()) {
        auto& in = Engine::get().input;
        if (in.focus == this) in.focus = nullptr;
        // Another field may have taken the keyboard over.
        if (!in.focus && hasWindow()) SDL_StopTextInput();
    }
    layoutTexts();
    onEndEdit.invoke(text_);
}

bool InputField::caretVisible() const {
    if (!focused_) return false;
    // With a period of 1 second, 2.3 seconds after the last key leaves 0.3 and the caret shows;
    // 2.7 leaves 0.7 and it is hidden.
    double t = std::fmod(realNow() - focusTime_, double(kBlinkPeriod));
    return t < kBlinkPeriod / 2;
}

void InputField::onPointerClick(PointerEvent&) { activate(); }

void InputField::onDisable() { deactivate(); }

void InputField::update() {
    if (focused_ && Engine::exists()) {
        auto& in = Engine::get().input;
        if (in.focus != this || !interactable) {
            endEdit();
        } else if (in.backspaces() > 0 || !in.typedText().empty()) {
            std::string before = text_;
            // Backspaces come before the typed text: "ab" with one backspace and "c" in the same
            // frame gives "ac".
            erase(in.backspaces());
            insert(in.typedText());
            focusTime_ = realNow();  // the caret stays lit while typing
            if (text_ != before) {
                layoutTexts();
                onValueChanged.invoke(text_);
            }
        }
    }
    // Repeated every frame because size, padding and contentType are public and may change without
    // a call to this class.
    layoutTexts();
}

void InputField::layoutTexts() {
    Rect r = localRect();
    float inner = std::max(0.f, r.w - 2 * padding);
    std::string shown = contentType == ContentType::Password ? std::string(countCodePoints(text_), '*') : text_;
    if (textComponent->text != shown) textComponent->text = std::move(shown);
    float shift = 0;
    if (focused_ && !text_.empty()) {
        // Keep the end of a long text (where the caret is) in view.
        float w = textComponent->preferredSize().x;
        // In a box 200 wide with padding 16, inner is 168; a text 200 wide moves left by 32, so
        // its end meets the right padding.
        if (w > inner) shift = w - inner;
    }
    textComponent->size = {inner, r.h};
    textComponent->position = {r.x + padding - shift, r.y + r.h / 2};
    placeholder->size = {inner, r.h};
    placeholder->position = {r.x + padding, r.y + r.h / 2};
    if (placeholder->activeSelf() != text_.empty()) placeholder->setActive(text_.empty());
}

void InputField::draw(DrawContext& ctx) {
    Selectable::draw(ctx);
    if (!caretVisible()) return;
    Rect r = localRect();
    float w = text_.empty() ? 0 : textComponent->preferredSize().x;
    float h = std::min(r.h - 4, textComponent->fontSize * 1.2f);
    // Two units after the text, but never nearer to the right edge than half the padding.
    float x = std::min(textComponent->position.x + w + 2, r.x + r.w - padding / 2);
    ctx.renderer.fillRect(ctx.world, {x, r.y + (r.h - h) / 2, 3, h}, caretColor, ctx.alpha);
}

InputField* InputField::create(Node* parent, std::string name, Vec2 sz, std::string placeholderText, int fontSize) {
    if (!parent) {
        Log::error("Input field '" + name + "' needs a parent");
        return nullptr;
    }
    auto* f = parent->make<InputField>(std::move(name));
    f->size = sz;
    f->picture = ui::roundedRect(sz.x, sz.y, std::min(sz.y * 0.25f, 20.f), Color(255, 255, 255), 3,
                                 Color(190, 195, 210));
    // A height of 50 gives 22; a height of 20 would give less than 12 and is raised to 12.
    int fs = fontSize > 0 ? fontSize : std::max(12, int(sz.y * 0.45f));
    f->textComponent->fontSize = fs;
    f->placeholder->fontSize = fs;
    f->placeholder->text = std::move(placeholderText);
    f->layoutTexts();
    return f;
}

}  // namespace engine
