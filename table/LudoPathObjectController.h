#pragma once
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"

class LudoPawnController;

// One square of the board, a point on the board picture. Squares of the ring
// are shared by the paths of every colour that passes them, which is how
// pawns of different colours meet.
class LudoPathObjectController : public engine::Node {
public:
    explicit LudoPathObjectController(std::string name = "Square");

    std::vector<LudoPawnController*> Pawns;  // in order of arrival
    bool isProtectedPlace = false;           // safe: no capture here, joints come apart here
    engine::Image* marker = nullptr;         // the square's own marker, hidden once the table opens

    void AddPawn(LudoPawnController* pawn);
    // Removes the first occurrence; nothing happens when the pawn is not here.
    void RemovePawn(LudoPawnController* pawn);

    void start() override;
};
