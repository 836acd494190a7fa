#pragma once
#include <string>

#include "engine/Node.h"

// The back key (Escape, or the phone's back button): each press asks for
// the exit question (Events::RequestExitGame), which asks before quitting.
class QuitGame : public engine::Node {
public:
    explicit QuitGame(std::string name = "QuitGame") : engine::Node(std::move(name)) {}
    void update() override;
};
