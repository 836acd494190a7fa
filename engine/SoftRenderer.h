#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/PixelBox.h"
#include "engine/Renderer.h"

namespace engine {

// The game's own rasteriser (what makeSoftwareRenderer makes), with what a
// window that shows its frames reads of them.
class SoftRenderer : public Renderer {
public:
    // The finished frame: premultiplied RGBA, R in the low byte,
    // frameWidth() x frameHeight() in rows of frameWidth().
    virtual const uint32_t* pixels() = 0;
    // What the last begin asked to redraw, in the frame's pixels: empty =
    // the whole frame.
    virtual const std::vector<PixelBox>& regions() const = 0;
};

std::unique_ptr<SoftRenderer> makeSoftRenderer();

}  // namespace engine
