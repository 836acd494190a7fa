#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Font.h"
#include "engine/Node.h"
#include "engine/Picture.h"

namespace engine {

enum class VerticalAlign { Top, Middle, Bottom };

// A label. The fields are plain; the text is rasterised again only when one
// of them (or, for wrapping and best fit, the node's size) has changed since
// the last rasterisation, never once per frame. A change of `color`'s alpha
// alone only retints the picture.
//
// A label shows `text` through the translator the game installs, if any
// (its language): `text` keeps what the game set, `shownText()` is what is
// drawn and measured. Installing another translator makes every live label
// look its text up again at once. A translation wider than a fixed box
// shrinks to it, to no less than kLeastTranslatedScale of the font size.
class Text : public Node {
public:
    using Translator = std::function<std::string(const std::string&)>;
    static void setTranslator(Translator t);  // null: every label shows its text
    static bool hasTranslator();
    // Changes each time another translator is installed.
    static uint64_t translatorVersion();
    static constexpr float kLeastTranslatedScale = 0.6f;

    explicit Text(std::string name = "Text");
    Text(std::string name, std::string text, int fontSize = 32, Color color = Color(255, 255, 255));
    ~Text() override;

    std::string text;  // UTF-8
    int fontSize = 32;
    Color color{255, 255, 255};
    bool bold = false;
    TextAlign alignment = TextAlign::Center;           // inside the rect, and of the lines
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    bool wrap = false;       // break lines at the node's width
    bool richText = true;    // <color=...>, <b>
    int outline = 0;         // outline width in pixels
    Color outlineColor{0, 0, 0, 200};
    bool bestFit = false;    // shrink the font until the text fits the rect
    int minFontSize = 10;
    bool translatable = true;  // false for what is not the game's own words (typed text)
    // Sizes the node to the shown text plus `padding`; while the game does
    // not size it otherwise, it keeps fitting the text in every language.
    void fitToText(Vec2 padding);

    void setText(std::string t) { text = std::move(t); }

    // The picture for the current fields (rasterised here when they changed).
    const PicturePtr& picture();
    // The font size actually used (smaller than fontSize under best fit).
    int appliedFontSize();
    // The text's own size at fontSize (at the node's width when wrapping).
    Vec2 preferredSize();
    // Where the picture lands in the node's space (logical pixels, as the
    // picture's own size).
    Rect textRect();

    // `text` as the player sees it (translated).
    const std::string& shownText();

    void draw(DrawContext& ctx) override;

private:
    TextStyle styleAt(int size);
    void refresh();
    // Where a text of w x h lands by the alignments, before any rounding.
    Vec2 alignedAt(float w, float h);
    // On a screen of `density` device pixels per logical pixel the lines
    // of picture() are drawn from their own picture, rasterised at that
    // density over the same logical place.
    void drawDense(DrawContext& ctx, float density);
    void retranslate(bool refit);

    struct Key {
        TextStyle style;
        bool bestFit = false;
        int minFontSize = 0;
        Vec2 box;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    bool built_ = false;
    PicturePtr pic_;
    int applied_ = 0;
    uint64_t builds_ = 0;  // pictures made by refresh()
    PicturePtr densePic_;
    float denseAt_ = 0;
    uint64_t denseBuild_ = 0;  // the build of pic_ that densePic_ shows

    bool followsText() const { return fitPadding_ && size == fitted_; }
    std::optional<Vec2> fitPadding_;
    Vec2 fitted_;
    std::string shownSource_, shown_;
    uint64_t shownVersion_ = 0;

    TextStyle measuredStyle_;
    bool measured_ = false;
    Vec2 measuredSize_;
};

}  // namespace engine
