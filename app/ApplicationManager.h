#pragma once
#include <string>

#include "engine/Node.h"

// Relays the app's lifecycle to the game: every scene load raises
// Events::SceneLoaded; being paused (the game out of sight: the window
// minimised or hidden, the phone's app in the background, the browser tab
// hidden) raises Events::ApplicationPaused, and coming back raises
// Events::ApplicationResumed. With isNeedToChangeTimeScale set, game time
// also slows to 0.01 while the app is away and returns to 1 after. Keyboard
// focus alone is no absence: a game still on screen beside another window
// plays on at full speed.
//
// Made by the start scene and kept for the run; a newcomer registers itself
// as the instance. The window's focus and minimise events arrive here when
// there is a window; tests call the two handlers directly.
class ApplicationManager : public engine::Node {
public:
    static inline ApplicationManager* Instance = nullptr;
    static constexpr float kAwayTimeScale = 0.01f;

    explicit ApplicationManager(std::string name = "ApplicationManager");
    ~ApplicationManager() override;

    bool isNeedToChangeTimeScale = false;

    // Makes a manager under `parent` and runs Awake().
    static ApplicationManager* Create(engine::Node* parent, bool changeTimeScale);
    // Becomes persistent, listens for scene loads and window events, and
    // registers as Instance.
    void Awake();

    // Only remembered (hasFocus): losing focus does not pause.
    void OnApplicationFocus(bool hasFocus);
    bool hasFocus = true;
    void OnApplicationPause(bool paused);
    // Used by the restart: destroys this manager's object when one is registered.
    void Destroy();

    void onDestroy() override;

private:
    int sceneListener_ = 0;
    int windowListener_ = 0;
    void Away();
    void Back();
    void stopListening();
};
