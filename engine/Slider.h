#pragma once
#include <string>

#include "engine/Image.h"

namespace engine {

// A value between minValue and maxValue, shown as a track (this image), a
// filled part and an optional round handle. A tap or a drag on the track
// sets the value under the pointer.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    explicit Slider(std::string name = "Slider");

    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;

    // Always within the range (and whole when wholeNumbers).
    float value() const { return constrain(value_); }
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float normalizedValue() const;
    void setNormalizedValue(float t);
    UiEvent<float> onValueChanged;

    // Look of the filled part and the handle (handleSize 0: from the track's thickness).
    PicturePtr fillPicture;  // none: a plain rectangle
    Color fillColor{80, 200, 120};
    bool showHandle = true;
    PicturePtr handlePicture;  // none: a white circle
    Color handleColor{255, 255, 255};
    float handleSize = 0;

    // A rounded track with a fill (and a handle when asked) under `parent`.
    static Slider* create(Node* parent, std::string name, Vec2 size, Color track, Color fill, bool handle = true);

    // The value that a pointer at this screen point would pick.
    float valueAt(Vec2 world) const;

    void draw(DrawContext& ctx) override;
    void onPointerDown(PointerEvent& e) override;
    bool handlesDrag() const override { return true; }
    void onBeginDrag(PointerEvent& e) override;
    void onDrag(PointerEvent& e) override;

private:
    float value_ = 0;
    float constrain(float v) const;
    void set(float v, bool notify);
    bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
};

}  // namespace engine
