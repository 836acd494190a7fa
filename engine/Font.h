#pragma once
#include <string>

#include "engine/Math.h"
#include "engine/Picture.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string text;
    int size = 32;               // pixel height
    Color color{255, 255, 255};
    bool bold = false;
    int wrapWidth = 0;           // 0 = one line (explicit "\n" still breaks)
    TextAlign align = TextAlign::Center;
    bool rich = true;            // honours <color=#RRGGBB>..</color>, <color=red>, <b>
    int outline = 0;             // outline width in pixels, drawn in outlineColor
    Color outlineColor{0, 0, 0, 200};
    bool operator==(const TextStyle&) const = default;
};

// Rasterises text with the DejaVu fonts into a picture sized to fit it.
// Never fails: a missing font gives an empty picture and one log line.
// At a density other than 1 the lines break where they do at the style's
// own size, and their glyphs (and outline) are drawn `density` times as
// large: a picture for a screen of that many pixels per logical pixel,
// about `density` times measureText()'s size.
PicturePtr rasterizeText(const TextStyle& style, float density = 1);
Vec2 measureText(const TextStyle& style);
// Where the fonts come from (first match of the usual Debian paths); "" when
// none is installed.
std::string fontPath(bool bold);
// Looks for the fonts in `dir` only ("" = the usual paths again) and closes
// the fonts opened so far.
void setFontDirectory(const std::string& dir);

}  // namespace engine
