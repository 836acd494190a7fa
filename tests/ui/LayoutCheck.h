#pragma once
// Where labels and pictures land on screen, for tests that check that
// nothing stands on anything else and that text stays inside its panel.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

namespace layout {

// `local` (in n's own space) as an axis-aligned box on screen.
inline engine::Rect onScreen(const engine::Node* n, engine::Rect local) {
    const engine::Affine t = n->worldTransform();
    const engine::Vec2 corners[] = {t.apply({local.x, local.y}), t.apply({local.x + local.w, local.y}),
                                    t.apply({local.x, local.y + local.h}), t.apply({local.x + local.w, local.y + local.h})};
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const auto& c : corners) {
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// What a label draws (its inked text), on screen.
inline engine::Rect ink(engine::Text* t) { return onScreen(t, t->textRect()); }
inline engine::Rect box(const engine::Node* n) { return onScreen(n, n->localRect()); }

// Overlap deeper than `slack` pixels each way.
inline bool overlap(engine::Rect a, engine::Rect b, float slack = 1) {
    return a.x + a.w - slack > b.x && b.x + b.w - slack > a.x && a.y + a.h - slack > b.y && b.y + b.h - slack > a.y;
}
// `inner` inside `outer`, give or take `slack` pixels.
inline bool inside(engine::Rect inner, engine::Rect outer, float slack = 1) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

// The labels under `root` that show some text.
inline std::vector<engine::Text*> shownLabels(engine::Node* root) {
    std::vector<engine::Text*> all, out;
    root->collect(all, false);
    for (auto* t : all)
        if (t->activeInHierarchy() && !t->text.empty() && t->color.a > 0) out.push_back(t);
    return out;
}

inline std::string describe(engine::Rect r) {
    return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
           std::to_string(int(r.h)) + ")";
}

}  // namespace layout
