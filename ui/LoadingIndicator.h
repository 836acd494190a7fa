#pragma once
#include "engine/Image.h"

// The spinner of waiting screens: a ring arc that turns and keeps growing
// and shrinking.
class LoadingIndicator : public engine::Image {
public:
    explicit LoadingIndicator(std::string name = "LoadingIndicator");
    float rotateSpeed = 200;   // degrees per second
    float openSpeed = 0.005f;  // fill per frame while growing
    float closeSpeed = 0.01f;  // fill per frame while shrinking
    bool growing = false;

    void start() override;
    void update() override;
    // A ready-made spinner of `diameter` under `parent`.
    static LoadingIndicator* create(engine::Node* parent, float diameter, engine::Color c = engine::Color(255, 255, 255));
};
