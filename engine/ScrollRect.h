#pragma once
#include <memory>
#include <string>

#include "engine/Image.h"

namespace engine {

// A scrolling view: its rect is the viewport (children are clipped to it)
// and `content` is the child that moves. A drag that starts anywhere on the
// view (buttons in the list included) scrolls it; past the ends the content
// stretches like rubber and springs back; after a flick it glides on. The
// content sits at the view's top-left corner when unscrolled; its size
// (often set by a layout on it) gives the scroll range. The mouse wheel
// scrolls it too.
class ScrollRect : public Image {
public:
    explicit ScrollRect(std::string name = "ScrollRect");

    Node* content = nullptr;
    // Replaces the content with a new node of type T (a layout, usually).
    template <class T = Node, class... A>
    T* makeContent(A&&... args) {
        if (content && content->parent() == this) content->destroy();
        T* c = make<T>(std::forward<A>(args)...);
        content = c;
        c->pivot = {0, 0};
        c->size = {size.x, size.y};
        place();
        return c;
    }

    bool horizontal = false, vertical = true;
    bool elastic = true;         // else the content stops hard at the ends
    float elasticity = 0.1f;     // seconds to spring back, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    Vec2 velocity;               // of the scroll offset, pixels per second

    // 0..1 on each axis; x: 0 left, 1 right; y: 1 top, 0 bottom.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, normalizedPosition().y}); }
    void setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }

    // How far the content is scrolled from the top-left (0 = not at all).
    Vec2 scrollOffset() const { return offset_; }
    void setScrollOffset(Vec2 o);
    // The largest offset that still keeps the view filled.
    Vec2 maxOffset() const;
    // Scrolls the least that brings `target` (the content or one of its
    // descendants) fully into view, or centres it.
    void scrollTo(const Node* target, bool centre = false);
    void stopMovement() { velocity = {}; }
    // One notch of the mouse wheel scrolls this far.
    static constexpr float kWheelStep = 90;
    // Scrolls by wheel notches (positive: towards the start) along the
    // view's axis (vertical first); false when it cannot move that way, so
    // an outer view may take the turn.
    bool scrollByWheel(float notches);
    bool isDragging() const { return dragging_; }

    bool handlesDrag() const override { return true; }
    void onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;
    void onEndDrag(PointerEvent& e) override;
    void lateUpdate() override;
    bool pollsTime() const override { return false; }

    // Advances the spring-back and the glide by dt seconds (lateUpdate does
    // this each frame with the real frame time).
    void advance(float dt);

private:
    Vec2 offset_, prevOffset_, dragStartOffset_, dragStartPointer_;
    bool dragging_ = false;
    void place();
    Vec2 pointerLocal(Vec2 world) const;
};

}  // namespace engine
