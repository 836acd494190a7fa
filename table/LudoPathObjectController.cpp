/*
 * Keeps the list of pawns standing on one square and hides the square's marker when the node
 * starts.
 */
#include "table/LudoPathObjectController.h"

#include <algorithm>

LudoPathObjectController::LudoPathObjectController(std::string name) : engine::Node(std::move(name)) {
    marker = make<engine::Image>("Marker");
    marker->color = engine::Color(255, 255, 255, 90);
}

void LudoPathObjectController::AddPawn(LudoPawnController* pawn) { Pawns.push_back(pawn); }

void LudoPathObjectController::RemovePawn(LudoPawnController* pawn) {
    auto it = std::find(Pawns.begin(), Pawns.end(), pawn);
    // Erasing in place keeps the remaining pawns in their order of arrival.
    if (it != Pawns.end()) Pawns.erase(it);
}

void LudoPathObjectController::start() {
    // Only the board picture shows the squares during play.
    if (marker) marker->setActive(false);
}
