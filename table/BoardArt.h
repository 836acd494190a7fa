#pragma once
#include <array>

#include "engine/Math.h"
#include "engine/Picture.h"

// The Ludo board picture and where everything sits on it.
//
// The board is a 15x15 grid with no margin: cell (col, row) covers
// [col, col+1) x [row, row+1) in grid units, col growing to the right and
// row growing downwards; one grid unit is sizePx / 15 pixels. Grid-unit
// positions below are points in that space (a cell's centre is col+0.5,
// row+0.5).
//
//   yards (6x6 corners)    yellow top-left (cols 0-5, rows 0-5)
//                          blue   top-right (cols 9-14, rows 0-5)
//                          red    bottom-right (cols 9-14, rows 9-14)
//                          green  bottom-left (cols 0-5, rows 9-14)
//   home triangles         the centre 3x3 (cols 6-8, rows 6-8), each colour's
//                          triangle on the side facing its home column
//
// The ring of 52 squares runs clockwise on screen. Index 0 is yellow's start
// square (1,6); the ring goes right along row 6 to (5,6), up column 6 to
// (6,0), across to (8,0), down column 8 to (8,5), right along row 6 to
// (14,6), and so on round the board, ending at (0,7) (index 50) and (0,6)
// (index 51). Starts: yellow 0 (1,6), blue 13 (8,1), red 26 (13,8),
// green 39 (6,13). Stars (safe) 8 squares after each start: 8 (6,2),
// 21 (12,6), 34 (8,12), 47 (2,8).
//
// A colour's home column leaves the ring at HomeEntryIndex (two squares
// before its start, the middle square of its arm's outer end) and runs 5
// squares to the centre: yellow (1,7)..(5,7), blue (7,1)..(7,5),
// red (13,7)..(9,7), green (7,13)..(7,9).
namespace BoardArt {

constexpr int kGrid = 15;
constexpr int kRingSquares = 52;
constexpr int kHomeSteps = 5;
constexpr int kColors = 4;  // 0 yellow, 1 blue, 2 red, 3 green, clockwise

struct Cell {
    int col = 0, row = 0;
    constexpr bool operator==(const Cell&) const = default;
};

// Ring square i (taken modulo 52, so i may run past the end or be negative).
Cell RingCell(int i);
// Ring index of a colour's start square: yellow 0, blue 13, red 26, green 39.
int StartIndex(int color);
// The last ring square a pawn of `color` passes before turning into its home column.
int HomeEntryIndex(int color);
// Home column square `step` (0 next to the ring .. 4 next to the centre).
Cell HomeColumnCell(int color, int step);
// Centre of yard spot k (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right), grid units.
engine::Vec2 YardSpot(int color, int k);
// Where a colour's finished pawns stand: the middle of its home triangle, grid units.
engine::Vec2 HomeSpot(int color);
// The eight safe ring squares: the four starts, then the four stars.
const std::array<int, 8>& SafeRingIndices();
bool IsSafe(int ringIndex);
bool IsStar(int ringIndex);

inline engine::Vec2 CellCentre(Cell c) { return {c.col + 0.5f, c.row + 0.5f}; }
inline engine::Vec2 ToPixels(engine::Vec2 grid, float boardPx) { return grid * (boardPx / kGrid); }

// The whole board, sizePx x sizePx (clamped to 150..2048), drawn once per size.
engine::PicturePtr Board(int sizePx = 720);
// A white glowing square outline for a square a pawn can move to, sizePx x sizePx
// (one cell); tint it in the seat colour.
engine::PicturePtr SquareMarker(int sizePx);
// A white glowing ring drawn under a pawn that can move, sizePx x sizePx; tint it.
engine::PicturePtr PawnGlow(int sizePx);
// The ring round a pawn that may move: white between two dark bands, so it
// reads on every seat colour and on the board.
engine::PicturePtr MoveRing(int sizePx);

// A padlock on a dark disc: a seat's home column is shut.
engine::PicturePtr HomeLock();

}  // namespace BoardArt
