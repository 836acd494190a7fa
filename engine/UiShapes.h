#pragma once
#include <cstddef>

#include "engine/Math.h"
#include "engine/Painter.h"
#include "engine/Picture.h"

// Pictures for the generic parts of screens (panels, badges, round buttons),
// drawn in code once per set of parameters and shared: the same call returns
// the same picture. Sizes are in pixels (the logical resolution), clamped to
// 1..4096. The border is drawn inside the shape. Main thread only.
namespace engine::ui {

PicturePtr roundedRect(float w, float h, float radius, const Paint& fill, float borderWidth = 0,
                       Color borderColor = Color(0, 0, 0, 0));
PicturePtr circle(float diameter, const Paint& fill, float borderWidth = 0, Color borderColor = Color(0, 0, 0, 0));
// A rounded rect whose short sides are half circles.
PicturePtr pill(float w, float h, const Paint& fill, float borderWidth = 0, Color borderColor = Color(0, 0, 0, 0));

size_t cachedShapes();
void clearShapeCache();

}  // namespace engine::ui
