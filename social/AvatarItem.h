#pragma once
#include "engine/Button.h"
#include "engine/Image.h"

// One avatar of the profile's collection grid: the picture in the player's
// frame, a lock while locked, a marker while in use. A tap puts an unlocked
// avatar in use or opens the unlock panel for a locked one.
class AvatarItem : public engine::Button {
public:
    AvatarItem() : engine::Button("AvatarItem") {}

    engine::Image* avatarImg = nullptr;
    engine::Image* frameImg = nullptr;
    engine::Node* lockObj = nullptr;
    engine::Node* selectorObj = nullptr;
    int mId = 0;
    bool isLocked = true;
    bool isSelected = false;
    int mPrice = 0;

    void OnUpdate();
    void OnClick();

    // A card for the avatar list entry `id` (its price from the entry).
    static AvatarItem* Create(engine::Node* parent, int id, int price);
};
