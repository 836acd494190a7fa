/*
 * Turns raw pointer, wheel, key and text input into calls on the node tree, one frame at a time.
 * The queueing methods just store; dispatch replays the stored events in arrival order and
 * publishes the gathered text and backspaces for polling. A press picks a node by hit testing;
 * that node gets the release, while it or an ancestor may take the drag. endFrame has to run once
 * the frame's readers are done, or the one-frame flags stay set.
 */
#include "engine/Input.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ScrollRect.h"

namespace engine {

namespace {
enum Kind { Down, Move, Up, Back, Type, Backspace, Wheel };
}

void Input::pointerDown(Vec2 p) { queue_.push_back({Down, p}); }
void Input::pointerMove(Vec2 p) { queue_.push_back({Move, p}); }
void Input::pointerUp(Vec2 p) { queue_.push_back({Up, p}); }
void Input::wheel(Vec2 p, float notches) { queue_.push_back({Wheel, p, notches}); }
void Input::backKey() { queue_.push_back({Back, {}}); }
void Input::textTyped(const std::string& utf8) {
    pendingTyped_ += utf8;
}
void Input::keyBackspace() { ++pendingBackspaces_; }

int Input::onBack(std::function<void()> cb) {
    backCbs_[nextCb_] = std::move(cb);
    return nextCb_++;
}
void Input::removeOnBack(int id) { backCbs_.erase(id); }

// These are raw pointers, so a node must be forgotten before it is freed. dragging_ stays as it
// is: when the dragger goes away in mid-drag, the release still does not count as a click.
void Input::forget(Node* n) {
    if (pressed_ == n) pressed_ = nullptr;
    if (dragger_ == n) dragger_ = nullptr;
    if (focus == n) focus = nullptr;
}

// Depth first, children before the node itself and the last child first, so a later sibling wins
// over an earlier one. A node that is no raycast target can still have children that are hit.
static Node* hitIn(Node* n, Vec2 p) {
    if (!n->activeSelf() || n->isDestroyed()) return nullptr;
    // A clipping node hides whatever sticks out of it, so a miss here rules out the whole subtree;
    // without clipping, children outside their parent can be hit.
    if (n->clipChildren && !n->hitTest(p)) return nullptr;
    auto& ch = n->children();
    for (size_t i = ch.size(); i-- > 0;)
        if (Node* h = hitIn(ch[i].get(), p)) return h;
    if (n->raycastTarget && n->hitTest(p)) return n;
    return nullptr;
}

Node* Input::hit(Node* root, Vec2 p) const {
    // hitIn checks each node's own flag on the way down, so inactive ancestors above the root have
    // to be ruled out here.
    if (!root || !root->activeInHierarchy()) return nullptr;
    return hitIn(root, p);
}

void Input::dispatch(Node* root) {
    typed_ = std::move(pendingTyped_);
    pendingTyped_.clear();
    backspaces_ = pendingBackspaces_;
    pendingBackspaces_ = 0;
    // Taking the queue first means that an event queued by a handler waits for the next dispatch
    // instead of growing the vector being looped over.
    auto events = std::move(queue_);
    queue_.clear();
    for (auto& ev : events) {
        PointerEvent e;
        e.position = ev.p;
        e.pressPosition = pressPos_;
        switch (ev.kind) {
            case Down: {
                touched_ = true;
                held_ = true;
                pos_ = lastPos_ = pressPos_ = ev.p;
                e.pressPosition = ev.p;
                dragging_ = false;
                dragger_ = nullptr;
                pressed_ = hit(root, ev.p);
                if (focus && focus != pressed_) focus = nullptr;  // tapping elsewhere ends editing
                if (pressed_ && pressed_->interactable()) pressed_->onPointerDown(e);
                break;
            }
            case Move: {
                e.delta = ev.p - lastPos_;
                pos_ = ev.p;
                lastPos_ = ev.p;
                if (!held_) break;
                // With a threshold of 12, a press at x 100 moved to 112 is still a tap; 113 starts
                // a drag.
                if (!dragging_ && (ev.p - pressPos_).length() > kDragThreshold) {
                    for (Node* n = pressed_; n; n = n->parent())
                        if (n->handlesDrag() && n->interactable()) { dragger_ = n; break; }
                    if (dragger_) {
                        dragging_ = true;
                        e.dragging = true;
                        // The first delta covers the whole way from the press, so the distance
                        // spent reaching the threshold is not lost. The same event then goes to
                        // onDrag as well.
                        e.delta = ev.p - pressPos_;
                        dragger_->onBeginDrag(e);
                    }
                }
                if (dragging_ && dragger_) {
                    e.dragging = true;
                    dragger_->onDrag(e);
                }
                break;
            }
            case Up: {
                pos_ = ev.p;
                held_ = false;
                e.dragging = dragging_;
                if (dragging_ && dragger_) dragger_->onEndDrag(e);
                Node* p = pressed_;
                if (p && p->interactable()) p->onPointerUp(e);
                // onPointerUp may have led to forget(p), which clears pressed_; comparing the
                // pointers first keeps a node that is gone from being touched. A node that was
                // disabled or left by the pointer gets no click either.
                if (!dragging_ && pressed_ == p && p && p->interactable() && p->activeInHierarchy() && p->hitTest(ev.p))
                    p->onPointerClick(e);
                pressed_ = nullptr;
                dragger_ = nullptr;
                dragging_ = false;
                break;
            }
            case Wheel: {
                // The innermost scrolling view under the pointer that can scroll.
                for (Node* n = hit(root, ev.p); n; n = n->parent())
                    if (auto* view = dynamic_cast<ScrollRect*>(n); view && view->interactable() && view->scrollByWheel(ev.amount))
                        break;
                break;
            }
            case Back: {
                back_ = true;
                // Handlers may add or remove handlers, so a copy is walked. One removed during the
                // loop still runs this time, and one added waits for the next press.
                auto cbs = backCbs_;
                for (auto& [id, cb] : cbs) {
                    try {
                        cb();
                    } catch (const std::exception& ex) {
                        Log::error(std::string("Back key handler failed: ") + ex.what());
                    }
                }
                break;
            }
            default: break;
        }
    }
}

void Input::endFrame() {
    // Only what belongs to a single frame is reset; the held state and the position carry over.
    touched_ = false;
    back_ = false;
    typed_.clear();
    backspaces_ = 0;
}

}  // namespace engine
