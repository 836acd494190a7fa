#pragma once
#include <string>

#include "engine/Node.h"

class BannerController;

// Put inside a screen that carries a banner slot: whenever the screen comes
// up, its slot asks for a banner. A screen shown and hidden again within one
// frame (as at scene set-up) asks for none.
class ActivateBanner : public engine::Node {
public:
    explicit ActivateBanner(std::string name = "ActivateBanner") : engine::Node(std::move(name)) {}

    // The slot; when unset, the nearest BannerController above this node.
    BannerController* bannerController = nullptr;

    void start() override { pending_ = true; }
    void onEnable() override { pending_ = true; }
    void update() override;

private:
    bool pending_ = false;
};
