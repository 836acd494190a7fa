#include "engine/Text.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/Renderer.h"

namespace engine {

namespace {

struct Translation {
    Text::Translator translate;
    uint64_t version = 1;  // labels compare theirs with it
    std::unordered_set<Text*> live;
};

// Never destroyed: a label held by a static may go after every static of this file.
Translation& translation() {
    static Translation* t = new Translation;
    return *t;
}

}  // namespace

Text::Text(std::string name) : Node(std::move(name)) { translation().live.insert(this); }

Text::Text(std::string name, std::string t, int fs, Color c)
    : Node(std::move(name)), text(std::move(t)), fontSize(fs), color(c) {
    translation().live.insert(this);
}

Text::~Text() { translation().live.erase(this); }

void Text::setTranslator(Translator t) {
    Translation& tr = translation();
    tr.translate = std::move(t);
    ++tr.version;
    // At once, so a box sized to its text fits the new words before anything measures it.
    for (Text* label : tr.live) label->retranslate(true);
}

bool Text::hasTranslator() { return bool(translation().translate); }
uint64_t Text::translatorVersion() { return translation().version; }

void Text::retranslate(bool refit) {
    const Translation& tr = translation();
    shown_ = translatable && tr.translate && !text.empty() ? tr.translate(text) : text;
    shownSource_ = text;
    shownVersion_ = tr.version;
    if (refit && followsText()) size = fitted_ = preferredSize() + *fitPadding_;
}

void Text::fitToText(Vec2 padding) {
    fitPadding_ = padding;
    size = fitted_ = preferredSize() + padding;
}

const std::string& Text::shownText() {
    if (shownVersion_ != translation().version || shownSource_ != text) retranslate(false);
    return shown_;
}

TextStyle Text::styleAt(int px) {
    TextStyle s;
    s.text = shownText();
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
    // A translation may run wider than the box made for the game's own words:
    // on one line in a box of its own it shrinks to the box's width, to no
    // less than kLeastTranslatedScale of its size.
    const bool translated = shownText() != text;
    const bool shrinkWide = translated && !bestFit && !wrap && !followsText() && size.x > 0;
    Key k{styleAt(fontSize), bestFit || shrinkWide, minFontSize, bestFit || shrinkWide ? size : Vec2{}};
    if (built_ && k == key_) return;
    int fs = std::max(1, fontSize);
    if (((bestFit && size.x > 0 && size.y > 0) || shrinkWide) && !shownText().empty()) {
        auto fits = [&](int px) {
            Vec2 m = measureText(styleAt(px));
            return m.x <= size.x + 0.5f && (shrinkWide || m.y <= size.y + 0.5f);
        };
        if (!fits(fs)) {
            const int least = bestFit ? minFontSize : std::max(minFontSize, int(std::ceil(fs * kLeastTranslatedScale)));
            int lo = std::clamp(least, 1, fs), hi = fs - 1, best = lo;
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
    ++builds_;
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
        measuredSize_ = s.text.empty() ? Vec2{0, float(s.size)} : measureText(s);
        measuredStyle_ = std::move(s);
        measured_ = true;
    }
    return measuredSize_;
}

Rect Text::textRect() {
    refresh();
    const float w = pic_ ? float(pic_->width) : 0, h = pic_ ? float(pic_->height) : 0;
    const Vec2 at = alignedAt(w, h);
    // Whole pixels keep the glyphs sharp.
    return {std::round(at.x), std::round(at.y), w, h};
}

Vec2 Text::alignedAt(float w, float h) {
    const Rect r = localRect();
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
    return {x, y};
}

void Text::draw(DrawContext& ctx) {
    if (color.a == 0 || shownText().empty()) return;
    if (const float density = ctx.renderer.density(); density != 1) return drawDense(ctx, density);
    Rect r = textRect();
    if (!pic_ || pic_->width <= 0 || pic_->height <= 0) return;
    ctx.renderer.drawPicture(*pic_, ctx.world, r, Color(255, 255, 255, color.a), ctx.alpha);
}

void Text::drawDense(DrawContext& ctx, float density) {
    refresh();
    if (!densePic_ || denseAt_ != density || denseBuild_ != builds_) {
        densePic_ = rasterizeText(styleAt(applied_), density);
        denseAt_ = density;
        denseBuild_ = builds_;
        if (pic_) pic_->release();  // painted again only if something reads it
    }
    if (densePic_->width <= 0 || densePic_->height <= 0) return;
    const float w = densePic_->width / density, h = densePic_->height / density;
    Vec2 at = alignedAt(w, h);
    // Whole device pixels keep the glyphs sharp, where the node is not turned.
    const Affine& m = ctx.world;
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        at.x = (std::round((m.a * at.x + m.tx) * density) / density - m.tx) / m.a;
        at.y = (std::round((m.d * at.y + m.ty) * density) / density - m.ty) / m.d;
    } else {
        at = {std::round(at.x), std::round(at.y)};
    }
    ctx.renderer.drawPicture(*densePic_, ctx.world, {at.x, at.y, w, h}, Color(255, 255, 255, color.a), ctx.alpha);
}

}  // namespace engine
