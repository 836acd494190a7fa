/*
 * Turns the ring and changes its fill a little on each update, growing or shrinking by one flag.
 * The turn follows elapsed time, while the fill counts frames.
 */
#include "ui/LoadingIndicator.h"

#include "engine/Engine.h"
#include "engine/UiShapes.h"

using namespace engine;

LoadingIndicator::LoadingIndicator(std::string n) : Image(std::move(n)) {
    fillMethod = FillMethod::Radial360;
    fillAmount = 0;
}

void LoadingIndicator::start() {
    fillMethod = FillMethod::Radial360;
    growing = true;
}

void LoadingIndicator::update() {
    rotation += rotateSpeed * Engine::get().time.deltaTime;
    if (rotation >= 360) rotation -= 360;
    // From 0 at 0.005 a frame the growth takes about 60 frames; the way back at 0.01 takes about
    // 30.
    if (growing && fillAmount < 0.3f) {
        fillAmount += openSpeed;
    } else if (growing) {
        growing = false;  // turn; the fill rests this frame
    } else if (fillAmount >= 0.02f) {
        fillAmount -= closeSpeed;
    } else {
        growing = true;
    }
}

LoadingIndicator* LoadingIndicator::create(Node* parent, float d, Color c) {
    auto* s = parent->make<LoadingIndicator>();
    s->size = {d, d};
    // a thick ring; the radial fill shows the arc
    s->picture = ui::circle(d, Color(0, 0, 0, 0), d * 0.12f, c);
    return s;
}
