#pragma once
#include <string>

#include "engine/Node.h"

// Keeps GameManager's isConnected in step with the device's reachability,
// once per frame after the frame's updates. Losing the connection asks for
// the network-error popup (GameManager's setter raises it); getting it back
// raises nothing. Screens read the flag when they refresh.
//
// One for the run, made by the start scene; a newcomer destroys the older
// one and takes its place.
class ConnectionController : public engine::Node {
public:
    static inline ConnectionController* Instance = nullptr;

    explicit ConnectionController(std::string name = "ConnectionController");
    ~ConnectionController() override;

    // The reachability seen at the last check.
    bool reachable = false;

    // Makes a watcher under `parent` and runs Awake().
    static ConnectionController* Create(engine::Node* parent);
    // Takes over from an older watcher and becomes persistent.
    void Awake();
    // One check: reads the device and updates GameManager.
    void Check();

    void lateUpdate() override;
    void onDestroy() override;

private:
    void unregister();
};
