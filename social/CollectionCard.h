#pragma once
#include "engine/Button.h"
#include "engine/Image.h"

// The look shared by avatar and frame cards: a tile, a lock badge and an
// in-use tick.
namespace CollectionCard {
inline constexpr engine::Vec2 kSize{136, 136};
void Build(engine::Button* card, engine::Node*& lockObj, engine::Node*& selectorObj);
}  // namespace CollectionCard
