#pragma once
#include <cstdint>

// The kinds of game, named by every folder that starts, shows or reports one.
//
// Rule set of a game, stored as its value; what each one is, its name and
// its rules, is its row in table/RuleSets.h.
enum class GameMode : int32_t { Classic = 0, Quick = 1, Master = 2 };

// Which setup screen started the game. The table only looks at Private.
enum class GameType : int32_t { TwoPlayer = 0, FourPlayer = 1, Private = 2, Challange = 3 };

// Colour of a seat: its pawns, its dice background and its pawn pictures.
enum class ColorNames : int32_t { yellow = 0, blue = 1, red = 2, green = 3 };

// The colour's name, the game's word for a seat nobody named ("Red").
inline const char* ColourName(ColorNames c) {
    switch (c) {
        case ColorNames::yellow: return "Yellow";
        case ColorNames::blue: return "Blue";
        case ColorNames::red: return "Red";
        case ColorNames::green: return "Green";
    }
    return "Player";
}
