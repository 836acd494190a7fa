#include "match/GameFinishWindowController.h"

#include "engine/Log.h"

// Placeholder until the results window is built: it only opens.
void GameFinishWindowController::ShowWindow(std::vector<PlayerController*> order, int firstPrize, int secondPrize) {
    engine::Log::info("Results: " + std::to_string(order.size()) + " seats, prizes " + std::to_string(firstPrize) +
                      " / " + std::to_string(secondPrize));
    AnimateShow();
}
