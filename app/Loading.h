#pragma once
#include <string>

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"

// The loading screen every scene carries. On Events::RequestLoading(index)
// it shows itself and loads that scene in the background, holding the
// switch back until the load has reached 0.9. It is never hidden: the new
// scene replaces it. A request while one is under way replaces it: the
// newest scene asked for is the one that comes.
class Loading : public CanvasElement {
public:
    explicit Loading(std::string name = "Loading");

    engine::Text* caption = nullptr;
    // The load in progress (none before the first request).
    engine::SceneLoadPtr operation;

    void Subscribe() override;
    void Unsubscribe() override;
    void OnStartShowing() override;

    void OnRequestLoading(int sceneIndex);

    // The full-screen loading screen under `parent` (a scene's
    // CanvasManager, so that it subscribes), drawn above what is there.
    static Loading* Create(engine::Node* parent);

private:
    engine::Routine LoadScene(int sceneIndex);
    std::shared_ptr<engine::RoutineState> loading_;
};
