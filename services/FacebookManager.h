#pragma once
#include <functional>
#include <string>

#include "engine/Node.h"

// The social-login manager. The social-login service is named but never
// called on this device: the manager only holds its place and its fields
// for the login screens. One for the run, made by the start scene; a newer
// one replaces the older. A restart leaves it in place until the start
// scene's newcomer takes over.
class FacebookManager : public engine::Node {
public:
    static inline FacebookManager* Instance = nullptr;

    explicit FacebookManager(std::string name = "FacebookManager");
    ~FacebookManager() override;

    engine::Node* facebookFriendsMenu = nullptr;
    bool alreadyGotFriends = false;
    std::function<void()> OnInitDone;

    // Makes a manager under `parent` and runs Awake().
    static FacebookManager* Create(engine::Node* parent);
    // Takes over from an older manager and becomes persistent.
    void Awake();

    void onDestroy() override;

private:
    void unregister();
};
