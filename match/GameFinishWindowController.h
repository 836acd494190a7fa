#pragma once
#include <vector>

#include "framework/BasePopup.h"

class PlayerController;

// The results window: the final order of the table with prizes.
class GameFinishWindowController : public BasePopup {
public:
    explicit GameFinishWindowController(std::string name = "GameFinishWindowController") : BasePopup(std::move(name)) {}

    // Opens the window for the final order (first place first) and the coins
    // of the first two places.
    void ShowWindow(std::vector<PlayerController*> order, int firstPrize, int secondPrize);
};
