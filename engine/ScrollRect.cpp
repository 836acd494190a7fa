/*
 * Turns drags, wheel notches and direct calls into one scroll offset and moves the content node to
 * match. offset_ counts from the top-left and grows as the content moves up and left; place()
 * turns it into a position, so code that changes offset_ ends by calling it. The drag handlers may
 * leave offset_ past the ends, while setScrollOffset clamps it and stops all motion. Once a frame
 * advance() either measures the speed of a drag or, with none under way, uses that speed to glide
 * and spring back.
 */
#include "engine/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"

namespace engine {

namespace {

// How far content dragged `over` pixels past an end is drawn past it: less
// and less the further it goes, never more than the view itself.
float rubber(float over, float view) {
    if (view <= 0 || over <= 0) return 0;
    // Starts at about 0.55 of the finger's travel and flattens out towards the view size: 100
    // pixels over in a 400 pixel view are drawn as about 48.
    return (1 - 1 / (over * 0.55f / view + 1)) * view;
}

// A critically damped spring from `current` towards `target`, reaching it
// in about `smoothTime` seconds without overshooting.
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    // Keeps omega finite when elasticity is set to 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Both sides are true when rising past the target and both false when falling to or past it,
    // so one test covers both directions.
    if ((target - current > 0) == (out > target)) {  // passed it
        out = target;
        speed = 0;
    }
    return out;
}

float& axis(Vec2& v, int a) { return a == 0 ? v.x : v.y; }

}  // namespace

ScrollRect::ScrollRect(std::string name) : Image(std::move(name)) {
    color = Color(0, 0, 0, 0);  // no background unless asked; still catches drags between items
    raycastTarget = true;
    clipChildren = true;
    content = make<Node>("Content");
    content->pivot = {0, 0};
}

Vec2 ScrollRect::maxOffset() const {
    if (!content) return {};
    // Mirrored content has a negative scale but still covers the same length. Content 1000 wide at
    // scale 0.5 in a 300 wide view can scroll 200.
    float cw = content->size.x * std::fabs(content->scale.x), ch = content->size.y * std::fabs(content->scale.y);
    return {std::max(0.f, cw - size.x), std::max(0.f, ch - size.y)};
}

void ScrollRect::place() {
    if (!content) return;
    Rect r = localRect();
    Vec2 cs{content->size.x * content->scale.x, content->size.y * content->scale.y};
    // A node's position is that of its pivot, so the pivot's share of the scaled size is added to
    // land the content's top-left corner at the view's corner minus the offset.
    content->position = {r.x - offset_.x + content->pivot.x * cs.x, r.y - offset_.y + content->pivot.y * cs.y};
}

Vec2 ScrollRect::pointerLocal(Vec2 world) const { return toLocal(world); }

void ScrollRect::setScrollOffset(Vec2 o) {
    Vec2 hi = maxOffset();
    offset_ = {horizontal && std::isfinite(o.x) ? std::clamp(o.x, 0.f, hi.x) : 0.f,
               vertical && std::isfinite(o.y) ? std::clamp(o.y, 0.f, hi.y) : 0.f};
    // Without this, a jump made during a drag would be measured by advance() as a burst of speed.
    prevOffset_ = dragStartOffset_ = offset_;
    velocity = {};
    place();
}

Vec2 ScrollRect::normalizedPosition() const {
    Vec2 hi = maxOffset();
    // y is flipped because offsets grow downwards while 1 means the top. Content that fits reads
    // as left and top; while stretched past an end the result leaves 0..1, e.g. offset -50 of 500
    // gives y 1.1.
    return {hi.x > 0 ? offset_.x / hi.x : 0.f, hi.y > 0 ? 1 - offset_.y / hi.y : 1.f};
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    Vec2 hi = maxOffset();
    setScrollOffset({p.x * hi.x, (1 - p.y) * hi.y});
}

