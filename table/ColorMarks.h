#pragma once
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Picture.h"

class BoardLayout;

// The shapes that tell the colours apart without their hue: yellow a
// circle, blue a triangle, red a square, green a diamond. Pawns carry theirs
// on the body; the board shows them in each yard and on each home-column
// square while the colour-blind switch of the settings is on.
namespace ColorMarks {

enum class Shape { Circle, Triangle, Square, Diamond };

// The shape of colour 0..3 (yellow, blue, red, green).
Shape ShapeOf(int color);
// The shape drawn sizePx across: `fill` inside a band of `edge`.
engine::PicturePtr Picture(Shape shape, int sizePx, engine::Color fill, engine::Color edge);
// The mark a pawn of `color` carries: white with a dark band, so it reads on
// every pawn colour.
engine::PicturePtr PawnMark(int color);

}  // namespace ColorMarks

// The board's marks: the colour's shape in the middle of each yard and on
// each square of each home column, in the grid's space. Kept upright on
// screen however the board is turned; the board shows or hides the layer.
class ColorMarksLayer : public engine::Node {
public:
    static constexpr float kYardMark = 46;    // board units
    static constexpr float kColumnMark = 22;

    explicit ColorMarksLayer(const BoardLayout& board);
    void lateUpdate() override;
    bool pollsTime() const override { return false; }

private:
    float upright_ = 0;  // the marks' turn, against the board's
};
