/*
 * Draws a node's rectangle as a tinted picture or, when it has none, as a solid colour, cut by the
 * fill settings if a fill method is set. Both draw() methods only choose the tint; drawTinted()
 * then takes the target from drawRect() and picks the renderer call.
 */
#include "engine/Image.h"

#include <algorithm>

namespace engine {

namespace {
// Stands in for "no picture" when a plain rectangle has to be cut by a fill.
const Picture& whitePicture() {
    // Built on first use and then shared. Being white, it shows the tint unchanged.
    static const PicturePtr white = [] {
        auto p = std::make_shared<Picture>(4, 4, "white");
        std::fill(p->pixels.begin(), p->pixels.end(), uint8_t(255));
        return p;
    }();
    return *white;
}
}  // namespace

Color multiply(Color a, Color b) {
    // Rounds to nearest: 255 leaves the other value as it is, and 200 with 128 gives 100.
    auto m = [](uint8_t x, uint8_t y) { return uint8_t((x * y + 127) / 255); };
    return Color(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
}

Image::Image(std::string name) : Node(std::move(name)) {}

Image::Image(std::string name, PicturePtr pic, Vec2 sz, Color tint)
    : Node(std::move(name)), picture(std::move(pic)), color(tint) {
    size = sz;
}

Rect Image::drawRect() const {
    Rect r = localRect();
    // The size checks also keep the divisions below from dividing by zero.
    if (!preserveAspect || !picture || picture->width <= 0 || picture->height <= 0 || r.w <= 0 || r.h <= 0)
        return r;
    float pa = float(picture->width) / float(picture->height);
    float ra = r.w / r.h;
    // A 200 by 100 picture in a 100 by 100 rect: 2 > 1, so it is 50 high and starts 25 down.
    if (pa > ra) {  // wider than the rect: full width, letterboxed
        float h = r.w / pa;
        return {r.x, r.y + (r.h - h) / 2, r.w, h};
    }
    float w = r.h * pa;
    return {r.x + (r.w - w) / 2, r.y, w, r.h};
}

void Image::setNativeSize() {
    if (picture) size = {float(picture->width), float(picture->height)};
}

void Image::draw(DrawContext& ctx) { drawTinted(ctx, color); }

void Image::drawTinted(DrawContext& ctx, Color tint) {
    if (tint.a == 0 || ctx.alpha <= 0) return;
    FillSpec fill{fillMethod, std::clamp(fillAmount, 0.f, 1.f), fillOrigin, fillClockwise};
    if (fill.method != FillMethod::None && fill.amount <= 0) return;
    Rect r = drawRect();
    if (r.w <= 0 || r.h <= 0) return;
    if (picture && picture->width > 0 && picture->height > 0)
        ctx.renderer.drawPicture(*picture, ctx.world, r, tint, ctx.alpha, fill);
    else if (fill.method == FillMethod::None)
        ctx.renderer.fillRect(ctx.world, r, tint, ctx.alpha);
    else
        ctx.renderer.drawPicture(whitePicture(), ctx.world, r, tint, ctx.alpha, fill);
}

Selectable::Selectable(std::string name) : Image(std::move(name)) { raycastTarget = true; }

void Selectable::draw(DrawContext& ctx) {
    // The stored colour stays untouched, so enabling the control again restores its look.
    drawTinted(ctx, interactable ? color : multiply(color, kDisabledTint));
}

}  // namespace engine
