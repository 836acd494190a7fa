#pragma once
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

// The pawn panel of a profile: the design's name and class and one picture
// per seat colour.
class PawnInfo : public engine::Node {
public:
    PawnInfo() : engine::Node("PawnInfo") {}

    int mId = 0;
    engine::Text* mName = nullptr;
    engine::Text* mType = nullptr;
    std::vector<engine::Image*> mIcons;

    // Shows the player's pawn of that id (from the profile's pawn list).
    void OnUpdate(int id);

    static PawnInfo* Create(engine::Node* parent, engine::Vec2 pos);
};
