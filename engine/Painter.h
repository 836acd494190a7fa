#pragma once
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Picture.h"

namespace engine {

// A colour fill: solid, or a linear/radial gradient between two colours.
struct Paint {
    enum Kind { Solid, Linear, Radial } kind = Solid;
    Color a{255, 255, 255}, b{255, 255, 255};
    Vec2 p0, p1;       // Linear: from p0 (colour a) to p1 (colour b)
    float radius = 0;  // Radial: centre p0 (a) to radius (b)
    Paint() = default;
    Paint(Color c) : a(c), b(c) {}
    static Paint linear(Vec2 from, Color ca, Vec2 to, Color cb) {
        Paint p; p.kind = Linear; p.a = ca; p.b = cb; p.p0 = from; p.p1 = to; return p;
    }
    static Paint radial(Vec2 centre, float r, Color inner, Color outer) {
        Paint p; p.kind = Radial; p.a = inner; p.b = outer; p.p0 = centre; p.radius = r; return p;
    }
    // Gradients blend in premultiplied alpha, so a fade to transparent keeps its hue.
    Color at(Vec2 p) const;
};

// Draws anti-aliased shapes into a Picture (source-over blending), for the
// game's pictures made in code. Coordinates are pixels, y down.
class Painter {
public:
    explicit Painter(Picture& target) : pic_(target) { target.ensure(); }
    Picture& target() { return pic_; }

    void clear(Color c = Color(0, 0, 0, 0));
    void fillRect(Rect r, const Paint& p);
    void fillRoundRect(Rect r, float radius, const Paint& p);
    // Strokes are centred on the outline: half the width lies outside the shape.
    void strokeRoundRect(Rect r, float radius, float width, const Paint& p);
    void fillCircle(Vec2 c, float radius, const Paint& p);
    void fillEllipse(Vec2 c, Vec2 radii, const Paint& p);
    void strokeCircle(Vec2 c, float radius, float width, const Paint& p);
    // A ring segment from angle a0 to a1 (degrees, 0 = up, clockwise).
    void fillArc(Vec2 c, float rOuter, float rInner, float a0Deg, float a1Deg, const Paint& p);
    // Any simple or self-intersecting outline, filled by the non-zero winding rule.
    void fillPolygon(const std::vector<Vec2>& pts, const Paint& p);
    // Round joins; flat ends unless roundCaps.
    void strokePolyline(const std::vector<Vec2>& pts, float width, const Paint& p, bool closed = false,
                        bool roundCaps = false);
    void line(Vec2 a, Vec2 b, float width, const Paint& p, bool roundCaps = false);
    // A star with `points` tips.
    void fillStar(Vec2 c, float rOuter, float rInner, int points, float rotationDeg, const Paint& p);
    // Copies another picture in, scaled into `dst`, blended, with a tint.
    void blit(const Picture& src, Rect dst, Color tint = Color(255, 255, 255), float alpha = 1);
    // A soft shadow: the picture's own alpha, blurred and offset, drawn beneath.
    void dropShadow(float blurRadius, Vec2 offset, Color c);
    // Multiplies alpha by a mask shape (pixels outside the circle become clear).
    void maskCircle(Vec2 c, float radius);
    // Fills the outlines together (holes from reversed or nested contours).
    void fillContours(const std::vector<std::vector<Vec2>>& contours, const Paint& p, bool evenOdd = false);

private:
    Picture& pic_;
    void coverage(Rect bounds, const Paint& p, const std::function<float(float, float)>& cov);
};

}  // namespace engine
