#pragma once
#include <cstdint>

namespace engine {

// Where the frame loop gets its time from. The real clock reads the
// monotonic clock; the virtual one only moves when a test steps it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() = 0;  // seconds
};

class RealClock : public Clock {
public:
    double now() override;
};

class VirtualClock : public Clock {
public:
    double now() override { return t_; }
    void advance(double s) { t_ += s; }
private:
    double t_ = 0;
};

// Time as the game sees it. Pushed in once per frame by the engine; nothing
// else reads the wall clock.
struct Time {
    float deltaTime = 0;          // scaled; 0 while paused
    float unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;              // scaled seconds since launch
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
};

}  // namespace engine
