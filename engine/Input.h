#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Node;

struct PointerEvent {
    Vec2 position;       // logical screen coordinates
    Vec2 pressPosition;
    Vec2 delta;          // since the last drag event
    bool dragging = false;
    bool used = false;   // set by a handler to keep it from going further
};

// Mouse and touch as one pointer, plus the back key and typed text. Raw
// events are queued by the window (or a test) and handed out at the start
// of the next frame.
class Input {
public:
    static constexpr float kDragThreshold = 12.f;

    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);
    // The mouse wheel turned by `notches` (positive: away from the player,
    // scrolling a list up) with the pointer at `p`: the scrolling view under
    // the pointer scrolls.
    void wheel(Vec2 p, float notches);
    void backKey();
    void textTyped(const std::string& utf8);
    void keyBackspace();

    // State for this frame.
    bool touchedThisFrame() const { return touched_; }  // a press began this frame
    bool pointerHeld() const { return held_; }
    Vec2 pointerPosition() const { return pos_; }
    bool backPressed() const { return back_; }

    int onBack(std::function<void()> cb);  // raised once per back press
    void removeOnBack(int id);

    // The node that gets typed text (an input field), or none.
    Node* focus = nullptr;
    const std::string& typedText() const { return typed_; }
    int backspaces() const { return backspaces_; }

    // Events are waiting for the next frame (a test or a script queued them):
    // the window loop then runs that frame without sleeping.
    bool queued() const { return !queue_.empty() || !pendingTyped_.empty() || pendingBackspaces_ > 0; }

    // Engine internals: deliver the queued events to the tree.
    void dispatch(Node* root);
    void endFrame();
    Node* pressed() const { return pressed_; }
    Node* hit(Node* root, Vec2 p) const;  // topmost raycast target under p
    void forget(Node* n);  // a node is going away

private:
    struct Raw { int kind; Vec2 p; float amount = 0; };
    std::vector<Raw> queue_;
    bool touched_ = false, held_ = false, back_ = false;
    Vec2 pos_;
    Node* pressed_ = nullptr;   // node that got the press
    Node* dragger_ = nullptr;   // node that took over the drag
    Vec2 pressPos_, lastPos_;
    bool dragging_ = false;
    std::string typed_, pendingTyped_;
    int backspaces_ = 0, pendingBackspaces_ = 0;
    int backQueued_ = 0;
    std::map<int, std::function<void()>> backCbs_;
    int nextCb_ = 1;
};

}  // namespace engine
