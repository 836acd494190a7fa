#pragma once
#include <cstdint>

// Rule set of a game: Quick is won with two pawns home, Classic and Master
// with all four; Quick and Master keep the home column shut until the seat
// has captured a pawn; Master lets two pawns of one colour move as a joint.
enum class GameMode : int32_t { Classic = 0, Quick = 1, Master = 2 };

// Which setup screen started the game. The table only looks at Private.
enum class GameType : int32_t { TwoPlayer = 0, FourPlayer = 1, Private = 2, Challange = 3 };

// Colour of a seat: its pawns, its dice background and its pawn pictures.
enum class ColorNames : int32_t { yellow = 0, blue = 1, red = 2, green = 3 };
