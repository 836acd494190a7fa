#pragma once
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

// The dice panel of a profile: the design's name, its class and icon, and
// one bar per face for the face's probability.
class DiceInfo : public engine::Node {
public:
    DiceInfo() : engine::Node("DiceInfo") {}

    int mId = 0;
    engine::Text* mName = nullptr;
    engine::Text* mType = nullptr;
    engine::Image* mIcon = nullptr;
    std::vector<engine::Image*> rollProbabilities;  // fill per face

    // Shows the player's die of that id (from the profile's dice list).
    void OnUpdate(int id);

    static DiceInfo* Create(engine::Node* parent, engine::Vec2 pos);
};
