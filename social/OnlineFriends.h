#pragma once
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

// The badge with the number of friends online; hidden when none is.
class OnlineFriends : public engine::Node {
public:
    OnlineFriends() : engine::Node("OnlineFriends") {}
    ~OnlineFriends() override;

    engine::Image* badge = nullptr;
    engine::Text* countText = nullptr;

    void onEnable() override;
    void onDisable() override;
    void Refresh();

    static OnlineFriends* AttachTo(engine::Node* parent, engine::Vec2 pos);

private:
    bool subscribed_ = false;
};
