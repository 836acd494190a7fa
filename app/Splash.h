#pragma once
#include <string>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Routine.h"

// The start scene's step from launch to login: shows its spinner while the
// ads manager runs its start-up (remote configuration, update check, ad
// initialisation, the app-open ad), then hides it and logs in, which opens
// the home screen. After a restart the ads manager has long finished that
// step, so the wait ends at once.
class Splash : public engine::Node {
public:
    explicit Splash(std::string name = "Splash") : engine::Node(std::move(name)) {}

    engine::Node* loading = nullptr;  // the spinner object

    // True once the ads manager's app-open step is over (or there is no
    // ads manager to wait for).
    static bool AdStepDone();

    // The game's title block (name, a die, the four pawns) centred at
    // `centre` under `parent`, as the splash and the loading screens show it.
    static engine::Node* AddTitle(engine::Node* parent, engine::Vec2 centre);

    void start() override;

private:
    engine::Routine WaitThenLogin();
};
