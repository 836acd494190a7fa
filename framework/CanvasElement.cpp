/*
 * Runs a screen through start and finish hooks with a delay or nothing between them, and finds its
 * close button for the back key. A show or hide that goes ahead drops both pending delays before
 * calling its first hook. The object is active while the hooks run; hiding deactivates it last.
 */
#include "framework/CanvasElement.h"

#include "engine/Button.h"

namespace {

bool IsCloseName(const std::string& name) {
    return name == "Close" || name == "CloseButton" || name == "BtnClose" || name == "Back" || name == "BackButton";
}

// The first shown close or back button of a screen, not looking into the
// screens it holds (they answer for themselves).
engine::Button* FindCloseButton(engine::Node* n) {
    for (auto& owned : n->children()) {
        engine::Node* child = owned.get();
        if (!child->activeSelf() || child->isDestroyed() || dynamic_cast<CanvasElement*>(child)) continue;
        if (auto* b = dynamic_cast<engine::Button*>(child); b && b->isInteractable() && IsCloseName(b->name)) return b;
        // Depth first: a button deep in an earlier child wins over a later sibling.
        if (engine::Button* b = FindCloseButton(child)) return b;
    }
    return nullptr;
}

}  // namespace

void CanvasElement::OnBackKey() {
    if (engine::Button* close = FindCloseButton(this)) close->invokeClick();
}

void CanvasElement::cancelPending() {
    if (showPending) {
        showPending->cancel();
        showPending.reset();
    }
    if (hidePending) {
        hidePending->cancel();
        hidePending.reset();
    }
}

void CanvasElement::Show() {
    cancelPending();
    Activate();
    OnStartShowing();
    // Even with showTime 0 the finish comes on a later frame, unlike InstantShow().
    showPending = DelayAction(showTime, [this] {
        // Cleared before the hook, so a Hide() from inside it finds no finished delay to cancel.
        showPending.reset();
        OnFinishShowing();
    }, true);
}

void CanvasElement::InstantShow() {
    cancelPending();
    Activate();
    OnStartShowing();
    OnFinishShowing();
}

void CanvasElement::Hide() {
    if (!isShown()) return;
    cancelPending();
    OnStartHiding();
    hidePending = DelayAction(hideTime, [this] {
        hidePending.reset();
        OnFinishHiding();
        Deactivate();
    }, true);
}

void CanvasElement::InstantHide() {
    if (!isShown()) return;
    cancelPending();
    OnStartHiding();
    OnFinishHiding();
    Deactivate();
}

void CanvasElement::onDestroy() {
    // Destroyed on its own, before its manager: leave the bus now.
    if (subscribed_) {
        subscribed_ = false;
        Unsubscribe();
    }
}
