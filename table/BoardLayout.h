#pragma once
#include <array>
#include <vector>

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "framework/GameMode.h"

namespace engine {
class Prefs;
}
class LudoPathObjectController;
class LudoPawnController;
class PlayerController;

// The board: the board picture with its squares and pawns standing on the
// drawn cells. Holds the 52 ring squares (shared by every colour's path),
// each colour's home column and home, the 57-square path of each colour
// (51 ring squares from the colour's start, 5 home-column squares, the home;
// the last six are the home stretch) and the yard spots.
//
// Seat places go round the board clockwise on screen: 0 bottom-left (the
// local player), 1 top-left, 2 top-right, 3 bottom-right. At board angle 0
// the colours sit yellow, blue, red, green in those corners; turning the
// board by 90 degrees clockwise brings the next colour anticlockwise, green,
// to the local player's corner.
class BoardLayout : public engine::Node {
public:
    static constexpr float kSize = 720;      // board units across
    static constexpr int kPathLength = 57;
    static constexpr float kArtTurn = -90;   // brings the picture's yellow corner to seat 0

    BoardLayout();

    engine::Node* grid = nullptr;          // turned by kArtTurn; squares and pawns live in its space
    engine::Image* boardImage = nullptr;
    // Keeps the board picture drawn at its on-screen size and turn, so the
    // frame copies it pixel for pixel instead of filtering every frame.
    void lateUpdate() override;
    bool pollsTime() const override { return false; }
    engine::Node* squaresLayer = nullptr;
    engine::Node* pawnsLayer = nullptr;
    engine::Node* marksLayer = nullptr;  // the colour-blind marks, shown while the setting is on
    std::vector<LudoPathObjectController*> ring;  // 52, clockwise from yellow's start
    std::array<std::vector<LudoPathObjectController*>, 4> homeStretch;  // per colour: 5 column squares, then home
    std::array<std::vector<LudoPathObjectController*>, 4> paths;        // per colour, kPathLength squares

    const std::vector<LudoPathObjectController*>& PathOf(ColorNames c) const { return paths[int(c)]; }
    // Yard spot k (0..3) of a colour, in the grid's space.
    engine::Vec2 YardSpot(ColorNames c, int k) const;

    // Colour of seat place `seat` under board rotation r (0..3).
    static ColorNames SeatColor(int rotation, int seat);
    // Board angle of rotation r; rotation 0 keeps the angle the board has.
    static float BoardAngle(int rotation);
    // Seat place of the k-th player of `players`: with two players the
    // opponent sits opposite (place 2), otherwise player k at place k.
    static int SeatPlaceOf(int k, int players);

    // Four pawns for a seat place, made in the pawn layer.
    std::vector<LudoPawnController*> CreatePawns(int seat);
    // Gives pawns the path and yard spots of a colour and stands them in the yard.
    void AssignColor(const std::vector<LudoPawnController*>& pawns, ColorNames c);
    // Colours of the four seat places, their pawns' paths and the board angle.
    void SetupSeats(int rotation, const std::vector<PlayerController*>& seats);
    // Turns the board for rotation r (0 leaves it as it is).
    void ApplyRotation(int rotation);

private:
    float drawnAngle_ = 0, drawnScale_ = 1;
    float pawnsUpright_ = 0;
    size_t pawnsTurned_ = 0;  // pawns in the layer when they were last turned
    // The pawns that are up in the tree, found again whenever it changes.
    std::vector<LudoPawnController*> livePawns_;
    uint64_t livePawnsVersion_ = ~uint64_t(0);
    void SettlePawns();
    int marksShown_ = -1;  // the colour-marks setting last applied; -1 before the first frame
    int marksSetting_ = 1;  // the setting as last read, with the store and its change count then
    const engine::Prefs* marksStore_ = nullptr;
    uint64_t marksChanges_ = 0;
    LudoPathObjectController* MakeSquare(const char* name, engine::Vec2 at, bool safe);
};