void ScrollRect::scrollTo(const Node* target, bool centre) {
    if (!target || !content) return;
    bool inside = false;
    for (const Node* n = target; n; n = n->parent())
        if (n == content) {
            inside = true;
            break;
        }
    if (!inside) {
        Log::warning("scrollTo: '" + target->name + "' is not in the content of '" + name + "'");
        return;
    }
    // The content must stand where offset_ says before the target is measured, since the deltas
    // below are added to offset_.
    place();
    Affine w = target->worldTransform();
    Rect tr = target->localRect();
    Vec2 corners[4] = {{tr.x, tr.y}, {tr.x + tr.w, tr.y}, {tr.x, tr.y + tr.h}, {tr.x + tr.w, tr.y + tr.h}};
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // All four corners are taken through world space into the view's space, so a scaled or rotated
    // target is measured by its bounding box.
    for (Vec2 c : corners) {
        Vec2 p = toLocal(w.apply(c));
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Rect view = localRect();
    Vec2 vlo{view.x, view.y}, vhi{view.x + view.w, view.y + view.h};
    Vec2 o = offset_;
    for (int a = 0; a < 2; ++a) {
        float delta = 0;
        float tl = axis(lo, a), th = axis(hi, a), vl = axis(vlo, a), vh = axis(vhi, a);
        if (centre)
            delta = (tl + th) / 2 - (vl + vh) / 2;
        else if (tl < vl || th - tl > vh - vl)
            delta = tl - vl;  // above (or taller than) the view: align the starts
        else if (th > vh)
            delta = th - vh;
        // For a view spanning 0..100 and a target at 130..150, the delta is 50. A target already
        // fully in view adds 0 unless centring was asked for.
        axis(o, a) += delta;
    }
    setScrollOffset(o);
}

bool ScrollRect::scrollByWheel(float notches) {
    // The wheel is ignored during a drag, because the next onDrag would overwrite the offset from
    // the drag's own start.
    if (!content || dragging_ || !std::isfinite(notches) || notches == 0) return false;
    const int a = vertical ? 1 : horizontal ? 0 : -1;
    if (a < 0) return false;
    Vec2 o = offset_;
    axis(o, a) -= notches * kWheelStep;
    const Vec2 before = offset_;
    setScrollOffset(o);
    // At an end the clamp leaves the offset unchanged, which is how the caller learns that the
    // wheel was not used.
    return offset_.x != before.x || offset_.y != before.y;
}

void ScrollRect::onBeginDrag(PointerEvent& e) {
    dragging_ = true;
    velocity = {};
    dragStartOffset_ = offset_;
    // From the press point, so the content stays under the finger.
    dragStartPointer_ = pointerLocal(e.pressPosition);
}

void ScrollRect::onDrag(PointerEvent& e) {
    if (!dragging_) return;
    Vec2 d = pointerLocal(e.position) - dragStartPointer_;
    Vec2 hi = maxOffset();
    Vec2 view = size;
    for (int a = 0; a < 2; ++a) {
        if (!(a == 0 ? horizontal : vertical)) continue;
        // Measured from the start of the drag rather than the last event, so the rubber effect is
        // applied once to the whole distance and not compounded. With a range of 300, a start of
        // 280 and a pointer moved up 120, raw is 400 and a 400 pixel view shows about 348.
        float raw = axis(dragStartOffset_, a) - axis(d, a);
        float top = axis(hi, a), v = axis(view, a);
        float shown = raw;
        if (raw < 0)
            shown = elastic ? -rubber(-raw, v) : 0;
        else if (raw > top)
            shown = elastic ? top + rubber(raw - top, v) : top;
        axis(offset_, a) = shown;
    }
    place();
}

// The velocity that advance() gathered during the drag is kept; it drives the glide from the next
// call on.
void ScrollRect::onEndDrag(PointerEvent&) { dragging_ = false; }

void ScrollRect::lateUpdate() {
    // The range comes from this frame's content size.
    if (auto* l = dynamic_cast<LayoutGroup*>(content); l && l->activeSelf()) l->layout();
    // Unscaled time keeps the view moving when game time is slowed or stopped. With no engine dt
    // is 0, and advance() only places the content.
    advance(Engine::exists() ? Engine::get().time.unscaledDeltaTime : 0);
}

void ScrollRect::advance(float dt) {
    if (!content) return;
    Vec2 hi = maxOffset();
    if (dt > 0) {
        if (dragging_) {
            Vec2 now = (offset_ - prevOffset_) / dt;
            // Blends towards the latest speed, by about a sixth at 60 frames per second and fully
            // from 0.1 s up, so one uneven frame does not decide the flick.
            velocity = lerp(velocity, now, std::min(1.f, dt * 10));
        } else {
            for (int a = 0; a < 2; ++a) {
                float& o = axis(offset_, a);
                float& v = axis(velocity, a);
                if (!(a == 0 ? horizontal : vertical)) {
                    o = 0;
                    v = 0;
                    continue;
                }
                float target = std::clamp(o, 0.f, axis(hi, a));
                if (target != o) {
                    if (elastic) {
                        // v goes in as the spring's starting speed, so a flick that crosses an end
                        // slows down there instead of stopping dead.
                        o = smoothDamp(o, target, v, elasticity, dt);
                        if (std::fabs(v) < 1) v = 0;
                        // The spring only creeps closer and closer, so the last hundredth of a
                        // pixel is snapped to let the view come to rest.
                        if (std::fabs(o - target) < 0.01f) o = target;
                    } else {
                        o = target;
                        v = 0;
                    }
                } else if (inertia && v != 0) {
                    // Raising to dt makes the slowdown independent of frame rate: at 0.135, a
                    // speed of 1000 is 135 after one second. An elastic view may glide past the
                    // end here and is sprung back by the branch above on later frames.
                    v *= std::pow(decelerationRate, dt);
                    if (std::fabs(v) < 1) v = 0;
                    o += v * dt;
                    if (!elastic && (o < 0 || o > axis(hi, a))) {
                        o = std::clamp(o, 0.f, axis(hi, a));
                        v = 0;
                    }
                } else {
                    v = 0;
                }
            }
        }
    }
    prevOffset_ = offset_;
    place();
}

}  // namespace engine
