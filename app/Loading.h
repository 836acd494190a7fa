#pragma once
#include <string>

#include "engine/Scene.h"
#include "engine/Text.h"
#include "framework/CanvasElement.h"

// The loading screen every scene carries. On Events::RequestLoading(index)
// it shows itself and loads that scene, which comes at the next frame, once
// this screen has been drawn. It is never hidden: the new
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
};
