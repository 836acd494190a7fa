#include "framework/CanvasElement.h"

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
    showPending = DelayAction(showTime, [this] {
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
