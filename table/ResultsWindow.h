#pragma once
#include <vector>

class PlayerController;

// The window a finished table hands over to: the match screens' results
// window (match/GameFinishWindowController) is the one, set by the scene
// builder.
class ResultsWindow {
public:
    // Shows the places in `order` and the prizes, 1.5 s after the game finished.
    virtual void ShowWindow(std::vector<PlayerController*> order, int firstPrize, int secondPrize) = 0;
    // Play again from the table's own button: as the window's.
    virtual void OnPlayAgain() = 0;

protected:
    ~ResultsWindow() = default;
};
