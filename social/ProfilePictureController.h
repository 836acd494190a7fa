#pragma once
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"

// The player's picture badge (the home screen's): avatar, frame and, where
// present, level and name; refreshed when shown and on
// Events::RequestProfileUpdateUI. Its button is open only while connected.
class ProfilePictureController : public engine::Node {
public:
    ProfilePictureController() : engine::Node("ProfilePictureController") {}
    ~ProfilePictureController() override;

    engine::Image* playerDp = nullptr;
    engine::Image* playerFrame = nullptr;
    engine::Text* playerLevel = nullptr;  // may be absent
    engine::Text* playerName = nullptr;   // may be absent
    engine::Button* button = nullptr;     // the badge's own button, may be absent

    void onEnable() override;
    void onDisable() override;
    void OnUpdateUI();
    void OnShowFullProfile();
    void OnShowShortProfile();

    // Attaches one to an existing badge whose pictures are `avatar` and `frame`.
    static ProfilePictureController* AttachTo(engine::Button* badge, engine::Image* avatar, engine::Image* frame);

private:
    bool subscribed_ = false;
};
