/*
 * Maps a pointer position to a number between two limits and draws that number as a filled track
 * with a handle. Presses and drags go through valueAt, which turns a world point into a fraction
 * of the track and then into a value; draw goes the other way, from normalizedValue to a fill
 * length and handle position. set stores only what constrain returns, so clamping and rounding
 * happen in one place.
 */
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/UiShapes.h"

namespace engine {

Slider::Slider(std::string name) : Selectable(std::move(name)) { color = Color(60, 60, 80); }

float Slider::constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // Must come before the clamp, which would let NaN through.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        float a = std::ceil(lo), b = std::floor(hi);
        // Rounding can leave the range, so it is clamped again to the whole numbers inside: in
        // 0.5..3.5, 3.5 rounds to 4 and becomes 3. A range such as 0.2..0.8 holds no whole number,
        // and there the plain limits win.
        v = a <= b ? std::clamp(std::round(v), a, b) : std::clamp(std::round(v), lo, hi);
    }
    return v;
}

void Slider::set(float v, bool notify) {
    float before = value();
    value_ = constrain(v);
    // Listeners run after value_ is stored, and not at all when the constrained value equals the
    // old one.
    if (value_ != before && notify) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also works with the limits swapped: from 10 to 0, a value of 4 gives 0.6.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) return;
    setValue(lerp(minValue, maxValue, std::clamp(t, 0.f, 1.f)));
}

float Slider::valueAt(Vec2 world) const {
    Vec2 p = toLocal(world);
    Rect r = localRect();
    float t = 0;
    if (horizontal())
        t = r.w > 0 ? (p.x - r.x) / r.w : 0;
    else
        t = r.h > 0 ? (r.y + r.h - p.y) / r.h : 0;  // y grows downwards; bottom is the start
    t = std::clamp(t, 0.f, 1.f);
    // On a vertical track 200 high, a press 50 below the top gives 0.75, or 0.25 when reversed.
    if (reversed()) t = 1 - t;
    return lerp(minValue, maxValue, t);
}

void Slider::onPointerDown(PointerEvent& e) {
    if (isInteractable()) setValue(valueAt(e.position));
}

void Slider::onBeginDrag(PointerEvent& e) {
    if (isInteractable()) setValue(valueAt(e.position));
}

void Slider::onDrag(PointerEvent& e) {
    // The position is absolute, so a drag needs no saved start, and one that leaves the track
    // holds at the nearest end.
    if (isInteractable()) setValue(valueAt(e.position));
}

void Slider::draw(DrawContext& ctx) {
    Selectable::draw(ctx);  // the track
    Rect r = localRect();
    if (r.w <= 0 || r.h <= 0) return;
    float t = normalizedValue();
    Color dim = interactable ? Color(255, 255, 255) : kDisabledTint;

    if (t > 0 && fillColor.a > 0) {
        Color tint = multiply(fillColor, dim);
        if (fillPicture && fillPicture->width > 0) {
            // A picture is cut to the amount rather than squeezed, so its rounded ends keep their
            // shape.
            FillSpec f;
            f.method = horizontal() ? FillMethod::Horizontal : FillMethod::Vertical;
            f.amount = t;
            // Horizontal origin 0 is the left, vertical origin 0 the bottom.
            f.origin = reversed() ? 1 : 0;
            ctx.renderer.drawPicture(*fillPicture, ctx.world, r, tint, ctx.alpha, f);
        } else {
            Rect fr = r;
            switch (direction) {
                case Direction::LeftToRight: fr.w = r.w * t; break;
                // The far edge stays put: at width 200 and t 0.25 the fill starts 150 in and is 50
                // wide.
                case Direction::RightToLeft: fr.x = r.x + r.w * (1 - t); fr.w = r.w * t; break;
                case Direction::BottomToTop: fr.y = r.y + r.h * (1 - t); fr.h = r.h * t; break;
                case Direction::TopToBottom: fr.h = r.h * t; break;
            }
            ctx.renderer.fillRect(ctx.world, fr, tint, ctx.alpha);
        }
    }

    if (!showHandle || handleColor.a == 0) return;
    float d = handleSize > 0 ? handleSize : (horizontal() ? r.h : r.w) * 1.6f;
    float along = reversed() ? 1 - t : t;
    // y grows downwards, so a vertical handle is placed from the bottom edge up.
    Vec2 c = horizontal() ? Vec2{r.x + r.w * along, r.y + r.h / 2} : Vec2{r.x + r.w / 2, r.y + r.h * (1 - along)};
    PicturePtr pic = handlePicture ? handlePicture : ui::circle(d, Color(255, 255, 255));
    if (pic && pic->width > 0)
        ctx.renderer.drawPicture(*pic, ctx.world, {c.x - d / 2, c.y - d / 2, d, d}, multiply(handleColor, dim), ctx.alpha);
}

Slider* Slider::create(Node* parent, std::string name, Vec2 sz, Color track, Color fill, bool handle) {
    if (!parent) {
        Log::error("Slider '" + name + "' needs a parent");
        return nullptr;
    }
    auto* s = parent->make<Slider>(std::move(name));
    s->size = sz;
    float thick = std::min(sz.x, sz.y);
    // White lets the track and fill colours tint the pictures unchanged.
    s->picture = ui::pill(sz.x, sz.y, Color(255, 255, 255));
    s->color = track;
    s->fillPicture = ui::pill(sz.x, sz.y, Color(255, 255, 255));
    s->fillColor = fill;
    s->showHandle = handle;
    // A fixed size from here on; with 0, draw would follow the track's thickness instead.
    s->handleSize = thick * 1.6f;
    return s;
}

}  // namespace engine
