#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr Padding() = default;
    constexpr explicit Padding(float all) : left(all), right(all), top(all), bottom(all) {}
    constexpr Padding(float l, float r, float t, float b) : left(l), right(r), top(t), bottom(b) {}
};

enum class ChildAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// A node that places its active children inside its rect, every late update
// (nested layouts are placed first, so sizes that fit their content are
// current). Children keep their own size unless a force-expand or the grid's
// cell size says otherwise; scale is not taken into account, so a pressed
// button does not move. With fitWidth/fitHeight the node takes the size of
// what it holds.
class LayoutGroup : public Node {
public:
    using Node::Node;

    Padding padding;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;
    bool fitWidth = false, fitHeight = false;

    // Places the children now (and resizes this node when it fits them).
    virtual void layout() = 0;
    void lateUpdate() override { layout(); }
    bool pollsTime() const override { return false; }

protected:
    std::vector<Node*> layoutChildren();
    float alignX() const;  // 0 left, 0.5 centre, 1 right
    float alignY() const;  // 0 top, 0.5 middle, 1 bottom
    // Moves `c` so that its rect (at scale 1) is `slot`, in this node's space.
    static void placeChild(Node* c, Rect slot);
};

// Children one after another along one axis.
class LinearLayout : public LayoutGroup {
public:
    LinearLayout(std::string name, bool vertical) : LayoutGroup(std::move(name)), vertical_(vertical) {}

    float spacing = 0;
    // Width: stretch each child across (vertical) / share the spare width (horizontal).
    bool childForceExpandWidth = false;
    // Height: share the spare height (vertical) / stretch each child across (horizontal).
    bool childForceExpandHeight = false;

    void layout() override;

private:
    bool vertical_;
};

// Top to bottom.
class VerticalLayout : public LinearLayout {
public:
    explicit VerticalLayout(std::string name = "VerticalLayout") : LinearLayout(std::move(name), true) {}
};

// Left to right.
class HorizontalLayout : public LinearLayout {
public:
    explicit HorizontalLayout(std::string name = "HorizontalLayout") : LinearLayout(std::move(name), false) {}
};

// Equal cells in rows, left to right then top to bottom. Every child is
// sized to the cell.
class GridLayout : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    explicit GridLayout(std::string name = "GridLayout") : LayoutGroup(std::move(name)) {}

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;  // Flexible: as many columns as the width holds
    int constraintCount = 2;

    int columns(size_t childCount) const;
    void layout() override;
};

}  // namespace engine
