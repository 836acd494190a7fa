/*
 * Turns a string and its style into a picture and draws it inside the node's rect. draw() asks
 * textRect() for the place, and that calls refresh(), which compares a key made from the current
 * fields with the key of the last build and rasterises only when they differ. preferredSize()
 * keeps a cache of its own, so asking for a size measures the text but builds no picture.
 */
#include "engine/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"

namespace engine {

Text::Text(std::string name) : Node(std::move(name)) {}

Text::Text(std::string name, std::string t, int fs, Color c)
    : Node(std::move(name)), text(std::move(t)), fontSize(fs), color(c) {}

TextStyle Text::styleAt(int px) const {
    TextStyle s;
    s.text = text;
    s.size = std::max(1, px);
    s.color = color.withAlpha(255);  // alpha goes into the tint, so fades cost nothing
    s.bold = bold;
    s.wrapWidth = wrap ? std::max(0, int(std::floor(size.x))) : 0;
    s.align = alignment;
    s.rich = richText;
    s.outline = std::max(0, outline);
    s.outlineColor = outlineColor;
    return s;
}

void Text::refresh() {
    // The box counts only under best fit, so resizing a plain label keeps its picture. Wrapping
    // needs no box here: its width is already in the style.
    Key k{styleAt(fontSize), bestFit, minFontSize, bestFit ? size : Vec2{}};
    if (built_ && k == key_) return;
    int fs = std::max(1, fontSize);
    if (bestFit && size.x > 0 && size.y > 0 && !text.empty()) {
        auto fits = [&](int px) {
            Vec2 m = measureText(styleAt(px));
            return m.x <= size.x + 0.5f && m.y <= size.y + 0.5f;
        };
        if (!fits(fs)) {
            // Binary search for the largest size that fits. With fontSize 32 and minFontSize 10 it
            // tries 20, then 26 if 20 fits. When nothing fits, the minimum is used and the text
            // may overflow.
            int lo = std::clamp(minFontSize, 1, fs), hi = fs - 1, best = lo;
            while (lo <= hi) {
                int mid = (lo + hi) / 2;
                if (fits(mid)) {
                    best = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            fs = best;
        }
    }
    pic_ = rasterizeText(styleAt(fs));
    applied_ = fs;
    key_ = std::move(k);
    built_ = true;
}

const PicturePtr& Text::picture() {
    refresh();
    return pic_;
}

int Text::appliedFontSize() {
    refresh();
    return applied_;
}

Vec2 Text::preferredSize() {
    TextStyle s = styleAt(fontSize);
    if (!measured_ || !(s == measuredStyle_)) {
        // Empty text keeps one font size of height and no width.
        measuredSize_ = text.empty() ? Vec2{0, float(s.size)} : measureText(s);
        measuredStyle_ = std::move(s);
        measured_ = true;
    }
    return measuredSize_;
}

Rect Text::textRect() {
    refresh();
    Rect r = localRect();
    float w = pic_ ? float(pic_->width) : 0, h = pic_ ? float(pic_->height) : 0;
    float x = r.x, y = r.y;
    switch (alignment) {
        case TextAlign::Left: break;
        case TextAlign::Center: x += (r.w - w) / 2; break;
        case TextAlign::Right: x += r.w - w; break;
    }
    switch (verticalAlignment) {
        case VerticalAlign::Top: break;
        case VerticalAlign::Middle: y += (r.h - h) / 2; break;
        case VerticalAlign::Bottom: y += r.h - h; break;
    }
    // Whole pixels keep the glyphs sharp.
    return {std::round(x), std::round(y), w, h};
}

void Text::draw(DrawContext& ctx) {
    if (text.empty() || color.a == 0) return;
    Rect r = textRect();
    if (!pic_ || pic_->width <= 0 || pic_->height <= 0) return;
    ctx.renderer.drawPicture(*pic_, ctx.world, r, Color(255, 255, 255, color.a), ctx.alpha);
}

}  // namespace engine
