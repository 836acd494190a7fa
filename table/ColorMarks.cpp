/*
 * Paints a small banded shape for each colour and places the shapes on the board as image nodes. A
 * colour number picks a shape, and the shape, size and two colours pick a picture, which is
 * painted on first request and then served from a cache. The layer's constructor reads yard spots
 * and home-column squares from the finished board once; after that only the marks' rotation is
 * updated, as the board turns.
 */
#include "table/ColorMarks.h"

#include <map>
#include <tuple>
#include <vector>

#include "art/Art.h"
#include "art/ArtKit.h"
#include "engine/Image.h"
#include "table/BoardArt.h"
#include "table/BoardLayout.h"
#include "table/LudoPathObjectController.h"

namespace ColorMarks {
using namespace Art::kit;

namespace {

// The outline of a shape in a box of half-width 1 centred on the origin,
// with the point the band is measured from.
std::vector<Vec2> outline(Shape s, Vec2& centre) {
    centre = {0, 0};
    switch (s) {
        case Shape::Triangle:
            centre = {0, 0.16f};
            return {{0, -0.98f}, {0.98f, 0.74f}, {-0.98f, 0.74f}};
        case Shape::Square:
            return {{-0.74f, -0.74f}, {0.74f, -0.74f}, {0.74f, 0.74f}, {-0.74f, 0.74f}};
        case Shape::Diamond:
            return {{0, -1}, {0.74f, 0}, {0, 1}, {-0.74f, 0}};
        case Shape::Circle:
            break;
    }
    // Empty for the circle, which Picture paints before it would ask for an outline.
    return {};
}

}  // namespace

// Colour 0 and any number outside 1..3 give the circle.
Shape ShapeOf(int color) {
    switch (color) {
        case 1: return Shape::Triangle;
        case 2: return Shape::Square;
        case 3: return Shape::Diamond;
        default: return Shape::Circle;
    }
}

engine::PicturePtr Picture(Shape shape, int sizePx, Color fill, Color edge) {
    // Clamped before the key is built, so sizes 4 and 8 share one entry. The lower bound also
    // keeps the inner shape positive: at 8 the band is 1.5 of a radius of 3, so inner is 0.5, or
    // 0.4 for the triangle.
    sizePx = std::clamp(sizePx, 8, 512);
    static std::map<std::tuple<int, int, uint32_t, uint32_t>, PicturePtr> cache;
    auto pack = [](Color c) { return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a; };
    std::lock_guard lk(cacheLock());
    // The lock is held until return, so painting and filling the slot are one step for other
    // callers. A null slot means a new key.
    auto& slot = cache[{int(shape), sizePx, pack(fill), pack(edge)}];
    if (slot) return slot;
    slot = make(sizePx, sizePx, "color_mark");
    Painter p(*slot);
    const float half = sizePx / 2.f;
    const Vec2 mid{half, half};
    const float band = std::max(1.5f, sizePx * 0.12f);
    // At size 40 the band is 4.8 and the radius 19, so inner is about 0.75.
    const float inner = (half - 1 - band) / (half - 1);
    if (shape == Shape::Circle) {
        p.fillCircle(mid, (half - 1) * 0.84f, Paint(edge));
        p.fillCircle(mid, (half - 1) * 0.84f - band, Paint(fill));
        return slot;
    }
    Vec2 c;
    const std::vector<Vec2> unit = outline(shape, c);
    // Scales about c, not the box centre, so the triangle's band stays even on its three sides.
    auto at = [&](float scale) {
        std::vector<Vec2> pts;
        for (Vec2 q : unit) pts.push_back(mid + (c + (q - c) * scale) * (half - 1));
        return pts;
    };
    p.fillPolygon(at(1), Paint(edge));
    // The triangle's corners are sharp: its band needs a smaller inner shape to look as wide.
    p.fillPolygon(at(shape == Shape::Triangle ? inner - 0.1f : inner), Paint(fill));
    return slot;
}

engine::PicturePtr PawnMark(int color) {
    return Picture(ShapeOf(color), 40, Color(255, 255, 255), Color(24, 26, 40));
}

}  // namespace ColorMarks

ColorMarksLayer::ColorMarksLayer(const BoardLayout& board) : engine::Node("ColorMarks") {
    using namespace Art::kit;
    for (int c = 0; c < BoardArt::kColors; ++c) {
        const ColorMarks::Shape shape = ColorMarks::ShapeOf(c);
        const Color seat = Art::SeatColor(c);
        // In the yard, between the four spots: the shape in the colour's shade, with a dark band.
        Vec2 centre{0, 0};
        for (int k = 0; k < 4; ++k) centre = centre + board.YardSpot(ColorNames(c), k);
        auto* yard = make<engine::Image>("Yard" + std::to_string(c),
                                         ColorMarks::Picture(shape, 96, darken(seat, 0.15f), Color(40, 44, 64)),
                                         Vec2(kYardMark, kYardMark));
        // A quarter of the summed spots is their mean, the yard's middle.
        yard->position = centre * 0.25f;
        // On the home column: white with a band of the colour's dark shade.
        for (int s = 0; s < BoardArt::kHomeSteps && s < int(board.homeStretch[size_t(c)].size()); ++s) {
            auto* mark = make<engine::Image>("Column" + std::to_string(c) + "_" + std::to_string(s),
                                             ColorMarks::Picture(shape, 48, Color(255, 255, 255, 235), darken(seat, 0.55f)),
                                             Vec2(kColumnMark, kColumnMark));
            mark->position = board.homeStretch[size_t(c)][size_t(s)]->position;
        }
    }
}

void ColorMarksLayer::lateUpdate() {
    const float upright = parent() ? -parent()->worldRotation() : 0.f;
    // Children are walked only when the turn changes, so a mark added later keeps its own rotation
    // until the next change.
    if (upright == upright_) return;
    upright_ = upright;
    for (const auto& m : children()) m->rotation = upright;
}
