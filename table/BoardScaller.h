#pragma once
#include "engine/Node.h"

// Fits the board to narrow screens: whenever the board is shown its uniform
// scale becomes min(screen width in pixels / 800, 1). Sits on the board (or
// as its child, then it scales its parent).
class BoardScaller : public engine::Node {
public:
    explicit BoardScaller(engine::Node* board = nullptr) : engine::Node("BoardScaller"), target(board) {}

    engine::Node* target = nullptr;  // none: the parent

    static float ScaleFor(int screenWidthPx);
    // Applies the scale now.
    void Fit();

    void onEnable() override { Fit(); }
    void start() override { Fit(); }
};
