#pragma once
#include <string>

#include "engine/Scheduler.h"
#include "framework/Base.h"

class CanvasManager;

// A screen or popup: shown and hidden with optional show/hide durations
// (counted in real time), and subscribed to the events it handles for as
// long as its scene lives, shown or not.
//
// A screen puts its `+=` into Subscribe() and the matching `-=` into
// Unsubscribe(), and reacts to its lifecycle in the four On... hooks. A
// screen that overrides onDestroy() calls CanvasElement::onDestroy().
class CanvasElement : public Base {
public:
    explicit CanvasElement(std::string name = "CanvasElement") : Base(std::move(name)) {}

    float showTime = 0;  // seconds from the start to the end of showing
    float hideTime = 0;  // seconds from the start to the end of hiding
    engine::DelayHandle showPending;  // pending end of showing, or none
    engine::DelayHandle hidePending;  // pending end of hiding, or none

    virtual void Subscribe() {}
    virtual void Unsubscribe() {}
    virtual void OnStartShowing() {}
    virtual void OnFinishShowing() {}
    virtual void OnStartHiding() {}
    virtual void OnFinishHiding() {}
    // The back key, when this is the topmost open screen (QuitGame hands it
    // here). By default it taps the screen's own close or back button
    // ("Close", "CloseButton", "BtnClose", "Back", "BackButton") when one
    // shows and takes taps; otherwise the press is kept, so nothing beneath
    // reacts to it.
    virtual void OnBackKey();

    // Each of these first cancels a pending end of showing and of hiding, so
    // a Show() during a running hide wins, and the other way round.
    void Show();
    void InstantShow();
    // Hiding a hidden screen does nothing.
    void Hide();
    void InstantHide();

    // Shown, or showing, or still hiding.
    bool isShown() const { return activeSelf(); }

    void onDestroy() override;

private:
    friend class CanvasManager;
    bool subscribed_ = false;  // subscribed by its CanvasManager, not yet unsubscribed
    void cancelPending();
};
