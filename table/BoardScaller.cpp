/*
 * Sets one uniform scale on the target, or else the parent, changing nothing when neither or no
 * engine exists.
 */
#include "table/BoardScaller.h"

#include <algorithm>

#include "engine/Engine.h"

float BoardScaller::ScaleFor(int screenWidthPx) { return std::min(float(screenWidthPx) / 800.f, 1.f); }

void BoardScaller::Fit() {
    engine::Node* board = target ? target : parent();
    if (!board || !engine::Engine::exists()) return;
    float s = ScaleFor(engine::Engine::get().device.screenWidth);
    board->scale = {s, s};
}
