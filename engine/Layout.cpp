/*
 * Computes positions, and where asked sizes, for the children of linear and grid layouts. Both
 * start from layoutChildren, which lays nested groups out first, then fit their own size if told
 * to, and only then divide the space inside the padding. The order matters, because alignment and
 * stretching use the size left by the fit. placeChild turns each resulting slot into a position,
 * and most values are written only when they differ.
 */
#include "engine/Layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Picks a coordinate by axis, 0 for x and 1 for y, so that one routine serves both directions.
float& at(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
}  // namespace

std::vector<Node*> LayoutGroup::layoutChildren() {
    std::vector<Node*> kids;
    kids.reserve(childCount());
    for (auto& c : children()) {
        if (!c->activeSelf() || c->isDestroyed()) continue;
        // A nested layout that fits its content must know its size first.
        if (auto* inner = dynamic_cast<LayoutGroup*>(c.get())) inner->layout();
        kids.push_back(c.get());
    }
    return kids;
}

// The enum runs row by row, three to a row, so its order must not change. LowerCenter is 7: 7 % 3
// = 1 gives 0.5 across, and 7 / 3 = 2 gives 1 down.
float LayoutGroup::alignX() const { return float(int(childAlignment) % 3) / 2.f; }
float LayoutGroup::alignY() const { return float(int(childAlignment) / 3) / 2.f; }

void LayoutGroup::placeChild(Node* c, Rect slot) {
    // A node's position is where its pivot sits. A slot at (10, 20) sized 100 by 40 with a centred
    // pivot gives (60, 40).
    Vec2 p{slot.x + c->pivot.x * slot.w, slot.y + c->pivot.y * slot.h};
    if (c->position != p) c->position = p;
}

void LinearLayout::layout() {
    auto kids = layoutChildren();
    const int m = vertical_ ? 1 : 0, x = 1 - m;  // main and cross axis
    const float padMain = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
    const float padCross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
    const float mainStart = vertical_ ? padding.top : padding.left;
    const float crossStart = vertical_ ? padding.left : padding.top;
    const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    const bool fitMain = vertical_ ? fitHeight : fitWidth;
    const bool fitCross = vertical_ ? fitWidth : fitHeight;
    const size_t n = kids.size();
    const float gaps = n > 1 ? spacing * float(n - 1) : 0;

    float total = gaps, widest = 0;
    for (Node* k : kids) {
        total += at(k->size, m);
        widest = std::max(widest, at(k->size, x));
    }
    if (fitMain) at(size, m) = total + padMain;
    if (fitCross) at(size, x) = widest + padCross;
    const float innerMain = at(size, m) - padMain, innerCross = at(size, x) - padCross;

    // Skipped when fitting: the length then comes from the children, so there is no spare length
    // to share.
    if (expandMain && !fitMain && n > 0) {
        // Equal shares of the length (tab bars, button rows).
        float share = std::max(0.f, (innerMain - gaps) / float(n));
        for (Node* k : kids)
            if (at(k->size, m) != share) at(k->size, m) = share;
        total = innerMain;
    }

    // Read after the fit, which may have changed size.
    Rect r = localRect();
    const Vec2 origin{r.x, r.y};
    const float alignMain = vertical_ ? alignY() : alignX(), alignCross = vertical_ ? alignX() : alignY();
    Vec2 o = origin;
    // The leftover is negative when the children do not fit: 340 in 300, centred, starts 20 early
    // and spills over equally at both ends.
    float pos = at(o, m) + mainStart + (innerMain - total) * alignMain;
    for (Node* k : kids) {
        if (expandCross && at(k->size, x) != innerCross) at(k->size, x) = std::max(0.f, innerCross);
        Vec2 topLeft;
        at(topLeft, m) = pos;
        at(topLeft, x) = at(o, x) + crossStart + (innerCross - at(k->size, x)) * alignCross;
        placeChild(k, {topLeft.x, topLeft.y, k->size.x, k->size.y});
        pos += at(k->size, m) + spacing;
    }
}

int GridLayout::columns(size_t n) const {
    int count = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount: return count;
        // Rounds up: 7 children in 3 rows need 3 columns. The rows may come out fewer than asked,
        // as 4 children give 2 columns and thus 2 rows.
        case Constraint::FixedRowCount: return std::max(1, int((n + count - 1) / count));
        case Constraint::Flexible: break;
    }
    float inner = size.x - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    // No usable step to divide by, so everything goes in one row.
    if (step <= 0) return std::max(1, int(n));
    // The last column needs no gap after it, hence the added spacing: 320 wide with cells of 100
    // and gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from losing a column that
    // just fits.
    return std::max(1, int(std::floor((inner + spacing.x + 0.001f) / step)));
}

void GridLayout::layout() {
    auto kids = layoutChildren();
    const size_t n = kids.size();
    const int cols = columns(n);
    const int rows = n == 0 ? 0 : int((n + cols - 1) / cols);
    // Two children in a four-column grid make a block two cells wide, so alignment and fitting go
    // by what is there.
    const int usedCols = std::min<int>(cols, int(n));
    const float blockW = usedCols > 0 ? usedCols * cellSize.x + (usedCols - 1) * spacing.x : 0;
    const float blockH = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
    if (fitWidth) size.x = blockW + padding.left + padding.right;
    if (fitHeight) size.y = blockH + padding.top + padding.bottom;

    Rect r = localRect();
    const float innerW = size.x - padding.left - padding.right, innerH = size.y - padding.top - padding.bottom;
    const float x0 = r.x + padding.left + (innerW - blockW) * alignX();
    const float y0 = r.y + padding.top + (innerH - blockH) * alignY();
    for (size_t i = 0; i < n; ++i) {
        Node* k = kids[i];
        if (k->size != cellSize) k->size = cellSize;
        // Child 5 of a three-column grid goes to column 2, row 1. A short last row stays at the
        // left of the block.
        int col = int(i % size_t(cols)), row = int(i / size_t(cols));
        placeChild(k, {x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y});
    }
}

}  // namespace engine
