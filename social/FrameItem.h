#pragma once
#include "engine/Button.h"
#include "engine/Image.h"

// One frame of the profile's collection grid, the same as an avatar card
// without the avatar.
class FrameItem : public engine::Button {
public:
    FrameItem() : engine::Button("FrameItem") {}

    engine::Image* frameImg = nullptr;
    engine::Node* lockObj = nullptr;
    engine::Node* selectorObj = nullptr;
    int mId = 0;
    bool isLocked = true;
    bool isSelected = false;
    int mPrice = 0;

    void OnUpdate();
    void OnClick();

    static FrameItem* Create(engine::Node* parent, int id, int price);
};
