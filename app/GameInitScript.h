#pragma once
#include <string>

#include "engine/Node.h"

// The first object of the start scene. Made before any screen or service,
// it brings the game state record and the player's profile into being, so
// that everything built after it can read them.
class GameInitScript : public engine::Node {
public:
    explicit GameInitScript(std::string name = "GameInitScript");
};
