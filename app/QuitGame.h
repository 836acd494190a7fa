#pragma once
#include <functional>
#include <string>

#include "engine/Node.h"

class CanvasElement;

// The back key (Escape, or the phone's back button). Each press goes to one
// place: the topmost open screen or popup (its OnBackKey; an advert on top
// keeps the press for itself); with none open, an
// Equipment or Shop tab turns back to Home; on Home, the exit question
// (Events::RequestExitGame), which asks before quitting. A scene with no
// home screen (the table) says what a press does when nothing is open.
class QuitGame : public engine::Node {
public:
    explicit QuitGame(std::string name = "QuitGame") : engine::Node(std::move(name)) {}
    void update() override;

    std::function<void()> whenNothingIsOpen;

    // The open screen drawn above every other one under `root`, or none
    // (also when an advert covers it). Screens still hiding, toasts and the
    // home screen's own tab pages do not count.
    static CanvasElement* TopScreen(engine::Node* root);
};
